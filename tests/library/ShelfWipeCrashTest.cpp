// A book removed from the shelf, its local wipe stopped dead at each of its points (in
// a helper process that calls _exit there): the database is intact and holds the
// book's rows all (stopped before the commit) or none (after it), the other book is
// untouched, and the book's chapter files and archives go only after the commit.
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/BookShelf.h"
#include "core/store/ArchiveManager.h"
#include "core/store/TJChapterFile.h"
#include "platform/foundation/Sandbox.h"
#include "tests/library/LibraryDataTest.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

namespace {

using namespace librarytest;

constexpr int kWipeStoppedStatus = 42;

struct WipeStop {
    const char* name;
    std::vector<std::string> args; // POINT, or none to run to the end
    bool rowsGone;                 // the book's rows are gone afterwards
    bool filesGone;                // and its chapter files and archives
};

class ShelfWipeCrashTest : public LibraryDataTest, public ::testing::WithParamInterface<WipeStop> {
protected:
    // A shelf book with its catalogue, a bookmark, chapter files and reading archives.
    static void storeBook(const std::string& bookId)
    {
        QMBook book;
        book.book_id = bookId;
        book.book_name = "书" + bookId;
        book.is_inshelf = "1";
        book.is_inshelf_id = "101";
        QMBookDAL::updateCoreModel(book);
        QMDivision division;
        division.book_id = bookId;
        division.division_id = bookId + "d1";
        QMDivisionDAL::updateCoreModel(division);
        for (int i = 1; i <= 2; ++i) {
            auto chapter = std::make_shared<QMEveryChapter>();
            chapter->book_id = bookId;
            chapter->division_id = bookId + "d1";
            chapter->chapter_id = bookId + "c" + std::to_string(i);
            chapter->chapter_index = i;
            chapter->isCached = "1";
            QMChapterDAL::updateCoreModel(*chapter);
            ASSERT_TRUE(TJChapterFile::save(bookId, *chapter->chapter_id, "第" + std::to_string(i) + "章的文字"));
            if (i == 1) {
                ASSERT_TRUE(ArchiveManager::archiveSaveReadChapterWith(chapter, bookId));
                ASSERT_TRUE(ArchiveManager::archiveSaveLastestChapterWith(chapter, bookId));
            }
        }
        QMBookMark mark;
        mark.book_id = bookId;
        mark.chapter_index = "1";
        mark.barrage_open = "0";
        QMBookMarkDAL::updateTableWith(mark);
    }

    static std::vector<std::string> column(const std::string& sql, const QMSQLParams& params = {})
    {
        std::vector<std::string> values;
        QMDataBase::shareInstance()->queryWithSQL(QMSQLStatement(sql, params), [&](QMResultSet& rs) {
            while (rs.next()) values.push_back(rs.stringForColumn(rs.columnName(0)).value_or("NULL"));
        });
        return values;
    }
    // The book's rows in the book, chapter, bookmark and volume tables.
    static std::vector<std::string> rowCounts(const std::string& bookId)
    {
        std::vector<std::string> counts;
        for (const std::string& table : {QMBookDAL::table(), QMChapterDAL::table(),
                                         QMQuoteIdentifier(QMBookMarkDAL::kTableName), QMDivisionDAL::table()}) {
            const auto count = column("select count(*) from " + table + " where book_id = ?", {bookId});
            counts.push_back(count.empty() ? "?" : count[0]);
        }
        return counts;
    }
    // Which of the book's files are there: two chapter files, then the two archives.
    static std::vector<bool> files(const std::string& bookId)
    {
        return {TJChapterFile::exists(bookId, bookId + "c1"), TJChapterFile::exists(bookId, bookId + "c2"),
                ArchiveManager::archiveGetReadChapterWithKey(bookId) != nullptr,
                ArchiveManager::archiveGetLastestChapterWithKey(bookId) != nullptr};
    }
};

TEST_P(ShelfWipeCrashTest, LeavesTheBookWholeOrGoneAndTheOtherBookUntouched)
{
    const WipeStop& stop = GetParam();
    BookShelf shelf;
    shelf.shelf_id = "101";
    shelf.shelf_name = "默认书架";
    shelf.reader_id = "301";
    QMBookShelfDAL::updateTableWith(shelf);
    storeBook("201");
    storeBook("202");
    const std::vector<std::string> whole = {"1", "2", "1", "1"};
    ASSERT_EQ(rowCounts("201"), whole);
    server.route("bookshelf/delete_shelf_book", test::FakeAnswer::success(nlohmann::json::object()));
    QMDataBase::resetShareInstance(); // the helper is the only one with the file open

    std::vector<std::string> args = {test::builtProgram("tests/screen_crash_helpers"), "wipe_crash", ns::Sandbox::dataRoot().string(), server.baseURL(),
                                     "201"};
    args.insert(args.end(), stop.args.begin(), stop.args.end());
    ASSERT_EQ(test::runProgram(args), stop.args.empty() ? 0 : kWipeStoppedStatus);
    EXPECT_EQ(server.requestCount("bookshelf/delete_shelf_book"), 1u);

    QMDataBase::resetShareInstance();
    EXPECT_EQ(column("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
    EXPECT_EQ(rowCounts("201"), stop.rowsGone ? std::vector<std::string>(4, "0") : whole);
    EXPECT_EQ(files("201"), std::vector<bool>(4, !stop.filesGone));
    EXPECT_EQ(rowCounts("202"), whole);
    EXPECT_EQ(files("202"), std::vector<bool>(4, true));
}

INSTANTIATE_TEST_SUITE_P(
    Points, ShelfWipeCrashTest,
    ::testing::Values(WipeStop{"Began", {"began"}, false, false}, WipeStop{"BookDeleted", {"book"}, false, false},
                      WipeStop{"ChaptersDeleted", {"chapters"}, false, false},
                      WipeStop{"MarksDeleted", {"marks"}, false, false},
                      WipeStop{"DivisionsDeleted", {"divisions"}, false, false},
                      WipeStop{"Committed", {"committed"}, true, false},
                      WipeStop{"FilesRemoved", {"files"}, true, true}, WipeStop{"ToTheEnd", {}, true, true}),
    [](const ::testing::TestParamInfo<WipeStop>& info) { return std::string(info.param.name); });

} // namespace
