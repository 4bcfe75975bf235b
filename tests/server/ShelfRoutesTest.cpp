// The demo server's shelf management: renaming and adding shelves, kept across a
// restart, only for the calling reader, at most three shelves.
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

using nlohmann::json;
using server::DemoLibrary;
using server::DemoService;
using server::Envelope;

namespace {

// These tests drive the shelf calls of the service and then read the reader's shelves back through
// shelves(), so a check rests on what is stored and not just on the answer to the change. Two
// logins give two readers, which shows that a change reaches the caller's own shelves alone.
// open() restarts the service between a change and a later reading; the login fields taken before
// it still work afterwards. A refused call must leave the list as it was, and the list is
// therefore read again after refusals.
class ShelfRoutesTest : public test::DemoServiceTest {
protected:
    // (shelf_id, shelf_name) of the reader's shelves, in order.
    std::vector<std::pair<std::string, std::string>> shelves(const DemoService::Fields& account)
    {
        // The order of the reply is kept, so index 0 is the reader's first shelf; a missing id or
        // name becomes an empty string here and fails the caller's comparison.
        const Envelope reply = service->handle("bookshelf/get_shelf_list", account);
        EXPECT_EQ(reply.code, kResultCodeSuccess);
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& shelf : reply.data["shelf_list"]) out.emplace_back(shelf.value("shelf_id", ""), shelf.value("shelf_name", ""));
        return out;
    }

};

TEST_F(ShelfRoutesTest, BothCallsNeedALogin)
{
    for (const char* path : {"bookshelf/mod_shelf_name", "bookshelf/add_shelf"}) {
        SCOPED_TRACE(path);
        // The name is acceptable, which leaves the missing login as the reason for the refusal.
        EXPECT_EQ(service->handle(path, {{"shelf_name", "x"}}).code, kResultCodeLoginTokenOutTime);
    }
}

TEST_F(ShelfRoutesTest, RenamingKeepsTheNameAsTypedAndOnlyForItsReader)
{
    const auto account = login("dev-1");
    const auto other = login("dev-2");
    const std::string shelfId = shelves(account).at(0).first;

    // The shelf id is real but belongs to the first reader, so dev-2 is told it does not exist.
    EXPECT_EQ(service->handle("bookshelf/mod_shelf_name", with(other, {{"shelf_id", shelfId}, {"shelf_name", "偷改"}})).code,
              server::kCodeNotFound);
    EXPECT_NE(service->handle("bookshelf/mod_shelf_name", with(account, {{"shelf_id", shelfId}, {"shelf_name", ""}})).code,
              kResultCodeSuccess);
    // One reading covers both refusals above: neither the other reader nor the empty name changed
    // anything.
    EXPECT_EQ(shelves(account).at(0).second, server::ReaderStore::kDefaultShelfName);

    // Two spaces are not an empty name: they are accepted and kept untrimmed.
    EXPECT_EQ(service->handle("bookshelf/mod_shelf_name", with(account, {{"shelf_id", shelfId}, {"shelf_name", "  "}})).code,
              kResultCodeSuccess);
    EXPECT_EQ(shelves(account).at(0).second, "  ");
    open(); // a restart keeps it
    EXPECT_EQ(shelves(account).at(0).second, "  ");
}

TEST_F(ShelfRoutesTest, AddingAnswersTheNewShelfAndStopsAtThree)
{
    const auto account = login("dev-1");
    const auto first = shelves(account).at(0).first;

    // The refused empty name must not take a place, or the third shelf below would already be the
    // fourth.
    EXPECT_NE(service->handle("bookshelf/add_shelf", with(account, {{"shelf_name", ""}})).code, kResultCodeSuccess);
    const Envelope second = service->handle("bookshelf/add_shelf", with(account, {{"shelf_name", "收藏"}}));
    ASSERT_EQ(second.code, kResultCodeSuccess);
    const json info = second.data["shelf_info"];
    EXPECT_EQ(info.value("shelf_name", ""), "收藏");
    // The index is sent as text and counts from 1.
    EXPECT_EQ(info.value("shelf_index", ""), "2");
    EXPECT_FALSE(info.value("reader_id", "").empty());
    EXPECT_NE(info.value("shelf_id", ""), first);
    ASSERT_EQ(service->handle("bookshelf/add_shelf", with(account, {{"shelf_name", "第三"}})).code, kResultCodeSuccess);

    const Envelope fourth = service->handle("bookshelf/add_shelf", with(account, {{"shelf_name", "第四"}}));
    EXPECT_NE(fourth.code, kResultCodeSuccess);
    EXPECT_FALSE(fourth.tip.empty());

    // Restarting before the count shows both that the two additions were stored and that the
    // refused fourth was not.
    open();
    const auto list = shelves(account);
    ASSERT_EQ(list.size(), 3u);
    // The id answered when the shelf was added must be the one listed later.
    EXPECT_EQ(list[1], std::make_pair(info.value("shelf_id", ""), std::string("收藏")));
    EXPECT_EQ(list[2].second, "第三");
    EXPECT_NE(list[1].first, list[2].first);

    // The new shelf takes books like the first one.
    const Envelope books = service->handle("bookshelf/get_shelf_book_list",
                                           with(account, {{"shelf_id", first}, {"last_mod_time", ""}, {"direction", "prev"}}));
    ASSERT_FALSE(books.data["book_list"].empty());
    const std::string bookId = books.data["book_list"][0]["book_info"].value("book_id", "");
    EXPECT_EQ(service->handle("bookshelf/move_to_shelf", with(account, {{"shelf_id", list[1].first}, {"book_id", bookId}})).code,
              kResultCodeSuccess);
    EXPECT_EQ(shelves(login("dev-2")).size(), 1u) << "another reader keeps one shelf";
}

} // namespace
