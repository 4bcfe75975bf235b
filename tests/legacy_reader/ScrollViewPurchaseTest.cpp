// The earlier reading screen's answers to the ticket, reward and subscription sheets:
// the votes and their texts, the reward's texts by the monthly tickets it won, the
// checks before a chapter purchase (free book, chapter already readable, balance),
// the chapter purchase that turns the automatic subscription on, the whole book's
// price and sheet, its purchase of exactly the listed chapters and its failure, and
// the recharge and monthly-ticket pages.
#include "core/dal/QMBookDAL.h"
#include "purchase/recharge/QMRechargeViewController.h"
#include "purchase/spend/QMMiddleView.h"
#include "purchase/spend/QMYPViewController.h"
#include "tests/legacy_reader/ScrollViewFixture.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

namespace {

using namespace legacytest;
using nlohmann::json;

// The answer's reader part and the shelf item of a purchase.
json purchaseData(const std::string& restQmb, const std::string& restYp)
{
    // Balances are strings and stand beside the book, not inside it. Tests add what their own
    // request needs on top, such as chapter_info or chapter_id_list. The shelf_id 31 is the value
    // they later look for in is_inshelf_id.
    return {{"prop_info", {{"rest_qmb", restQmb}, {"rest_yp", restYp}}},
            {"book_info",
             {{"book_info", {{"book_id", kBookId}, {"book_name", "旧书"}, {"is_paid", "1"}}},
              {"mod_time", "2024-02-02 10:00:00"},
              {"is_buy", "1"}}},
            {"shelf_id", "31"}};
}

class ScrollViewPurchaseTest : public ScrollViewTest {
protected:
    // Chapters 1 to 4 stored; `lockedThird`: chapter 3 is paid and not bought either.
    void openAt(int chapter, bool lockedThird = false, const std::string& isPaid = "1")
    {
        // The order matters: the catalogue goes in first, so that the changed row for chapter 3 is
        // the one that stays, and both are stored before the screen is pushed.
        storeCatalogue(kChapters);
        if (lockedThird) {
            auto item = chapterJSON(3);
            item["is_paid"] = "1";
            item["auth_access"] = "0";
            item["unit_qmb"] = "3";
            item["txt_url"] = textURL(3);
            auto third = std::make_shared<QMEveryChapter>(item);
            third->is_valid = true;
            QMChapterDAL::updateCoreModelArray({third});
        }
        // The saved chapter decides where the screen opens, so it has to be written before push.
        QMCommonManager::saveCurrentChapter(chapter, kBookId);
        auto b = book(true);
        b->is_paid = isPaid;
        push(b);
        // Only the index is awaited, because chapter 4 opens here while its access is still "0".
        // ASSERT_TRUE also needs this helper to return void.
        ASSERT_TRUE(waitFor([&] { return page() && page()->current_index == static_cast<std::uint64_t>(chapter); }));
        pass(1);
    }

    // The balances live in one shared object that outlasts a single purchase, so looped cases set
    // them again each time.
    void setReader(const std::string& restQmb, const std::string& restYp)
    {
        QMUserBase::shareInstance()->rest_qmb = restQmb;
        QMUserBase::shareInstance()->rest_yp = restYp;
    }

    // Reads the catalogue the open screen holds. "missing" differs from both "0" and "1", so a
    // lost chapter cannot pass for a locked or an opened one.
    std::string accessOf(int chapter) const
    {
        for (const auto& held : screen->catalogueArray())
            if (held->chapter_index == chapter) return QMSafeString(held->auth_access);
        return "missing";
    }

    // Reads the stored rows instead of the screen's copy. A purchase has to change both, and a
    // test that checked one alone would not notice the other staying behind.
    std::string storedAccessOf(int chapter) const
    {
        for (const auto& row : QMChapterDAL::getAllChatperWith(kBookId, true))
            if (row->chapter_index == chapter) return QMSafeString(row->auth_access);
        return "missing";
    }
};

// Four answers go through the same steps, then one refusal. The reward's text depends on the
// tickets before and after: 3 to 3 gives the plain text, 3 to 5 names 5 - 3 = 2 tickets.
TEST_F(ScrollViewPurchaseTest, VotesAndRewardsShowTheirTexts)
{
    openAt(1);
    struct Case {
        const char* what;
        // Held as a function so that the vote is cast only after the loop has set the balance and
        // the answer.
        std::function<void()> cast;
        const char* path;
        json answer;
        std::string toast;
    };
    const Case cases[] = {
        {"recommend", [&] { screen->castRecommendVote(2); }, "book/give_recommend", purchaseData("100", "3"),
         QMScrollViewController::kRecommendToast},
        {"month", [&] { screen->castMonthVote(1); }, "book/give_yp", purchaseData("100", "2"),
         QMScrollViewController::kMonthVoteToast},
        {"reward, no tickets", [&] { screen->awardMoney(100); }, "book/reward", purchaseData("0", "3"),
         QMScrollViewController::kAwardToast},
        {"reward, 3 to 5", [&] { screen->awardMoney(1500); }, "book/reward", purchaseData("0", "5"), "打赏成功，获得2张月票"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 3 is the starting point for the ticket difference and must be restored, since every
        // answer overwrites rest_yp. 1600 covers the largest reward, 1500.
        setReader("1600", "3");
        server.route(c.path, test::FakeAnswer::success(c.answer));
        // Counts add up per path, and both rewards use book/reward: the second one starts from 1
        // and waits for 2.
        const auto asked = server.requestCount(c.path);
        c.cast();
        // Checked before any time passes, while the answer is still outstanding.
        EXPECT_TRUE(screen->loadingView()->window()) << "the loading animation runs";
        ASSERT_TRUE(waitFor([&] { return server.requestCount(c.path) == asked + 1; }));
        pass(0.5);
        EXPECT_FALSE(screen->loadingView()->window());
        EXPECT_EQ(test::toastMessage(), c.toast);
        EXPECT_EQ(server.lastRequestTo(c.path)->field("book_id"), kBookId);
        // The reader's tickets are taken over from the answer.
        EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_yp), c.answer["prop_info"]["rest_yp"].get<std::string>());
        // Gives this case's toast time to go before the next case reads one.
        advance(3);
    }
    EXPECT_EQ(server.lastRequestTo("book/give_recommend")->field("count"), "2");
    EXPECT_EQ(server.lastRequestTo("book/reward")->field("qmb"), "1500");

    // A refused vote stops the animation and shows nothing of its own.
    server.route("book/give_yp", test::FakeAnswer::failure("300006", "月票不足"));
    screen->castMonthVote(1);
    // The table above already sent one book/give_yp, so the refused vote is the second.
    ASSERT_TRUE(waitFor([&] { return server.requestCount("book/give_yp") == 2; }));
    pass(0.5);
    EXPECT_FALSE(screen->loadingView()->window());
    EXPECT_NE(test::toastMessage(), QMScrollViewController::kMonthVoteToast);
}

TEST_F(ScrollViewPurchaseTest, ChecksBeforeAChapterPurchaseSendNothing)
{
    struct Case {
        const char* what;
        const char* isPaid;
        int chapter;
        std::string restQmb;
        bool paidChapter;
        std::string toast;
    };
    // Each row is stopped by a different check. In the last, a balance of 2 meets chapter 4's
    // price of 3, one below the amount that the next test shows to be enough.
    const Case cases[] = {
        {"free book", "0", 4, "100", false, QMScrollViewController::kFreeBookToast},
        {"free chapter", "1", 1, "100", false, QMScrollViewController::kChapterFreeToast},
        {"chapter already bought", "1", 1, "100", true, QMScrollViewController::kChapterPaidToast},
        {"one unit short", "1", 4, "2", false, QMScrollViewController::kLowBalanceToast},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openAt(c.chapter, false, c.isPaid);
        // Index 0 is chapter 1. Marking it paid while it stays readable separates the "already
        // bought" text from the "free" one of the row before.
        if (c.paidChapter) screen->catalogueArray()[0]->is_paid = "1";
        setReader(c.restQmb, "0");
        screen->subscribe(false);
        // false asks for the chapter, true for the whole book. Only a free book stops both; for a
        // paid book, true would go on to ask book/get_price and break the count of 0 below.
        if (std::string(c.isPaid) == "0") screen->subscribe(true);
        pass(0.5);
        EXPECT_EQ(test::toastMessage(), c.toast);
        EXPECT_EQ(server.requestCount(QMScrollViewController::kBuyChapterPath), 0u);
        EXPECT_EQ(server.requestCount("book/get_price"), 0u);
        // The old screen has to be gone before the next round's openAt pushes a new one.
        navigation->popToRootViewController(ui::Animated::No);
        screen.reset();
        advance(3);
    }
}

TEST_F(ScrollViewPurchaseTest, ABalanceEqualToThePriceBuysTheChapterAndTurnsTheSubscriptionOn)
{
    openAt(4);
    ASSERT_EQ(accessOf(4), "0");
    // Exactly the price of chapter 4, so a check that demanded more than the price would fail
    // here.
    setReader("3", "0");
    auto info = chapterJSON(4);
    info["auth_access"] = "1";
    info["txt_url"] = textURL(4);
    json data = purchaseData("0", "0");
    // The answer brings the chapter back with access and a text address, which lets the screen
    // show page 4 without being reopened.
    data["chapter_info"] = info;
    server.route(QMScrollViewController::kBuyChapterPath, test::FakeAnswer::success(data));
    screen->subscribe(false);
    ASSERT_TRUE(waitForPage(4));
    EXPECT_EQ(server.lastRequestTo(QMScrollViewController::kBuyChapterPath)->field("chapter_id"), chapterId(4));
    EXPECT_TRUE(TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, kBookId));
    EXPECT_EQ(accessOf(4), "1");
    EXPECT_EQ(storedAccessOf(4), "1");
    EXPECT_EQ(savedChapter(), 4u);
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "0");
    EXPECT_EQ(test::toastMessage(), QMScrollViewController::kAutoSubscribeMessage);
    // The answer's shelf_id has to reach the open book as well as the stored row checked below.
    EXPECT_EQ(QMSafeString(screen->book()->is_inshelf_id), "31");
    const auto stored = QMBookDAL::getBookInfo(kBookId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(QMSafeString(stored->is_buy), "1");
    EXPECT_EQ(QMSafeString(stored->is_inshelf_id), "31");
}

TEST_F(ScrollViewPurchaseTest, TheWholeBooksPriceOpensItsSheetOrSaysThereIsNothingToBuy)
{
    openAt(1);
    server.route("book/get_price", test::FakeAnswer::success({{"buy_info", {{"chapter_num", "0"}, {"price", "0"}}}}));
    screen->subscribe(true);
    ASSERT_TRUE(waitFor([&] { return server.requestCount("book/get_price") == 1; }));
    pass(0.5);
    EXPECT_EQ(test::toastMessage(), QMScrollViewController::kNothingToSubscribeToast);
    EXPECT_FALSE(QMMiddleView::shareInstance()->window());
    EXPECT_EQ(accessOf(4), "0");

    // A count below 0 or none at all says nothing: no sheet, and not "nothing to buy".
    for (const json& count : {json(-1), json("abc"), json()}) {
        SCOPED_TRACE(count.dump());
        json info = {{"price", "0"}};
        // The null entry stands for a count that is absent: the key is left out, not sent as null.
        if (!count.is_null()) info["chapter_num"] = count;
        server.route("book/get_price", test::FakeAnswer::success({{"buy_info", info}}));
        const auto asked = server.requestCount("book/get_price");
        // Removes the notice left by the round before, so that the empty text expected below
        // belongs to this round.
        QMAlertView::shareInstance()->removeFromSuperview();
        screen->subscribe(true);
        ASSERT_TRUE(waitFor([&] { return server.requestCount("book/get_price") == asked + 1; }));
        pass(0.5);
        EXPECT_EQ(test::toastMessage(), "");
        EXPECT_FALSE(QMMiddleView::shareInstance()->window());
    }

    auto first = chapterJSON(4);
    server.route("book/get_price",
                 test::FakeAnswer::success({{"buy_info",
                                             {{"chapter_num", "1"},
                                              {"price", "3"},
                                              {"first_chapter_info", first},
                                              {"last_chapter_info", first}}}}));
    screen->subscribe(true);
    // One request for the count of 0 and three from the loop came before, so this is the fifth.
    ASSERT_TRUE(waitFor([&] { return server.requestCount("book/get_price") == 5; }));
    pass(0.5);
    auto sheet = QMMiddleView::shareInstance();
    EXPECT_TRUE(sheet->window());
    EXPECT_EQ(sheet->delegate.lock(), std::static_pointer_cast<QMMiddleViewDelegate>(screen));
    // The sheet is a shared instance and would otherwise stay up after this test.
    sheet->hide();
    advance(1);
}

TEST_F(ScrollViewPurchaseTest, TheWholeBookOpensOnlyTheListedChapters)
{
    // Chapters 3 and 4 are both locked, but the answer will list only 4. Opening everything locked
    // would therefore show up on chapter 3.
    openAt(1, true);
    ASSERT_EQ(accessOf(3), "0");
    ASSERT_EQ(accessOf(4), "0");
    // 3 tickets here and 4 in the answer make the 1 ticket named in the toast.
    setReader("100", "3");
    json data = purchaseData("94", "4");
    data["chapter_id_list"] = json::array({chapterId(4)});
    server.route("book/buy", test::FakeAnswer::success(data));
    screen->confirmSubcrite();
    ASSERT_TRUE(waitFor([&] { return server.requestCount("book/buy") == 1; }));
    pass(1);
    EXPECT_EQ(test::toastMessage(), "全本订阅成功，获得1张月票");
    EXPECT_EQ(accessOf(4), "1");
    EXPECT_EQ(storedAccessOf(4), "1");
    EXPECT_EQ(accessOf(3), "0") << "a chapter the answer leaves out keeps its state";
    EXPECT_EQ(storedAccessOf(3), "0");
    EXPECT_EQ(QMSafeString(screen->book()->is_inshelf), "1");
    EXPECT_EQ(QMSafeString(screen->book()->is_inshelf_id), "31");
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "94");
    advance(3);

    // Refused: "订阅失败" and the sheet goes.
    server.route("book/buy", test::FakeAnswer::failure("300005", "余额不足"));
    // Shown by hand, because confirmSubcrite is called directly and no price request has opened
    // the sheet.
    QMMiddleView::shareInstance()->show();
    screen->confirmSubcrite();
    ASSERT_TRUE(waitFor([&] { return server.requestCount("book/buy") == 2; }));
    pass(1);
    EXPECT_EQ(test::toastMessage(), QMScrollViewController::kWholeBookFailedToast);
    EXPECT_FALSE(screen->loadingView()->window());
}

TEST_F(ScrollViewPurchaseTest, TheSheetsLinksPushTheRechargeCentreAndTheTicketPage)
{
    openAt(1);
    screen->jumpToRechargeCenter();
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<QMRechargeViewController>(navigation->topViewController()) != nullptr; }, 2));
    // Leaving the page first means the next check can only succeed through a new push, as
    // jumpToStore leads to the same kind of page.
    navigation->popViewController(ui::Animated::No);
    advance(1);
    screen->jumpToStore();
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<QMRechargeViewController>(navigation->topViewController()) != nullptr; }, 2));
    navigation->popViewController(ui::Animated::No);
    advance(1);
    screen->showGetYP();
    // The cast gives null for any other page, so the wait runs until the ticket page is on top or
    // 2 seconds are over.
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<QMYPViewController>(navigation->topViewController()) != nullptr; }, 2));
    navigation->popViewController(ui::Animated::No);
    advance(1);
}

} // namespace
