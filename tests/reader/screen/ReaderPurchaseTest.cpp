// The reading screen's purchase decision for a chapter without access, and a locked
// chapter reached in the book: the locked page and the subscribe sheet.
#include "tests/reader/screen/ReaderScreenFixture.h"

#include "core/TJCacheFlag.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMAlertView.h"
#include "platform/ui/Label.h"
#include "purchase/recharge/QMRechargeViewController.h"
#include "purchase/spend/QMMiddleView.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/BadAnswers.h"
#include "tests/support/Toast.h"

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

namespace readertest {
namespace {

class ReaderPurchaseTest : public ReaderScreenTest {
protected:
    // Chapter 2 is paid and not bought.
    void lockChapterTwo()
    {
        auto list = nlohmann::json::array({chapterJSON(1), chapterJSON(2), chapterJSON(3)});
        list[1]["is_paid"] = "1";
        list[1]["auth_access"] = "0";
        list[1]["unit_qmb"] = "5";
        server.route("chapter/get_updated_chapter_by_division_id",
                     test::FakeAnswer::success(
                         {{"max_update_time", "2024-01-01 10:00:00"}, {"max_chapter_index", 3}, {"chapter_list", list}}));
    }

    // Every chapter is paid and not bought; chapter 2 is listed with `secondAccess`.
    void lockEveryChapter(const std::string& secondAccess = "0")
    {
        auto list = nlohmann::json::array();
        for (int i = 1; i <= 3; ++i) {
            auto chapter = chapterJSON(i);
            chapter["is_paid"] = "1";
            chapter["auth_access"] = i == 2 ? secondAccess : "0";
            chapter["unit_qmb"] = "5";
            list.push_back(chapter);
        }
        server.route("chapter/get_updated_chapter_by_division_id",
                     test::FakeAnswer::success(
                         {{"max_update_time", "2024-01-01 10:00:00"}, {"max_chapter_index", 3}, {"chapter_list", list}}));
    }

    static std::shared_ptr<QMEveryChapter> paidChapter()
    {
        auto chapter = QMEveryChapter::modelWithJSON(chapterJSON(2));
        chapter->auth_access = "0";
        chapter->is_paid = "1";
        chapter->unit_qmb = "5";
        chapter->is_valid = true;
        chapter->read_index = 2;
        return chapter;
    }


    // The answer of "chapter/buy" for chapter 2 with the balance left, held back `delay`
    // of the clock; handing out the login token `handsOut` when it is not empty.
    void routeChapterBuy(const std::string& restQmb, std::chrono::milliseconds delay = {},
                         const std::string& handsOut = "")
    {
        auto info = chapterJSON(2);
        info["auth_access"] = "1";
        nlohmann::json data = {{"chapter_info", info},
                               {"prop_info", {{"rest_qmb", restQmb}}},
                               {"reader_info", {{"account", "reader1"}}},
                               {"book_info", {{"book_info", {{"book_id", kBookId}, {"book_name", kBookName},
                                                             {"last_chapter_info", chapterJSON(3)}}},
                                              {"mod_time", "1"}, {"is_buy", "0"}}},
                               {"shelf_id", "9"}};
        if (!handsOut.empty()) data["login_token"] = handsOut;
        server.route("chapter/buy", test::FakeAnswer::success(data).withDelay(delay));
    }

    // The chapters' answers: chapter 2 is paid, closed and without its text until
    // `bought` holds.
    void routeChapterTwoBoughtOnce(std::shared_ptr<std::atomic<bool>> bought)
    {
        routeChapterTwoReadableWhen([bought](const test::FakeRequest&) { return bool(*bought); });
    }

    // Chapter 2 (paid) is served readable to the requests `readable` takes, locked to others.
    void routeChapterTwoReadableWhen(std::function<bool(const test::FakeRequest&)> readable)
    {
        server.route("chapter/get_chapter_info", [readable](const test::FakeRequest& request) {
            for (int i = 1; i <= 3; ++i) {
                if (request.field("chapter_id") != chapterId(i)) continue;
                auto info = chapterJSON(i);
                const bool open = i != 2 || readable(request);
                if (i == 2) info["is_paid"] = "1";
                info["auth_access"] = open ? "1" : "0";
                info["txt_content"] = open ? chapterText(i) : "";
                info["author_say"] = "";
                return test::FakeAnswer::success({{"chapter_info", info}});
            }
            return test::FakeAnswer::failure("300003", "章节不存在");
        });
    }

    // Opens the paid book with automatic purchase on and `balance` left, at the saved chapter.
    std::shared_ptr<TJReaderController> openWithAutomaticPurchase(const std::string& balance)
    {
        TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, kBookId);
        QMUserBase::shareInstance()->rest_qmb = balance;
        auto book = shelfBook();
        book->is_paid = "1";
        return push(book);
    }

    // The requests for chapter `index`'s text.
    std::size_t textRequests(int index) const
    {
        std::size_t count = 0;
        for (const auto& request : server.requestsTo("chapter/get_chapter_info"))
            count += request.field("chapter_id") == chapterId(index);
        return count;
    }

    // Whether the pages shown are chapter `index`'s text.
    static bool readsChapter(const std::shared_ptr<TJReaderController>& reader, int index)
    {
        auto paginator = reader->pageController() ? reader->pageController()->paginageManager() : nullptr;
        return paginator && paginator->chapter() && QMSafeString(paginator->chapter()->chapter_id) == chapterId(index)
               && paginator->pageCount() > 1 && reader->chapterContentIsDisplay();
    }

    // Swipes on until the page shown is the last one of chapter 1.
    bool turnToLastPageOfChapterOne(const std::shared_ptr<TJReaderController>& reader)
    {
        for (int i = 0; i < 30; ++i) {
            auto engine = reader->pageController();
            auto paginator = engine->paginageManager();
            auto path = engine->visiablePath();
            if (path && path->section == 0 && paginator->pageCount() > 0
                && static_cast<std::size_t>(path->row) == paginator->pageCount() - 1)
                return true;
            driver->swipe(render::SwipeDirection::Left);
            driver->wait(1);
        }
        return false;
    }

    // The decision's result, waiting for the purchase answer when there is one.
    std::optional<TJBuyResult> decide(const std::shared_ptr<TJReaderController>& reader, bool isCurrentRead)
    {
        std::optional<TJBuyResult> result;
        reader->checkChapterBuyPermissions(paidChapter(), isCurrentRead, [&](TJBuyResult r) { result = r; });
        driver->waitUntil([&] { return result.has_value(); }, 5);
        return result;
    }
};

TEST_F(ReaderPurchaseTest, DecisionFollowsTheAutoBuyFlagAndTheBalance)
{
    QMChapterDAL::updateCoreModel(*paidChapter());
    auto book = shelfBook();
    book->is_paid = "1";
    auto reader = push(book);
    driver->wait(1);
    server.route("chapter/buy",
                 test::FakeAnswer::success(
                     {{"chapter_info", [] {
                           auto info = chapterJSON(2);
                           info["auth_access"] = "1";
                           return info;
                       }()},
                      {"prop_info", {{"rest_qmb", "0"}}},
                      {"reader_info", {{"account", "reader1"}}},
                      {"book_info", {{"book_info", {{"book_id", kBookId}, {"book_name", kBookName},
                                                    {"last_chapter_info", chapterJSON(3)}}},
                                     {"mod_time", "1"}, {"is_buy", "0"}}},
                      {"shelf_id", "9"}}));

    // Automatic purchase off: locked, no request.
    EXPECT_EQ(decide(reader, true), TJBuyResult::NoPermission);
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);

    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, kBookId);
    // A neighbour prepared in advance is never bought ahead: locked, no request, no
    // alert, whatever the balance.
    QMUserBase::shareInstance()->rest_qmb = "4";
    EXPECT_EQ(decide(reader, false), TJBuyResult::NoPermission);
    QMUserBase::shareInstance()->rest_qmb = "500";
    EXPECT_EQ(decide(reader, false), TJBuyResult::NoPermission);
    EXPECT_FALSE(ui::AlertController::topAlert());
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);
    // Balance below the price of the chapter read: the recharge alert, whose confirm
    // opens the recharge centre.
    QMUserBase::shareInstance()->rest_qmb = "4";
    EXPECT_EQ(decide(reader, true), TJBuyResult::NoMoney);
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle().value_or(""), TJReaderController::kNoticeTitle);
    EXPECT_EQ(alert->message().value_or(""), TJReaderController::kLowBalanceMessage);
    ASSERT_TRUE(alert->tapButtonWithTitle("确定"));
    driver->wait(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QMRechargeViewController>(navigation->topViewController()));
    navigation->popViewController(ui::Animated::No);
    driver->wait(1);
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);

    // A balance equal to the price buys: row readable, reader and book stored again.
    QMUserBase::shareInstance()->rest_qmb = "5";
    EXPECT_EQ(decide(reader, true), TJBuyResult::Bought);
    EXPECT_EQ(server.lastRequestTo("chapter/buy")->field("chapter_id"), chapterId(2));
    EXPECT_EQ(server.lastRequestTo("chapter/buy")->field("login_token"), "token1");
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2))->auth_access), "1");
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "0");
    ASSERT_TRUE(QMUserBaseDAL::getUserInfomationFromDB());
    EXPECT_EQ(QMSafeString(reader->book()->is_inshelf_id), "9");
    EXPECT_EQ(QMSafeString(reader->book()->is_inshelf), "1");

    // A refused purchase reports 2 and changes nothing.
    server.route("chapter/buy", test::FakeAnswer::failure("300005", "余额不足"));
    QMUserBase::shareInstance()->rest_qmb = "5";
    EXPECT_EQ(decide(reader, true), TJBuyResult::Failed);
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "5");
}

TEST_F(ReaderPurchaseTest, ALockedChapterShowsItsPageAndTheSubscribeSheet)
{
    lockChapterTwo();
    QMCommonManager::saveCurrentChapter(2, kBookId);
    auto book = shelfBook();
    book->is_paid = "1";
    auto reader = push(book);
    ASSERT_TRUE(driver->waitUntil([&] { return !QMOperateView::shareInstance()->isHide(); }, 20));
    driver->wait(1);
    EXPECT_TRUE(driver->findByText(TJPageController::kLockedChapterMessage));
    EXPECT_EQ(QMOperateView::shareInstance()->type(), QMOperateView::kTypeSubscribe);
    EXPECT_FALSE(QMOperateView::shareInstance()->subscribeBtnSelected());
    EXPECT_FALSE(reader->chapterContentIsDisplay());
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);
    // A tap on the page closes the sheet first.
    reader->didTapAndShowToolbars();
    EXPECT_TRUE(QMOperateView::shareInstance()->isHide());
}

TEST_F(ReaderPurchaseTest, TurningOntoALockedChapterWithAutomaticPurchaseBuysItOnce)
{
    lockChapterTwo();
    routeChapterBuy("15");
    auto reader = openWithAutomaticPurchase("20");
    ASSERT_TRUE(waitForPages(reader));
    driver->wait(2);
    // Prepared ahead, the next chapter is only locked.
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);
    ASSERT_TRUE(turnToLastPageOfChapterOne(reader));
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);

    // A drag that shows the locked page and goes back reaches nothing.
    driver->drag({300, 300}, {230, 300}, 1.0, 10);
    driver->wait(2);
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);
    EXPECT_EQ(reader->pageController()->visiablePath()->section, 0);

    // Turned onto it, the chapter is bought and read.
    driver->swipe(render::SwipeDirection::Left);
    ASSERT_TRUE(driver->waitUntil(
        [&] {
            auto paginator = reader->pageController()->paginageManager();
            return paginator && paginator->chapter() && QMSafeString(paginator->chapter()->chapter_id) == chapterId(2)
                   && paginator->pageCount() > 1;
        },
        20));
    driver->wait(1);
    EXPECT_EQ(server.requestCount("chapter/buy"), 1u);
    EXPECT_EQ(server.lastRequestTo("chapter/buy")->field("chapter_id"), chapterId(2));
    EXPECT_TRUE(reader->chapterContentIsDisplay());
    EXPECT_TRUE(QMOperateView::shareInstance()->isHide());
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2))->auth_access), "1");
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "15");
}

// The purchase's answer hands out a damaged login token, which the server takes for no
// reader; the read that is to settle its trial is lost (a dead gateway). The bought
// chapter's text goes with the token the server last took: the chapter opens, is stored
// bought, and is never bought again.
TEST_F(ReaderPurchaseTest, ABoughtChapterOpensWhenTheTrialOfTheTokenItsPurchaseHandedOutIsLost)
{
    lockChapterTwo();
    routeChapterBuy("15", {}, "undefined");
    // The reader's own token is the one the server has him under: any other is a
    // visitor's, told that the chapter is locked.
    routeChapterTwoReadableWhen([](const test::FakeRequest& request) { return request.field("login_token") == "token1"; });
    server.route("bookshelf/get_shelf_list", test::FakeAnswer::raw("").withStatus(502));
    auto reader = openWithAutomaticPurchase("20");
    ASSERT_TRUE(waitForPages(reader));
    ASSERT_TRUE(turnToLastPageOfChapterOne(reader));
    driver->swipe(render::SwipeDirection::Left);
    driver->waitUntil(
        [&] { return readsChapter(reader, 2) || driver->findByText(TJPageController::kChapterDataErrorTitle); }, 20);
    driver->wait(2);
    EXPECT_TRUE(readsChapter(reader, 2));
    EXPECT_EQ(server.requestCount("chapter/buy"), 1u);
    EXPECT_EQ(server.requestCount("bookshelf/get_shelf_list"), 1u);
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2))->auth_access), "1");
    for (const auto& request : server.requestsTo("chapter/get_chapter_info"))
        EXPECT_NE(request.field("login_token"), "undefined") << "a chapter asked with the untried token";
    EXPECT_FALSE(driver->findByText(TJPageController::kChapterDataErrorTitle));
}

// The server bought the chapter and its answer comes after the time-out: the chapter's
// access and the reader's record tell it, so the reader ends reading the chapter at the
// server's balance, sent once and told nothing of a failure.
TEST_F(ReaderPurchaseTest, APurchaseAnsweredTooLateEndsWithTheChapterReadAtTheServersBalance)
{
    EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                        test::kShortTimeOutSettings));
    EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    lockChapterTwo();
    auto bought = std::make_shared<std::atomic<bool>>(false);
    server.route("chapter/buy", [bought](const test::FakeRequest&) {
        *bought = true;
        return test::timeOutAnswer().make(nlohmann::json::object());
    });
    routeChapterTwoBoughtOnce(bought);
    server.route("reader/get_my_info", test::FakeAnswer::success({{"prop_info", {{"rest_qmb", "15"}}},
                                                                  {"reader_info", {{"account", "reader1"}}}}));
    // Every other read is answered, so that any toast of a failure is the purchase's.
    server.route("chapter/get_tsukkomi_num", test::FakeAnswer::success({{"tsukkomi_num_info", nlohmann::json::array()}}));
    auto reader = openWithAutomaticPurchase("20");
    ASSERT_TRUE(waitForPages(reader));
    ASSERT_TRUE(turnToLastPageOfChapterOne(reader));
    driver->swipe(render::SwipeDirection::Left);
    ASSERT_TRUE(driver->waitUntil([&] { return readsChapter(reader, 2); }, 20));
    driver->wait(1);
    EXPECT_EQ(server.requestCount("chapter/buy"), 1u);
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2))->auth_access), "1");
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "15");
    EXPECT_EQ(QMSafeString(QMUserBaseDAL::getUserInfomationFromDB()->rest_qmb), "15");
    EXPECT_FALSE(driver->findByText(TJPageController::kBuyFailedMessage));
    for (const auto& text : app->toastMessages()) {
        EXPECT_NE(text, QMWebInstance::kNetworkFailureText);
        EXPECT_NE(text, QMStateChange::kUnknownOutcomeText);
    }
}

// A purchase held on the way past the time-out, its read-back showing it not made yet:
// the reader is told it is not known and stays on the locked page. The purchase reaches
// the server late; once a late request would have arrived, the state read again shows
// it made, and the open page shows the chapter read, without a second purchase. So for
// the chapter bought alone and for the whole book.
TEST_F(ReaderPurchaseTest, APurchaseFoundMadeLateShowsTheChapterInPlaceOfItsLockedPage)
{
    EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                        test::kShortTimeOutSettings));
    EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    for (const bool wholeBook : {false, true}) {
        SCOPED_TRACE(wholeBook ? "whole book" : "chapter");
        lockChapterTwo();
        // Bought by the row before: locked again.
        if (QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2))) QMChapterDAL::updateCoreModel(*paidChapter());
        auto arrived = std::make_shared<std::atomic<bool>>(false);
        const char* buyPath = wholeBook ? "book/buy" : "chapter/buy";
        server.route(buyPath, test::timeOutAnswer().make(nlohmann::json::object()));
        routeChapterTwoBoughtOnce(arrived);
        server.route("book/get_price", [arrived](const test::FakeRequest&) {
            if (*arrived) return test::FakeAnswer::success({{"buy_info", {{"chapter_num", 0}}}});
            return test::FakeAnswer::success({{"buy_info", {{"chapter_num", 1}, {"price", 5},
                                                            {"first_chapter_info", chapterJSON(2)},
                                                            {"last_chapter_info", chapterJSON(2)}}}});
        });
        server.route("reader/get_my_info", test::FakeAnswer::success({{"prop_info", {{"rest_qmb", "15"}}},
                                                                      {"reader_info", {{"account", "reader1"}}}}));
        server.route("chapter/get_tsukkomi_num",
                     test::FakeAnswer::success({{"tsukkomi_num_info", nlohmann::json::array()}}));
        QMCommonManager::saveCurrentChapter(2, kBookId);
        app->toasts.clear();
        auto reader = wholeBook ? push([] {
            auto book = shelfBook();
            book->is_paid = "1";
            return book;
        }())
                                : openWithAutomaticPurchase("20");
        ASSERT_TRUE(
            driver->waitUntil([&] { return bool(driver->findByText(TJPageController::kLockedChapterMessage)); }, 20));
        if (wholeBook) reader->confirmSubcrite();
        ASSERT_TRUE(driver->waitUntil(
            [&] {
                const auto told = app->toastMessages();
                return std::find(told.begin(), told.end(), QMStateChange::kUnknownOutcomeText) != told.end();
            },
            20));
        driver->wait(1);
        EXPECT_TRUE(driver->findByText(TJPageController::kLockedChapterMessage));
        EXPECT_FALSE(reader->chapterContentIsDisplay());

        // The purchase reaches the server late.
        *arrived = true;
        ASSERT_TRUE(driver->waitUntil([&] { return readsChapter(reader, 2); }, QMChangeJournal::kLateArrivalSeconds + 15));
        driver->wait(1);
        EXPECT_FALSE(driver->findByText(TJPageController::kLockedChapterMessage));
        EXPECT_TRUE(QMOperateView::shareInstance()->isHide());
        EXPECT_NE(reader->pageController()->visiableText().value_or("").find("第2章开篇之句"), std::string::npos);
        EXPECT_EQ(server.requestCount(buyPath), 1u);
        EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2))->auth_access), "1");
        EXPECT_FALSE(driver->findByText(TJPageController::kBuyFailedMessage));
        navigation->popViewController(ui::Animated::No);
        driver->wait(1);
        server.clearRequests();
    }
}

TEST_F(ReaderPurchaseTest, AutomaticPurchaseBuysTheChapterReadAndNoneOfTheLockedOnesBeforeIt)
{
    // Every chapter is paid; the reader stands on the last one. Once it is bought, the
    // locked chapter before it is prepared and placed before it in the table: that
    // page is never reached, so it is never bought (nor the one before it).
    lockEveryChapter();
    server.route("chapter/buy", [](const test::FakeRequest& request) {
        for (int i = 1; i <= 3; ++i) {
            if (request.field("chapter_id") != chapterId(i)) continue;
            auto info = chapterJSON(i);
            info["auth_access"] = "1";
            return test::FakeAnswer::success({{"chapter_info", info}, {"prop_info", {{"rest_qmb", "15"}}}});
        }
        return test::FakeAnswer::failure("300003", "章节不存在");
    });
    QMCommonManager::saveCurrentChapter(3, kBookId);
    auto reader = openWithAutomaticPurchase("20");
    ASSERT_TRUE(waitForPages(reader));
    driver->wait(3);
    EXPECT_EQ(server.requestCount("chapter/buy"), 1u);
    EXPECT_EQ(server.lastRequestTo("chapter/buy")->field("chapter_id"), chapterId(3));
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBookId), 3u);
    EXPECT_EQ(reader->pageController()->visiablePath()->section, 2);
    EXPECT_TRUE(reader->chapterContentIsDisplay());
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2))->auth_access), "0");
}

// Every chapter is paid and locked but the one read may be listed with an access not
// yet known; the chapter answer keeps it locked, or says nothing of its access. The
// chapter read is bought at most once (only when it is known to be locked), no chapter
// beside it is ever bought, the place stays, and a chapter still locked after its
// purchase gets the chapter-data alert instead of a second purchase.
struct LockedAnswerRow {
    const char* name;
    const char* listed;      // chapter 2's access in the chapter list
    nlohmann::json answered; // its access in the chapter answer ("missing": none)
    // An access not of its kind (no flag value) keeps what the stored row holds: once
    // bought, the chapter stays readable and no alert is needed.
    bool keepsBought = false;
};

class ReaderLockedAnswerTest : public ReaderPurchaseTest, public ::testing::WithParamInterface<LockedAnswerRow> {};

TEST_P(ReaderLockedAnswerTest, TheChapterReadIsBoughtOnceAndNoNeighbourIs)
{
    const LockedAnswerRow& row = GetParam();
    lockEveryChapter(row.listed);
    server.route("chapter/buy", [](const test::FakeRequest& request) {
        auto info = chapterJSON(request.field("chapter_id").back() - '0');
        info["auth_access"] = "1";
        return test::FakeAnswer::success({{"chapter_info", info}, {"prop_info", {{"rest_qmb", "15"}}}});
    });
    server.route("chapter/get_chapter_info", [answered = row.answered](const test::FakeRequest& request) {
        const int index = request.field("chapter_id").back() - '0';
        auto info = chapterJSON(index);
        info["is_paid"] = "1";
        info["txt_content"] = chapterText(index);
        info["author_say"] = "";
        if (answered == "missing")
            info.erase("auth_access");
        else
            info["auth_access"] = answered;
        return test::FakeAnswer::success({{"chapter_info", info}});
    });
    const bool locked = std::string(row.listed) == "0";
    QMCommonManager::saveCurrentChapter(2, kBookId);
    auto reader = openWithAutomaticPurchase("20");
    ASSERT_TRUE(driver->waitUntil([&] { return textRequests(2) > 0; }, 20));
    const bool alerted = locked && !row.keepsBought;
    if (alerted) {
        EXPECT_TRUE(driver->waitUntil([&] { return ui::AlertController::topAlert() != nullptr; }, 10));
    }
    // Time for any purchase the answers might still set off.
    for (int i = 0; i < 5; ++i) {
        driver->waitUntil([&] { return server.requestCount("chapter/buy") > 1; }, 1);
        passTime(1);
    }
    EXPECT_EQ(server.requestCount("chapter/buy"), locked ? 1u : 0u);
    for (const auto& request : server.requestsTo("chapter/buy")) EXPECT_EQ(request.field("chapter_id"), chapterId(2));
    EXPECT_LE(textRequests(2), 2u);
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBookId), 2u) << "the place is kept";
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), locked ? "15" : "20");
    if (row.keepsBought) {
        EXPECT_FALSE(ui::AlertController::topAlert()) << "a bought chapter whose access says nothing of its kind";
        EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2))->auth_access), "1");
    }
    if (!alerted) return;
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message().value_or(""), TJPageController::kChapterDataErrorTitle);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReaderLockedAnswerTest,
    ::testing::Values(LockedAnswerRow{"minusOne", "0", -1, true},
                      LockedAnswerRow{"beyondInt64", "0", 9223372036854775808ULL, true},
                      LockedAnswerRow{"textTwo", "0", "2", true}, LockedAnswerRow{"textZero", "0", "0"},
                      LockedAnswerRow{"null", "0", nullptr}, LockedAnswerRow{"missing", "0", "missing"},
                      LockedAnswerRow{"unknownThenNull", "", nullptr},
                      LockedAnswerRow{"unknownThenMissing", "", "missing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderPurchaseTest, APurchaseUnderWayIsSentOnceWhileTheToggleShowsTheBookAgain)
{
    lockChapterTwo();
    routeChapterBuy("15", std::chrono::seconds(5));
    server.route("bookshelf/favor",
                 test::FakeAnswer::success({{"reader_book_info",
                                             {{"book_info", {{"book_id", kBookId}, {"book_name", kBookName},
                                                             {"last_chapter_info", chapterJSON(3)}}},
                                              {"mod_time", "1"}, {"is_buy", "0"}}},
                                            {"shelf_id", "9"}}));
    QMCommonManager::saveCurrentChapter(2, kBookId);
    auto reader = openWithAutomaticPurchase("20");
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("chapter/buy") == 1; }, 3));
    // Off and on again on the subscribe sheet while the answer is held back: the book is
    // shown again, and its chapter read decided again.
    reader->cancelSubscribeSingleChapter();
    reader->subscribe(false);
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("bookshelf/favor") == 1; }, 2));
    ASSERT_TRUE(driver->waitUntil([&] { return readsChapter(reader, 2); }, 20));
    driver->wait(2);
    EXPECT_EQ(server.requestCount("chapter/buy"), 1u);
    EXPECT_EQ(textRequests(2), 1u);
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "15");
}

TEST_F(ReaderPurchaseTest, AWholeBookPurchaseUnderWayIsSentOnce)
{
    auto book = shelfBook();
    book->is_paid = "1";
    auto reader = push(book);
    ASSERT_TRUE(waitForPages(reader));
    server.route("book/buy",
                 test::FakeAnswer::success({{"prop_info", {{"rest_qmb", "0"}, {"rest_yp", "0"}}},
                                            {"book_info", {{"book_info", {{"book_id", kBookId}, {"book_name", kBookName}}},
                                                           {"mod_time", "5"}, {"is_buy", "1"}}},
                                            {"shelf_id", "12"}})
                     .withDelay(std::chrono::seconds(3)));
    QMUserBase::shareInstance()->rest_yp = "0";
    // A second confirmation while the first is under way.
    reader->confirmSubcrite();
    driver->wait(1);
    reader->confirmSubcrite();
    ASSERT_TRUE(driver->waitUntil([&] { return test::toastMessage() == TJReaderController::kWholeBookToast; }, 10));
    driver->wait(2);
    EXPECT_EQ(server.requestCount("book/buy"), 1u);

    // Once it is answered, the next one goes out.
    server.route("book/buy", test::FakeAnswer::failure("300005", "余额不足"));
    reader->confirmSubcrite();
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("book/buy") == 2; }, 5));
}

// The reader buys the whole book and leaves the reader at once: the book is his whether or
// not the reader still shows, and he is told so on the window, once.
TEST_F(ReaderPurchaseTest, AWholeBookBoughtFromAReaderClosedAtOnceIsToldOnce)
{
    auto book = shelfBook();
    book->is_paid = "1";
    server.route("book/buy",
                 test::FakeAnswer::success({{"prop_info", {{"rest_qmb", "0"}, {"rest_yp", "0"}}},
                                            {"book_info", {{"book_info", {{"book_id", kBookId}, {"book_name", kBookName}}},
                                                           {"mod_time", "5"}, {"is_buy", "1"}}},
                                            {"shelf_id", "12"}}));
    QMUserBase::shareInstance()->rest_yp = "0";
    std::weak_ptr<TJReaderController> gone;
    {
        auto held = server.hold("book/buy");
        auto reader = push(book);
        ASSERT_TRUE(waitForPages(reader));
        gone = reader;
        reader->confirmSubcrite();
        ASSERT_TRUE(driver->runUntil([&] { return held.held() == 1; }, 5)) << "sent";
        navigation->popToRootViewController(ui::Animated::No);
        reader.reset();
        driver->wait(0.5);
        ASSERT_TRUE(driver->runUntil([&] { return gone.expired(); }, 5)) << "the reader is gone before the answer";
        QMAlertView::shareInstance()->removeFromSuperview();
    }
    EXPECT_TRUE(driver->runUntil([] { return test::toastMessage() == TJReaderController::kWholeBookToast; }, 5))
        << "told though the reader is gone";
    QMAlertView::shareInstance()->removeFromSuperview();
    driver->wait(2);
    EXPECT_NE(test::toastMessage(), TJReaderController::kWholeBookToast) << "told once";
}

TEST_F(ReaderPurchaseTest, AfterARechargeTheReachedChapterIsBoughtWhenTurnedOntoAgain)
{
    lockChapterTwo();
    routeChapterBuy("15");
    auto reader = openWithAutomaticPurchase("4");
    ASSERT_TRUE(waitForPages(reader));
    ASSERT_TRUE(turnToLastPageOfChapterOne(reader));
    driver->swipe(render::SwipeDirection::Left);
    ASSERT_TRUE(driver->waitUntil([] { return ui::AlertController::topAlert() != nullptr; }, 10));
    ASSERT_TRUE(ui::AlertController::topAlert()->tapButtonWithTitle("取消"));
    driver->wait(2);
    ASSERT_EQ(server.requestCount("chapter/buy"), 0u);

    // A recharge meanwhile: the reader record holds the new balance. Back to chapter 1
    // from the catalogue, then turned onto chapter 2 again.
    QMUserBase::shareInstance()->rest_qmb = "20";
    reader->setterManagerClickCatalogue(*reader->setterManager(), 1);
    ASSERT_TRUE(waitForPages(reader));
    ASSERT_TRUE(turnToLastPageOfChapterOne(reader));
    driver->swipe(render::SwipeDirection::Left);
    ASSERT_TRUE(driver->waitUntil([&] { return readsChapter(reader, 2); }, 20));
    EXPECT_EQ(server.requestCount("chapter/buy"), 1u);
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "15");
}

TEST_F(ReaderPurchaseTest, AReachedChapterShortOfBalanceIsTriedOnceAndStaysLocked)
{
    lockChapterTwo();
    auto reader = openWithAutomaticPurchase("4");
    ASSERT_TRUE(waitForPages(reader));
    ASSERT_TRUE(turnToLastPageOfChapterOne(reader));
    driver->swipe(render::SwipeDirection::Left);
    // Shown again as the chapter read: the recharge alert, no request.
    ASSERT_TRUE(driver->waitUntil([] { return ui::AlertController::topAlert() != nullptr; }, 10));
    EXPECT_EQ(ui::AlertController::topAlert()->message().value_or(""), TJReaderController::kLowBalanceMessage);
    ASSERT_TRUE(ui::AlertController::topAlert()->tapButtonWithTitle("取消"));
    driver->wait(2);
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBookId), 2u);
}

TEST_F(ReaderPurchaseTest, TheWholeBookRoad)
{
    auto book = shelfBook();
    book->is_paid = "1";
    auto reader = push(book);
    ASSERT_TRUE(waitForPages(reader));
    auto first = chapterJSON(2);
    auto last = chapterJSON(3);
    server.route("book/get_price", test::FakeAnswer::success({{"buy_info", {{"chapter_num", 2}, {"price", 300},
                                                                             {"first_chapter_info", first},
                                                                             {"last_chapter_info", last}}}}));
    // A balance short of the total: the red line, and "确定订阅" sends nothing.
    QMUserBase::shareInstance()->rest_qmb = "299";
    reader->subscribe(true);
    const auto& sheet = QMMiddleView::shareInstance();
    ASSERT_TRUE(driver->waitUntil([&] { return sheet->window() != nullptr; }, 5));
    driver->wait(0.5);
    EXPECT_TRUE(driver->findByText("需购章节: 2 章"));
    EXPECT_TRUE(driver->findByText("应付总额: 300 青芒币"));
    EXPECT_TRUE(driver->findByText("您将购买:" + chapterTitle(2)));
    EXPECT_TRUE(driver->findByText(QMMiddleView::kShortLine));
    ASSERT_TRUE(driver->tap(QMMiddleView::kConfirmTitle));
    driver->wait(1);
    EXPECT_EQ(server.requestCount("book/buy"), 0u);

    // With the balance: bought, the book rebuilt on its shelf, tickets earned.
    QMUserBase::shareInstance()->rest_qmb = "300";
    QMUserBase::shareInstance()->rest_yp = "0";
    server.route("book/buy",
                 test::FakeAnswer::success({{"prop_info", {{"rest_qmb", "0"}, {"rest_yp", "2"}}},
                                            {"reader_info", {{"account", "reader1"}}},
                                            {"book_info", {{"book_info", {{"book_id", kBookId}, {"book_name", kBookName},
                                                                          {"is_paid", "1"},
                                                                          {"last_chapter_info", chapterJSON(3)}}},
                                                           {"mod_time", "5"}, {"is_buy", "1"}}},
                                            {"shelf_id", "12"}}));
    reader->subscribe(true);
    ASSERT_TRUE(driver->waitUntil([&] { return sheet->window() != nullptr; }, 5));
    driver->wait(0.5);
    EXPECT_FALSE(driver->findByText(QMMiddleView::kShortLine));
    test::clearToast();
    ASSERT_TRUE(driver->tap(QMMiddleView::kConfirmTitle));
    ASSERT_TRUE(driver->waitUntil([&] { return !test::toastMessage().empty(); }, 5));
    EXPECT_EQ(test::toastMessage(), "全本订阅成功，获得2张月票");
    EXPECT_EQ(QMSafeString(reader->book()->is_inshelf_id), "12");
    EXPECT_EQ(QMSafeString(QMBookDAL::getBookInfo(kBookId)->is_buy), "1");

    // A refused purchase.
    server.route("book/buy", test::FakeAnswer::failure("300005", "余额不足"));
    test::clearToast();
    reader->confirmSubcrite();
    ASSERT_TRUE(driver->waitUntil([&] { return !test::toastMessage().empty(); }, 5));
    EXPECT_EQ(test::toastMessage(), TJReaderController::kWholeBookFailedToast);

    // Nothing left to buy: every paid chapter becomes readable, no sheet.
    sheet->hide();
    driver->wait(0.5);
    auto paid = QMEveryChapter::modelWithJSON(chapterJSON(3));
    paid->is_paid = "1";
    paid->auth_access = "0";
    paid->read_index = 3;
    QMChapterDAL::updateCoreModel(*paid);
    server.route("book/get_price", test::FakeAnswer::success({{"buy_info", {{"chapter_num", 0}}}}));
    test::clearToast();
    reader->subscribe(true);
    ASSERT_TRUE(driver->waitUntil([&] { return !test::toastMessage().empty(); }, 5));
    EXPECT_EQ(test::toastMessage(), TJReaderController::kNothingToSubscribeToast);
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(3))->auth_access), "1");
    EXPECT_FALSE(sheet->window());

    // A price answer without the price is no "nothing left": the chapter stays locked.
    QMChapterDAL::updateCoreModel(*paid);
    server.route("book/get_price", test::FakeAnswer::success({{"other", 1}}));
    test::clearToast();
    reader->subscribe(true);
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("book/get_price") == 4; }, 5));
    driver->wait(1);
    EXPECT_EQ(test::toastMessage(), "");
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(3))->auth_access), "0");

    // A count that is missing, no whole number or below 0 is a failure too: no sheet,
    // nothing unlocked.
    for (const nlohmann::json& count : {nlohmann::json(), nlohmann::json("abc"), nlohmann::json(-1), nlohmann::json("-1"),
                                        nlohmann::json(1.5), nlohmann::json(1e308), nlohmann::json(9223372036854775808ULL)}) {
        SCOPED_TRACE(count.dump());
        nlohmann::json info = {{"price", 0}, {"first_chapter_info", first}, {"last_chapter_info", last}};
        if (!count.is_null()) info["chapter_num"] = count;
        server.route("book/get_price", test::FakeAnswer::success({{"buy_info", info}}));
        const auto asked = server.requestCount("book/get_price");
        test::clearToast();
        reader->subscribe(true);
        ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("book/get_price") == asked + 1; }, 5));
        driver->wait(1);
        EXPECT_EQ(test::toastMessage(), "");
        EXPECT_FALSE(sheet->window());
        EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(3))->auth_access), "0");
    }

    // A free book: only the toast, for either choice.
    reader->book()->is_paid = "0";
    for (bool whole : {true, false}) {
        test::clearToast();
        reader->subscribe(whole);
        EXPECT_EQ(test::toastMessage(), TJReaderController::kFreeBookToast);
    }
    driver->wait(1);
    EXPECT_EQ(server.requestCount("book/get_price"), 11u);
}

TEST_F(ReaderPurchaseTest, VotesAndRewardsFromTheSheet)
{
    auto reader = push(shelfBook());
    ASSERT_TRUE(waitForPages(reader));
    auto answer = [](const char* yp) {
        return test::FakeAnswer::success({{"prop_info", {{"rest_qmb", "100"}, {"rest_yp", yp}, {"rest_recommend", "1"}}},
                                          {"reader_info", {{"account", "reader1"}}}});
    };
    server.route("book/give_recommend", answer("0"));
    server.route("book/give_yp", answer("0"));
    // The holdings held before each: the answers show them spent.
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* oldYp;
        const char* oldQmb;
        test::FakeAnswer reward;
        std::string toast;
    };
    const std::vector<Case> cases = {
        {"recommendation tickets", [&] { reader->castRecommendVote(1); }, "0", "100", answer("0"),
         TJReaderController::kRecommendToast},
        {"monthly tickets", [&] { reader->castMonthVote(1); }, "1", "100", answer("0"), TJReaderController::kMonthVoteToast},
        {"a reward earning nothing", [&] { reader->awardMoney(100); }, "3", "200", answer("3"), TJReaderController::kAwardToast},
        {"a reward earning two", [&] { reader->awardMoney(1500); }, "1", "1600", answer("3"), "打赏成功, 恭喜您获得2章月票"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMUserBase::shareInstance()->rest_yp = c.oldYp;
        QMUserBase::shareInstance()->rest_qmb = c.oldQmb;
        QMUserBase::shareInstance()->rest_recommend = "2";
        server.route("book/reward", c.reward);
        test::clearToast();
        c.act();
        ASSERT_TRUE(driver->waitUntil([&] { return !test::toastMessage().empty(); }, 5));
        EXPECT_EQ(test::toastMessage(), c.toast);
    }
    // A refusal has no toast of the screen's own.
    server.route("book/give_yp", test::FakeAnswer::failure("300006", "月票不足"));
    test::clearToast();
    reader->castMonthVote(1);
    driver->wait(2);
    EXPECT_NE(test::toastMessage(), TJReaderController::kMonthVoteToast);

    // The sheet's types from the screen's actions; another number keeps the page.
    reader->showOperationViewWithType(6);
    EXPECT_EQ(QMOperateView::shareInstance()->type(), QMOperateView::kTypeAward);
    reader->showOperationViewWithType(9);
    EXPECT_EQ(QMOperateView::shareInstance()->type(), QMOperateView::kTypeAward);
    reader->showOperationViewWithType(4);
    EXPECT_EQ(QMOperateView::shareInstance()->type(), QMOperateView::kTypeMonthVote);
    // Its help opens the monthly-ticket page.
    reader->showGetYP();
    driver->wait(1);
    EXPECT_EQ(navigation->topViewController()->className(), "QMYPViewController");
}

} // namespace
} // namespace readertest
