// The discussion areas against the fake book server: each area's title and kind, each
// tab's order, all three tabs loading at once, paging (a short page ends it, a failed
// load-more is asked again, "暂无数据" only over an empty list), the post row's layout
// (body cut at 45 points, no gap under the last row), the reply-count texts, and what
// a row, its avatar and the pen open, with their usage events.
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "community/QMWriteBBSSViewController.h"
#include "community/SameCategoryMarkCell.h"
#include "community/TJDiscussAreaViewController.h"
#include "community/TJSubDiscussAreaViewController.h"
#include "frame/kit/DefaultColor.h"
#include "platform/kits/Analytics.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using nlohmann::json;
constexpr const char* kPath = TJSubDiscussAreaViewController::kListPath;

// The title is built from the id, so a test can find or tap one row by its text: post("9311")
// shows as "标题9311". The default author is neither an author nor an uploader by its flags.
json post(const std::string& id, const std::string& replies = "3", const std::string& body = "正文内容",
          json reader = {{"reader_id", "5000"}, {"reader_name", "作者"}, {"gender", "1"}, {"is_author", "0"}, {"is_uploader", "0"}})
{
    return {{"bbs_id", id},          {"bbs_title", "标题" + id}, {"bbs_content", body},
            {"comment_amount", replies}, {"ctime", "2016-01-01 10:00:00"}, {"reader_info", reader}};
}

// Ids count up from 9300, so posts(3) holds 9300, 9301 and 9302.
std::vector<json> posts(int count)
{
    std::vector<json> list;
    for (int i = 0; i < count; ++i) list.push_back(post(std::to_string(9300 + i)));
    return list;
}

class DiscussAreaTest : public test::CommunityServerFixture {
protected:
    // The list call answers pages of ten cut from `all`, whatever the tab.
    void setPosts(std::vector<json> all)
    {
        // The list is copied into the route, and a later call replaces the route, which is how a
        // test changes the server's list under an open screen. With 13 posts, page 0 gives indexes
        // 0 to 9, page 1 gives 10 to 12, and page 2 an empty list, still as a success.
        server.route(kPath, [all](const test::FakeRequest& r) {
            const size_t page = static_cast<size_t>(std::atoi(r.field("page").c_str()));
            json list = json::array();
            for (size_t i = page * 10; i < all.size() && i < (page + 1) * 10; ++i) list.push_back(all[i]);
            return test::FakeAnswer::success({{"bbs_list", list}});
        });
    }

    // Pushes the area and waits until its three tabs have their first pages.
    void open(bool isDiscuss)
    {
        // The kind is set before the push, because the push starts the loads that carry it. A
        // failed ASSERT in here leaves only this helper; the calling test goes on.
        screen = TJDiscussAreaViewController::create();
        screen->setIsDiscuss(isDiscuss);
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        // The count runs from the server's last clearRequests(), so a test that opens a second
        // area must clear it first, or the earlier area's three requests would satisfy the wait at
        // once. Only the first tab's spinner is watched; settling the requests covers the other
        // two.
        ASSERT_TRUE(runUntil([&] { return server.requestCount(kPath) >= 3 && !page(0)->header()->isRefreshing(); }));
        settleRequests();
        advance(0.5);
    }

    std::shared_ptr<TJSubDiscussAreaViewController> page(size_t index)
    {
        return std::dynamic_pointer_cast<TJSubDiscussAreaViewController>(screen->dataArray().at(index));
    }

    // Gives null when the table has no such cell or the cell is of another type.
    std::shared_ptr<SameCategoryMarkCell> row(size_t tab, int index)
    {
        return std::dynamic_pointer_cast<SameCategoryMarkCell>(page(tab)->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, index}));
    }

    // The count is read before the footer starts, because a footer that has not begun yet also
    // reports that it is not refreshing. Only a risen count together with a stopped footer means
    // that a load went out and came back.
    void loadMore(size_t tab)
    {
        const size_t before = server.requestCount(kPath);
        page(tab)->footer()->beginRefreshing();
        ASSERT_TRUE(runUntil([&] { return server.requestCount(kPath) > before && !page(tab)->footer()->isRefreshing(); }));
        advance(0.5);
    }

    // The label is an object of its own that may be kept while off screen, so its text alone
    // proves nothing. It counts as shown only while it hangs in the page's view.
    bool emptyTipShown(size_t tab)
    {
        const auto& label = page(tab)->noneRecordLabel();
        return label->superview() == page(tab)->view() && label->text() == TJSubDiscussAreaViewController::kEmptyText;
    }

    // Unset until open() has run, which page() and row() rely on; a second open() replaces it.
    std::shared_ptr<TJDiscussAreaViewController> screen;
};

TEST_F(DiscussAreaTest, EachAreaAndTabAsksForItsOwnKindAndOrder)
{
    setPosts(posts(3));
    struct Case {
        bool isDiscuss;
        const char* title;
        const char* type;
    };
    for (const Case& c : {Case{true, "综合讨论区", "1"}, Case{false, "书荒互助区", "2"}}) {
        SCOPED_TRACE(c.title);
        // Both resets come before open(), since the checks count exactly three requests and
        // exactly two events for this area alone.
        server.clearRequests();
        kits::Analytics::reset();
        open(c.isDiscuss);
        EXPECT_TRUE(driver->findByText(c.title));
        for (const char* tab : {"最新回复", "最新发表", "最多跟帖"}) EXPECT_TRUE(driver->findByText(tab)) << tab;
        // All three tabs load at once, each with its area, its order and the paging fields.
        std::vector<std::string> orders;
        for (const auto& request : server.requestsTo(kPath)) {
            EXPECT_EQ(request.field("bbs_type"), c.type);
            EXPECT_EQ(request.field("page"), "0");
            EXPECT_EQ(request.field("count"), "10");
            EXPECT_EQ(request.field("account"), "reader1");
            EXPECT_EQ(request.field("login_token"), "token1");
            orders.push_back(request.field("order"));
        }
        // The three requests leave together and may arrive in any order, so the orders are sorted
        // before they are compared.
        std::sort(orders.begin(), orders.end());
        EXPECT_EQ(orders, (std::vector<std::string>{"1", "2", "3"}));
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(page(i)->discussAndBookHlepType(), i);
        // The map goes from a tab's index to the order it asks for, both as text: the second tab,
        // index 1, asks for order "2".
        EXPECT_EQ(page(1)->orderDic().at("1"), "2");

        // The tab chosen once on opening and again for each tap.
        ASSERT_TRUE(driver->tap("最多跟帖"));
        advance(0.5);
        const auto events = kits::Analytics::recordedEvents();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0], (kits::Analytics::Event{"discover_bbs_sort", {{"list", "0"}}}));
        EXPECT_EQ(events[1], (kits::Analytics::Event{"discover_bbs_sort", {{"list", "2"}}}));
        // Its list was loaded already: choosing it asks nothing more.
        EXPECT_EQ(server.requestCount(kPath), 3u);
        // The next case pushes its area over the owner screen again. Settling here keeps a late
        // request of this area out of the next case's count.
        navigation->popToRootViewController(ui::Animated::No);
        settleRequests();
    }
}

TEST_F(DiscussAreaTest, EachTabsListEndsInsideTheScreen)
{
    setPosts(posts(10));
    open(true);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto table = page(i)->tableView();
        // The table's bounds are taken into window coordinates, because its own frame says nothing
        // about the bars above it. Only the bottom edge is compared, with half a point allowed for
        // rounding.
        const ui::Rect inWindow = table->convertRectToView(table->bounds(), window);
        EXPECT_LE(inWindow.maxY(), window->bounds().height() + 0.5) << "the last row ends below the screen";
    }
}

TEST_F(DiscussAreaTest, AShortPageEndsThePagingAndTheLastRowHasNoGap)
{
    setPosts(posts(3));
    open(true);
    ASSERT_EQ(page(0)->posts().size(), 3u);
    EXPECT_EQ(page(0)->tableView()->numberOfRowsInSection(0), 3);
    // Three posts are fewer than the ten asked for, so the list is known to end here without
    // another request.
    EXPECT_EQ(page(0)->footer()->state(), ui::RefreshState::NoMoreData);
    EXPECT_FALSE(emptyTipShown(0));

    const auto first = row(0, 0);
    const auto last = row(0, 2);
    ASSERT_TRUE(first && last);
    EXPECT_DOUBLE_EQ(first->bottomView()->frame().size.height, SameCategoryMarkCell::kGapHeight);
    // The gap starts 10 points below the avatar. The last row's gap shrinks to nothing, and its
    // height must shrink by the same 10 points or an empty strip would stay under the list.
    EXPECT_DOUBLE_EQ(first->bottomView()->frame().origin.y, first->photoView()->frame().maxY() + 10);
    EXPECT_EQ(last->bottomView()->frame().size, (ui::Size{0, 0}));
    auto& table = *page(0)->tableView();
    const double firstHeight = page(0)->heightForRowAtIndexPath(table, ui::IndexPath{0, 0});
    EXPECT_DOUBLE_EQ(page(0)->heightForRowAtIndexPath(table, ui::IndexPath{0, 2}), firstHeight - 10);
    // The row's parts where the layout puts them: margin 15, avatar 25 x 25, the gap's
    // grey background under the author line.
    EXPECT_DOUBLE_EQ(first->titleLabel()->frame().origin.x, 15);
    EXPECT_DOUBLE_EQ(first->titleLabel()->frame().origin.y, 18);
    EXPECT_EQ(first->photoView()->frame().size, (ui::Size{25, 25}));
    auto probe = test::PixelProbe::ofView(*first);
    const ui::Rect gap = first->bottomView()->frame();
    // The sample is taken five points into the gap, away from its edges, where smoothing could mix
    // in a neighbouring colour.
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({100, gap.origin.y + 5}), DefaultColor::defaultBackgroundColor()))
        << test::PixelProbe::describe(probe.colorAt({100, gap.origin.y + 5}));
}

// A post or author whose id is not a plain id could open nothing: it makes no row, and
// a full page still counts as full.
TEST_F(DiscussAreaTest, APostWhoseIdsAreOfNoKindMakesNoRow)
{
    std::vector<json> all = posts(10);
    // Three of the ten posts are spoiled, at indexes 1, 4 and 6, which leaves seven rows. "+9304"
    // and "5000.0" would pass a lenient number parser, so they show that the id's text itself is
    // checked.
    all[1]["bbs_id"] = "a/b";
    all[4]["bbs_id"] = "+9304";
    all[6]["reader_info"]["reader_id"] = "5000.0";
    setPosts(all);
    open(true);
    ASSERT_EQ(page(0)->posts().size(), 7u);
    EXPECT_EQ(page(0)->tableView()->numberOfRowsInSection(0), 7);
    // With 9301 dropped, the second row is 9302: the rows close up and keep their order.
    EXPECT_EQ(page(0)->posts()[1]->bbs_id, "9302");
    // The end of the list is judged by the ten posts received. Judged by the seven rows kept,
    // paging would stop here and the later posts could not be reached.
    EXPECT_NE(page(0)->footer()->state(), ui::RefreshState::NoMoreData);
}

TEST_F(DiscussAreaTest, ALongBodyIsCutAt45PointsAndTheRowDoesNotGrow)
{
    std::string longBody;
    // Forty repeats of 14 characters give 560, far more than 45 points can hold; the third post
    // has twice that.
    for (int i = 0; i < 40; ++i) longBody += "很长的正文内容，一行又一行。";
    setPosts({post("9301", "1", "短"), post("9302", "1", longBody), post("9303", "1", longBody + longBody)});
    open(true);
    ASSERT_EQ(page(0)->posts().size(), 3u);
    auto& table = *page(0)->tableView();
    const auto longRow = row(0, 1);
    EXPECT_DOUBLE_EQ(longRow->contentLabel()->frame().size.height, SameCategoryMarkCell::kBodyMaxHeight);
    // Without clipping, the rest of the text would be drawn over the line and the author below it.
    EXPECT_TRUE(longRow->contentLabel()->clipsToBounds());
    EXPECT_LT(row(0, 0)->contentLabel()->frame().size.height, SameCategoryMarkCell::kBodyMaxHeight);
    // The two long rows differ only by the gap of 10 points that the last row lacks. If the body's
    // full length counted, the third row would be the taller one.
    EXPECT_DOUBLE_EQ(page(0)->heightForRowAtIndexPath(table, ui::IndexPath{0, 1}),
                     page(0)->heightForRowAtIndexPath(table, ui::IndexPath{0, 2}) + 10);
    EXPECT_DOUBLE_EQ(longRow->lineView()->frame().origin.y, longRow->contentLabel()->frame().maxY() + 18);
}

TEST_F(DiscussAreaTest, ReplyCountsShowTenThousandsRoundedDown)
{
    struct Case {
        const char* amount;
        const char* text;
    };
    // The cases stand on both sides of the change at 10000. Digits after the first decimal are
    // dropped, not rounded: 19999 is 1.9999 ten-thousands and shows as 1.9, and 123456 shows as
    // 12.3. An amount that is empty or no number is shown as it came.
    const Case cases[] = {{"0", "0跟帖"},           {"9999", "9999跟帖"},       {"10000", "1.0万跟帖"},
                          {"19999", "1.9万跟帖"},   {"25000", "2.5万跟帖"},     {"123456", "12.3万跟帖"},
                          {"", "跟帖"},             {"abc", "abc跟帖"}};
    for (const auto& c : cases) {
        // This local hides the post() helper inside the loop only; the calls below it use the
        // helper again.
        QMBBSModel post;
        post.comment_amount = c.amount;
        EXPECT_EQ(SameCategoryMarkCell::replyCountText(post), c.text) << c.amount;
    }

    setPosts({post("9301", "9999"), post("9302", "19999"), post("9303", "25000")});
    open(true);
    EXPECT_EQ(row(0, 0)->replyLabel()->text(), "9999跟帖");
    EXPECT_EQ(row(0, 1)->replyLabel()->text(), "1.9万跟帖");
    EXPECT_EQ(row(0, 2)->replyLabel()->text(), "2.5万跟帖");
    // Right-aligned at the margin.
    EXPECT_DOUBLE_EQ(row(0, 2)->replyLabel()->frame().maxX(), 375 - 15);
}

TEST_F(DiscussAreaTest, PagesMoveOnOnlyAfterAnAnswerAndTheEmptyTipCoversOnlyAnEmptyList)
{
    setPosts(posts(13));
    open(true);
    ASSERT_EQ(page(0)->posts().size(), 10u);
    // The first page asked for was 0; its answer moved the counter to 1, the page to ask for next.
    EXPECT_EQ(page(0)->page(), 1);
    EXPECT_NE(page(0)->footer()->state(), ui::RefreshState::NoMoreData);

    server.route(kPath, test::FakeAnswer::failure("200001", "服务器开小差了"));
    loadMore(0);
    EXPECT_EQ(page(0)->posts().size(), 10u);
    EXPECT_EQ(page(0)->page(), 1) << "a failed page is asked again";

    setPosts(posts(13));
    loadMore(0);
    EXPECT_EQ(page(0)->posts().size(), 13u);
    // The request after the failure asks for page 1 once more and brings posts 11 to 13. Had the
    // failure moved the counter, page 2 would have been asked for and these three lost.
    EXPECT_EQ(server.lastRequestTo(kPath)->field("page"), "1");

    // An empty later page adds nothing and shows no tip over the rows.
    setPosts(posts(10));
    // The last page held three posts and ended the paging, so the footer must be reopened before
    // it can load again. The server's list now has ten posts, so every page after page 0 comes
    // back empty.
    page(0)->footer()->resetNoMoreData();
    loadMore(0);
    EXPECT_EQ(page(0)->posts().size(), 13u);
    EXPECT_FALSE(emptyTipShown(0));

    // A refresh that finds the list empty empties the page and says so.
    setPosts({});
    // An empty first page that succeeds clears the rows, unlike a failed answer, which leaves
    // them.
    page(0)->header()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return page(0)->posts().empty(); }));
    EXPECT_EQ(page(0)->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(emptyTipShown(0));
}

TEST_F(DiscussAreaTest, ARowOpensThePostTheAvatarItsAuthorAndThePenTheWriter)
{
    // The first author is flagged both as author and as uploader, to show which one wins: the home
    // page opens as an uploader's.
    setPosts({post("9311", "3", "正文",
                   {{"reader_id", "5001"}, {"reader_name", "UP主"}, {"gender", "2"}, {"is_author", "1"}, {"is_uploader", "1"}}),
              post("9312")});
    server.route("bbs/get_bbs_comment_list", test::FakeAnswer::success({{"bbs_info", post("9311")}, {"bbs_comment_list", json::array()}}));
    open(true);
    // Opening the area has already recorded its tab event. After this reset just two events may
    // follow, the row's and the pen's, so the avatar's tap must record none.
    kits::Analytics::reset();

    ASSERT_TRUE(driver->tapView(row(0, 0)->photoView()));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != screen; }));
    auto homepage = std::dynamic_pointer_cast<QMPersonalIndexViewController>(navigation->topViewController());
    ASSERT_TRUE(homepage);
    EXPECT_EQ(homepage->reader_id(), "5001");
    EXPECT_EQ(homepage->personalType(), QMPersonalIndexViewController::kUploader);
    // Each wait here looks for a top screen other than the area, so the area must be on top again
    // before the next tap.
    navigation->popViewController(ui::Animated::No);
    advance(0.5);

    ASSERT_TRUE(driver->tap("标题9311"));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != screen; }));
    auto detail = std::dynamic_pointer_cast<QMBookCommentDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    // The same detail screen also shows book reviews; this flag and bbs_id make it load a
    // discussion post.
    EXPECT_TRUE(detail->isBBS());
    EXPECT_EQ(detail->bbs_id(), "9311");
    navigation->popViewController(ui::Animated::No);
    settleRequests();
    advance(0.5);

    ASSERT_TRUE(driver->tapName(TJDiscussAreaViewController::kWriteImageName));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != screen; }));
    auto writer = std::dynamic_pointer_cast<QMWriteBBSSViewController>(navigation->topViewController());
    ASSERT_TRUE(writer);
    // The writer gets the kind of the area it was opened from: "1", as in the area's own list
    // requests.
    EXPECT_EQ(writer->typeString(), "1");
    const auto events = kits::Analytics::recordedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "discover_bbs_item");
    EXPECT_EQ(events[1].name, "discover_bbs_write");
}

} // namespace
