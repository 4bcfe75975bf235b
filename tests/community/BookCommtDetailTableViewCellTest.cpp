// The comment row with its stacked replies through the UI driver: no, two and three
// or more replies, a reused row, the tapped reply's index, the height table, and the
// reply box's frame picture.
#include "community/BookCommtDetailTableViewCell.h"
#include "community/QMBBSComment.h"
#include "community/QMComment.h"
#include "frame/comment/QMCommunityIcons.h"
#include "tests/community/CommunityFixture.h"
#include "tests/support/PixelProbe.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
constexpr double W = 375;

class RecordingCommentOwner : public QMBookCommtDetailTableViewCellDelegate {
public:
    void jumpToPersonalIndexPageAtIndexPath(const ui::IndexPath& p) override { record("homepage", p); }
    void replyCommentAtIndexPath(const ui::IndexPath& p) override { record("reply", p); }
    void replyToReplyAtIndexPath(const ui::IndexPath& p, size_t index) override
    {
        record("replyTo#" + std::to_string(index), p);
    }
    void showMoreReplyAtIndexPath(const ui::IndexPath& p) override { record("more", p); }
    std::vector<std::string> calls;

private:
    void record(const std::string& what, const ui::IndexPath& p)
    {
        calls.push_back(what + "@" + std::to_string(p.section) + "." + std::to_string(p.row));
    }
};

json replyDict(int i, const std::string& text = "说得好")
{
    return {{"reply_id", "40" + std::to_string(i)},
            {"comment_id", "301"},
            {"reply_content", text + std::to_string(i)},
            {"ctime", ""},
            {"reader_info", {{"reader_id", "90" + std::to_string(i)}, {"reader_name", "回复者" + std::to_string(i)}}},
            {"old_reader_info", {{"reader_id", "91"}, {"reader_name", "作者"}}}};
}

std::shared_ptr<QMComment> commentWith(int replies, const std::string& text = "这条评论写得不长")
{
    json list = json::array();
    for (int i = 1; i <= replies; ++i) list.push_back(replyDict(i));
    return QMComment::commentWithReplies({{"comment_id", "301"},
                                          {"comment_content", text},
                                          {"reader_info", {{"reader_id", "91"}, {"reader_name", "作者"}}},
                                          {"review_comment_reply_list", list}});
}

double measured(const std::string& text, double width)
{
    return QMHandle::getSizeWithTitle(text, ui::Size{width, 10000}, 1, 15).height;
}

class BookCommtDetailTableViewCellTest : public test::CommunityFixture {
protected:
    std::shared_ptr<BookCommtDetailTableViewCell> row(const std::shared_ptr<QMComment>& comment, ui::IndexPath path = {0, 3})
    {
        auto cell = BookCommtDetailTableViewCell::create();
        window->addSubview(cell);
        fill(cell, comment, path);
        return cell;
    }
    void fill(const std::shared_ptr<BookCommtDetailTableViewCell>& cell, const std::shared_ptr<QMComment>& comment,
              ui::IndexPath path = {0, 3})
    {
        cell->setFrame(ui::Rect{0, 64, W, BookCommtDetailTableViewCell::heightForComment(*comment)});
        cell->setDelegate(commentOwner);
        cell->refreshCellWithModel(comment, path);
        window->layoutIfNeeded();
    }

    std::shared_ptr<RecordingCommentOwner> commentOwner = std::make_shared<RecordingCommentOwner>();
};

TEST_F(BookCommtDetailTableViewCellTest, TheBoxShowsAtMostTwoRepliesAndThenTheMoreButton)
{
    struct Case {
        int replies;
        size_t lines;
        bool more;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 1, false}, Case{2, 2, false}, Case{3, 2, true}, Case{11, 2, true}}) {
        SCOPED_TRACE(c.replies);
        auto comment = commentWith(c.replies);
        auto cell = row(comment);
        const double textWidth = W - 75;
        EXPECT_EQ(cell->contentLabel()->frame(), (ui::Rect{55, 73, textWidth, measured("这条评论写得不长", textWidth)}));
        EXPECT_EQ(cell->personalView()->replyBtn() != nullptr, true);
        EXPECT_TRUE(cell->personalView()->clickBtn()->isHidden());
        if (c.replies == 0) {
            EXPECT_FALSE(cell->replyView());
            EXPECT_DOUBLE_EQ(cell->bounds().size.height, measured("这条评论写得不长", W - 70) + 91);
            cell->removeFromSuperview();
            continue;
        }
        auto box = cell->replyView();
        ASSERT_TRUE(box);
        EXPECT_DOUBLE_EQ(box->frame().minX(), 55);
        EXPECT_DOUBLE_EQ(box->frame().minY(), cell->contentLabel()->frame().maxY() + 15);
        EXPECT_DOUBLE_EQ(box->frame().size.width, textWidth);
        ASSERT_EQ(box->lines().size(), c.lines);
        double y = 7;
        for (size_t i = 0; i < c.lines; ++i) {
            const auto& line = box->lines()[i];
            EXPECT_EQ(line->frame().origin, (ui::Point{1, y}));
            EXPECT_DOUBLE_EQ(line->frame().size.width, textWidth - 2);
            EXPECT_EQ(line->contentLabel()->text(), "回复作者: 说得好" + std::to_string(i + 1));
            EXPECT_EQ(line->nameLabel()->text(), "回复者" + std::to_string(i + 1));
            EXPECT_FALSE(line->downline()->isHidden());
            EXPECT_DOUBLE_EQ(line->downline()->frame().maxY(), line->bounds().size.height);
            y += line->frame().size.height;
        }
        EXPECT_EQ(box->moreBtn() != nullptr, c.more);
        EXPECT_EQ(driver->findByText("查看更多回复") != nullptr, c.more);
        EXPECT_DOUBLE_EQ(box->frame().size.height, y + (c.more ? 38 : 0));
        EXPECT_LE(box->frame().maxY(), cell->bounds().size.height);
        cell->removeFromSuperview();
    }
}

TEST_F(BookCommtDetailTableViewCellTest, TheHeightTableFollowsTheReplies)
{
    const std::string text = "一段需要换行的评论，一段需要换行的评论，一段需要换行的评论，一段需要换行的评论";
    const double c = measured(text, W - 70);
    auto t = [](int i) { return measured("回复作者: 说得好" + std::to_string(i), W - 90); };
    EXPECT_DOUBLE_EQ(BookCommtDetailTableViewCell::heightForComment(*commentWith(0, text)), c + 73 + 18);
    EXPECT_DOUBLE_EQ(BookCommtDetailTableViewCell::heightForComment(*commentWith(1, text)), c + 73 + 82 + t(1) + 18);
    EXPECT_DOUBLE_EQ(BookCommtDetailTableViewCell::heightForComment(*commentWith(2, text)),
                     c + 73 + 82 + t(1) + 60 + t(2) + 18);
    for (int n : {3, 7})
        EXPECT_DOUBLE_EQ(BookCommtDetailTableViewCell::heightForComment(*commentWith(n, text)),
                         c + 73 + 82 + t(1) + 60 + t(2) + 38 + 18);
    // A post's comment is measured the same way.
    auto post = std::make_shared<QMBBSComment>(json{{"comment_content", text}});
    EXPECT_DOUBLE_EQ(BookCommtDetailTableViewCell::heightForComment(*post), c + 91);
    // The table's height leaves room for the box: the row shows all of it.
    auto cell = row(commentWith(3, text));
    EXPECT_LE(cell->replyView()->frame().maxY(), cell->bounds().size.height);
}

TEST_F(BookCommtDetailTableViewCellTest, ATappedReplyReportsItsPlaceInTheCurrentList)
{
    auto comment = commentWith(3);
    auto cell = row(comment, ui::IndexPath{0, 4});
    ASSERT_TRUE(driver->tapView(cell->replyView()->lines()[1]->backBtn()));
    ASSERT_TRUE(driver->tapView(cell->replyView()->lines()[0]->backBtn()));
    ASSERT_TRUE(driver->tapView(cell->replyView()->moreBtn()));
    ASSERT_TRUE(driver->tapView(cell->personalView()->replyBtn()));
    ASSERT_TRUE(driver->tapView(cell->personalView()->photoBtn()));
    EXPECT_EQ(commentOwner->calls, (std::vector<std::string>{"replyTo#1@0.4", "replyTo#0@0.4", "more@0.4", "reply@0.4",
                                                             "homepage@0.4"}));

    // The comment's replies change (a new one at the front) while the row still shows
    // the old lines: the tapped reply is found where it now stands.
    commentOwner->calls.clear();
    comment->replyArray.insert(comment->replyArray.begin(), QMReviewComment::initWithDict(replyDict(9)));
    ASSERT_TRUE(driver->tapView(cell->replyView()->lines()[1]->backBtn()));
    EXPECT_EQ(commentOwner->calls, (std::vector<std::string>{"replyTo#2@0.4"}));
}

TEST_F(BookCommtDetailTableViewCellTest, AReusedRowDropsAndRegainsItsBox)
{
    auto cell = row(commentWith(2));
    ASSERT_TRUE(cell->replyView());
    fill(cell, commentWith(0, "短"));
    EXPECT_FALSE(cell->replyView());
    EXPECT_FALSE(driver->findByText("回复作者: 说得好1"));
    const std::string longer = "这一次的评论比上一次长得多，长得多，长得多，长得多，长得多，长得多，长得多";
    fill(cell, commentWith(1, longer));
    ASSERT_TRUE(cell->replyView());
    EXPECT_DOUBLE_EQ(cell->replyView()->frame().minY(), cell->contentLabel()->frame().maxY() + 15);
    EXPECT_EQ(cell->replyView()->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(cell->downline()->frame().maxY(), cell->bounds().size.height);
    expectScreenshot("comment-row", {"回复作者: 说得好1", "回复者1"});

    // A reply line refilled with a longer name keeps its time 10 pt right of the name.
    auto line = cell->replyView()->lines()[0];
    auto reply = QMReviewComment::initWithDict(replyDict(1));
    reply->replyModel->reader_name = "一个名字很长很长的读者";
    reply->ctime = "2026-01-01 10:00:00";
    line->refreshViewWithmodel(reply);
    EXPECT_DOUBLE_EQ(line->timeLabel()->frame().minX(), line->nameLabel()->frame().maxX() + 10);
    EXPECT_NEAR(line->timeLabel()->frame().midY(), line->nameLabel()->frame().midY(), 0.01);
    EXPECT_FALSE(line->timeLabel()->text().empty());
}

TEST_F(BookCommtDetailTableViewCellTest, TheBoxFrameIsDrawnAndStretchesBothWays)
{
    auto frame = QMCommunityIcons::replyFrameImage();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->name(), "found_frame");
    EXPECT_EQ(frame->capInsets().left, 25);
    EXPECT_EQ(frame->capInsets().top, 10);
    // Drawn in a box far larger than the picture: grey edge, pale green inside, the
    // notch at the top left, the corners unstretched.
    auto box = QMReplyView::create(ui::Rect{0, 0, 300, 160});
    box->setDataArray({});
    box->refreshView();
    box->setFrame(ui::Rect{0, 0, 300, 160});
    box->backView()->setFrame(ui::Rect{0, 0, 300, 160});
    const auto probe = test::PixelProbe::ofView(*box);
    const ui::Color inside = DefaultColor::rgb255(246, 251, 245);
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({150, 80}), inside)) << test::PixelProbe::describe(probe.colorAt({150, 80}));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({290, 150}), inside));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({150, 159.7}), DefaultColor::defaultBoarderColor(), 0.15))
        << test::PixelProbe::describe(probe.colorAt({150, 159.7}));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({299.7, 80}), DefaultColor::defaultBoarderColor(), 0.15));
    EXPECT_EQ(probe.colorAt({150, 2}).alpha, 0) << "above the panel only the notch is drawn";
    EXPECT_GT(probe.colorAt({19, 4}).alpha, 0.5);
}

} // namespace
