// The search result page: four tabs asking for their own type, 10 books allowing a
// further page and 9 (or any guesses) ending the list, the guess-you-like section,
// tabs loaded once they hold books, the empty result; a new keyword typed in the page's
// bar emptying every tab, answers for an older keyword dropped, spaces only changing
// nothing and the search key storing the keyword; the bar in the navigation bar only
// while the page shows.
#include "core/dal/QMSearchDAL.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/search/TJSearchResultViewController.h"
#include "platform/text/Utf16.h"
#include "platform/ui/SearchBar.h"
#include "tests/support/LibraryScreenFixture.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>

using test::FakeAnswer;
using nlohmann::json;

namespace {

// The id of the `i`th book found under `tag`: a number made of the tag's hash and two
// digits for `i` (the book's name carries the tag itself).
std::string bookIdOf(const std::string& tag, int i)
{
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : tag) hash = (hash ^ c) * 16777619u;
    return std::to_string((hash % 20000000 + 1) * 100 + i);
}

json books(const std::string& tag, int count)
{
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"book_id", bookIdOf(tag, i)},
                        {"book_name", tag + "书" + std::to_string(i)},
                        {"author_name", "佚名"},
                        {"last_chapter_info", {{"chapter_title", "第一章"}}}});
    return list;
}

class SearchResultScreenTest : public test::LibraryScreenFixture {
protected:
    std::shared_ptr<TJSearchResultViewController> openResults(const std::string& key)
    {
        showRoot();
        auto page = std::make_shared<TJSearchResultViewController>();
        page->setSearch_key(key);
        navigation->pushViewController(page, ui::Animated::No);
        driver->wait(0.5);
        return page;
    }
    std::vector<std::string> asked(const std::string& field) const
    {
        std::vector<std::string> values;
        for (const auto& request : server.requestsTo("bookcity/get_search_book_list")) values.push_back(request.field(field));
        return values;
    }
};

TEST_F(SearchResultScreenTest, FourTabsPagesAndGuesses)
{
    // Type 1: 10 books, then 9; type 2: 3 books and guesses; type 3: nothing found.
    server.route("bookcity/get_search_book_list", [](const test::FakeRequest& request) {
        const std::string type = request.field("type");
        const std::string page = request.field("page");
        if (type == "1") return FakeAnswer::success({{"search_book_list", books("p" + page + "-", page == "0" ? 10 : 9)},
                                                     {"your_book_list", json::array()}});
        if (type == "2") return FakeAnswer::success({{"search_book_list", books("n", 3)}, {"your_book_list", books("g", 2)}});
        return FakeAnswer::success({{"search_book_list", json::array()}, {"your_book_list", json::array()}});
    });
    auto results = openResults("诗");
    auto hot = results->pageAt(0);
    ASSERT_TRUE(driver->waitUntil([&] { return hot->books().size() == 10; }, 5));
    auto first = server.lastRequestTo("bookcity/get_search_book_list");
    EXPECT_EQ(first->field("key"), "诗");
    EXPECT_EQ(first->field("type"), "1");
    EXPECT_EQ(first->field("page"), "0");
    EXPECT_EQ(first->field("count"), "10");
    EXPECT_EQ(first->field("account"), "reader1");
    EXPECT_EQ(first->field("login_token"), "token1");
    EXPECT_EQ(hot->footer()->state(), ui::RefreshState::Idle) << "10 books allow a further page";
    EXPECT_EQ(results->searchBar()->text(), "诗");
    EXPECT_TRUE(results->searchBar()->superview()) << "the bar sits in the navigation bar";
    EXPECT_EQ(driver->visibleRect(results->searchBar()), (ui::Rect{58, 27, 375 - 73, 30}));
    for (const char* title : {"好评", "最新", "完本", "免费"}) EXPECT_TRUE(driver->expectText(title)) << title;
    expectScreenshot("search-results", {"p0-书0", "完本"});

    hot->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return hot->books().size() == 19; }, 5));
    EXPECT_EQ(hot->footer()->state(), ui::RefreshState::NoMoreData) << "9 books end the list";
    EXPECT_EQ(hot->chapterFor(bookIdOf("p1-", 0))->chapter_title, "第一章");

    // A tab with guesses: its books, then "猜你喜欢"; the list ends.
    ASSERT_TRUE(driver->tap("最新"));
    auto newest = results->pageAt(1);
    ASSERT_TRUE(driver->waitUntil([&] { return newest->likeArray().size() == 2; }, 5));
    EXPECT_EQ(asked("type").back(), "2");
    EXPECT_EQ(newest->tableView()->numberOfSections(), 2);
    EXPECT_TRUE(driver->expectText("猜你喜欢"));
    EXPECT_EQ(newest->footer()->state(), ui::RefreshState::NoMoreData);
    newest->tableView()->scrollToRowAtIndexPath({1, 1}, ui::TableViewScrollPosition::Bottom, false);
    driver->wait(0.5);
    ASSERT_TRUE(driver->tap("g书1"));
    driver->wait(1);
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), bookIdOf("g", 1));
    EXPECT_FALSE(results->searchBar()->superview()) << "the bar leaves with the page";
    navigation->popViewController(ui::Animated::No);
    driver->wait(0.5);
    EXPECT_TRUE(results->searchBar()->superview());

    // Nothing found: the empty row; chosen again, the tab asks again; a tab with books does not.
    ASSERT_TRUE(driver->tap("完本"));
    ASSERT_TRUE(driver->expectText("抱歉，未找到相关书籍", 5));
    const size_t before = server.requestCount("bookcity/get_search_book_list");
    ASSERT_TRUE(driver->tap("最新"));
    driver->wait(1);
    EXPECT_EQ(server.requestCount("bookcity/get_search_book_list"), before);
    ASSERT_TRUE(driver->tap("完本"));
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("bookcity/get_search_book_list") == before + 1; }, 5));
    driver->wait(1);
}

TEST_F(SearchResultScreenTest, ANewKeywordEmptiesEveryTabAndOlderAnswersAreDropped)
{
    server.route("bookcity/get_search_book_list", [](const test::FakeRequest& request) {
        const std::string key = request.field("key");
        auto answer = FakeAnswer::success({{"search_book_list", books(key, 3)}, {"your_book_list", json::array()}});
        // The answer for the shorter key comes last.
        return key == "诗春" ? answer.withDelay(std::chrono::seconds(3)) : answer;
    });
    auto results = openResults("诗");
    ASSERT_TRUE(driver->waitUntil([&] { return results->pageAt(0)->books().size() == 3; }, 5));
    ASSERT_TRUE(driver->tap("最新"));
    ASSERT_TRUE(driver->waitUntil([&] { return results->pageAt(1)->books().size() == 3; }, 5));
    ASSERT_TRUE(driver->tap("好评"));
    driver->wait(0.5);

    ASSERT_TRUE(driver->tapName("result_search_bar"));
    ASSERT_TRUE(driver->type("春"));
    ASSERT_TRUE(driver->type("江"));
    ASSERT_TRUE(driver->waitUntil([&] { return results->pageAt(0)->books().size() == 3; }, 2));
    EXPECT_EQ(results->pageAt(0)->books()[0]->book_id, bookIdOf("诗春江", 0));
    EXPECT_TRUE(results->pageAt(1)->books().empty()) << "the other tabs wait until chosen";
    EXPECT_EQ(results->pageAt(1)->search_key(), "诗春江");
    // The late answer for "诗春" arrives and is dropped: the list matches the bar.
    driver->wait(4);
    EXPECT_EQ(results->pageAt(0)->books()[0]->book_id, bookIdOf("诗春江", 0));
    // Sent one after the other, the last two may reach the server in either order.
    auto keys = asked("key");
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"诗", "诗", "诗春", "诗春江"}));
    EXPECT_TRUE(QMSearchDAL::getAllKeyWithType(2).empty()) << "typing stores nothing";

    // Spaces only change nothing; the search key stores the keyword and hides the keyboard.
    results->searchResultHandle("   ", true);
    EXPECT_EQ(results->search_key(), "诗春江");
    ASSERT_TRUE(driver->pressReturn());
    driver->wait(1);
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(2), (std::vector<std::string>{"诗春江"}));
    EXPECT_FALSE(results->searchBar()->isFirstResponder());
    ASSERT_TRUE(driver->tap("最新"));
    ASSERT_TRUE(driver->waitUntil([&] { return results->pageAt(1)->books().size() == 3; }, 5));
    EXPECT_EQ(results->pageAt(1)->books()[0]->book_id, bookIdOf("诗春江", 0));
}

TEST_F(SearchResultScreenTest, AKeyTypedIntoALongTextInTheBarSearchesNothingAndWalksNoText)
{
    // A flood of keys (a stuck key, a paste typed out) into the page's bar: past the
    // longest key searched as it is typed, a key sends no request and walks no text; the
    // search key still searches the whole text once.
    auto results = openResults("诗");
    ASSERT_TRUE(driver->tapName("result_search_bar"));
    results->searchBar()->setText(std::string(100000, 'a'));
    const auto sentBefore = server.requestsTo("bookcity/get_search_book_list").size();
    const std::size_t walkedBefore = text::bytesWalked();
    ASSERT_TRUE(driver->type("b"));
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_LE(text::bytesWalked() - walkedBefore, 1024u) << "a key walked the text before it";
    driver->wait(1);
    EXPECT_EQ(server.requestsTo("bookcity/get_search_book_list").size(), sentBefore) << "a key sent a search";
    ASSERT_TRUE(driver->pressReturn());
    driver->wait(1);
    const auto keys = asked("key");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), std::string(100000, 'a'));

    // A short key still searches as it is typed.
    ASSERT_TRUE(driver->tapName("result_search_bar"));
    results->searchBar()->setText("春");
    ASSERT_TRUE(driver->type("江"));
    driver->wait(1);
    EXPECT_EQ(asked("key").back(), "春江");
}

// The first "最新" answer is late: chosen again after a new keyword, the tab asks for
// that keyword, and the late answer changes nothing when it comes.
TEST_F(SearchResultScreenTest, ATabChosenAfterANewKeywordLoadsThatKeyword)
{
    server.route("bookcity/get_search_book_list", [](const test::FakeRequest& request) {
        const std::string key = request.field("key");
        const std::string type = request.field("type");
        auto answer = FakeAnswer::success({{"search_book_list", books(key + type + "-", 3)}, {"your_book_list", json::array()}});
        return key == "诗" && type == "2" ? answer.withDelay(std::chrono::seconds(45)) : answer;
    });
    auto results = openResults("诗");
    ASSERT_TRUE(driver->waitUntil([&] { return results->pageAt(0)->books().size() == 3; }, 5));
    ASSERT_TRUE(driver->tap("最新"));
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("bookcity/get_search_book_list") == 2; }, 5));
    ASSERT_TRUE(driver->tap("好评"));
    driver->wait(0.5);
    ASSERT_TRUE(driver->tapName("result_search_bar"));
    ASSERT_TRUE(driver->type("春"));
    ASSERT_TRUE(driver->waitUntil([&] { return results->pageAt(0)->books().size() == 3; }, 5));
    EXPECT_EQ(results->pageAt(0)->books()[0]->book_id, bookIdOf("诗春1-", 0));

    ASSERT_TRUE(driver->tap("最新"));
    auto newest = results->pageAt(1);
    ASSERT_TRUE(driver->waitUntil([&] { return newest->books().size() == 3; }, 5)) << "the tab stays stuck";
    EXPECT_EQ(newest->books()[0]->book_id, bookIdOf("诗春2-", 0));
    EXPECT_FALSE(newest->header()->isRefreshing());
    EXPECT_EQ(server.lastRequestTo("bookcity/get_search_book_list")->field("key"), "诗春");
    passTime(46);
    EXPECT_EQ(test::FakeBookServer::answersHeldByClock(), 0u);
    EXPECT_EQ(newest->books()[0]->book_id, bookIdOf("诗春2-", 0));
}

// A pull-up before a new keyword's first page arrived asks for nothing; that page then
// fills the list, and the next pull-up asks for the keyword's page 1.
TEST_F(SearchResultScreenTest, APullUpRightAfterANewKeywordWaitsForItsFirstPage)
{
    server.route("bookcity/get_search_book_list", [](const test::FakeRequest& request) {
        const std::string key = request.field("key");
        const std::string number = request.field("page");
        auto answer = FakeAnswer::success({{"search_book_list", books(key + "p" + number + "-", 10)}, {"your_book_list", json::array()}});
        return key == "诗春" && number == "0" ? answer.withDelay(std::chrono::seconds(3)) : answer;
    });
    auto results = openResults("诗");
    auto hot = results->pageAt(0);
    ASSERT_TRUE(driver->waitUntil([&] { return hot->books().size() == 10; }, 5));
    hot->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return hot->books().size() == 20; }, 5));

    ASSERT_TRUE(driver->tapName("result_search_bar"));
    ASSERT_TRUE(driver->type("春"));
    driver->runUntilIdle();
    hot->footer()->beginRefreshing();
    EXPECT_FALSE(hot->footer()->isRefreshing());
    ASSERT_TRUE(driver->waitUntil([&] { return hot->books().size() == 10; }, 5));
    EXPECT_EQ(hot->books()[0]->book_id, bookIdOf("诗春p0-", 0));
    hot->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return hot->books().size() == 20; }, 5));
    std::vector<std::string> pages;
    for (const auto& request : server.requestsTo("bookcity/get_search_book_list"))
        if (request.field("key") == "诗春") pages.push_back(request.field("page"));
    EXPECT_EQ(pages, (std::vector<std::string>{"0", "1"}));
}

} // namespace
