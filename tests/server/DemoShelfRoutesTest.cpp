// The demo server's shelf calls, straight through DemoService: carousel,
// recommendations, deleting and moving books, the reading record, persistence and the
// login check.
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

using nlohmann::json;
using server::DemoLibrary;
using server::DemoService;
using server::Envelope;

namespace {

// Builds four books of three entries each, where the fixture's default library has three books of
// two. The tests lean on that count: a new reader's shelf starts with two books, so 4 - 2 = 2 are
// left to recommend, and the last book of the library can serve as one that is on no shelf.
std::shared_ptr<const DemoLibrary> fourBooks()
{
    std::vector<server::FortuneSource> sources;
    for (int i = 1; i <= 4; ++i)
        sources.push_back({"s" + std::to_string(i), "书" + std::to_string(i), "佚名", "1", "诗", "简介", 3000 + i,
                           "第一句话\n%\n第二句话\n%\n第三句话\n"});
    // Each entry above is four characters long, the same as chapterCharacters, and a division is
    // set to two chapters. Changing the texts or these numbers changes the divisions and chapters
    // that the tests below index into.
    DemoLibrary::Options options;
    options.chapterCharacters = 4;
    options.chaptersPerDivision = 2;
    return std::make_shared<const DemoLibrary>(DemoLibrary::fromSources(sources, options));
}

class DemoShelfRoutesTest : public test::DemoServiceTest {
protected:
    // GoogleTest calls SetUp after the constructor, so the library set here replaces the fixture's
    // default before the service is first opened over it.
    DemoShelfRoutesTest() { library = fourBooks(); }

    // Returns the id of the first shelf the server lists, so the account needs a valid login and
    // at least one shelf. The check is an EXPECT because GoogleTest's ASSERT macros return without
    // a value and cannot stand in a function that returns a string.
    std::string firstShelfId(const DemoService::Fields& account)
    {
        const Envelope shelves = service->handle("bookshelf/get_shelf_list", account);
        EXPECT_EQ(shelves.code, kResultCodeSuccess);
        return shelves.data["shelf_list"][0].value("shelf_id", "");
    }

    // Gives the book ids of a shelf in the order the server lists them. A refused call and a shelf
    // without books both come back as an empty vector, so tests that index the result assert its
    // size or that it is not empty first.
    std::vector<std::string> shelfBooks(const DemoService::Fields& account, const std::string& shelfId)
    {
        const Envelope reply = service->handle("bookshelf/get_shelf_book_list",
                                               with(account, {{"shelf_id", shelfId}, {"last_mod_time", ""}, {"direction", "prev"}}));
        std::vector<std::string> ids;
        if (reply.code != kResultCodeSuccess) return ids;
        for (const auto& item : reply.data["book_list"]) ids.push_back(item["book_info"].value("book_id", ""));
        return ids;
    }

    // Adds a second shelf to the reader of `account` straight in the store.
    std::string addShelf(const DemoService::Fields& account, const std::string& limit)
    {
        // The store is keyed by reader id, which the login reply helper does not keep, so it is
        // asked for here. The new shelf's id is that reader id with a 2 appended.
        const Envelope info = service->handle("reader/get_my_info", account);
        const std::string readerId = info.data["reader_info"].value("reader_id", "");
        const std::string shelfId = readerId + "2";
        // This is a second store over the same state folder, beside the one the running service
        // holds. The shelf is written through it, and the service only gets to see it through the
        // open() below.
        auto store = server::ReaderStore::open(sandbox.root() / "server", error);
        EXPECT_TRUE(store);
        // The callback edits the reader in place and returns true; the expected result Saved shows
        // that the change was written and not just made in memory.
        EXPECT_EQ(store->changeReader(readerId,
                                      [&](server::DemoReader& reader) {
                                          reader.shelves.push_back({shelfId, "第二", "2", limit, {}});
                                          return true;
                                      }),
                  server::ReaderStore::Change::Saved);
        open(); // the service reads the store anew
        return shelfId;
    }

    std::string error;
};

// Sends two kinds of bad login to five paths: no fields at all, and an account with a token the
// server did not issue. Neither names a shelf, book or chapter, yet the answer is the login code,
// so the login has to be checked before the other fields.
TEST_F(DemoShelfRoutesTest, EveryShelfCallNeedsALogin)
{
    for (const char* path : {"bookcity/get_carousel", "bookshelf/get_bookself_reommend_list", "bookshelf/delete_shelf_book",
                             "bookshelf/move_to_shelf", "bookshelf/set_last_read_chapter"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(service->handle(path, {}).code, kResultCodeLoginTokenOutTime);
        EXPECT_EQ(service->handle(path, {{"account", "fv1"}, {"login_token", "nope"}}).code, kResultCodeLoginTokenOutTime);
    }
}

TEST_F(DemoShelfRoutesTest, ANewReaderHasACoupleOfBooksAndIsRecommendedTheRest)
{
    const auto account = login("dev-1");
    const std::string shelfId = firstShelfId(account);
    const auto books = shelfBooks(account, shelfId);
    ASSERT_EQ(books.size(), DemoService::kNewShelfBookCount);

    const Envelope carousel = service->handle("bookcity/get_carousel", with(account, {{"carousel_position", "1"}}));
    ASSERT_EQ(carousel.code, kResultCodeSuccess);
    ASSERT_EQ(carousel.data["carousel_list"].size(), DemoService::kCarouselCount);
    for (const auto& item : carousel.data["carousel_list"]) {
        EXPECT_EQ(item.value("carousel_type", ""), "0");
        // The lookup by id must find a book, so the carousel may only point at books this library
        // really holds.
        EXPECT_TRUE(library->book(item.value("book_id", "")));
    }

    const Envelope recommend = service->handle("bookshelf/get_bookself_reommend_list", account);
    ASSERT_EQ(recommend.code, kResultCodeSuccess);
    const json& list = recommend.data["bookself_reommend_list"];
    // The recommendations are the library less the shelf: 4 - 2 = 2 books here. The size alone
    // would also pass with a shelf book in the list, which is why the loop checks that no id is on
    // the shelf.
    ASSERT_EQ(list.size(), library->books().size() - books.size());
    for (const auto& item : list) {
        EXPECT_EQ(std::count(books.begin(), books.end(), item.value("book_id", "")), 0);
        for (const char* key : {"book_name", "cover", "introduce", "total_favor", "tag"}) EXPECT_TRUE(item.contains(key)) << key;
    }
}

TEST_F(DemoShelfRoutesTest, DeletingABookIsKeptAcrossARestartAndOnlyForItsReader)
{
    // Two device identifiers give two readers with a shelf each; the second one shows both that it
    // cannot reach the first one's shelf and that it is not touched by the deletion.
    const auto account = login("dev-1");
    const auto other = login("dev-2");
    const std::string shelfId = firstShelfId(account);
    const auto books = shelfBooks(account, shelfId);
    ASSERT_FALSE(books.empty());

    // Not another reader's shelf, not a book the shelf does not hold.
    EXPECT_EQ(service->handle("bookshelf/delete_shelf_book", with(other, {{"shelf_id", shelfId}, {"book_id", books[0]}})).code,
              server::kCodeNotFound);
    EXPECT_EQ(service->handle("bookshelf/delete_shelf_book", with(account, {{"shelf_id", shelfId}, {"book_id", "../x"}})).code,
              server::kCodeNotFound);

    EXPECT_EQ(service->handle("bookshelf/delete_shelf_book", with(account, {{"shelf_id", shelfId}, {"book_id", books[0]}})).code,
              kResultCodeSuccess);
    // The login from before the restart is used again, so the issued token has to outlive it too.
    // If it did not, shelfBooks would return nothing and the comparison with the one remaining
    // book would fail.
    open();
    EXPECT_EQ(shelfBooks(account, shelfId), std::vector<std::string>(books.begin() + 1, books.end()));
    EXPECT_EQ(shelfBooks(other, firstShelfId(other)).size(), DemoService::kNewShelfBookCount);
}

TEST_F(DemoShelfRoutesTest, MovingABookKeepsItsReadingRecordAndHonoursTheLimit)
{
    const auto account = login("dev-1");
    const std::string first = firstShelfId(account);
    // The limit of one lets the first move in and makes the second fail. addShelf also reopens the
    // service, and the account from before goes on working.
    const std::string second = addShelf(account, "1");
    const auto books = shelfBooks(account, first);
    // Exactly two are needed: books[0] is moved and fills the second shelf, books[1] is the one
    // refused afterwards.
    ASSERT_EQ(books.size(), 2u);
    // The reading record is set before the move, so that finding this chapter on the second shelf
    // proves the record travelled with the book.
    const std::string chapterId = library->book(books[0])->lastChapter().chapterId;
    ASSERT_EQ(service->handle("bookshelf/set_last_read_chapter", with(account, {{"book_id", books[0]}, {"last_read_chapter_id", chapterId}})).code,
              kResultCodeSuccess);

    // Moves the service's clock on from 1750000000 to 1750000010. Without the step, a mod_time
    // left over from the login would look the same as one written by the move.
    now += 10;
    EXPECT_EQ(service->handle("bookshelf/move_to_shelf", with(account, {{"shelf_id", second}, {"book_id", books[0]}})).code,
              kResultCodeSuccess);
    // Both shelves are read, since a move has to take the book off one and put it on the other; a
    // copy would pass the check of the second shelf alone.
    EXPECT_EQ(shelfBooks(account, first), std::vector<std::string>{books[1]});
    EXPECT_EQ(shelfBooks(account, second), std::vector<std::string>{books[0]});
    const Envelope list = service->handle("bookshelf/get_shelf_book_list", with(account, {{"shelf_id", second}}));
    EXPECT_EQ(list.data["book_list"][0].value("last_read_chapter_id", ""), chapterId);
    // mod_time is sent as text, unlike last_read_chapter_update_time, which the next test compares
    // as a number.
    EXPECT_EQ(list.data["book_list"][0].value("mod_time", ""), std::to_string(now));

    // The second shelf holds its limit of one: the move is refused and nothing changes.
    EXPECT_EQ(service->handle("bookshelf/move_to_shelf", with(account, {{"shelf_id", second}, {"book_id", books[1]}})).code,
              server::kCodeShelfFull);
    EXPECT_EQ(shelfBooks(account, first), std::vector<std::string>{books[1]});
    // Unknown shelf, or a book on none of the reader's shelves.
    EXPECT_EQ(service->handle("bookshelf/move_to_shelf", with(account, {{"shelf_id", "x"}, {"book_id", books[1]}})).code,
              server::kCodeNotFound);
    // The shelf exists here and has room for a second book, so the refusal can only come from the
    // unknown book id.
    EXPECT_EQ(service->handle("bookshelf/move_to_shelf", with(account, {{"shelf_id", first}, {"book_id", "404"}})).code,
              server::kCodeNotFound);
}

TEST_F(DemoShelfRoutesTest, TheReadingRecordIsStoredForShelfBooks)
{
    const auto account = login("dev-1");
    const std::string shelfId = firstShelfId(account);
    const auto books = shelfBooks(account, shelfId);
    // A reference into the library, which the fixture holds itself, so it stays valid when open()
    // replaces the service.
    const auto& book = *library->book(books[0]);
    const std::string chapterId = book.divisions[0].chapters[0].chapterId;

    const Envelope reply = service->handle("bookshelf/set_last_read_chapter",
                                           with(account, {{"book_id", book.bookId}, {"last_read_chapter_id", chapterId}}));
    ASSERT_EQ(reply.code, kResultCodeSuccess);
    EXPECT_EQ(reply.data["is_success"], true);
    // The server takes the time from the fixture's clock, which does not move in this test, so the
    // exact value 1750000000 can be expected both here and after the restart.
    EXPECT_EQ(reply.data["last_read_chapter_update_time"], now);
    open();
    const Envelope list = service->handle("bookshelf/get_shelf_book_list", with(account, {{"shelf_id", shelfId}}));
    // Without this flag the test would pass when the book is missing from the list, as the checks
    // inside the loop would not run.
    bool found = false;
    for (const auto& item : list.data["book_list"])
        if (item["book_info"].value("book_id", "") == book.bookId) {
            found = true;
            EXPECT_EQ(item.value("last_read_chapter_id", ""), chapterId);
            EXPECT_EQ(item["last_read_chapter_update_time"], now);
        }
    EXPECT_TRUE(found);

    // A chapter of another book, or an unknown one, is refused.
    const auto& otherBook = library->books().back();
    // The chapter exists, but in another book, so looking up the chapter alone is not enough: it
    // has to belong to the book named.
    EXPECT_EQ(service->handle("bookshelf/set_last_read_chapter",
                              with(account, {{"book_id", book.bookId}, {"last_read_chapter_id", otherBook.lastChapter().chapterId}}))
                  .code,
              server::kCodeNotFound);
    // A book on no shelf is not recorded.
    const Envelope off = service->handle("bookshelf/set_last_read_chapter",
                                         with(account, {{"book_id", otherBook.bookId}, {"last_read_chapter_id", otherBook.lastChapter().chapterId}}));
    // The chapter does belong to this book, so the call itself succeeds, and is_success alone
    // tells that nothing was stored. This needs the last book of the library to be off the new
    // reader's shelf.
    ASSERT_EQ(off.code, kResultCodeSuccess);
    EXPECT_EQ(off.data["is_success"], false);
}

TEST_F(DemoShelfRoutesTest, TheCatalogueCallsAnswerWhatTheCatalogueMergeReads)
{
    const auto& book = library->books()[0];
    // The catalogue calls are sent without account or token and still succeed, unlike the shelf
    // calls above.
    const Envelope divisions = service->handle("book/get_division_list", {{"book_id", book.bookId}});
    ASSERT_EQ(divisions.code, kResultCodeSuccess);
    const json& first = divisions.data["division_list"][0];
    for (const char* key : {"division_id", "division_index", "division_name", "description", "max_update_time", "max_chapter_index"})
        EXPECT_TRUE(first.contains(key)) << key;

    const Envelope chapters = service->handle("chapter/get_updated_chapter_by_division_id",
                                              {{"division_id", first.value("division_id", "")}, {"last_update_time", ""}});
    ASSERT_EQ(chapters.code, kResultCodeSuccess);
    EXPECT_TRUE(chapters.data.contains("max_update_time"));
    EXPECT_TRUE(chapters.data.contains("max_chapter_index"));
    const json& list = chapters.data["chapter_list"];
    // An empty list would pass the order check below without comparing anything, and list[0] is
    // used for the chapter text later.
    ASSERT_FALSE(list.empty());
    // Strictly rising, so two chapters of a division cannot share an index.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1]["chapter_index"], list[i]["chapter_index"]);
    // Nothing newer than the volume's own time.
    const Envelope none = service->handle("chapter/get_updated_chapter_by_division_id",
                                          {{"division_id", first.value("division_id", "")}, {"last_update_time", first.value("max_update_time", "")}});
    // The time sent is an exclusive bound: with the division's own max_update_time, a chapter
    // carrying just that time is left out as well.
    EXPECT_TRUE(none.data["chapter_list"].empty());

    // The download sends the reader's account too.
    const auto account = login("dev-1");
    const Envelope text = service->handle("chapter/get_chapter_info", with(account, {{"chapter_id", list[0].value("chapter_id", "")}}));
    ASSERT_EQ(text.code, kResultCodeSuccess);
    const json& info = text.data["chapter_info"];
    EXPECT_FALSE(info.value("txt_content", "").empty());
    EXPECT_TRUE(info.contains("author_say"));
    EXPECT_EQ(info.value("book_id", ""), book.bookId);
    EXPECT_EQ(info.value("auth_access", ""), "1");
}

} // namespace
