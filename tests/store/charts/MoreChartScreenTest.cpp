// A whole ranking against the fake server: each ranking's pages with their "time_type"
// and metric texts, places counted through the pages, short and empty pages, a
// pull-down after the end, a failed pull-up asked for again, a row opening its book.
#include "store/charts/TJMoreChartViewController.h"
#include "store/charts/TJSubMoreChartVIewController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMOneBookTableViewCell.h"
#include "tests/support/LibraryScreenFixture.h"

#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// Pushes the real ranking screen and reads its pages back from their tables, while a fake server
// hands out pages of made-up books. A page's requests are told apart by "order", "time_type" and
// "page", and asked() lists one such field over the requests in order, so a single comparison
// checks the values and the number of requests together. Tests set the route before open(), since
// opening loads the first page. Pull-ups and pull-downs are started on the footer and header
// directly, and the tests wait for the book count or the refresh state before they check anything.
constexpr const char* kMoreRankListPath = TJSubMoreChartVIewController::kRankListPath;

// `count` books from place `first` on (the book at place i has the id 100 + i), with a
// different count for every metric.
json moreChartPage(int first, int count)
{
    // Starts as an array so that a count of 0 gives an empty "book_list", which is a different
    // answer from one without the field.
    json list = json::array();
    // For first 20 and count 3 the places are 20, 21 and 22, with the ids 120 to 122. Ids go on
    // from page to page, so joined pages hold no duplicates.
    for (int i = first; i < first + count; ++i)
        list.push_back({{"book_id", std::to_string(100 + i)},
                        {"book_name", "书" + std::to_string(i)},
                        {"author_name", "佚名"},
                        {"week_click", "12345"},
                        {"month_click", "56789"},
                        {"total_click", "999"},
                        {"week_recommend", "41"},
                        {"month_recommend", "51"},
                        {"total_recommend", "31"},
                        {"week_favor", "71"},
                        {"month_favor", "81"},
                        {"total_favor", "61"},
                        {"current_yp", "91"},
                        {"total_yp", "101"},
                        {"last_chapter_info", {{"chapter_title", "第" + std::to_string(i) + "章"}}}});
    return {{"book_list", list}};
}

// Keeps the pushed screen so that helpers can reach its pages by index. Index 0 is the page shown
// on opening.
class MoreChartScreenTest : public test::LibraryScreenFixture {
protected:
    // The key decides which pages the screen has, so key and title are set before the push. The
    // layout at the end lets a test read the pages right after this returns.
    std::shared_ptr<TJMoreChartViewController> open(const std::string& key, const std::string& title)
    {
        showRoot();
        screen = std::make_shared<TJMoreChartViewController>();
        screen->setRankingKey(key);
        screen->setNavigationTitle(title);
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        return screen;
    }
    // An index past the last page throws from at(), and a child of another type gives null.
    std::shared_ptr<TJSubMoreChartVIewController> pageAt(size_t i) const
    {
        return std::dynamic_pointer_cast<TJSubMoreChartVIewController>(screen->dataArray().at(i));
    }
    // The metric text of a row of a page, as its row shows it.
    std::string metric(size_t pageIndex, int row) const
    {
        auto table = pageAt(pageIndex)->tableView();
        // The row has to be on screen before the table can hand out its cell. "?" stands for a row
        // with no cell, so a comparison fails with a readable text.
        table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<QMOneBookTableViewCell>(table->cellForRowAtIndexPath({0, row}));
        return cell ? cell->loveBtn()->currentTitle() : "?";
    }
    // Values come in the order of the requests, repeats included: {"0", "1", "1"} means that page
    // 1 was asked for twice.
    std::vector<std::string> asked(const std::string& field) const
    {
        std::vector<std::string> values;
        for (const auto& request : server.requestsTo(kMoreRankListPath)) values.push_back(request.field(field));
        return values;
    }
    // Starts the footer's refresh without a gesture. Whether a request follows depends on the
    // footer's state: after the end of the list none is expected.
    void pullUp(size_t pageIndex)
    {
        pageAt(pageIndex)->footer()->beginRefreshing();
    }

    std::shared_ptr<TJMoreChartViewController> screen;
};

TEST_F(MoreChartScreenTest, EachRankingHasItsPagesTimeTypesAndMetrics)
{
    // The three lists run in step: index i is one page's title, the "time_type" it asks for and
    // the text of its first row.
    struct Case {
        const char* key;
        const char* title;
        std::vector<std::string> pages;
        std::vector<std::string> timeTypes;
        std::vector<std::string> metrics;
    };
    // Clicks are shown in units of 万 with one decimal: 12345 gives 1.2, 56789 gives 5.7 and 999,
    // which is 0.0999, rounds to 0.1. "buy" and "tsukkomi" show the row's place instead of a
    // count, and "yp" has no weekly page.
    const std::vector<Case> cases = {
        {"click", "点击榜", {"周榜", "月榜", "总榜"}, {"week", "month", "total"}, {"1.2万点击", "5.7万点击", "0.1万点击"}},
        {"favor", "收藏榜", {"周榜", "月榜", "总榜"}, {"week", "month", "total"}, {"71收藏", "81收藏", "61收藏"}},
        {"recommend", "推荐榜", {"周榜", "月榜", "总榜"}, {"week", "month", "total"}, {"41推荐", "51推荐", "31推荐"}},
        {"buy", "订阅榜", {"周榜", "月榜", "总榜"}, {"week", "month", "total"}, {"第1名", "第1名", "第1名"}},
        {"yp", "月票榜", {"月榜", "总榜"}, {"month", "total"}, {"91月票", "101月票"}},
        {"tsukkomi", "吐槽榜", {"周榜", "月榜", "总榜"}, {"week", "month", "total"}, {"第1名", "第1名", "第1名"}},
    };
    // The same ten books answer every request, so a different text on another page can only come
    // from the metric that page picks.
    server.route(kMoreRankListPath, FakeAnswer::success(moreChartPage(0, 10)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        server.clearRequests();
        open(c.key, c.title);
        ASSERT_EQ(screen->dataArray().size(), c.pages.size());
        for (size_t i = 0; i < c.pages.size(); ++i) {
            // The first page loads on opening, while the others are tapped before their list is
            // waited for.
            if (i > 0) {
                ASSERT_TRUE(driver->tap(c.pages[i]));
            }
            ASSERT_TRUE(driver->waitUntil([&] { return pageAt(i)->books().size() == 10; }, 5)) << c.pages[i];
            EXPECT_EQ(metric(i, 0), c.metrics[i]) << c.pages[i];
        }
        EXPECT_EQ(asked("time_type"), c.timeTypes) << "each page loads when first shown";
        // Built as one copy of the key for each page, so a missing or an extra request fails the
        // comparison as well.
        EXPECT_EQ(asked("order"), std::vector<std::string>(c.pages.size(), c.key));
        EXPECT_EQ(asked("page"), std::vector<std::string>(c.pages.size(), "0"));
        EXPECT_EQ(asked("count"), std::vector<std::string>(c.pages.size(), "10"));
        // Coming back to a page shows its list without asking again.
        ASSERT_TRUE(driver->tap(c.pages[0]));
        // Leaves time for a request that should not come, before the unchanged count is checked.
        driver->wait(0.5);
        EXPECT_EQ(server.requestCount(kMoreRankListPath), c.pages.size());
        EXPECT_TRUE(driver->findByText(c.title)) << "the screen is titled by its ranking";
    }
    expectScreenshot("ranking-pages", {"周榜", "第1名", "书0"});
}

TEST_F(MoreChartScreenTest, PlacesCountThroughThePagesAndAShortPageEndsThem)
{
    server.route(kMoreRankListPath, [](const test::FakeRequest& request) {
        const int asked = std::stoi(request.field("page"));
        // Pages 0 and 1 are full, with places 0 to 9 and 10 to 19. Page 2 holds only places 20 to
        // 22, which makes it the short page.
        return FakeAnswer::success(asked < 2 ? moreChartPage(asked * 10, 10) : moreChartPage(20, 3));
    });
    // "buy" is used because its rows show their place, which makes the counting across pages
    // visible.
    open("buy", "订阅榜");
    auto week = pageAt(0);
    ASSERT_TRUE(driver->waitUntil([&] { return week->books().size() == 10; }, 5));
    EXPECT_EQ(week->footer()->state(), ui::RefreshState::Idle) << "a full page keeps the footer ready";
    // The totals after each pull-up: 10 + 10 = 20, then 20 + 3 = 23. A new page is added to the
    // list, not put in its place.
    for (size_t expected : {20u, 23u}) {
        pullUp(0);
        ASSERT_TRUE(driver->waitUntil([&] { return week->books().size() == expected; }, 5)) << expected;
    }
    EXPECT_EQ(asked("page"), (std::vector<std::string>{"0", "1", "2"}));
    // The place is the row in the joined list plus one, so row 10, the first of the second page,
    // is 第11名 and not 第1名.
    EXPECT_EQ(metric(0, 10), "第11名");
    EXPECT_EQ(metric(0, 19), "第20名");
    EXPECT_EQ(metric(0, 22), "第23名");
    EXPECT_EQ(week->footer()->state(), ui::RefreshState::NoMoreData);
    EXPECT_TRUE(week->footer()->isStateTextHidden());
    // This pull must send nothing. The wait gives a wrong request time to arrive before the count
    // is read.
    pullUp(0);
    driver->wait(0.5);
    EXPECT_EQ(server.requestCount(kMoreRankListPath), 3u) << "a short page ends the paging";

    // A pull-down after the end makes the footer ready again and starts from page 0.
    week->header()->beginRefreshing();
    // Both conditions are needed: the fourth request is counted before its answer is applied, and
    // until then the list still holds 23 books. Falling back to 10 shows that the list was
    // replaced.
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(kMoreRankListPath) == 4 && week->books().size() == 10; }, 5));
    EXPECT_EQ(week->footer()->state(), ui::RefreshState::Idle);
    EXPECT_FALSE(week->footer()->isStateTextHidden());
    EXPECT_EQ(metric(0, 0), "第1名");

    ASSERT_TRUE(driver->tap("书3"));
    driver->wait(1);
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    // "书3" is place 3, and ids are 100 plus the place.
    EXPECT_EQ(detail->bookID(), "103");
}

TEST_F(MoreChartScreenTest, EachPagesListEndsInsideTheScreen)
{
    server.route(kMoreRankListPath, FakeAnswer::success(moreChartPage(0, 10)));
    open("click", "点击榜");
    const std::vector<std::string> titles = {"周榜", "月榜", "总榜"};
    for (size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        ASSERT_TRUE(driver->tap(titles[i]));
        ASSERT_TRUE(driver->waitUntil([&] { return pageAt(i)->books().size() == 10; }, 5));
        auto table = pageAt(i)->tableView();
        // Converted to window coordinates because a page lies inside other views, so its own frame
        // does not tell where it ends on screen.
        const ui::Rect inWindow = table->convertRectToView(table->bounds(), window);
        EXPECT_LE(inWindow.maxY(), window->bounds().height() + 0.5) << "the last row ends below the screen";
    }
}

TEST_F(MoreChartScreenTest, ShortAndEmptyPages)
{
    struct Case {
        const char* name;
        std::vector<FakeAnswer> answers; // page 0, then page 1 after a pull-up
        size_t rows;
        bool empty;
    };
    const std::vector<Case> cases = {
        {"a short first page", {FakeAnswer::success(moreChartPage(0, 4))}, 4, false},
        {"an empty second page", {FakeAnswer::success(moreChartPage(0, 10)), FakeAnswer::success(moreChartPage(0, 0))}, 10, false},
        {"an empty first page", {FakeAnswer::success(moreChartPage(0, 0))}, 0, true},
        {"no book_list", {FakeAnswer::success({{"total", "3"}})}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The answers are given in the order listed, one per request, so the pull-up gets the
        // second one.
        server.routeSequence(kMoreRankListPath, c.answers);
        open("click", "点击榜");
        auto week = pageAt(0);
        // The request is counted before its answer has been applied, so the wait also asks for the
        // header to have stopped.
        ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(kMoreRankListPath) == 1 && !week->header()->isRefreshing(); }, 5));
        if (c.answers.size() > 1) {
            pullUp(0);
            ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(kMoreRankListPath) == 2 && !week->footer()->isRefreshing(); }, 5));
        }
        // The second case must stay at 10 rows: an empty page adds nothing and does not clear what
        // was loaded.
        EXPECT_EQ(week->tableView()->numberOfRowsInSection(0), static_cast<int>(c.rows));
        const auto& label = week->noneRecordLabel();
        // The label exists in either case; being attached to a parent view is what shows it.
        EXPECT_EQ(label->superview() != nullptr, c.empty);
        if (c.empty) {
            EXPECT_EQ(label->text(), "暂无数据");
            EXPECT_TRUE(driver->findByText("暂无数据"));
        } else {
            EXPECT_EQ(week->footer()->state(), ui::RefreshState::NoMoreData);
        }
    }
}

TEST_F(MoreChartScreenTest, AFailedPullUpIsAskedForAgain)
{
    // One answer per request: the first load, a transport failure, a refusal by the server, then
    // the page that was wanted all along.
    server.routeSequence(kMoreRankListPath, {FakeAnswer::success(moreChartPage(0, 10)), FakeAnswer::raw("").withStatus(500),
                                 FakeAnswer::failure("300001", "稍后再试"), FakeAnswer::success(moreChartPage(10, 10))});
    open("favor", "收藏榜");
    auto week = pageAt(0);
    ASSERT_TRUE(driver->waitUntil([&] { return week->books().size() == 10; }, 5));
    // `tries` is the total number of requests, the first load included, so the two failing
    // pull-ups are requests 2 and 3.
    for (size_t tries = 2; tries <= 3; ++tries) {
        pullUp(0);
        ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(kMoreRankListPath) == tries && !week->footer()->isRefreshing(); }, 5));
        EXPECT_EQ(week->books().size(), 10u);
        // The footer must return to Idle and not to NoMoreData, or the next pull-up would send
        // nothing.
        EXPECT_EQ(week->footer()->state(), ui::RefreshState::Idle);
    }
    pullUp(0);
    ASSERT_TRUE(driver->waitUntil([&] { return week->books().size() == 20; }, 5));
    // The page number moves on only after a success, so the three pull-ups all ask for page 1 and
    // no books are skipped.
    EXPECT_EQ(asked("page"), (std::vector<std::string>{"0", "1", "1", "1"}));
    EXPECT_EQ(metric(0, 15), "71收藏");
}

} // namespace
