// Putting a book that is already stored on the shelf from its detail page, with the
// helper process stopped dead right after the first write to the book table reaches
// the disk: the book's row is then the old one or the new one, never gone.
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

constexpr int kFavorStoppedStatus = 42;

struct FavorStop {
    const char* name;
    std::vector<std::string> args; // "stop", or none to run to the end
};

class BookDetailFavorCrashTest : public librarytest::LibraryDataTest, public ::testing::WithParamInterface<FavorStop> {
};

TEST_P(BookDetailFavorCrashTest, LeavesTheOldRowOrTheNewOneNeverNone)
{
    BookShelf shelf;
    shelf.shelf_id = "7";
    shelf.shelf_name = "默认书架";
    shelf.reader_id = "r1";
    QMBookShelfDAL::updateTableWith(shelf);
    QMBook old;
    old.book_id = "41";
    old.book_name = "旧名";
    old.is_inshelf = "1";
    old.is_inshelf_id = "7";
    old.read_time = "2026-01-01 08:00:00";
    QMBookDAL::updateCoreModel(old);
    const json info = {{"book_id", "41"}, {"book_name", "新名"}, {"last_chapter_info", {{"book_id", "41"}, {"chapter_id", "9"}}}};
    server.route("bookshelf/favor",
                 test::FakeAnswer::success({{"reader_book_info", {{"book_info", info}, {"mod_time", "5"}, {"is_buy", "0"}}}}));
    QMDataBase::resetShareInstance(); // the helper is the only one with the file open

    std::vector<std::string> args = {test::builtProgram("tests/screen_crash_helpers"), "favor_crash",
                                     ns::Sandbox::dataRoot().string(), server.baseURL(), "41"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const int status = test::runProgram(args);
    EXPECT_TRUE(status == 0 || (status == kFavorStoppedStatus && !GetParam().args.empty())) << status;
    EXPECT_EQ(server.requestCount("bookshelf/favor"), 1u);

    QMDataBase::resetShareInstance();
    const auto rows = QMBookDAL::getBookInShelf("7");
    ASSERT_EQ(rows.size(), 1u) << "the shelved book's row was lost";
    const std::string name = QMSafeString(rows[0]->book_name);
    EXPECT_TRUE(name == "旧名" || name == "新名") << name;
    if (status == 0) {
        EXPECT_EQ(name, "新名");
        EXPECT_EQ(QMSafeString(rows[0]->mod_time), "5");
        EXPECT_NE(QMSafeString(rows[0]->read_time), "2026-01-01 08:00:00");
    }
}

INSTANTIATE_TEST_SUITE_P(Points, BookDetailFavorCrashTest,
                         ::testing::Values(FavorStop{"AfterTheFirstWrite", {"stop"}}, FavorStop{"ToTheEnd", {}}),
                         [](const ::testing::TestParamInfo<FavorStop>& info) { return std::string(info.param.name); });

} // namespace
