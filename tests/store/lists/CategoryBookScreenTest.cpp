// The server book lists of all four kinds: each kind's path, parameters, controls and
// filter button; page numbers (0 first, one more per arrived page, a failed page asked
// for again, an empty page answered with the toast while the footer stays ready); the
// empty list's tip; a filter chosen in the picker; and a row opening the book's detail page.
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMCategoryBookViewController.h"
#include "store/search/SelectReaderLovedViewController.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

using test::FakeAnswer;

namespace {

// `count` books from place `first` on; the book at place i has the id 100 + i.
nlohmann::json page(int first, int count)
{
    // Starting from an explicit array keeps page(n, 0) an empty JSON list. A json value that was
    // only declared would be sent as null when the loop adds nothing.
    nlohmann::json list = nlohmann::json::array();
    for (int i = first; i < first + count; ++i)
        list.push_back({{"book_id", std::to_string(100 + i)},
                        {"book_name", "书" + std::to_string(i)},
                        {"author_name", "佚名"},
                        {"last_chapter_info", {{"chapter_title", "第" + std::to_string(i) + "章"}}}});
    return {{"book_list", list}};
}

// Each test sets the server's answers first, then calls openList, then waits on the screen's book
// count or on the server's record of requests. pagesAsked reads that record, so it shows which
// page numbers really went out, including those whose answer failed or was empty.
class CategoryBookScreenTest : public test::LibraryScreenFixture {
protected:
    // Sets both list_id and module_id whatever the kind, so a test comparing the whole form also
    // shows that a kind sends only its own id. The screen is fully set up before the push, because
    // the first request then goes out with no further call from the test. showRoot comes first so
    // that a test can open several lists one after another.
    std::shared_ptr<QMCategoryBookViewController> openList(int kind = 0, bool male = false)
    {
        showRoot();
        auto screen = std::make_shared<QMCategoryBookViewController>();
        screen->setNavTitle(kind == 0 ? "" : "最近更新");
        screen->setVcType(kind);
        screen->setList_id("7");
        screen->setModule_id("21");
        screen->setIsFromMaleVC(male);
        navigation->pushViewController(screen, ui::Animated::Yes);
        driver->wait(1);
        return screen;
    }
    // Gives the page field of each request to the path, in the order recorded. The default path is
    // the one kind 0 uses; a test of another kind has to pass its own.
    std::vector<std::string> pagesAsked(const std::string& path = "book/get_book_list") const
    {
        std::vector<std::string> pages;
        for (const auto& request : server.requestsTo(path)) pages.push_back(request.field("page"));
        return pages;
    }
};

TEST_F(CategoryBookScreenTest, PagesOnPastAShortPageAndAnEmptyPageOnlyToasts)
{
    server.route("book/get_book_list", [](const test::FakeRequest& request) {
        const int asked = std::stoi(request.field("page"));
        // Pages 0 and 1 hold ten books each (places 0 to 9 and 10 to 19), page 2 holds three (20
        // to 22), and any later page is an empty list that still counts as a success.
        return FakeAnswer::success(asked < 2 ? page(asked * 10, 10) : page(20, asked == 2 ? 3 : 0));
    });
    auto screen = openList();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 10; }, 5));
    const auto first = server.lastRequestTo("book/get_book_list");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->field("list_id"), "7");
    EXPECT_EQ(first->field("page"), "0");
    EXPECT_EQ(first->field("count"), "10");
    EXPECT_EQ(first->field("account"), "reader1");
    EXPECT_EQ(first->field("login_token"), "token1");
    ASSERT_TRUE(driver->expectText("书0"));
    expectScreenshot("book-list", {"书0", "书3"});

    // The sizes are 10 + 10 = 20 and 20 + 3 = 23. Waiting for each one lets a page arrive before
    // the next pull-up starts.
    for (size_t expected : {20u, 23u}) {
        screen->footer()->beginRefreshing();
        ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == expected; }, 5)) << expected;
    }
    // Past the short page the footer still asks; the empty page shows the toast and
    // leaves the footer ready for the next pull-up, which asks for the next page again.
    screen->footer()->beginRefreshing();
    // An empty page leaves the book count at 23, so the count cannot tell when the answer has
    // come. The fourth request shows that page 3 was asked for, and the footer no longer
    // refreshing shows that its answer was handled.
    ASSERT_TRUE(driver->waitUntil([&] { return pagesAsked().size() == 4 && !screen->footer()->isRefreshing(); }, 5));
    EXPECT_TRUE(driver->expectText("没有更多数据"));
    EXPECT_EQ(screen->books().size(), 23u);
    EXPECT_EQ(screen->footer()->state(), ui::RefreshState::Idle);
    screen->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return pagesAsked().size() == 5 && !screen->footer()->isRefreshing(); }, 5));
    // A pull-down starts again at page 0, and the next pull-up asks for page 1.
    screen->header()->beginRefreshing();
    // Falling from 23 books to 10 shows that page 0 replaced the rows instead of being added to
    // them.
    ASSERT_TRUE(driver->waitUntil([&] { return pagesAsked().size() == 6 && screen->books().size() == 10; }, 5));
    screen->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 20; }, 5));
    // Page 3 stands twice because its empty answer did not move the page number on. The 0 after it
    // is the pull-down and the last 1 is the pull-up that followed.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"0", "1", "2", "3", "4", "0", "1"}));

    ASSERT_TRUE(driver->tap("书1"));
    driver->wait(1);
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), "101");
}

TEST_F(CategoryBookScreenTest, AFailedPageIsAskedForAgain)
{
    // The answers are handed out by order of request, whatever page is asked for. The third
    // request would get books 10 to 19 even with a wrong page number, which is why the page
    // numbers are compared separately at the end.
    server.routeSequence("book/get_book_list", {FakeAnswer::success(page(0, 10)), FakeAnswer::raw("").withStatus(500),
                                                FakeAnswer::success(page(10, 10))});
    auto screen = openList();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 10; }, 5));
    screen->footer()->beginRefreshing();
    // A failed page changes no rows, so the end of the attempt is read from the request count and
    // the footer.
    ASSERT_TRUE(driver->waitUntil([&] { return pagesAsked().size() == 2 && !screen->footer()->isRefreshing(); }, 5));
    EXPECT_EQ(screen->books().size(), 10u);
    // page() is the number the next pull-up will ask for: 1 once page 0 has arrived, and still 1
    // after the failure.
    EXPECT_EQ(screen->page(), 1);
    screen->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 20; }, 5));
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"0", "1", "1"}));
}

TEST_F(CategoryBookScreenTest, AnEmptyListShowsItsTipUntilAFirstPageHoldsBooks)
{
    server.routeSequence("book/get_book_list", {FakeAnswer::success(page(0, 0)), FakeAnswer::success(page(0, 4))});
    auto screen = openList();
    ASSERT_TRUE(driver->expectText("很抱歉，没有搜索到您需要的小说", 5));
    ASSERT_TRUE(driver->expectText("没有更多数据"));
    EXPECT_TRUE(screen->books().empty());
    // The pull-down asks again and takes the second answer of the sequence, whose four books make
    // the tip go away.
    screen->header()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 4; }, 5));
    EXPECT_TRUE(driver->expectNoText("很抱歉，没有搜索到您需要的小说"));
}

TEST_F(CategoryBookScreenTest, EachKindAsksItsOwnPathWithItsOwnParameters)
{
    const struct {
        int kind;
        bool male;
        const char* path;
        std::map<std::string, std::string> fields; // besides account, login_token, page and count
        bool controls;
        bool filter;
    } cases[] = {
        {0, false, "book/get_book_list", {{"list_id", "7"}}, true, false},
        {1, false, "bookcity/get_module_more_list", {{"module_id", "21"}}, false, false},
        {2, true, "bookcity/get_filter_book_list", {{"tab_type", "1"}, {"order", "uptime"}}, true, true},
        {2, false, "bookcity/get_filter_book_list", {{"tab_type", "2"}, {"order", "uptime"}}, true, true},
        {3, false, "bookcity/get_filter_book_list", {{"tab_type", "2"}, {"order", "newtime"}}, true, true},
    };
    for (const auto& c : cases) {
        // Three rows of the table share one path, so the record is emptied to keep an earlier
        // row's request from being taken for this one's.
        server.clearRequests();
        server.route(c.path, FakeAnswer::success(page(0, 10)));
        auto screen = openList(c.kind, c.male);
        ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 10; }, 5)) << c.kind;
        const auto request = server.lastRequestTo(c.path);
        ASSERT_TRUE(request) << c.kind;
        std::map<std::string, std::string> expected = c.fields;
        // The whole form is compared, so a parameter too many fails as well as a missing one.
        expected.insert({{"account", "reader1"}, {"login_token", "token1"}, {"page", "0"}, {"count", "10"}, {"app_version", "1.3.0"}});
        EXPECT_EQ(request->form, expected) << c.kind;
        EXPECT_EQ(bool(screen->filterButton()), c.filter) << c.kind;
        // The header and footer objects are there for every kind; having a superview is what tells
        // whether they were put on the screen.
        EXPECT_EQ(screen->header()->superview() != nullptr, c.controls) << c.kind;
        EXPECT_EQ(screen->footer()->superview() != nullptr, c.controls) << c.kind;
        if (!c.controls) {
            // Scrolling to the end asks for nothing more.
            screen->tableView()->setContentOffset({0, screen->tableView()->contentSize().height});
            // Gives an unwanted request time to show up before the count is checked; the one
            // allowed is the first page.
            driver->wait(1);
            EXPECT_EQ(server.requestCount(c.path), 1u) << c.kind;
        }
    }
}

TEST_F(CategoryBookScreenTest, APickedFilterRestartsAtPageZeroAndStaysForEveryPage)
{
    // Every page gets the same ten books, so a pull-up makes 20 rows with the ids 100 to 109
    // twice. The checks below therefore rely on sizes and request fields.
    server.route("bookcity/get_filter_book_list", FakeAnswer::success(page(0, 10)));
    auto screen = openList(2);
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 10; }, 5));
    // The filter button shows the white funnel at the right of the bar.
    ASSERT_TRUE(screen->filterButton());
    const ui::Rect place = driver->visibleRect(screen->filterButton());
    const auto probe = test::PixelProbe::ofWindow(*window);
    EXPECT_GT(probe.countWhere([](ui::Color c) { return test::PixelProbe::near(c, ui::Color::white()); }, place), 40u);

    // Opens the picker from the bar, taps the options, confirms, and checks that the same list
    // screen is on top again. The lambda must return void for the ASSERT macros, and a failed one
    // leaves only the lambda, not the test.
    const auto pick = [&](std::vector<std::string> options) {
        ASSERT_TRUE(driver->tapName("list_filter"));
        driver->wait(1);
        auto picker = std::dynamic_pointer_cast<SelectReaderLovedViewController>(navigation->topViewController());
        ASSERT_TRUE(picker);
        EXPECT_FALSE(picker->isFavour());
        for (const auto& option : options) ASSERT_TRUE(driver->tap(option)) << option;
        ASSERT_TRUE(driver->tap("确定"));
        driver->wait(1);
        EXPECT_EQ(navigation->topViewController(), screen);
    };
    // Nothing touched: the four keys go with empty values.
    const size_t before = server.requestCount("bookcity/get_filter_book_list");
    pick({});
    // The list holds ten books both before and after this pick, so only one more request than
    // before shows that it was loaded again.
    ASSERT_TRUE(driver->waitUntil([&] {
        return server.requestCount("bookcity/get_filter_book_list") == before + 1 && !screen->header()->isRefreshing();
    }, 5));
    auto request = server.lastRequestTo("bookcity/get_filter_book_list");
    for (const char* key : {"filter_sort", "filter_word", "filter_uptime", "filter_other"}) {
        EXPECT_TRUE(request->hasField(key)) << key;
        EXPECT_EQ(request->field(key), "") << key;
    }

    // Growing to 20 rows first makes the fall back to 10 after the next pick visible, and moves
    // the page number off 0 so that its restart can be seen.
    screen->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 20; }, 5));
    pick({"三日内", "免费作品"});
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 10 && !screen->header()->isRefreshing(); }, 5));
    request = server.lastRequestTo("bookcity/get_filter_book_list");
    EXPECT_EQ(request->field("page"), "0") << "a new filter starts at the first page";
    screen->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 20; }, 5))
        << ::testing::PrintToString(pagesAsked("bookcity/get_filter_book_list")) << screen->books().size();
    request = server.lastRequestTo("bookcity/get_filter_book_list");
    // The pull-up after the pick asks for page 1 and still carries the filter: the two chosen
    // options give filter_uptime 1 and filter_other 2, while the two untouched keys are sent
    // empty.
    const std::map<std::string, std::string> expected = {
        {"account", "reader1"}, {"login_token", "token1"}, {"page", "1"}, {"count", "10"}, {"app_version", "1.3.0"},
        {"tab_type", "2"},      {"order", "uptime"},        {"filter_sort", ""},    {"filter_word", ""},
        {"filter_uptime", "1"}, {"filter_other", "2"}};
    EXPECT_EQ(request->form, expected);
}

} // namespace
