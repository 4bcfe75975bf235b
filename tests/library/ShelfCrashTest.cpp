// The shelf rewrite stopped dead at each of its points (in a helper process that calls
// _exit there): the book table then holds the old shelf or the new one, never an
// empty or half-written shelf, and the books kept keep their local read_time.
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/BookShelf.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Sandbox.h"
#include "tests/library/LibraryDataTest.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

using namespace librarytest;

constexpr int kShelfStoppedStatus = 42;

struct ShelfStop {
    const char* name;
    std::vector<std::string> args; // POINT ROW, or none to run to the end
    bool newShelf;                 // the new shelf is stored afterwards
};

class ShelfCrashTest : public LibraryDataTest, public ::testing::WithParamInterface<ShelfStop> {
protected:
    static json bookItem(const std::string& bookId)
    {
        return {{"mod_time", "100"}, {"book_info", {{"book_id", bookId}, {"book_name", "书" + bookId}}}};
    }

    // The shelf 101 with 201 and 202, each opened at its own time.
    static void storeOldShelf()
    {
        QMDataBase::shareInstance()->creatTable();
        BookShelf shelf;
        shelf.shelf_id = "101";
        shelf.shelf_name = "默认书架";
        shelf.reader_id = "301";
        QMBookShelfDAL::updateTableWith(shelf);
        for (const auto& [id, time] : {std::pair<std::string, std::string>{"201", "2026-01-01 08:00:00"},
                                       {"202", "2026-01-02 08:00:00"}}) {
            QMBook book;
            book.book_id = id;
            book.book_name = "书" + id;
            book.is_inshelf = "1";
            book.is_inshelf_id = "101";
            book.read_time = time;
            QMBookDAL::updateCoreModel(book);
        }
    }

    static std::map<std::string, std::string> shelfRows()
    {
        std::map<std::string, std::string> rows;
        for (const auto& book : QMBookDAL::getBookInShelf("101"))
            rows[QMSafeString(book->book_id)] = QMSafeString(book->read_time);
        return rows;
    }
};

TEST_P(ShelfCrashTest, LeavesTheOldShelfOrTheNewOneWithReadTimesKept)
{
    const ShelfStop& stop = GetParam();
    storeOldShelf();
    // The server now lists 202 (kept) and 203 (new); 201 is gone.
    server.route("bookshelf/get_shelf_book_list", test::FakeAnswer::success({{"book_list", {bookItem("202"), bookItem("203")}}}));
    QMDataBase::resetShareInstance(); // the helper is the only one with the file open

    std::vector<std::string> args = {test::builtProgram("tests/screen_crash_helpers"), "shelf_crash", ns::Sandbox::dataRoot().string(), server.baseURL()};
    args.insert(args.end(), stop.args.begin(), stop.args.end());
    ASSERT_EQ(test::runProgram(args), stop.args.empty() ? 0 : kShelfStoppedStatus);

    QMDataBase::resetShareInstance();
    const std::map<std::string, std::string> oldShelf = {{"201", "2026-01-01 08:00:00"}, {"202", "2026-01-02 08:00:00"}};
    const std::map<std::string, std::string> newShelf = {{"202", "2026-01-02 08:00:00"}, {"203", ""}};
    EXPECT_EQ(shelfRows(), stop.newShelf ? newShelf : oldShelf);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ShelfCrashTest,
    ::testing::Values(ShelfStop{"Began", {"began", "0"}, false}, ShelfStop{"Deleted", {"deleted", "0"}, false},
                      ShelfStop{"FirstRow", {"row", "0"}, false}, ShelfStop{"SecondRow", {"row", "1"}, false},
                      ShelfStop{"Written", {"written", "0"}, false}, ShelfStop{"Committed", {"committed", "0"}, true},
                      ShelfStop{"ToTheEnd", {}, true}),
    [](const ::testing::TestParamInfo<ShelfStop>& info) { return std::string(info.param.name); });

} // namespace
