// The books' figures: every call that answers a figure of a book answers the same one;
// what a reader gives a book moves its figures, its feed and its fans alike, across a
// restart; the list screens' filters narrow the list where the library differs.
#include "server/CommentStore.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using nlohmann::json;
using server::Envelope;

namespace {

constexpr const char* kFigureKeys[] = {"total_click", "week_click", "month_click", "total_recommend", "week_recommend",
                                       "month_recommend", "total_favor", "week_favor", "month_favor", "current_yp",
                                       "total_yp", "up_status"};

// Every object with a "book_id" and a figure, anywhere in an answer.
void collectFigureRecords(const json& value, std::vector<json>& found)
{
    if (value.is_object() && value.contains("book_id")
        && std::any_of(std::begin(kFigureKeys), std::end(kFigureKeys), [&](const char* key) { return value.contains(key); }))
        found.push_back(value);
    if (value.is_object() || value.is_array())
        for (const auto& item : value) collectFigureRecords(item, found);
}

class BookFiguresTest : public test::DemoServiceTest {
protected:
    Envelope ask(const std::string& path, const Fields& fields)
    {
        const Envelope reply = service->handle(path, fields);
        EXPECT_EQ(reply.code, kResultCodeSuccess) << path << " " << reply.tip;
        return reply;
    }

    json detail(const Fields& account, const std::string& bookId)
    {
        return ask("book/get_info_by_id", with(account, {{"book_id", bookId}})).data["book_info"];
    }

    json feed(const Fields& account, const std::string& bookId)
    {
        return ask("book/get_book_operate_list", with(account, {{"book_id", bookId}, {"page", "0"}, {"count", "50"}}))
            .data["consume_list"];
    }

    json fans(const std::string& bookId)
    {
        return ask("book/get_book_fans_list", {{"book_id", bookId}, {"page", "0"}, {"count", "50"}}).data;
    }

    static long long figure(const json& book, const char* key) { return std::stoll(book.value(key, "-1")); }

    // The books of `sources`, whose entries are ten characters each: a chapter an entry,
    // the first five chapters of each book free.
    static std::shared_ptr<const server::DemoLibrary> chapterPerEntryLibrary(const std::vector<server::FortuneSource>& sources)
    {
        server::DemoLibrary::Options options;
        options.chapterCharacters = 10;
        options.freeChapters = 5;
        return std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources, options));
    }
    static constexpr const char* kTenCharacterEntry = "一二三四五六七八九十\n%\n";
};

// Each path that answers a book with its figures, asked the ways the screens ask it: per
// book and kind of figure, one value over all of them, and books differ from each other.
TEST_F(BookFiguresTest, EveryPathAnswersOneFigurePerBookPerKind)
{
    library = smallLibrary(13);
    open();
    const auto account = login("dev-1");
    std::string shelfId;
    std::vector<std::pair<std::string, Fields>> calls;
    for (const auto& book : library->books()) {
        calls.push_back({"book/get_info_by_id", with(account, {{"book_id", book.bookId}})});
        calls.push_back({"book/get_review_list", with(account, {{"book_id", book.bookId}})});
    }
    for (const char* tab : {"1", "2", "3"}) calls.push_back({"bookcity/get_index_list", {{"tab_type", tab}}});
    for (const char* order : {"click", "favor", "recommend", "buy", "yp", "tsukkomi"}) {
        calls.push_back({"bookcity/get_rank_book_list", {{"order", order}, {"count", "6"}}});
        for (const char* span : {"week", "month", "total"})
            for (const char* page : {"0", "1"})
                calls.push_back({"bookcity/get_rank_book_list", {{"order", order}, {"time_type", span}, {"page", page}, {"count", "10"}}});
    }
    calls.push_back({"book/get_book_list", {{"list_id", "1"}, {"count", "20"}}});
    calls.push_back({"bookcity/get_module_more_list", {{"module_id", "301"}, {"count", "20"}}});
    for (const char* order : {"uptime", "newtime"})
        calls.push_back({"bookcity/get_filter_book_list", {{"tab_type", "2"}, {"order", order}, {"count", "20"}}});
    for (const char* type : {"1", "2", "3", "4"}) {
        calls.push_back({"bookcity/get_search_book_list", {{"key", "书"}, {"type", type}, {"count", "20"}}});
        calls.push_back({"bookcity/get_category_book_list", {{"category_index", "1"}, {"type", type}, {"count", "20"}}});
        calls.push_back({"bookcity/get_tag_book_list", {{"tag", "诗"}, {"type", type}, {"count", "20"}}});
    }
    for (const char* order : {"total_click", "total_recommend", "total_favor", "total_yp", "total_tsukkomi"})
        calls.push_back({"bookcity/get_filter_search_book_list", {{"category_index", "1"}, {"order", order}, {"count", "20"}}});
    calls.push_back({"bookshelf/get_bookself_reommend_list", account});
    calls.push_back({"reader/get_up_book_list", with(account, {{"reader_id", "9" + library->books()[0].bookId}})});

    const json shelves = ask("bookshelf/get_shelf_list", account).data["shelf_list"];
    ASSERT_FALSE(shelves.empty());
    calls.push_back({"bookshelf/get_shelf_book_list",
                     with(account, {{"shelf_id", shelves[0].value("shelf_id", "")}, {"last_mod_time", ""}, {"direction", "prev"}})});

    std::map<std::string, std::map<std::string, std::set<std::string>>> seen; // book, key: values
    std::map<std::string, size_t> asked;                                      // by path
    for (const auto& [path, fields] : calls) {
        const Envelope reply = ask(path, fields);
        std::vector<json> found;
        collectFigureRecords(reply.data, found);
        for (const json& record : found) {
            const std::string id = record.value("book_id", "");
            ++asked[path];
            for (const char* key : kFigureKeys)
                if (record.contains(key)) seen[id][key].insert(record[key].get<std::string>());
        }
    }
    for (const auto& [path, fields] : calls) EXPECT_GT(asked[path], 0u) << path << " answers no book's figures";
    EXPECT_EQ(seen.size(), library->books().size());
    std::set<std::string> clicks;
    for (const auto& [id, keys] : seen) {
        for (const auto& [key, values] : keys) {
            EXPECT_EQ(values.size(), 1u) << id << " " << key << ": " << json(values).dump();
        }
        clicks.insert(*keys.at("total_click").begin());
        const auto number = [&keys = keys](const char* key) { return std::stoll(*keys.at(key).begin()); };
        EXPECT_GT(number("total_click"), 999) << "shows as a number of 万";
        EXPECT_LE(number("week_click"), number("month_click"));
        EXPECT_LE(number("month_click"), number("total_click"));
        EXPECT_LE(number("current_yp"), number("total_yp"));
    }
    EXPECT_EQ(clicks.size(), seen.size()) << "each book has clicks of its own";
}

// The header counts what the feed lists: a book without fans has neither tickets nor a
// feed; a book with fans counts at least the tickets its feed shows.
TEST_F(BookFiguresTest, TheFeedAndTheHeaderComeFromTheSameRecord)
{
    library = smallLibrary(8);
    open();
    const auto account = login("dev-1");
    bool sawNone = false, sawSome = false;
    for (const auto& book : library->books()) {
        const json info = detail(account, book.bookId);
        long long tickets = 0;
        for (const auto& record : feed(account, book.bookId))
            if (record.value("operate_type", "") == "1") tickets += std::stoll(record.value("num", "0"));
        EXPECT_GE(figure(info, "current_yp"), tickets) << book.bookId;
        const json fanList = fans(book.bookId);
        if (fanList.value("total_num", "") == "0") {
            sawNone = true;
            EXPECT_EQ(tickets, 0) << book.bookId;
            EXPECT_EQ(figure(info, "total_yp"), 0) << book.bookId;
        } else {
            sawSome = true;
            EXPECT_GT(tickets, 0) << book.bookId;
        }
    }
    EXPECT_TRUE(sawNone && sawSome);
}

// A monthly ticket, a recommendation, a reward and a subscription move the book's figures,
// its feed and its fans together, and are still there after a restart.
TEST_F(BookFiguresTest, WhatAReaderGivesMovesTheFiguresTheFeedAndTheFans)
{
    // A book long enough to have paid chapters.
    std::vector<server::FortuneSource> sources = {{"s1", "长书", "佚名", "1", "诗", "简介", 3001, ""}};
    for (int i = 0; i < 30; ++i) sources[0].text += kTenCharacterEntry;
    library = chapterPerEntryLibrary(sources);
    open();
    const auto account = login("dev-1");
    const std::string bookId = library->books()[0].bookId;
    const json before = detail(account, bookId);
    const json fansBefore = fans(bookId);
    // The reader's spend as the fans list shows it, after checking the list counts the
    // reader as one new fan.
    auto myFanSpend = [&](const std::string& readerId) {
        const json fanList = fans(bookId);
        EXPECT_EQ(std::stoll(fanList.value("total_num", "0")), std::stoll(fansBefore.value("total_num", "0")) + 1);
        for (const auto& fan : fanList["reader_list"])
            if (fan["reader_info"].value("reader_id", "") == readerId) return fan.value("book_total_qmb", "");
        return std::string("not a fan");
    };
    const size_t feedBefore = feed(account, bookId).size();

    ASSERT_EQ(ask("book/give_yp", with(account, {{"book_id", bookId}, {"count", "1"}})).code, kResultCodeSuccess);
    ASSERT_EQ(ask("book/give_recommend", with(account, {{"book_id", bookId}, {"count", "2"}})).code, kResultCodeSuccess);
    now += 60;
    ASSERT_EQ(ask("book/reward", with(account, {{"book_id", bookId}, {"qmb", "10"}})).code, kResultCodeSuccess);

    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const json after = detail(account, bookId);
        EXPECT_EQ(figure(after, "total_yp"), figure(before, "total_yp") + 1);
        EXPECT_EQ(figure(after, "current_yp"), figure(before, "current_yp") + 1);
        for (const char* key : {"total_recommend", "month_recommend", "week_recommend"})
            EXPECT_EQ(figure(after, key), figure(before, key) + 2) << key;
        const json list = feed(account, bookId);
        ASSERT_EQ(list.size(), feedBefore + 2);
        EXPECT_EQ(list[0].value("operate_type", ""), "2");
        EXPECT_EQ(list[0].value("num", ""), "10");
        EXPECT_EQ(list[1].value("operate_type", ""), "1");
        EXPECT_EQ(list[1].value("num", ""), "1");
        EXPECT_EQ(myFanSpend(list[0]["reader_info"].value("reader_id", "")), "10");
    };
    check("given");
    open();
    check("after a restart");

    // A subscription (a chapter bought) adds to the same fan's spend: no second fan.
    const auto& paid = library->books()[0].divisions.back().chapters.back();
    ASSERT_TRUE(paid.paid);
    ASSERT_EQ(ask("chapter/buy", with(account, {{"chapter_id", paid.chapterId}})).code, kResultCodeSuccess);
    EXPECT_EQ(myFanSpend(feed(account, bookId)[0]["reader_info"].value("reader_id", "")), std::to_string(10 + paid.unitQmb));
}

// The new-books list and the category filter: each filter the screens send narrows the
// list where the library's books differ, and a filter nothing matches answers an empty
// list.
TEST_F(BookFiguresTest, EveryListFilterNarrowsWhereTheBooksDiffer)
{
    // Four books a week apart (the last updated on 2024-01-22), the second free and the
    // third still serialising; "now" is the next day.
    std::vector<server::FortuneSource> sources;
    for (int i = 1; i <= 4; ++i) {
        sources.push_back({"s" + std::to_string(i), "书" + std::to_string(i), "佚名", i == 4 ? "3" : "1", "诗", "简介", 3000 + i, ""});
        for (int entry = 0; entry < (i == 2 ? 3 : 12); ++entry) sources.back().text += kTenCharacterEntry;
    }
    sources[2].finished = false;
    library = chapterPerEntryLibrary(sources);
    now = 1704096000 + 3 * 7 * 86400 + 86400;
    open();

    const auto names = [&](const std::string& path, const Fields& fields) {
        std::vector<std::string> out;
        const Envelope reply = ask(path, fields);
        for (const auto& book : reply.data["book_list"]) out.push_back(book.value("book_name", ""));
        return out;
    };
    using Names = std::vector<std::string>;
    const std::string newBooks = "bookcity/get_filter_book_list";
    const Fields base = {{"tab_type", "2"}, {"order", "newtime"}, {"page", "0"}, {"count", "10"}};
    EXPECT_EQ(names(newBooks, base), (Names{"书4", "书3", "书2", "书1"}));
    EXPECT_EQ(names(newBooks, with(base, {{"order", "uptime"}})), (Names{"书4", "书3", "书2", "书1"}));
    struct Case {
        const char* key;
        const char* value;
        Names books;
    } cases[] = {
        {"filter_uptime", "1", {"书4"}},             // three days
        {"filter_uptime", "2", {"书4"}},             // a week
        {"filter_uptime", "3", {"书4", "书3", "书2", "书1"}}, // this month
        {"filter_other", "1", {"书4", "书2", "书1"}}, // finished only
        {"filter_other", "2", {"书2"}},               // free only
        {"filter_sort", "1", {"书3", "书2", "书1"}},  // boys' categories
        {"filter_sort", "2", {"书4"}},                // girls'
        {"filter_sort", "3", {}},                     // classics: none
        {"filter_word", "2", {}},                     // 300 000 characters and more: none
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(newBooks, with(base, {{c.key, c.value}})), c.books) << c.key << "=" << c.value;
    EXPECT_EQ(names(newBooks, with(base, {{"filter_uptime", "1"}, {"filter_other", "2"}})), Names{});
    // Empty values (the picker's "不限") narrow nothing.
    EXPECT_EQ(names(newBooks, with(base, {{"filter_uptime", ""}, {"filter_other", ""}})).size(), 4u);

    const std::string filter = "bookcity/get_filter_search_book_list";
    const Fields category = {{"category_index", "1"}, {"page", "0"}, {"count", "10"}};
    EXPECT_EQ(names(filter, category), (Names{"书1", "书2", "书3"}));
    EXPECT_EQ(names(filter, with(category, {{"up_status", "0"}})), Names{"书3"});
    EXPECT_EQ(names(filter, with(category, {{"up_status", "1"}})), (Names{"书1", "书2"}));
    EXPECT_EQ(names(filter, with(category, {{"filter_uptime", "2"}})), Names{});
    EXPECT_EQ(names(filter, with(category, {{"filter_uptime", "4"}})).size(), 3u);
    // The orders by a figure rank by that figure.
    for (const char* order : {"total_click", "total_recommend", "total_favor", "total_yp"}) {
        const Envelope reply = ask(filter, with(category, {{"order", order}}));
        std::vector<long long> figures;
        for (const auto& book : reply.data["book_list"]) figures.push_back(figure(book, order));
        EXPECT_EQ(figures.size(), 3u) << order;
        EXPECT_TRUE(std::is_sorted(figures.rbegin(), figures.rend())) << order;
    }
    // The finished kind of a category's books.
    EXPECT_EQ(names("bookcity/get_category_book_list", {{"category_index", "1"}, {"type", "3"}}), (Names{"书1", "书2"}));
}

} // namespace
