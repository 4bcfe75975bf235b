// The server book list: page 0 first, load-more page by page, a short page ends the
// paging, a failed page is asked for again, an empty list shows its tip, and a row
// opens the book's detail page.
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMCategoryBookViewController.h"
#include "tests/library/catalogue/LibraryScreenFixture.h"

#include <gtest/gtest.h>

using test::FakeAnswer;

namespace {

// The fake server's answers are built from numbered books, so an id tells which page it came from:
// page(20, 3) holds b20 to b22. A test sets its route, opens the screen with openList and, where
// it pages on, pulls the footer by hand. It then compares what the screen holds in books() with
// what the server was asked for, which pagesAsked reads back.
nlohmann::json page(int first, int count)
{
    nlohmann::json list = nlohmann::json::array();
    for (int i = first; i < first + count; ++i)
        list.push_back({{"book_id", "b" + std::to_string(i)},
                        {"book_name", "书" + std::to_string(i)},
                        {"author_name", "佚名"},
                        {"last_chapter_info", {{"chapter_title", "第" + std::to_string(i) + "章"}}}});
    return {{"book_list", list}};
}

class CategoryBookScreenTest : public librarytest::LibraryScreenFixture {
protected:
    std::shared_ptr<QMCategoryBookViewController> openList()
    {
        showRoot();
        auto screen = std::make_shared<QMCategoryBookViewController>();
        screen->setNavTitle("");
        screen->setVcType(0);
        // The first request must carry this id as its list_id.
        screen->setList_id("7");
        navigation->pushViewController(screen, ui::Animated::Yes);
        driver->wait(1);
        return screen;
    }
    // Lists the page field of the recorded requests in the order they came. Requests that were
    // answered with a failure count too, so a page asked for twice appears twice.
    std::vector<std::string> pagesAsked() const
    {
        std::vector<std::string> pages;
        for (const auto& request : server.requestsTo("book/get_book_list")) pages.push_back(request.field("page"));
        return pages;
    }
};

TEST_F(CategoryBookScreenTest, PagesThroughTheListAndStopsAtAShortPage)
{
    server.route("book/get_book_list", [](const test::FakeRequest& request) {
        const int asked = std::stoi(request.field("page"));
        // Pages 0 and 1 are full with ten books each and page 2 has three, so the screen's total
        // goes 10, 20, 23.
        return FakeAnswer::success(asked < 2 ? page(asked * 10, 10) : page(20, 3));
    });
    auto screen = openList();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 10; }, 5));
    const auto first = server.lastRequestTo("book/get_book_list");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->field("list_id"), "7");
    EXPECT_EQ(first->field("page"), "0");
    EXPECT_EQ(first->field("count"), "10");
    ASSERT_TRUE(driver->expectText("书0"));
    expectScreenshot("book-list");

    for (size_t expected : {20u, 23u}) {
        screen->footer()->beginRefreshing();
        ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == expected; }, 5)) << expected;
    }
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"0", "1", "2"}));
    screen->footer()->beginRefreshing();
    // Nothing should happen here, so there is no state to wait for; the half second gives an
    // unwanted request time to reach the server before the count is read.
    driver->wait(0.5);
    EXPECT_EQ(pagesAsked().size(), 3u) << "a short page ends the paging";

    ASSERT_TRUE(driver->tap("书1"));
    driver->wait(1);
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), "b1");
}

TEST_F(CategoryBookScreenTest, AFailedPageIsAskedForAgain)
{
    server.routeSequence("book/get_book_list", {FakeAnswer::success(page(0, 10)), FakeAnswer::raw("").withStatus(500),
                                                FakeAnswer::success(page(10, 10))});
    auto screen = openList();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 10; }, 5));
    screen->footer()->beginRefreshing();
    // The book count stays at 10 through the failure and cannot show that it is over, so this
    // waits for the second request and then for the footer to stop.
    ASSERT_TRUE(driver->waitUntil([&] { return pagesAsked().size() == 2 && !screen->footer()->isRefreshing(); }, 5));
    EXPECT_EQ(screen->books().size(), 10u);
    screen->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->books().size() == 20; }, 5));
    // The page number moves on only after a success: the failed page 1 is asked for again, and
    // page 2 is not skipped to.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"0", "1", "1"}));
}

TEST_F(CategoryBookScreenTest, AnEmptyListShowsItsTipAndTheToast)
{
    // A successful answer with an empty array, so this is the path of an empty list and not that
    // of a failed load.
    server.route("book/get_book_list", FakeAnswer::success(page(0, 0)));
    auto screen = openList();
    ASSERT_TRUE(driver->expectText("很抱歉，没有搜索到您需要的小说", 5));
    ASSERT_TRUE(driver->expectText("没有更多数据"));
    EXPECT_TRUE(screen->books().empty());
}

} // namespace
