// The book row a chapter purchase of the earlier reader rewrites, with the process
// stopped dead (in a helper that calls _exit) before each change to the book table
// commits: the book's row is then the old one or the bought one, never gone.
#include "core/QMConfig.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/db/QMDataBase.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

constexpr const char* kBoughtBookId = "9";
constexpr const char* kBoughtChapterId = "94";
constexpr int kBoughtBookStopped = 42;

class BoughtBookCrashTest : public test::FolvaneTest {
protected:
    BoughtBookCrashTest()
    {
        json info = {{"chapter_id", kBoughtChapterId}, {"book_id", kBoughtBookId}, {"chapter_index", 4},
                     {"is_paid", "1"},                 {"auth_access", "1"},     {"txt_url", textURL()}};
        server.route("chapter/buy",
                     test::FakeAnswer::success({{"chapter_info", info},
                                                {"prop_info", {{"rest_qmb", "17"}}},
                                                {"book_info", {{"book_info", {{"book_id", kBoughtBookId}, {"book_name", "新书"}}},
                                                               {"mod_time", "5"}, {"is_buy", "0"}}},
                                                {"shelf_id", "32"}}));
        server.route(std::string("txt/") + kBoughtChapterId, test::FakeAnswer::raw("第4章。"));

        storeOldRows();
    }

    // The book's old row and its locked chapter; then the database is closed, so that the
    // helper is the only one with the file open.
    static void storeOldRows()
    {
        QMDataBase::shareInstance()->creatTable();
        QMBook book;
        book.book_id = kBoughtBookId;
        book.book_name = "旧书";
        book.is_inshelf = "1";
        book.is_inshelf_id = "31";
        QMBookDAL::updateCoreModel(book);
        QMEveryChapter chapter;
        chapter.chapter_id = kBoughtChapterId;
        chapter.book_id = kBoughtBookId;
        chapter.chapter_index = 4;
        chapter.read_index = 4;
        chapter.is_paid = "1";
        chapter.auth_access = "0";
        chapter.is_valid = true;
        QMChapterDAL::updateCoreModel(chapter);
        QMDataBase::resetShareInstance();
    }

    std::string textURL() const { return server.baseURL() + "/txt/" + kBoughtChapterId; }

    int runHelper(const std::vector<std::string>& stop)
    {
        std::vector<std::string> args = {test::builtProgram("tests/legacy_reader_crash_helpers"), "bought_book_crash",
                                         ns::Sandbox::dataRoot().string(), server.baseURL(), kBoughtBookId,
                                         kBoughtChapterId, textURL()};
        args.insert(args.end(), stop.begin(), stop.end());
        return test::runProgram(args);
    }

    // The stored name of the book: "旧书", "新书" or "" when its row is gone.
    static std::string storedName()
    {
        QMDataBase::resetShareInstance();
        const auto row = QMBookDAL::getBookInfo(kBoughtBookId);
        return row ? QMSafeString(row->book_name) : std::string();
    }

    test::FakeBookServer server;
};

TEST_F(BoughtBookCrashTest, AKillAtAnyChangeLeavesTheOldRowOrTheBoughtOne)
{
    for (int change = 1; change <= 3; ++change) {
        SCOPED_TRACE(change);
        const int status = runHelper({std::to_string(change)});
        ASSERT_TRUE(status == kBoughtBookStopped || status == 0) << status;
        const std::string name = storedName();
        EXPECT_TRUE(name == "旧书" || name == "新书") << "the row is " << (name.empty() ? "gone" : name);
        if (status == 0) {
            EXPECT_EQ(name, "新书");
        }
        storeOldRows();
    }
}

TEST_F(BoughtBookCrashTest, ThePurchaseRunToItsEndStoresTheBoughtRow)
{
    ASSERT_EQ(runHelper({}), 0);
    EXPECT_EQ(storedName(), "新书");
    const auto row = QMBookDAL::getBookInfo(kBoughtBookId);
    ASSERT_TRUE(row);
    EXPECT_EQ(QMSafeString(row->is_inshelf_id), "32");
}

} // namespace
