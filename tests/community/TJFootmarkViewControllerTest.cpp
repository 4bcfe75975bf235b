// The logged-in reader's footmarks against the fake book server: the short-page end
// rule, the tablet row heights, the book and chapter lines by type, and the share with
// WeChat present, missing and too old.
#include "community/TJFootmarkViewController.h"
#include "community/TJSubFootMarkViewController.h"
#include "frame/comment/TJFootMarkCell.h"
#include "platform/kits/WeChatShareKit.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/community/FoldBoundary.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using FootmarkPage = TJSubFootMarkViewController;

// Opens the footmark screen on made-up answers and checks paging, row heights and sharing on its
// three tabs: paragraph comments, reviews and posts. The small builders below make the records,
// list() gathers them into a page, and a test routes such pages by path before open() pushes the
// screen and lets the first tab load. showTab() then taps a tab and hands back its page once
// loading has ended, so the routes for the other tabs must be set before it is called. Device,
// window and WeChat kit settings are changed along the way, and the heights and share results
// depend on them.
json me() { return {{"reader_id", "90000"}, {"reader_name", "我"}, {"gender", "1"}}; }

// The only one of the three records with a chapter title. Ids start at 5000, so record 1 is
// "5001", which the praise check looks for.
json footmarkTsukkomi(int id)
{
    return {{"tsukkomi_id", std::to_string(5000 + id)}, {"tsukkomi_content", "这一段写得真好"}, {"book_name", "诗集一"},
            {"chapter_title", "第一章"}, {"like_amount", 1}, {"ctime", "2016-01-01 10:00:00"}, {"reader_info", me()}};
}

// Names a book but no chapter. The text can be replaced, because the height tests need texts of
// chosen lengths.
json footmarkReview(int id, const std::string& text = "短评")
{
    return {{"review_id", std::to_string(6000 + id)}, {"review_content", text}, {"book_name", "诗集二"},
            {"like_amount", "0"}, {"ctime", "2016-01-01 10:00:00"}, {"reader_info", me()}};
}

// Has a title besides its text, so a post's height is the title's height plus the text's plus the
// fixed spacing.
json footmarkPost(int id, const std::string& text = "帖子正文")
{
    return {{"bbs_id", std::to_string(8000 + id)}, {"bbs_title", "帖子标题"}, {"bbs_content", text},
            {"ctime", "2016-01-01 10:00:00"}, {"reader_info", me()}};
}

// Calls make with 0 to count - 1. A builder with a default argument, such as footmarkReview,
// cannot be passed directly, since a function pointer loses the default; callers wrap it in a
// lambda.
template <class Make>
json list(int count, Make make)
{
    json items = json::array();
    for (int i = 0; i < count; ++i) items.push_back(make(i));
    return items;
}

class TJFootmarkViewControllerTest : public test::CommunityServerFixture {
protected:
    // The kit's state is static and shared by the tests in the process, so it is reset before and
    // after each one.
    TJFootmarkViewControllerTest() { kits::WeChatShareKit::reset(); }
    ~TJFootmarkViewControllerTest() override { kits::WeChatShareKit::reset(); }

    std::shared_ptr<TJFootmarkViewController> open()
    {
        auto footmarks = std::make_shared<TJFootmarkViewController>();
        navigation->pushViewController(footmarks, ui::Animated::No);
        window->layoutIfNeeded();
        EXPECT_TRUE(settleRequests());
        advance(0.5);
        window->layoutIfNeeded();
        return footmarks;
    }

    // The index counts both the titles and dataArray(), so the two must keep the same order, and
    // it must be 0 to 2. The header is waited for because the tap may start the tab's first load.
    std::shared_ptr<FootmarkPage> showTab(const TJFootmarkViewController& footmarks, size_t index)
    {
        const char* titles[] = {"间贴", "书评", "帖子"};
        EXPECT_TRUE(driver->tap(titles[index]));
        advance(0.5);
        auto page = std::dynamic_pointer_cast<FootmarkPage>(footmarks.dataArray()[index]);
        EXPECT_TRUE(runUntil([&] { return !page->header()->isRefreshing(); }));
        window->layoutIfNeeded();
        return page;
    }
};

TEST_F(TJFootmarkViewControllerTest, TheListEndsOnAShortPageWhateverTheTotal)
{
    // Three answers in turn: ten records, ten more with ids from 5010 on, then none. A full page
    // says nothing about the end, so only the third can close the list.
    server.routeSequence(FootmarkPage::kTsukkomiListPath,
                         {test::FakeAnswer::success({{"tsukkomi_list", list(10, footmarkTsukkomi)}}),
                          test::FakeAnswer::success({{"tsukkomi_list", list(10, [](int i) { return footmarkTsukkomi(10 + i); })}}),
                          test::FakeAnswer::success({{"tsukkomi_list", json::array()}})});
    auto footmarks = open();
    EXPECT_TRUE(driver->expectText(TJFootmarkViewController::kTitle));
    auto page = std::dynamic_pointer_cast<FootmarkPage>(footmarks->dataArray()[0]);
    ASSERT_EQ(page->rows().size(), 10u);
    const auto first = server.lastRequestTo(FootmarkPage::kTsukkomiListPath);
    EXPECT_EQ(first->field("reader_id"), "90000") << "always the logged-in reader";
    EXPECT_NE(page->footer()->state(), ui::RefreshState::NoMoreData);
    // The first round brings the rows to 20; the second gets the empty page, which adds nothing
    // and sets the footer to NoMoreData.
    for (int more = 0; more < 2; ++more) {
        page->footer()->beginRefreshing();
        EXPECT_TRUE(settleRequests());
        EXPECT_TRUE(runUntil([&] { return !page->footer()->isRefreshing(); }));
    }
    EXPECT_EQ(page->rows().size(), 20u);
    EXPECT_EQ(page->footer()->state(), ui::RefreshState::NoMoreData) << "the empty page ends it";
    // Paragraph comments show the book and the chapter after the time.
    auto cell = std::dynamic_pointer_cast<TJFootMarkCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_NE(cell->personalView()->timeLabel()->text().find("《诗集一》 第一章"), std::string::npos);

    // Reviews: only the book; posts: neither. An empty list says so.
    server.route(FootmarkPage::kReviewListPath, test::FakeAnswer::success({{"review_list", list(3, [](int i) { return footmarkReview(i); })}}));
    server.route(FootmarkPage::kBBSListPath, test::FakeAnswer::success({{"bbs_list", json::array()}}));
    auto reviews = showTab(*footmarks, 1);
    // Three reviews are fewer than the ten of a full page, so the list ends after its first load.
    EXPECT_EQ(reviews->footer()->state(), ui::RefreshState::NoMoreData);
    auto reviewCell = std::dynamic_pointer_cast<TJFootMarkCell>(reviews->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(reviewCell);
    const std::string reviewTime = reviewCell->personalView()->timeLabel()->text();
    EXPECT_NE(reviewTime.find("《诗集二》"), std::string::npos);
    // The review record has no chapter title, so none may appear, not even one left from the
    // paragraph comments.
    EXPECT_EQ(reviewTime.find("第一章"), std::string::npos);
    auto posts = showTab(*footmarks, 2);
    EXPECT_TRUE(posts->rows().empty());
    EXPECT_TRUE(driver->expectText("暂无数据"));
    EXPECT_EQ(posts->footer()->state(), ui::RefreshState::NoMoreData) << "an empty page is a short one";
    expectScreenshot("footmarks-reviews", {"我的足迹", "书评"});
}

TEST_F(TJFootmarkViewControllerTest, RowHeightsOnPhonesAndTablets)
{
    std::string longer;
    // 40 repeats of 12 characters make 480, meant to stand well above the fold height on a phone.
    for (int i = 0; i < 40; ++i) longer += "这是一段很长的书评文字，";
    // Both reviews have the same text, so a difference in height can come only from the row's
    // position.
    server.route(FootmarkPage::kReviewListPath, test::FakeAnswer::success({{"review_list", {footmarkReview(0, longer), footmarkReview(1, longer)}}}));
    server.route(FootmarkPage::kBBSListPath, test::FakeAnswer::success({{"bbs_list", {footmarkPost(0, longer), footmarkPost(1)}}}));
    for (auto idiom : {ns::UserInterfaceIdiom::Phone, ns::UserInterfaceIdiom::Pad}) {
        const bool pad = idiom == ns::UserInterfaceIdiom::Pad;
        SCOPED_TRACE(pad ? "tablet" : "phone");
        // The device and the window are set before the screen is opened, so that its rows are laid
        // out and measured for this size.
        ns::Device::current().setIdiom(idiom);
        ns::Device::current().setScreen(pad ? 768 : 375, pad ? 1024 : 667, 2);
        window->setFrame(ui::Rect{0, 0, pad ? 768.0 : 375.0, pad ? 1024.0 : 667.0});
        auto footmarks = open();
        auto reviews = showTab(*footmarks, 1);
        auto posts = showTab(*footmarks, 2);
        // Measured inside the loop, so that the expected heights come from the same device
        // settings as the rows they are compared with.
        const double h = TJFootMarkCell::measureTextHeight(longer);
        const double t = TJFootMarkCell::measureTextHeight("帖子标题");
        const double g = TJFootMarkCell::measureTextHeight("帖子正文");
        auto height = [](const std::shared_ptr<FootmarkPage>& page, int row) {
            return page->heightForRowAtIndexPath(*page->tableView(), {0, row});
        };
        // The first row is 10 points shorter than a later one: on a phone a folded review is 256
        // high in row 0 and 266 in row 1. The tablet figures contain the full text height h even
        // for the long texts, so nothing is cut there.
        const struct {
            const char* what;
            double got, phone, tablet;
        } cases[] = {
            {"first review, folded", height(reviews, 0), 256, h + 136 - 10},
            {"review, folded", height(reviews, 1), 266, h + 136},
            {"first post, folded, long", height(posts, 0), t + 266 + 12 - 10, t + h + 145 - 10},
            {"post, folded, short: the open gap", height(posts, 1), t + g + 158, t + g + 145},
        };
        for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.got, pad ? c.tablet : c.phone) << c.what;
        // Passing false unfolds the row. On the phone the long post grows from t + 268 to t + h +
        // 148; on the tablet the height stays as it was, since the full text was already counted.
        posts->closeBtnFootMarkClicked(false, {0, 0});
        EXPECT_DOUBLE_EQ(height(posts, 0), pad ? t + h + 145 - 10 : t + h + 158 - 10);
        navigation->popToRootViewController(ui::Animated::No);
        advance(0.5);
    }
    ns::Device::current().setScreen(375, 667, 2);
    window->setFrame(ui::Rect{0, 0, 375, 667});
}

// Texts a stand-in measure puts just under, at and just over the 120-pt fold, on a
// phone: only a text taller than 120 pt folds, and a folded short post keeps the open gap.
TEST_F(TJFootmarkViewControllerTest, TheFoldStartsAbove120Points)
{
    // Kept in a named variable so that it lives until the test ends; a temporary would be gone
    // before the first row is measured. The texts "119", "120" and "121" are named after the
    // heights expected for them.
    const test::FoldMeasureStandIn standIn;
    server.route(FootmarkPage::kReviewListPath, test::FakeAnswer::success(
                                                    {{"review_list", {footmarkReview(0, "119"), footmarkReview(1, "120"), footmarkReview(2, "121")}}}));
    server.route(FootmarkPage::kBBSListPath, test::FakeAnswer::success(
                                                 {{"bbs_list", {footmarkPost(0, "119"), footmarkPost(1, "120"), footmarkPost(2, "121")}}}));
    auto footmarks = open();
    auto reviews = showTab(*footmarks, 1);
    auto posts = showTab(*footmarks, 2);
    const double t = 20; // the post's title
    // With a title of 20, the post of 120 is 20 + 120 + 158 = 298 in both states. The post of 121
    // is 20 + 266 + 12 = 298 folded and 20 + 121 + 158 = 299 unfolded. The lambda is the page's
    // own unfolding call, made for one row.
    test::expectFoldRows<TJFootMarkCell>(
        reviews, posts,
        {
            {119, 119 + 134, 119 + 136, t + 119 + 158, t + 119 + 158, false},
            {120, 120 + 134, 120 + 136, t + 120 + 158, t + 120 + 158, false},
            {121, 266, 121 + 136, t + 266 + 12, t + 121 + 158, true},
        },
        [](auto& page, int row) { page.closeBtnFootMarkClicked(false, {0, row}); });
}

TEST_F(TJFootmarkViewControllerTest, ShareWithWeChatPresentMissingAndTooOld)
{
    server.route(FootmarkPage::kTsukkomiListPath, test::FakeAnswer::success({{"tsukkomi_list", list(2, footmarkTsukkomi)}}));
    server.route("chapter/like_tsukkomi", test::FakeAnswer::success({{"tsukkomi_info", footmarkTsukkomi(1)}}));
    auto footmarks = open();
    auto page = std::dynamic_pointer_cast<FootmarkPage>(footmarks->dataArray()[0]);
    ASSERT_EQ(page->rows().size(), 2u);

    // Row 1 rather than row 0, so that the id sent, "5001", proves that the index path chose the
    // record.
    page->praiseTheFootMarkAtindexPath({0, 1});
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(server.lastRequestTo("chapter/like_tsukkomi")->field("tsukkomi_id"), "5001");

    // Each failing case turns off one condition only, so its notice can be traced to that
    // condition. A null notice means that the share goes through.
    const struct {
        bool installed, supports;
        const char* notice;
    } cases[] = {{true, true, nullptr}, {false, true, FootmarkPage::kNotInstalledMessage}, {true, false, FootmarkPage::kTooOldMessage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice ? c.notice : "present");
        // Clears the requests sent in the previous case, so the counts below belong to this one.
        // It comes before the two setters so that it cannot undo them.
        kits::WeChatShareKit::reset();
        kits::WeChatShareKit::setAppInstalled(c.installed);
        kits::WeChatShareKit::setAppSupportsApi(c.supports);
        page->shareSomeThingToWXAtIndexPath({0, 0});
        advance(0.5);
        // The question comes up in all three cases; whether WeChat can be used shows only after
        // "确定" is tapped.
        EXPECT_TRUE(driver->expectText(FootmarkPage::kShareTitle));
        ASSERT_TRUE(driver->tap("确定"));
        advance(0.5);
        if (c.notice) {
            EXPECT_TRUE(driver->expectText(c.notice));
            EXPECT_TRUE(kits::WeChatShareKit::sentRequests().empty());
            // The notice has to be closed, or it would still be on screen when the next case asks
            // its question.
            ASSERT_TRUE(driver->tap(FootmarkPage::kNoticeButton));
        } else {
            // Exactly one request, to the timeline and with a picture that is not empty.
            ASSERT_EQ(kits::WeChatShareKit::sentRequests().size(), 1u);
            EXPECT_EQ(kits::WeChatShareKit::sentRequests()[0].scene, kits::WeChatShareKit::Scene::Timeline);
            EXPECT_FALSE(kits::WeChatShareKit::sentRequests()[0].imagePNG.empty());
        }
        advance(0.5);
    }
    // "取消" shares nothing.
    kits::WeChatShareKit::reset();
    page->shareSomeThingToWXAtIndexPath({0, 0});
    advance(0.5);
    ASSERT_TRUE(driver->tap("取消"));
    advance(0.5);
    EXPECT_TRUE(kits::WeChatShareKit::sentRequests().empty());
}

} // namespace
