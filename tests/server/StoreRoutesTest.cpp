// The demo server's store calls: a book's details with the caller's shelf membership,
// and the book list page by page.
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

#include <set>

using nlohmann::json;
using server::DemoLibrary;
using server::DemoService;
using server::Envelope;

namespace {

class StoreRoutesTest : public test::DemoServiceTest {
protected:
    std::string bookId(size_t i) const { return library->books().at(i).bookId; }
};

TEST_F(StoreRoutesTest, BookInfoTellsWhetherTheCallerHasTheBookOnAShelf)
{
    ASSERT_EQ(library->books().size(), 3u);
    const auto account = login("dev-1");
    // A new reader's first shelf holds the first books of the library.
    const Envelope onShelf = service->handle("book/get_info_by_id", with(account, {{"book_id", bookId(0)}}));
    ASSERT_EQ(onShelf.code, kResultCodeSuccess);
    EXPECT_EQ(onShelf.data["book_info"].value("book_id", ""), bookId(0));
    EXPECT_EQ(onShelf.data["book_info"].value("book_name", ""), library->books()[0].bookName);
    EXPECT_EQ(onShelf.data["book_info"].value("chapter_amount", ""), std::to_string(library->books()[0].chapterAmount));
    EXPECT_TRUE(onShelf.data["book_info"]["last_chapter_info"].is_object());
    EXPECT_EQ(onShelf.data.value("is_inshelf", ""), "1");
    EXPECT_FALSE(onShelf.data.value("is_inshelf_id", "").empty());

    const Envelope notOnShelf = service->handle("book/get_info_by_id", with(account, {{"book_id", bookId(2)}}));
    ASSERT_EQ(notOnShelf.code, kResultCodeSuccess);
    EXPECT_EQ(notOnShelf.data.value("is_inshelf", ""), "0");
    EXPECT_EQ(notOnShelf.data.value("is_inshelf_id", "x"), "");
}

TEST_F(StoreRoutesTest, BookInfoNamesTheUploaderAndTheOtherBooksOfTheCategory)
{
    const auto account = login("dev-1");
    for (const auto& book : library->books()) {
        const Envelope reply = service->handle("book/get_info_by_id", with(account, {{"book_id", book.bookId}}));
        ASSERT_EQ(reply.code, kResultCodeSuccess);
        EXPECT_EQ(reply.data["up_reader_info"].value("reader_name", ""), book.authorName);
        EXPECT_FALSE(reply.data["up_reader_info"].value("reader_id", "").empty());
        std::vector<std::string> related, want;
        for (const auto& entry : reply.data["related_list"]) related.push_back(entry.value("book_id", ""));
        for (const auto& other : library->books())
            if (other.bookId != book.bookId && other.categoryIndex == book.categoryIndex) want.push_back(other.bookId);
        EXPECT_EQ(related, want) << book.bookId;
    }
}

TEST_F(StoreRoutesTest, FansComePageByPageUpToTheirTotal)
{
    for (const auto& book : library->books()) {
        std::vector<std::string> seen;
        std::string total;
        for (int page = 0; page < 100; ++page) {
            const Envelope reply = service->handle(
                "book/get_book_fans_list", {{"book_id", book.bookId}, {"page", std::to_string(page)}, {"count", "15"}});
            ASSERT_EQ(reply.code, kResultCodeSuccess);
            total = reply.data.value("total_num", "");
            const auto& list = reply.data["reader_list"];
            EXPECT_LE(list.size(), 15u);
            for (const auto& fan : list) seen.push_back(fan["reader_info"].value("reader_id", ""));
            if (list.size() < 15) break;
        }
        EXPECT_EQ(std::to_string(seen.size()), total) << book.bookId;
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size()) << "no fan twice";
    }
    EXPECT_EQ(service->handle("book/get_book_fans_list", {{"book_id", "nope"}}).code, server::kCodeNotFound);
}

TEST_F(StoreRoutesTest, BookInfoRefusesUnknownBooksAndCallsWithoutALogin)
{
    const auto account = login("dev-1");
    for (const std::string& id : std::vector<std::string>{"", "nope", "../" + bookId(0)})
        EXPECT_EQ(service->handle("book/get_info_by_id", with(account, {{"book_id", id}})).code, server::kCodeNotFound)
            << id;
    EXPECT_EQ(service->handle("book/get_info_by_id", {{"book_id", bookId(0)}}).code, "200100");
}

TEST_F(StoreRoutesTest, BookListPagesThroughTheLibraryFromPageZero)
{
    struct Case {
        std::string page, count;
        std::vector<size_t> books;
    };
    const std::vector<Case> cases = {
        {"0", "2", {0, 1}}, {"1", "2", {2}},   {"2", "2", {}},        {"9", "2", {}},
        {"", "2", {0, 1}},  {"x", "2", {0, 1}}, {"-1", "2", {0, 1}}, // an unreadable page is the first
        {"0", "0", {0, 1, 2}}, {"0", "", {0, 1, 2}},                 // no usable count: ten a page
    };
    for (const auto& c : cases) {
        const Envelope reply = service->handle("book/get_book_list", {{"list_id", "7"}, {"page", c.page}, {"count", c.count}});
        ASSERT_EQ(reply.code, kResultCodeSuccess) << c.page << "/" << c.count;
        std::vector<std::string> got, want;
        for (const auto& book : reply.data["book_list"]) got.push_back(book.value("book_id", ""));
        for (size_t i : c.books) want.push_back(bookId(i));
        EXPECT_EQ(got, want) << "page " << c.page << " count " << c.count;
    }
}

} // namespace
