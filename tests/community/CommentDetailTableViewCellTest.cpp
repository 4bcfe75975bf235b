// The review and post row through the UI driver: kind 0's 55-pt cap, the 120-pt fold
// boundary of kinds 1 and 2, a post's title, a reused row losing its strip, and every
// tap reaching the owner with the row's index path.
#include "community/CommentDetailTableViewCell.h"
#include "community/QMBBSModel.h"
#include "core/model/QMReView.h"
#include "frame/comment/TJFootMarkCell.h"
#include "tests/community/CommunityFixture.h"
#include "tests/support/PixelProbe.h"

#include "frame/kit/DefaultColor.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
constexpr double kCellWidth = 375;

// An owner that records every call as a line.
class RecordingPostOwner : public QMPostCommentDelegate {
public:
    void praiseTheCommentAtindexPath(const ui::IndexPath& p) override { record("praise", p); }
    void stepOnCommentAtindexPath(const ui::IndexPath& p) override { record("step", p); }
    void answerUpStairsAtIndexPath(const ui::IndexPath& p) override { record("answer", p); }
    void attentionReaderAtIndexPath(const ui::IndexPath& p) override { record("follow", p); }
    void cancelAttentionReaderAtIndexPath(const ui::IndexPath& p) override { record("unfollow", p); }
    void gotoPersonalIndexPageAtIndexPath(const ui::IndexPath& p) override { record("homepage", p); }
    void closeBtnClicked(bool isClosed, const ui::IndexPath& p) override { record(isClosed ? "fold:closed" : "fold:open", p); }
    std::vector<std::string> calls;

private:
    void record(const std::string& what, const ui::IndexPath& p)
    {
        calls.push_back(what + "@" + std::to_string(p.section) + "." + std::to_string(p.row));
    }
};

json reviewDict(const std::string& text)
{
    return {{"review_id", "601"},      {"review_content", text}, {"like_amount", 4}, {"unlike_amount", "1"},
            {"comment_amount", "9"},  {"is_like", "1"},         {"is_unlike", 0},
            {"reader_info", {{"reader_id", "7"}, {"reader_name", "小七"}, {"is_following", "0"}}}};
}

// The shortest text whose height passes `limit`, and the longest that stays within it.
std::pair<std::string, std::string> textsAround(double limit)
{
    std::string within;
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += "书";
        if (TJFootMarkCell::measureTextHeight(text) > limit) return {within, text};
        within = text;
    }
    return {within, text};
}

class CommentDetailTableViewCellTest : public test::CommunityFixture {
protected:
    std::shared_ptr<CommentDetailTableViewCell> row(unsigned long kind, bool isExist, bool isClosed, double height = 300)
    {
        auto cell = CommentDetailTableViewCell::create();
        cell->setFrame(ui::Rect{0, 64, kCellWidth, height});
        window->addSubview(cell);
        cell->setDelegate(postOwner);
        cell->setCellType(kind);
        cell->setIsExist(isExist);
        cell->setIsClosed(isClosed);
        return cell;
    }

    std::shared_ptr<RecordingPostOwner> postOwner = std::make_shared<RecordingPostOwner>();
};

TEST_F(CommentDetailTableViewCellTest, AnAreaReviewShowsAtMost55PointsOfPlainText)
{
    const auto [shortText, longText] = textsAround(55);
    auto cell = row(CommentDetailTableViewCell::kAreaReview, true, false);
    cell->refreshCellWithModel(QMReView(reviewDict(longText + longText)), ui::IndexPath{0, 2});
    window->layoutIfNeeded();
    EXPECT_EQ(cell->contentLabel()->frame(), (ui::Rect{15, 10 + 55 + 13, kCellWidth - 30, 55}));
    EXPECT_EQ(cell->contentLabel()->textColor(), ui::Color::black());
    EXPECT_TRUE(!cell->closeBtn() || cell->closeBtn()->isHidden()) << "kind 0 never folds";
    EXPECT_EQ(cell->actionView()->praiseBtn()->currentTitle(), "4");
    EXPECT_TRUE(cell->actionView()->isLike());
    EXPECT_EQ(cell->actionView()->lastBtn()->currentTitle(), "9");
    EXPECT_DOUBLE_EQ(cell->actionView()->frame().maxY(), 300);

    cell->refreshCellWithModel(QMReView(reviewDict(shortText)), ui::IndexPath{0, 2});
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().size.height, TJFootMarkCell::measureTextHeight(shortText));
    EXPECT_DOUBLE_EQ(CommentDetailTableViewCell::textHeight(longText, CommentDetailTableViewCell::kAreaReview, false), 55);

    // The strip: grey above the white header, and gone from the reused row.
    const auto probe = test::PixelProbe::ofView(*cell);
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({200, 4}), DefaultColor::defaultBackgroundColor()))
        << test::PixelProbe::describe(probe.colorAt({200, 4}));
    cell->setIsExist(false);
    cell->refreshCellWithModel(QMReView(reviewDict(shortText)), ui::IndexPath{0, 2});
    window->layoutIfNeeded();
    EXPECT_FALSE(cell->topView()->superview());
    EXPECT_DOUBLE_EQ(cell->personalView()->frame().minY(), 0);
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().minY(), 55 + 13);
    EXPECT_TRUE(test::PixelProbe::near(test::PixelProbe::ofView(*cell).colorAt({200, 4}), ui::Color::white()));
}

TEST_F(CommentDetailTableViewCellTest, HomepageRowsFoldAbove120Points)
{
    const auto [atMost, over] = textsAround(120);
    ASSERT_LE(TJFootMarkCell::measureTextHeight(atMost), 120);
    ASSERT_GT(TJFootMarkCell::measureTextHeight(over), 120);

    auto cell = row(CommentDetailTableViewCell::kHomepageReview, false, true);
    cell->refreshCellWithModel(QMReView(reviewDict(atMost)), ui::IndexPath{1, 0});
    EXPECT_TRUE(!cell->closeBtn() || cell->closeBtn()->isHidden());
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().size.height, TJFootMarkCell::measureTextHeight(atMost));

    cell->refreshCellWithModel(QMReView(reviewDict(over)), ui::IndexPath{1, 0});
    window->layoutIfNeeded();
    ASSERT_TRUE(cell->closeBtn());
    EXPECT_FALSE(cell->closeBtn()->isHidden());
    EXPECT_EQ(cell->closeBtn()->currentImage()->name(), "General_Open");
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().size.height, 120);
    EXPECT_EQ(cell->closeBtn()->center(), (ui::Point{kCellWidth - 15, 300 - 33 - 17.5}));

    // The tap unfolds, tells the owner, and the owner's next fill shows it all.
    ASSERT_TRUE(driver->tapView(cell->closeBtn()));
    EXPECT_EQ(postOwner->calls, (std::vector<std::string>{"fold:open@1.0"}));
    EXPECT_EQ(cell->closeBtn()->currentImage()->name(), "General_PutAway");
    cell->refreshCellWithModel(QMReView(reviewDict(over)), ui::IndexPath{1, 0});
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().size.height, TJFootMarkCell::measureTextHeight(over));
}

TEST_F(CommentDetailTableViewCellTest, APostRowPutsItsTitleAboveItsGreyText)
{
    const json dict = {{"bbs_id", "801"}, {"bbs_title", "帖子的标题"}, {"bbs_content", "帖子的内容"},
                       {"like_amount", 2}, {"reader_info", {{"reader_id", "9"}, {"reader_name", "九"}}}};
    auto cell = row(CommentDetailTableViewCell::kHomepagePost, true, true);
    cell->refreshCellWithModel(QMBBSModel(dict), ui::IndexPath{0, 0});
    const double titleHeight = TJFootMarkCell::measureTextHeight("帖子的标题");
    ASSERT_TRUE(cell->titleLabel());
    EXPECT_EQ(cell->titleLabel()->text(), "帖子的标题");
    EXPECT_EQ(cell->titleLabel()->frame(), (ui::Rect{15, 10 + 55 + 13, kCellWidth - 30, titleHeight}));
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().minY(), cell->titleLabel()->frame().maxY() + 12);
    EXPECT_EQ(cell->contentLabel()->textColor(), DefaultColor::defaultTextColor());
    expectScreenshot("post-row", {"帖子的标题", "帖子的内容"});

    // The same row reused for a review drops the title.
    cell->setCellType(CommentDetailTableViewCell::kHomepageReview);
    cell->refreshCellWithModel(QMReView(reviewDict("书评")), ui::IndexPath{0, 1});
    EXPECT_FALSE(cell->titleLabel()->superview());
    EXPECT_EQ(cell->contentLabel()->textColor(), ui::Color::black());
}

TEST_F(CommentDetailTableViewCellTest, EveryTapReachesTheOwnerWithTheRowsIndexPath)
{
    auto cell = row(CommentDetailTableViewCell::kAreaReview, true, false, 200);
    json dict = reviewDict("书评");
    dict["is_like"] = "0";
    cell->refreshCellWithModel(QMReView(dict), ui::IndexPath{2, 5});
    window->layoutIfNeeded();
    EXPECT_TRUE(driver->tapView(cell->actionView()->praiseBtn()));
    EXPECT_TRUE(driver->tapView(cell->actionView()->stepBtn()));
    EXPECT_TRUE(driver->tapView(cell->actionView()->lastBtn()));
    EXPECT_TRUE(driver->tapView(cell->personalView()->clickBtn()));
    EXPECT_TRUE(driver->tapView(cell->personalView()->clickBtn()));
    EXPECT_TRUE(driver->tapView(cell->personalView()->photoBtn()));
    EXPECT_EQ(postOwner->calls, (std::vector<std::string>{"praise@2.5", "step@2.5", "answer@2.5", "follow@2.5",
                                                           "unfollow@2.5", "homepage@2.5"}));
    cell->setAttentionBtnHidden();
    EXPECT_TRUE(cell->personalView()->clickBtn()->isHidden());

    // An owner that is gone is not told, and nothing breaks.
    postOwner.reset();
    EXPECT_TRUE(driver->tapView(cell->actionView()->praiseBtn()));
}

} // namespace
