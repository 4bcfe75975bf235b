// The payment screen driven through the UI driver against the store stand-in and the
// fake book server: a verified purchase, recovery of an unfinished one (also after a
// restart), the server's three passing codes and the others, the store's failures, a
// failed transport, and the Alipay branch.
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/dal/QMUserBaseDAL.h"
#include "frame/kit/TJLeftImageCell.h"
#include "platform/render/Renderer.h"
#include "purchase/recharge/QMTrantionCompleteViewController.h"
#include "purchase/recharge/TJAlipayManager.h"
#include "purchase/recharge/TJAlipayModel.h"
#include "purchase/recharge/TJPayFooterView.h"
#include "tests/purchase/PurchaseFixture.h"
#include "tests/support/BadAnswers.h"

#include "purchase/records/QMIAPaying.h"
#include "tests/support/WidestValues.h"

#include <gtest/gtest.h>

using kits::PaymentTransactionState;
using kits::StoreSimulation;
using test::FakeAnswer;

namespace {

// Builds the data of a reader answer in which the balance alone varies. Each test picks a balance
// other than the 200 it starts from, so the figure seen later tells whether this answer was taken.
nlohmann::json readerInfo(const std::string& balance)
{
    // The counts are sent as text here; both blocks are needed, as a success that carries
    // "reader_info" without "prop_info" is not taken as a credit.
    return {{"reader_info", {{"reader_id", "77"}, {"reader_name", "青芒读者"}, {"account", "reader1"}}},
            {"prop_info", {{"rest_qmb", balance}, {"rest_yp", "0"}, {"rest_recommend", "0"}}}};
}

class TJPaymentControllerTest : public purchasetest::PurchaseFixture {
protected:
    // A tap on the App Store row, then the restore check's delay.
    void tapAppStore()
    {
        // A fatal assertion leaves only this helper, not the test that called it. A missed tap is
        // recorded and the test runs on to its next wait, unless the call is wrapped in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(driver->tap("AppStore"));
        driver->wait(0.2);
    }
    // Looks at the top controller alone, so it turns true as soon as the completion screen is on
    // the stack, perhaps before its transition has ended. It is false again once that screen is
    // popped.
    bool complete() const
    {
        return std::dynamic_pointer_cast<QMTrantionCompleteViewController>(navigation->topViewController()) != nullptr;
    }
    // The kept purchase taken up again from the App Store row: recovered, verified and
    // settled, its completion screen shown and the queue empty.
    void recoverAndSettle()
    {
        tapAppStore();
        // The recovery question must be up before "确定" is tapped. It also proves that the tap
        // found the kept transaction, for with an empty queue the store's sheet would come
        // instead.
        ASSERT_TRUE(driver->waitUntil([&] { return purchasetest::alertShows(TJPaymentController::kRecoverMessage); }, 2));
        ASSERT_TRUE(driver->tap("确定"));
        ASSERT_TRUE(waitForToast("充值成功"));
        ASSERT_TRUE(driver->waitUntil([&] { return complete(); }, 3));
        EXPECT_EQ(queued(), 0u);
    }
};

TEST_F(TJPaymentControllerTest, AVerifiedPurchaseStoresTheReaderAndShowsTheNewBalance)
{
    // The route must stand before the purchase is confirmed, as verification follows without
    // another tap. 800 differs from the 200 in the footer, so it can only have come from this
    // answer.
    server.route("recharge/verify_recharge", FakeAnswer::success(readerInfo("800")));
    auto payment = openPayment("first0");
    ASSERT_TRUE(driver->expectText("充值中心"));
    ASSERT_TRUE(driver->expectText("支付方式"));
    ASSERT_TRUE(driver->expectText("充值账号：青芒读者")) << "the name, not the account";
    ASSERT_TRUE(driver->expectText("账户余额：200"));

    // The App Store icon is drawn at the row's left.
    auto cell = driver->findByClass<TJLeftImageCell>();
    ASSERT_TRUE(cell);
    // The rectangle is in points while the screenshot is in pixels, so the sample point below is
    // multiplied by the device scale. With a scale of 2, an icon at x 15 would be sampled at pixel
    // (15 + 3) * 2 = 36.
    const ui::Rect icon = driver->visibleRect(cell->leftImageView);
    ASSERT_GT(icon.size.width, 0);
    const auto path = ns::Sandbox::dataRoot() / "payment.png";
    ASSERT_TRUE(render::Renderer::saveWindowPNG(*window, path));
    const auto shot = ui::Image::fromFile(path);
    ASSERT_TRUE(shot);
    const double scale = ns::Device::current().scale();
    const ui::Color blue = shot->pixelAt(static_cast<int>((icon.origin.x + 3) * scale),
                                         static_cast<int>((icon.origin.y + 12) * scale));
    // The two bounds leave room for blending at the edges, yet a white background fails the red
    // one and a dark or empty spot fails the blue one.
    EXPECT_GT(blue.blue, 0.8);
    EXPECT_LT(blue.red, 0.3);

    tapAppStore();
    // The store's own sheet; meanwhile the screen ignores touches behind the panel.
    ASSERT_TRUE(driver->waitUntil([] { return ui::AlertController::topAlert() != nullptr; }, 2));
    // Touches are off from the tap until the outcome is settled, which keeps a second tap from
    // starting another purchase. The end of this test checks that they are on again.
    EXPECT_FALSE(payment->view()->isUserInteractionEnabled());
    EXPECT_TRUE(driver->expectText(TJPaymentController::kConnectingMessage));
    ASSERT_TRUE(driver->tap("购买"));

    ASSERT_TRUE(waitForToast("充值成功"));
    ASSERT_TRUE(driver->waitUntil([&] { return complete(); }, 3));
    // The completion screen counts as shown once it is on top of the stack; this pause lets the
    // transition end before its texts are looked for.
    driver->wait(0.5);
    EXPECT_TRUE(driver->expectText("充值完成"));
    EXPECT_TRUE(driver->expectText("您的余额: 800 青芒币"));
    EXPECT_EQ(queued(), 0u) << "finished once the server credited it";
    // The screen must stop watching the queue when it is done, or it would go on receiving updates
    // for later transactions.
    EXPECT_EQ(queue()->observerCount(), 0u);

    const auto request = server.lastRequestTo("recharge/verify_recharge");
    ASSERT_TRUE(request);
    // With no receipt on the device the expected value becomes "?", so an empty field in the
    // request cannot match by accident.
    EXPECT_EQ(request->field("receipt_data"), TJIAPManager::receiptText().value_or("?"));
    EXPECT_EQ(request->field("account"), "reader1");
    // The new balance has to reach both the database row and the shared reader in memory. They are
    // checked apart, since updating one does not prove the other.
    auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rest_qmb, "800");
    EXPECT_EQ(QMUserBase::shareInstance()->rest_qmb, "800");

    // "完成" returns; the footer shows the stored new balance.
    ASSERT_TRUE(driver->tap("完成"));
    driver->wait(0.6);
    // The very controller that started the purchase must be on top again, not a new one. So the
    // footer and the touch state checked next belong to a screen that lived through the whole
    // purchase.
    EXPECT_EQ(navigation->topViewController(), payment);
    EXPECT_TRUE(driver->expectText("账户余额：800", 2));
    EXPECT_TRUE(payment->view()->isUserInteractionEnabled());
}

// The widest name and balance a sound server sends (1,000 characters, 2^63 - 1 as text
// and as a number): the recharge page's footer and the completion page show them
// without a fault a reader would see.
TEST_F(TJPaymentControllerTest, TheWidestNameAndBalanceShowWithoutAFault)
{
    // Each round goes through the full purchase, once with the counts sent as text and once as
    // JSON numbers, because the two take different ways through parsing.
    for (auto counts : {test::WidestCounts::Text, test::WidestCounts::Number}) {
        SCOPED_TRACE(counts == test::WidestCounts::Text ? "as text" : "as numbers");
        // The shared reader is filled before the page opens, so the footer already has the widest
        // values to lay out before any answer arrives. Setting it in each round keeps the second
        // from leaning on what the first stored.
        QMUserBase::shareInstance()->reader_name = test::widestText("青");
        QMUserBase::shareInstance()->rest_qmb = test::kWidestCount;
        // The "1" is only a placeholder that the widening replaces. If it were left in place, the
        // completion page would show 1 and the balance check below would fail.
        server.route("recharge/verify_recharge", FakeAnswer::success(test::widened(readerInfo("1"), counts)));
        openPayment("first0");
        ASSERT_TRUE(driver->expectText("充值中心"));
        for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << "recharge page: " << problem;

        tapAppStore();
        ASSERT_TRUE(driver->waitUntil([] { return ui::AlertController::topAlert() != nullptr; }, 2));
        ASSERT_TRUE(driver->tap("购买"));
        ASSERT_TRUE(driver->waitUntil([&] { return complete(); }, 5));
        // The success note over the page goes first.
        EXPECT_TRUE(driver->waitUntil([&] { return !driver->findByText(QMIAPaying::kAlertTitle); }, 10));
        EXPECT_TRUE(driver->expectText(std::string("您的余额: ") + test::kWidestCount + " 青芒币"));
        for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << "completion: " << problem;
        ASSERT_TRUE(driver->tap("完成"));
        driver->wait(0.6);
        // Going back to the root removes the payment page too, so the next round opens its own
        // instead of stacking on this one.
        navigation->popToRootViewController(ui::Animated::No);
        driver->wait(0.6);
    }
}

// Follows one transaction through three verifications: refused by the server, answered with status
// 500, and accepted after a restart. The queue must hold exactly one transaction until the last,
// since finishing it earlier would lose a paid purchase.
TEST_F(TJPaymentControllerTest, AnUnconfirmedPurchaseIsOfferedAgainAlsoAfterARestart)
{
    // The server refuses the receipt with a code of its own: the transaction stays.
    server.route("recharge/verify_recharge", FakeAnswer::failure("330001", "凭证校验失败"));
    auto payment = openPayment("first0");
    tapAppStore();
    ASSERT_TRUE(driver->waitUntil([] { return ui::AlertController::topAlert() != nullptr; }, 2));
    ASSERT_TRUE(driver->tap("购买"));
    ASSERT_TRUE(waitForToast("凭证校验失败"));
    // The screen ignores touches while it works, so the next tap would be lost if the test did not
    // wait for it to be freed.
    ASSERT_TRUE(screenFreed(payment));
    ASSERT_EQ(queued(), 1u);
    // The identifier is noted before the restart so that the receipt sent at the end can be
    // matched to this same purchase.
    const std::string id = queue()->transactions().front()->transactionIdentifier();

    // A lost answer leaves it not known yet and keeps it too.
    server.route("recharge/verify_recharge", FakeAnswer::raw("").withStatus(500));
    tapAppStore();
    // With one transaction still queued, the tap on the App Store row leads to the recovery
    // question and not to the store's sheet.
    ASSERT_TRUE(driver->waitUntil([&] { return purchasetest::alertShows(TJPaymentController::kRecoverMessage); }, 2));
    ASSERT_TRUE(driver->tap("确定"));
    ASSERT_TRUE(waitForToast("正在处理中"));
    ASSERT_TRUE(screenFreed(payment));
    ASSERT_EQ(queued(), 1u);

    restart();
    server.route("recharge/verify_recharge", FakeAnswer::success(readerInfo("900")));
    // Drops the two earlier verifications from the count, so the single request expected at the
    // end covers only what happened after the restart.
    server.clearRequests();
    // The page is opened for another product on purpose. A new purchase made by mistake would put
    // "third2" into the receipt, where the last check looks for it.
    payment = openPayment("third2");
    tapAppStore();
    ASSERT_TRUE(driver->waitUntil([&] { return purchasetest::alertShows(TJPaymentController::kRecoverMessage); }, 2));
    // "取消" leaves it; the next tap asks again and buys nothing.
    ASSERT_TRUE(driver->tap("取消"));
    driver->wait(0.3);
    EXPECT_EQ(queued(), 1u);
    ASSERT_NO_FATAL_FAILURE(recoverAndSettle());
    // One request in all: the question answered with "取消" sent nothing, and the recovery sent its
    // receipt once.
    EXPECT_EQ(server.requestCount("recharge/verify_recharge"), 1u);
    // The field carries the receipt in Base64, so it is decoded before the transaction identifier
    // and the product can be searched for in it.
    const std::string receipt = QMBase64Decode(server.lastRequestTo("recharge/verify_recharge")->field("receipt_data"));
    EXPECT_NE(receipt.find(id), std::string::npos);
    EXPECT_EQ(receipt.find("third2"), std::string::npos) << "recovery charges nothing new";
}

// A verification whose answer is lost or unreadable may have been credited: the screen
// tells once that it is not known yet (the request client adds nothing of its own),
// never success nor failure, and keeps the receipt to be verified again. One that never
// reached the server credited nothing: the network's failure is told.
TEST_F(TJPaymentControllerTest, ALostVerificationIsToldNotKnownYetOnceByTheScreen)
{
    // One way for a verification to go wrong and the message expected for it. A null serverURL
    // leaves the fake server in use.
    struct Case {
        const char* name;
        FakeAnswer answer;
        const char* toast;
        const char* serverURL = nullptr; // another address than the fake's
    };
    // The 502 row carries a complete success body, so the status alone must keep it from being
    // credited. The two successes with parts missing test the reverse, a good status with too
    // little data. The last row's answer is never fetched, as its request goes to an address where
    // nothing listens.
    const Case cases[] = {
        {"502", FakeAnswer::success(readerInfo("800")).withStatus(502), "正在处理中"},
        {"cut", FakeAnswer::raw("QUJD"), "正在处理中"},
        {"500 without a body", FakeAnswer::raw("").withStatus(500), "正在处理中"},
        {"a success without the holdings", FakeAnswer::success(nlohmann::json::object()), "正在处理中"},
        {"a success with the reader alone",
         FakeAnswer::success({{"reader_info", readerInfo("800")["reader_info"]}}), "正在处理中"},
        {"nothing listening", FakeAnswer::success(readerInfo("800")), "网络连接失败", "http://127.0.0.1:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("recharge/verify_recharge", c.answer);
        // The first five rows expect the same text, so the message of the round before must be
        // gone, from the record and from the screen, before this round's can count.
        app->clear();
        ASSERT_TRUE(driver->waitUntil([&] { return !driver->findByText(c.toast); }, 5));
        auto payment = openPayment("first0");
        if (c.serverURL) {
            // The address is changed only after the page is open, and it is put back at the end of
            // the round, so the dead address is in force just for this purchase or recovery.
            ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>(c.serverURL)));
        }
        // The first purchase stays unconfirmed, so the later rows recover it.
        const bool recovering = queued() > 0;
        tapAppStore();
        if (!recovering) {
            ASSERT_TRUE(driver->waitUntil([] { return ui::AlertController::topAlert() != nullptr; }, 2));
            ASSERT_TRUE(driver->tap("购买"));
        } else {
            // From the second row on, the transaction kept by the first is found, so the recovery
            // question takes the place of the store's sheet.
            ASSERT_TRUE(driver->waitUntil(
                [&] { return purchasetest::alertShows(TJPaymentController::kRecoverMessage); }, 2));
            ASSERT_TRUE(driver->tap("确定"));
        }
        ASSERT_TRUE(waitForToast(c.toast));
        ASSERT_TRUE(screenFreed(payment));
        // A missing message proves something only after some time has passed; a second one from
        // the request client would arrive in this pause.
        driver->wait(0.3);
        EXPECT_TRUE(app->toastMessages().empty()) << "told by the screen alone";
        EXPECT_FALSE(toastShown("充值成功"));
        EXPECT_FALSE(complete());
        // The count stays at one through all the rows, because each later row verifies the first
        // purchase again and adds none.
        EXPECT_EQ(queued(), 1u);
        // The 502 answer held a balance of 800, so 200 shows that nothing of an unconfirmed answer
        // was taken over.
        EXPECT_EQ(QMUserBase::shareInstance()->rest_qmb, "200");
        if (c.serverURL) {
            // The configuration outlives the page, so without this the recovery after the loop
            // would go to the dead address as well.
            ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        }
        navigation->popViewController(ui::Animated::No);
    }
    // Taken up again, the kept receipt is verified and settled.
    server.route("recharge/verify_recharge", FakeAnswer::success(readerInfo("800")));
    auto payment = openPayment("first0");
    ASSERT_NO_FATAL_FAILURE(recoverAndSettle());
}

TEST_F(TJPaymentControllerTest, NothingNewOrAnotherReadersReceiptFinishesTheTransaction)
{
    // "330003": this reader has had it, so the record is fetched again and shows what
    // was credited; "330008": it went to another reader, nothing of this one changes.
    server.route("reader/get_my_info", FakeAnswer::success(readerInfo("800")));
    struct Case {
        const char* code;
        const char* balanceAfter;
        size_t infoRequests;
    };
    // For "330003" the record is fetched once and the balance goes from 200 to 800. For "330008"
    // there is no fetch and 200 stays, although the route would have answered 800.
    for (const Case& c : {Case{"330003", "800", 1}, Case{"330008", "200", 0}}) {
        SCOPED_TRACE(c.code);
        // The code is part of the text, so each round waits for its own message and a toast left
        // from the other round cannot satisfy it.
        const std::string tip = std::string("凭证已处理 ") + c.code;
        server.route("recharge/verify_recharge", FakeAnswer::failure(c.code, tip));
        server.clearRequests();
        app->clear();
        // The first round leaves 800 in memory and in the database. Both are set back to 200, or
        // the second round could not show that the balance was left alone.
        QMUserBase::shareInstance()->rest_qmb = "200";
        QMUserBaseDAL::updateUserBaseWithModel(*QMUserBase::shareInstance());
        // Puts a paid transaction straight into the queue, as an earlier run would leave it, so
        // the round starts with recovery and needs no purchase first. Its product differs from the
        // one the page is opened for.
        queue()->addLeftOverTransaction("second1", PaymentTransactionState::Purchased);
        auto payment = openPayment("first0");
        tapAppStore();
        ASSERT_TRUE(driver->waitUntil([&] { return purchasetest::alertShows(TJPaymentController::kRecoverMessage); }, 2));
        ASSERT_TRUE(driver->tap("确定"));
        ASSERT_TRUE(waitForToast(tip));
        ASSERT_TRUE(screenFreed(payment));
        // Both codes finish the transaction, since the receipt has been used up and verifying it
        // again could bring nothing more.
        EXPECT_EQ(queued(), 0u);
        EXPECT_FALSE(complete());
        EXPECT_FALSE(toastShown("充值成功"));
        EXPECT_EQ(server.requestCount("reader/get_my_info"), c.infoRequests);
        EXPECT_EQ(QMUserBase::shareInstance()->rest_qmb, c.balanceAfter);
        auto stored = QMUserBaseDAL::getUserInfomationFromDB();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->rest_qmb, c.balanceAfter);
        EXPECT_TRUE(driver->expectText(std::string("账户余额：") + c.balanceAfter, 2)) << "the footer shows it at once";

        // The next tap starts a new purchase.
        tapAppStore();
        ASSERT_TRUE(driver->waitUntil([] { return ui::AlertController::topAlert() != nullptr; }, 2));
        // The title names the page's own product, "first0", and not the recovered "second1", so
        // this is a new purchase and not the old one offered again.
        EXPECT_EQ(ui::AlertController::topAlert()->alertTitle(), "first0 青芒币");
        ASSERT_TRUE(driver->tap("取消"));
        ASSERT_TRUE(waitForToast("交易失败"));
        ASSERT_TRUE(screenFreed(payment));
        navigation->popViewController(ui::Animated::No);
    }
}

TEST_F(TJPaymentControllerTest, ABadRefreshAfterNothingNewStillSettlesThePurchaseQuietly)
{
    // The receipt was credited before; the record's refresh gets a bad answer. The
    // purchase is settled all the same: finished, no message that it was not confirmed.
    server.route("recharge/verify_recharge", FakeAnswer::failure("330003", "该订单已充值，请勿重复提交"));
    // Every kind of bad answer gets its own left-over transaction and a fresh page, because each
    // round ends with the queue empty.
    for (const auto& kind : test::badAnswers()) {
        SCOPED_TRACE(kind.name);
        server.route("reader/get_my_info", test::spoiled(FakeAnswer::success(readerInfo("800")), kind));
        server.clearRequests();
        app->clear();
        queue()->addLeftOverTransaction("second1", PaymentTransactionState::Purchased);
        auto payment = openPayment("first0");
        tapAppStore();
        ASSERT_TRUE(driver->waitUntil([&] { return purchasetest::alertShows(TJPaymentController::kRecoverMessage); }, 2));
        ASSERT_TRUE(driver->tap("确定"));
        // The message is the one sent with the verification's answer, so it must be shown whatever
        // becomes of the refresh that follows.
        ASSERT_TRUE(waitForToast("该订单已充值，请勿重复提交"));
        ASSERT_TRUE(screenFreed(payment));
        EXPECT_EQ(queued(), 0u);
        // The refresh was tried, which shows that the bad answer was really met, and it was not
        // sent a second time.
        EXPECT_EQ(server.requestCount("reader/get_my_info"), 1u);
        // This is the message for a verification whose outcome is unknown. The failed refresh must
        // not bring it up, as the outcome here is already certain.
        EXPECT_FALSE(toastShown("正在处理中"));
        EXPECT_FALSE(complete());
        navigation->popViewController(ui::Animated::No);
    }
}

TEST_F(TJPaymentControllerTest, EveryStoreFailureIsToldAndFreesTheScreen)
{
    // The arrange step sets up one store condition and runs after the store has been reset, so no
    // row depends on the one before it.
    struct Case {
        std::function<void()> arrange;
        std::string productId;
        std::string message;
    };
    // The "seventh6" row sets the outcome to Purchased, so a payment that slipped past the range
    // check would succeed and leave its product in the receipt. The "second1" row fails because
    // the store is left selling "first0" alone.
    const std::vector<Case> cases = {
        {[] { StoreSimulation::setPaymentsAllowed(false); }, "first0", "没有支付权限"},
        {[] { StoreSimulation::setProducts({{"first0", "first0 青芒币", "¥6"}}); }, "second1", "无法获取产品信息，购买失败"},
        {[] { StoreSimulation::setProductsRequestFails(true); }, "first0", "无法获取产品信息，购买失败"},
        {[] { StoreSimulation::setQueueAcceptsPayments(false); }, "first0", "无法加入支付队列"},
        {[] { StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Failed); }, "first0", "交易失败"},
        {[] { StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Purchased); }, "seventh6", "您的交易不在正常购买范围内"},
        {[] { StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Deferred); }, "first0",
         "购买正在等待确认，确认后将为您充值"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + " " + c.productId);
        // The order matters: erase first, then put the six packages on sale, then arrange the
        // fault. The second row narrows the product list, which selling the packages afterwards
        // would undo.
        StoreSimulation::eraseDevice();
        purchasetest::sellTheSixPackages();
        c.arrange();
        app->clear();
        auto payment = openPayment(c.productId);
        tapAppStore();
        ASSERT_TRUE(waitForToast(c.message));
        ASSERT_TRUE(screenFreed(payment));
        // The requests are not cleared between the rows, so the zero holds for all the rows run so
        // far.
        EXPECT_EQ(server.requestCount("recharge/verify_recharge"), 0u);
        // A receipt file that does not exist reads as empty text, which contains no product and so
        // counts as not charged.
        EXPECT_EQ(ns::readFile(kits::PaymentQueue::appStoreReceiptURL()).value_or("").find(c.productId), std::string::npos)
            << "nothing was charged";
        navigation->popViewController(ui::Animated::No);
    }
}

TEST_F(TJPaymentControllerTest, RecoveryWithoutAReceiptSendsNothingAndKeepsThePurchase)
{
    queue()->addLeftOverTransaction("first0", PaymentTransactionState::Purchased);
    // The transaction is paid but there is no receipt to prove it. That has to stop the recovery
    // before any request, and the transaction must stay queued so that it can be tried again
    // later.
    StoreSimulation::setReceiptMissing(true);
    auto payment = openPayment();
    tapAppStore();
    ASSERT_TRUE(driver->waitUntil([&] { return purchasetest::alertShows(TJPaymentController::kRecoverMessage); }, 2));
    ASSERT_TRUE(driver->tap("确定"));
    ASSERT_TRUE(waitForToast(TJIAPManager::kTipReceiptUnreadable));
    ASSERT_TRUE(screenFreed(payment));
    EXPECT_EQ(server.requestCount("recharge/verify_recharge"), 0u);
    EXPECT_EQ(queued(), 1u);
}

TEST_F(TJPaymentControllerTest, TheAlipayBranchPaysTheServersOrderAndTellsEachResult)
{
    server.route("recharge/alipay_order", FakeAnswer::success("partner=\"p\"&total_fee=\"6.00\""));
    server.route("reader/get_my_info", FakeAnswer::success(readerInfo("850")));
    auto payment = openPayment("first0");

    // Each entry pairs a result status and its memo with the message expected. The two "4000" rows
    // show the rule: an empty memo gives the general "支付失败", while "余额不足" is shown as it came.
    const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> failures = {
        {{"8000", ""}, "正在处理中"}, {{"6001", ""}, "支付取消"}, {{"6002", ""}, "网络连接出错"},
        {{"4000", ""}, "支付失败"},   {{"4000", "余额不足"}, "余额不足"},
    };
    for (const auto& [result, message] : failures) {
        kits::AlipayKit::setPayResult(result.first, result.second);
        app->clear();
        payment->payStyle = false;
        // The branch is called directly and not through a tap, so the restore check behind the App
        // Store row plays no part here.
        payment->payWithAlipay();
        ASSERT_TRUE(waitForToast(message)) << message;
    }
    EXPECT_EQ(server.lastRequestTo("recharge/alipay_order")->field("product_id"), "first0");
    const auto paid = kits::AlipayKit::paidOrders();
    ASSERT_FALSE(paid.empty());
    // The order text must reach Alipay exactly as the server sent it, quotes and "&" included.
    EXPECT_EQ(paid.back().order, "partner=\"p\"&total_fee=\"6.00\"");
    EXPECT_EQ(paid.back().scheme, "FolivoAlipay");

    kits::AlipayKit::setPayResult("9000", "");
    payment->payWithAlipay();
    ASSERT_TRUE(driver->waitUntil([&] { return complete(); }, 3));
    // 850 comes from the reader record, which is fetched after the payment. The Alipay branch
    // takes its balance from there and never sends a receipt for verification.
    EXPECT_EQ(QMUserBase::shareInstance()->rest_qmb, "850");
    EXPECT_EQ(server.requestCount("recharge/verify_recharge"), 0u);
}

TEST(TJAlipayTest, OrderTextAndResultLinks)
{
    // Fields that are not set leave no trace in the text. The partner part brings no "&" of its
    // own while the later ones do, so a model without a partner starts with "&total_fee". The "&"
    // inside "a&b" is passed on unescaped.
    TJAlipayModel model;
    model.amount = "6.00";
    model.appID = "2016";
    EXPECT_EQ(model.description(), "&total_fee=\"6.00\"&app_id=\"2016\"");
    model.partner = "p1";
    model.productName = "a&b";
    EXPECT_EQ(model.description(), "partner=\"p1\"&subject=\"a&b\"&total_fee=\"6.00\"&app_id=\"2016\"");
    EXPECT_EQ(TJAlipayModel().description(), "");

    std::vector<nlohmann::json> results;
    // The results are read straight after the calls with no wait in between, so the handler has to
    // run before alipayOrderResultURL returns.
    auto keep = [&](const nlohmann::json& r) { results.push_back(r); };
    TJAlipayManager::alipayOrderResultURL("FolivoAlipay://safepay/?resultStatus=9000&memo=ok", keep);
    TJAlipayManager::alipayOrderResultURL("FolivoAlipay://platformapi/startapp?resultStatus=6001", keep);
    TJAlipayManager::alipayOrderResultURL("FolivoAlipay://other/?resultStatus=9000", keep);
    TJAlipayManager::alipayOrderResultURL("not a link", keep);
    ASSERT_EQ(results.size(), 2u) << "only the two result hosts answer";
    EXPECT_EQ(results[0]["resultStatus"], "9000");
    EXPECT_EQ(results[0]["memo"], "ok");
    EXPECT_EQ(results[1]["resultStatus"], "6001");
    // A link without a memo still yields the field as empty text. Were the key missing, the JSON
    // lookup would give null, which does not equal "".
    EXPECT_EQ(results[1]["memo"], "");
}

} // namespace
