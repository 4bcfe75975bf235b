/*
 * Runs ArchiveManager against real files: chapter and book records are saved, read back, damaged
 * and deleted, and the outcome is checked both through the manager and on disk. The fixture
 * supplies filled records, and whole records are compared by their archiveObject() output rather
 * than field by field. Several tests end by checking that the archive folder does not exist, so
 * they depend on starting without archives and on no earlier step creating the folder.
 */
#include "core/store/ArchiveManager.h"

#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/FolvaneTest.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class ArchiveManagerTest : public test::FolvaneTest {
protected:
    // The two indexes differ (42 and 40) so that a mix-up between them would show when records are
    // compared. The values span text, number and flag fields.
    static std::shared_ptr<QMEveryChapter> chapter(const std::string& bookId, const std::string& chapterId)
    {
        auto c = std::make_shared<QMEveryChapter>();
        c->book_id = bookId;
        c->chapter_id = chapterId;
        c->chapter_title = "第" + chapterId + "章";
        c->chapter_index = 42;
        c->read_index = 40;
        c->auth_access = "1";
        c->is_valid = true;
        c->modelId = 9;
        return c;
    }
    // The update time carries half a second, which a round trip through a whole number would lose.
    static std::shared_ptr<QMBook> book(const std::string& bookId)
    {
        auto b = std::make_shared<QMBook>();
        b->book_id = bookId;
        b->book_name = "书" + bookId;
        b->is_inshelf = "1";
        b->last_read_chapter_update_time = 1700000000.5;
        b->is_notify = true;
        return b;
    }
    static fs::path dir(std::string_view name) { return ArchiveManager::archiveDirectory() / name; }
    // Sorting keeps the checks independent of the order in which the books are listed. A null book
    // or one without an id becomes "?", so it fails the comparison instead of being dereferenced.
    static std::vector<std::string> bookIds(const std::vector<std::shared_ptr<QMBook>>& books)
    {
        std::vector<std::string> ids;
        for (const auto& b : books)
            ids.push_back(b && b->book_id ? *b->book_id : "?");
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(ArchiveManagerTest, ChapterArchivesKeepEveryFieldUnderTheirKey)
{
    auto newest = chapter("5", "501");
    newest->chapter_content = std::string("正文");
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestChapterWith(newest, "5"));
    // Same book id as the save before it but another chapter id: if both saves shared one file,
    // the 501 and 499 checks further down could not both hold.
    ASSERT_TRUE(ArchiveManager::archiveSaveReadChapterWith(chapter("5", "499"), "5"));

    // One archive per file, the record under the file's own name.
    auto root = ns::KeyedArchive::unarchiveObjectWithFile(dir("lastestChapter") / "lastest_5");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->size(), 1u);
    EXPECT_TRUE(root->contains("lastest_5"));
    EXPECT_TRUE(fs::exists(dir("readChapter") / "recentRead_5"));

    auto back = ArchiveManager::archiveGetLastestChapterWithKey("5");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->archiveObject(), newest->archiveObject());
    auto reading = ArchiveManager::archiveGetReadChapterWithKey("5");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->chapter_id, "499");
    // The two archives of a book are apart.
    EXPECT_EQ(ArchiveManager::archiveGetLastestChapterWithKey("5")->chapter_id, "501");
}

TEST_F(ArchiveManagerTest, SavingAgainReplacesTheArchive)
{
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestChapterWith(chapter("5", "501"), "5"));
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestChapterWith(chapter("5", "502"), "5"));
    EXPECT_EQ(ArchiveManager::archiveGetLastestChapterWithKey("5")->chapter_id, "502");
    // Counts the folder's entries. One entry means the second save neither added a file nor left a
    // temporary one behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir("lastestChapter")), fs::directory_iterator()), 1);
}

TEST_F(ArchiveManagerTest, NothingSavedReadsAsNoneAndDeletesAsDone)
{
    // Reading before any save gives null or an empty list, and deleting what is not there still
    // reports success. Only refused ids make a delete return false, as
    // IdsThatAreNotPlainAreRefused shows.
    EXPECT_EQ(ArchiveManager::archiveGetLastestChapterWithKey("5"), nullptr);
    EXPECT_EQ(ArchiveManager::archiveGetReadChapterWithKey("5"), nullptr);
    EXPECT_TRUE(ArchiveManager::archiveGetLastestReadBook().empty());
    EXPECT_TRUE(ArchiveManager::deleteLastestChapter("5"));
    EXPECT_TRUE(ArchiveManager::deleteReadChapter("5"));
    EXPECT_TRUE(ArchiveManager::deleteLastestReadBook("5"));
    EXPECT_TRUE(ArchiveManager::deleteAllRecord());
    EXPECT_TRUE(ArchiveManager::deleteAllCache());

    // No object, or a book without an id, writes nothing.
    EXPECT_FALSE(ArchiveManager::archiveSaveLastestChapterWith(nullptr, "5"));
    EXPECT_FALSE(ArchiveManager::archiveSaveReadChapterWith(nullptr, "5"));
    EXPECT_FALSE(ArchiveManager::archiveSaveLastestReadBook(nullptr));
    EXPECT_FALSE(ArchiveManager::archiveSaveLastestReadBook(std::make_shared<QMBook>()));
    // Placed last so that it covers every call above: neither the reads, the deletes nor the
    // refused saves may create the folder.
    EXPECT_FALSE(fs::exists(ArchiveManager::archiveDirectory()));
}

TEST_F(ArchiveManagerTest, RecentlyReadBooksAreListedOncePerBook)
{
    // The third save repeats book 1, so the list must hold two books, not three. Ids 1 and 12
    // share a prefix, so deleting "1" by a prefix match would also take "12" and fail the check
    // below.
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestReadBook(book("1")));
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestReadBook(book("12")));
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestReadBook(book("1")));
    auto books = ArchiveManager::archiveGetLastestReadBook();
    EXPECT_EQ(bookIds(books), (std::vector<std::string> {"1", "12"}));
    for (const auto& b : books)
        EXPECT_EQ(b->archiveObject(), book(*b->book_id)->archiveObject());

    EXPECT_TRUE(ArchiveManager::deleteLastestReadBook("1"));
    EXPECT_EQ(bookIds(ArchiveManager::archiveGetLastestReadBook()), (std::vector<std::string> {"12"}));
    EXPECT_TRUE(ArchiveManager::deleteAllRecord());
    // Deleting all records removes the folder itself, not just the files in it, and listing
    // without the folder must still work.
    EXPECT_FALSE(fs::exists(dir("lastestReadBook")));
    EXPECT_TRUE(ArchiveManager::archiveGetLastestReadBook().empty());
}

TEST_F(ArchiveManagerTest, StrayAndDamagedFilesAreSkippedOrReadAsNone)
{
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestReadBook(book("1")));
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestChapterWith(chapter("5", "501"), "5"));
    // The raw bytes of a valid archive, reused below both cut in half and whole under wrong names.
    const std::string good = *ns::readFile(dir("lastestReadBook") / "lastest_read_book_1");

    struct Case {
        const char* name; // file in the recently-read folder
        std::string bytes;
    };
    // Each entry spoils something different. "other_7" is a sound archive holding its record under
    // its own name, and only its file name lacks the expected prefix. Number 8 has the right key
    // but text in place of a record, and number 9 has an array at the root instead of a
    // dictionary.
    const Case strays[] = {
        {"other_7", ns::KeyedArchive::archivedData(json {{"other_7", book("7")->archiveObject()}})},
        {"lastest_read_book_2", "not an archive"},
        {"lastest_read_book_3", good.substr(0, good.size() / 2)},
        {"lastest_read_book_4", ""},
        // A whole archive, but the record is not under the file's name (a copy, a
        // leftover temporary file).
        {"lastest_read_book_5", good},
        {".lastest_read_book_6.Ab12Cd", good},
        {"lastest_read_book_8", ns::KeyedArchive::archivedData(json {{"lastest_read_book_8", "a text"}})},
        {"lastest_read_book_9", ns::KeyedArchive::archivedData(json::array({1, 2}))},
    };
    for (const auto& c : strays)
        ASSERT_TRUE(ns::writeFileAtomically(dir("lastestReadBook") / c.name, c.bytes)) << c.name;
    // A folder whose name looks like an archive must be passed over as well, without ending the
    // listing before book 1 is found.
    fs::create_directories(dir("lastestReadBook") / "lastest_read_book_10");
    EXPECT_EQ(bookIds(ArchiveManager::archiveGetLastestReadBook()), (std::vector<std::string> {"1"}));

    // The same damage on a chapter archive reads as none.
    const fs::path file = dir("lastestChapter") / "lastest_5";
    // Every content here must read as none, even the whole archives, because none of them holds a
    // record under the key "lastest_5".
    for (const auto& c : strays) {
        ASSERT_TRUE(ns::writeFileAtomically(file, c.bytes));
        EXPECT_EQ(ArchiveManager::archiveGetLastestChapterWithKey("5"), nullptr) << c.name;
    }
}

TEST_F(ArchiveManagerTest, FieldsOfTheWrongKindDoNotBreakTheRead)
{
    json record = {{"book_id", 5}, {"chapter_id", nullptr}, {"chapter_index", "12"}, {"read_index", {1}},
                   {"is_valid", "yes"}, {"chapter_title", json::object()}, {"unknown", 1}};
    // Written past ArchiveManager, since the typed model could not hold these values. A wrong kind
    // must not cost the whole record: the read still returns a chapter, and the text "12" arrives
    // as the number 12.
    ASSERT_TRUE(ns::KeyedArchive::archiveRootObject(json {{"lastest_5", record}}, dir("lastestChapter") / "lastest_5"));
    auto back = ArchiveManager::archiveGetLastestChapterWithKey("5");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->chapter_index, 12);
}

TEST_F(ArchiveManagerTest, IdsThatAreNotPlainAreRefused)
{
    // This file lies outside the archive folder and must keep its content through all the calls
    // below. The temporary stream closes at the end of the statement, so the text is on disk
    // before the loop starts.
    std::ofstream(ns::Sandbox::cachesDirectory() / "victim") << "keep";
    // Covers an empty id, parent and current folder names, separators, an absolute path and a
    // space. Saves and deletes must return false and reads must return null, so a refused delete
    // differs from deleting a plain id with nothing saved.
    for (std::string_view id : {"", "..", "../victim", "a/b", "/tmp/x", "a b", "."}) {
        EXPECT_FALSE(ArchiveManager::archiveSaveLastestChapterWith(chapter("5", "1"), id)) << id;
        EXPECT_FALSE(ArchiveManager::archiveSaveReadChapterWith(chapter("5", "1"), id)) << id;
        EXPECT_FALSE(ArchiveManager::archiveSaveLastestReadBook(book(std::string(id)))) << id;
        EXPECT_EQ(ArchiveManager::archiveGetLastestChapterWithKey(id), nullptr) << id;
        EXPECT_EQ(ArchiveManager::archiveGetReadChapterWithKey(id), nullptr) << id;
        EXPECT_FALSE(ArchiveManager::deleteLastestChapter(id)) << id;
        EXPECT_FALSE(ArchiveManager::deleteReadChapter(id)) << id;
        EXPECT_FALSE(ArchiveManager::deleteLastestReadBook(id)) << id;
    }
    EXPECT_FALSE(fs::exists(ArchiveManager::archiveDirectory()));
    EXPECT_EQ(ns::readFile(ns::Sandbox::cachesDirectory() / "victim"), "keep");
}

TEST_F(ArchiveManagerTest, DeletingOneArchiveLeavesTheOthers)
{
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestChapterWith(chapter("5", "501"), "5"));
    ASSERT_TRUE(ArchiveManager::archiveSaveReadChapterWith(chapter("5", "499"), "5"));
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestChapterWith(chapter("6", "601"), "6"));
    // Fills the third kind of archive, so that deleteAllCache() below has a recently read book to
    // remove too.
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestReadBook(book("5")));

    EXPECT_TRUE(ArchiveManager::deleteLastestChapter("5"));
    EXPECT_EQ(ArchiveManager::archiveGetLastestChapterWithKey("5"), nullptr);
    // One delete must touch one kind of archive for one book: the reading chapter of book 5 and
    // the newest chapter of book 6 both stay.
    EXPECT_NE(ArchiveManager::archiveGetReadChapterWithKey("5"), nullptr);
    EXPECT_NE(ArchiveManager::archiveGetLastestChapterWithKey("6"), nullptr);
    EXPECT_TRUE(ArchiveManager::deleteReadChapter("5"));
    EXPECT_EQ(ArchiveManager::archiveGetReadChapterWithKey("5"), nullptr);

    // What remains here is the newest chapter of book 6 and the recently read book 5. Both must go
    // together with the folder.
    EXPECT_TRUE(ArchiveManager::deleteAllCache());
    EXPECT_FALSE(fs::exists(ArchiveManager::archiveDirectory()));
    EXPECT_EQ(ArchiveManager::archiveGetLastestChapterWithKey("6"), nullptr);
    EXPECT_TRUE(ArchiveManager::archiveGetLastestReadBook().empty());
}

} // namespace
