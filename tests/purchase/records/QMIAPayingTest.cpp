// The older purchase class: it buys and finishes at once, tells the user with its own
// alerts, recovers unfinished transactions before buying anything new, and the receipt
// record takes the logged-in reader.
#include "core/model/QMUserBase.h"
#include "purchase/records/QMIAPaying.h"
#include "purchase/records/TJPayModel.h"
#include "tests/purchase/PurchaseFixture.h"

#include <gtest/gtest.h>

using kits::PaymentTransactionState;
using kits::StoreSimulation;

namespace {

// Counts what the purchase class reports, so a test can wait for an outcome and then check that
// nothing else was told.
class RecordingTransactionDelegate : public TransactionDelegate {
public:
    void transactionFailed() override { ++failures; }
    void transactionDidSuccess(const kits::PaymentTransaction::Ptr&, bool completed) override
    {
        // A call with completed false leaves the count as it is, so zero successes does not mean
        // that the method was never called.
        successes += completed ? 1 : 0;
    }
    int failures = 0;
    int successes = 0;
};

class QMIAPayingTest : public purchasetest::PurchaseFixture {
protected:
    std::string topAlertMessage() const
    {
        // No alert and an alert without a message both give empty text, so a comparison with an
        // expected message fails in either case instead of reading through a null pointer.
        auto top = ui::AlertController::topAlert();
        return top ? top->message().value_or("") : "";
    }
};

TEST_F(QMIAPayingTest, BuysFinishesAndTellsTheOutcome)
{
    auto paying = QMIAPaying::create();
    auto listener = std::make_shared<RecordingTransactionDelegate>();
    paying->delegate = listener;

    StoreSimulation::setPaymentsAllowed(false);
    paying->buy("first0");
    // The refusal is read without any wait, so the alert has to be up by the time buy returns.
    EXPECT_EQ(topAlertMessage(), "不允许应用程序内购买");
    // Each alert is dismissed before the next step, because the later waits accept any alert and
    // would be satisfied by an old one.
    ui::AlertController::dismissAll();
    StoreSimulation::setPaymentsAllowed(true);

    StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Purchased);
    paying->buy("first0");
    ASSERT_TRUE(runUntil([&] { return listener->successes == 1; }));
    EXPECT_TRUE(queue()->transactions().empty()) << "finished at once, unverified";
    EXPECT_EQ(queue()->observerCount(), 0u);

    StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Failed);
    paying->buy("first0");
    ASSERT_TRUE(runUntil([&] { return listener->failures == 1; }));
    EXPECT_EQ(topAlertMessage(), "购买失败,请重新尝试购买");
    ui::AlertController::dismissAll();
    // A failed transaction must be finished as well, or the next buy would find it unfinished and
    // start a recovery.
    EXPECT_TRUE(queue()->transactions().empty());

    // No product: said, not indexed.
    paying->buy("nothing9");
    ASSERT_TRUE(runUntil([&] { return ui::AlertController::topAlert() != nullptr; }));
    EXPECT_EQ(topAlertMessage(), "无法获取产品信息，购买失败");
    ui::AlertController::dismissAll();
    StoreSimulation::setProductsRequestFails(true);
    paying->buy("first0");
    ASSERT_TRUE(runUntil([&] { return ui::AlertController::topAlert() != nullptr; }));
    EXPECT_EQ(ui::AlertController::topAlert()->alertTitle(), "温馨提示");
}

TEST_F(QMIAPayingTest, RecoversUnfinishedTransactionsBeforeBuying)
{
    auto paying = QMIAPaying::create();
    auto listener = std::make_shared<RecordingTransactionDelegate>();
    paying->delegate = listener;
    queue()->addLeftOverTransaction("first0", PaymentTransactionState::Restored);
    auto empty = queue()->addLeftOverTransaction("", PaymentTransactionState::Purchased);
    paying->buy("second1");
    EXPECT_TRUE(toastShown("正在恢复未完成的交易"));
    // Two transactions were left over. The one with a product is finished and the count drops from
    // two to one.
    ASSERT_TRUE(runUntil([&] { return queue()->transactions().size() == 1; }));
    EXPECT_EQ(queue()->transactions().front(), empty) << "a transaction without product stays";
    EXPECT_TRUE(toastShown("productId有异常,购买凭证失败"));
    // Only "first0" was reported; the transaction without a product counts neither as a success
    // nor as finished.
    EXPECT_EQ(listener->successes, 1);

    // Checking only: nothing is reported as a success.
    auto checker = QMIAPaying::create();
    auto quiet = std::make_shared<RecordingTransactionDelegate>();
    checker->delegate = quiet;
    queue()->addLeftOverTransaction("third2", PaymentTransactionState::Purchased);
    checker->checkNotCompletedTranstions();
    // The transaction without a product is still queued, so "third2" made two. Back at one,
    // "third2" has been finished although the delegate heard of no success.
    ASSERT_TRUE(runUntil([&] { return queue()->transactions().size() == 1; }));
    EXPECT_EQ(quiet->successes, 0);
    EXPECT_TRUE(checker->isChecking);
}

TEST_F(QMIAPayingTest, TheReceiptRecordTakesTheLoggedInReader)
{
    TJPayModel model;
    // The reader is filled in when the record is created, with no call in between, while the
    // receipt stays unset until it is assigned.
    EXPECT_EQ(model.reader_id, "77");
    EXPECT_FALSE(model.receipt);
    model.receipt = "abc";
    EXPECT_EQ(model.objectClass().name(), "TJPayModel");
}

} // namespace
