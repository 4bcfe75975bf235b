// A book page's change answered once its reader has left the app (another account logged
// in, or nobody): the page stops waiting (the spend's spinner goes, the shelving is no
// longer under way), and nothing of the change is shown to the reader who holds the app.
#include "core/model/QMUserBase.h"
#include "core/net/QMServerPathLists.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMAlertView.h"
#include "store/detail/QMBookDetailViewController.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

using nlohmann::json;
using test::FakeAnswer;

constexpr const char* kLeftBook = "41";

json leftBookInfo()
{
    return {{"book_id", kLeftBook},  {"book_name", "书41"}, {"author_name", "佚名"}, {"chapter_amount", "6"},
            {"is_original", "1"},    {"is_paid", "1"},     {"description", "简介"}};
}

// Opens the gate at the end of its scope, so that a held answer never outlives the test.
struct HeldAnswer {
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
    void release() const
    {
        open->store(true);
        open->notify_all();
    }
    ~HeldAnswer() { release(); }
};

class BookDetailReaderLeftTest : public test::LibraryScreenFixture {
protected:
    BookDetailReaderLeftTest()
    {
        server.route("book/get_book_fans_list", FakeAnswer::success({{"reader_list", json::array()}, {"total_num", "0"}}));
        server.route("book/get_book_operate_list", FakeAnswer::success({{"consume_list", json::array()}}));
        server.route("book/get_info_by_id", FakeAnswer::success({{"book_info", leftBookInfo()}, {"is_inshelf", "0"}}));
    }

    std::shared_ptr<QMBookDetailViewController> open()
    {
        showRoot();
        auto detail = std::make_shared<QMBookDetailViewController>();
        detail->setBookID(kLeftBook);
        navigation->pushViewController(detail, ui::Animated::Yes);
        EXPECT_TRUE(driver->waitUntil([&] { return detail->tableView() != nullptr; }, 5));
        EXPECT_TRUE(settleRequests());
        driver->wait(0.5);
        test::clearToast();
        app->clear();
        return detail;
    }
    static bool toastOnScreen() { return QMAlertView::shareInstance()->window() != nullptr; }
};

// A monthly ticket and a shelving, each answered (made) after another reader logged in.
TEST_F(BookDetailReaderLeftTest, AChangeWhoseReaderLeftEndsThePagesWaitingQuietly)
{
    struct Case {
        const char* name;
        const char* path;
        FakeAnswer made;
        std::function<void(QMBookDetailViewController&)> act;
    };
    const Case cases[] = {
        {"monthly ticket", "book/give_yp",
         FakeAnswer::success({{"reader_info", {{"account", "reader1"}, {"reader_id", "77"}}},
                              {"prop_info", {{"rest_qmb", "100"}, {"rest_yp", "2"}, {"rest_recommend", "1"}}}}),
         [](auto& page) { page.postMonthlyTicketForBookWithNumber(1); }},
        {"shelving", "bookshelf/favor",
         FakeAnswer::success({{"reader_book_info", {{"book_info", leftBookInfo()}, {"mod_time", "1700000000"},
                                                    {"is_buy", "0"}}}}),
         [](auto& page) { page.storeBookIntoBookShelf(); }},
    };
    auto detail = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reader = QMUserBase::shareInstance();
        const std::string account = QMSafeString(reader->account), token = QMSafeString(reader->login_token);
        QMUserBase::shareInstance()->rest_yp = "3";
        app->clear();
        const HeldAnswer held;
        server.route(c.path, [made = c.made, open = held.open](const test::FakeRequest&) {
            open->wait(false);
            return made;
        });
        server.clearRequests();
        c.act(*detail);
        ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(c.path) == 1; }, 5));
        reader->account = "reader2";
        reader->login_token = "token2";
        held.release();
        ASSERT_TRUE(settleRequests());
        passTime(1);
        EXPECT_FALSE(loadingShown()) << "the page still waits for the change";
        EXPECT_EQ(app->toastMessages(), std::vector<std::string>{});
        EXPECT_FALSE(toastOnScreen()) << "a toast of the change shown to the reader who holds the app";
        // The page waits for nothing more: its maker, back, is told his change made before
        // the next one goes, and sends the change anew.
        reader->account = account;
        reader->login_token = token;
        server.route(c.path, c.made);
        c.act(*detail);
        ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(c.path) == 2; }, 5))
            << "the change is still taken as under way";
        EXPECT_EQ(app->toastMessages().front(),
                  QMServerPaths::stateChange(c.path)->doneText ? QMServerPaths::stateChange(c.path)->doneText : "")
            << "its maker was not told first";
        ASSERT_TRUE(settleRequests());
        passTime(3);
        test::clearToast();
    }
}

} // namespace
