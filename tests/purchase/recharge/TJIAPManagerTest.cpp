// The in-app purchase manager against the store stand-in: how every payment run ends,
// which transactions it finishes, and the check for a purchase left unfinished.
#include "core/QMCipher.h"
#include "core/net/QMFailureShapes.h"
#include "tests/purchase/PurchaseFixture.h"

#include <gtest/gtest.h>

using kits::PaymentTransactionState;
using kits::StoreSimulation;

namespace {

class TJIAPManagerTest : public test::FolvaneTest {
protected:
    TJIAPManagerTest()
    {
        // The store simulation is shared by the whole process, so each test starts by clearing it
        // and only then puts the packages on sale.
        StoreSimulation::reset();
        purchasetest::sellTheSixPackages();
    }
    ~TJIAPManagerTest() override
    {
        // An open store sheet is closed and the work this causes is run to its end before the
        // store is reset, so that nothing left over from one test acts on the store of the next.
        ui::AlertController::dismissAll();
        runUntilIdle();
        StoreSimulation::reset();
    }

    // How one run went. A delivered transaction does not set ended by itself; only an error or the
    // completion does, so a run that delivers but never finishes is noticed.
    struct Outcome {
        bool ended = false;
        TJIAPManager::Transaction transaction;
        std::optional<sig::Error> error;
    };

    // Runs the payment command and lets the store answer.
    Outcome pay(const std::shared_ptr<TJIAPManager>& manager, const std::string& productId)
    {
        Outcome outcome;
        (void)manager->paymentCommand()->execute(productId).subscribeNext(
            [&](const TJIAPManager::Transaction& t) { outcome.transaction = t; },
            [&](const sig::Error& e) {
                outcome.error = e;
                outcome.ended = true;
            },
            [&] { outcome.ended = true; });
        // The result of the wait is not checked here. A run that never ends comes back with ended
        // still false, and it is for the caller to assert on that.
        runUntil([&] { return outcome.ended; });
        // A little more time lets what follows the end settle, such as the command's executing
        // state, which the table test reads next.
        advance(0.1);
        return outcome;
    }

    // The restore check's one value.
    std::optional<TJIAPManager::Transaction> restore(const std::shared_ptr<TJIAPManager>& manager)
    {
        // Two layers of emptiness: the outer optional is empty while no value has arrived, and the
        // transaction inside is null when the check found nothing to offer. That is why callers
        // test both value and *value.
        std::optional<TJIAPManager::Transaction> value;
        bool completed = false;
        (void)manager->restoreSignal().subscribeNext([&](const TJIAPManager::Transaction& t) { value = t; },
                                                      [&] { completed = true; });
        // Runs the work that is ready without moving the clock, so a value arriving here would
        // have skipped the delay. Only the advance by kRestoreDelay may bring it.
        runUntilIdle();
        EXPECT_FALSE(value) << "nothing before the delay";
        advance(TJIAPManager::kRestoreDelay);
        EXPECT_TRUE(completed);
        return value;
    }

    // Fetched anew on every call, because resetDefaultQueue replaces the queue. A pointer kept
    // across a simulated restart would still show the old one.
    static std::shared_ptr<kits::PaymentQueue> queue() { return kits::PaymentQueue::defaultQueue(); }
};

TEST_F(TJIAPManagerTest, EveryRunEndsWithTheTransactionOrItsMessage)
{
    struct Case {
        const char* name;
        // Runs after the device is erased and the packages are on sale, so it can override either,
        // as the row that leaves only first0 on sale does.
        std::function<void()> arrange;
        std::string productId;
        std::optional<std::string> tip; // nothing: the run delivers the transaction
        size_t queuedAfter;
        bool charged; // the store took the money (the receipt lists a purchase)
    };
    // The rows cover each point where a run can stop: permission, product lookup, the queue, and
    // the store's verdict. second1 is one of the six but is missing from that row's store, so it
    // fails at the lookup; seventh6 is turned away although the store is set to complete a
    // purchase.
    const std::vector<Case> cases = {
        {"bought", [] { StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Purchased); }, "first0", std::nullopt, 1, true},
        {"no permission", [] { StoreSimulation::setPaymentsAllowed(false); }, "first0", "没有支付权限", 0, false},
        {"unknown to the store", [] { StoreSimulation::setProducts({{"first0", "first0 青芒币", "¥6"}}); }, "second1",
         "无法获取产品信息，购买失败", 0, false},
        {"store unreachable", [] { StoreSimulation::setProductsRequestFails(true); }, "first0", "无法获取产品信息，购买失败", 0, false},
        {"queue refuses", [] { StoreSimulation::setQueueAcceptsPayments(false); }, "first0", "无法加入支付队列", 0, false},
        {"store fails it", [] { StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Failed); }, "first0", "交易失败", 0, false},
        // The store would sell it, but it is not one of the six: refused before any payment.
        {"not one of the six", [] { StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Purchased); }, "seventh6",
         "您的交易不在正常购买范围内", 0, false},
        // Paid, but the receipt cannot be read now: kept for the check for unfinished purchases.
        {"no receipt",
         [] {
             // Both settings are needed: the store takes the money and only the reading of the
             // receipt fails. The run ends with a tip, yet the transaction must stay queued.
             StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Purchased);
             StoreSimulation::setReceiptMissing(true);
         },
         "first0", TJIAPManager::kTipReceiptUnreadable, 1, true},
        {"waits for approval", [] { StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Deferred); }, "first0",
         "购买正在等待确认，确认后将为您充值", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Erasing the device keeps the rows apart. Otherwise the receipt from the first row would
        // still list first0, and later rows that charge nothing would look charged.
        StoreSimulation::eraseDevice();
        purchasetest::sellTheSixPackages();
        c.arrange();
        auto manager = TJIAPManager::init();
        const Outcome outcome = pay(manager, c.productId);
        ASSERT_TRUE(outcome.ended);
        if (c.tip) {
            ASSERT_TRUE(outcome.error);
            // Every failure carries the same code and domain, so the tip is the only thing that
            // tells one row from another.
            EXPECT_EQ(outcome.error->code, TJIAPManager::kErrorCode);
            EXPECT_EQ(outcome.error->domain, sig::kCommandErrorDomain);
            EXPECT_EQ(TJIAPManager::tipOfError(QMFailureShapes::failure(*outcome.error)), *c.tip);
        } else {
            EXPECT_FALSE(outcome.error);
            ASSERT_TRUE(outcome.transaction);
            EXPECT_EQ(outcome.transaction->transactionState(), PaymentTransactionState::Purchased);
            EXPECT_EQ(outcome.transaction->payment().productIdentifier, c.productId);
        }
        EXPECT_EQ(queue()->transactions().size(), c.queuedAfter) << "only a bought or waiting purchase stays queued";
        EXPECT_FALSE(manager->paymentCommand()->isExecuting());
        // What the store charged for is never finished here: it waits for the server.
        const bool charged = ns::readFile(kits::PaymentQueue::appStoreReceiptURL()).value_or("").find(c.productId) != std::string::npos;
        EXPECT_EQ(charged, c.charged);
        if (charged) {
            const auto& left = queue()->transactions();
            EXPECT_TRUE(!left.empty() && left.front()->transactionState() == PaymentTransactionState::Purchased)
                << "charged, but not queued for the server";
        }
    }
}

TEST_F(TJIAPManagerTest, APaidPurchaseOfAnotherPackageIsKeptForTheServer)
{
    // The store reports a purchase this app does not sell (bought elsewhere or an older
    // package): the money is spent, so it stays queued for the server to judge.
    auto manager = TJIAPManager::init();
    StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Purchased);
    Outcome outcome;
    (void)manager->paymentCommand()->execute("first0").subscribeNext(
        [&](const TJIAPManager::Transaction& t) { outcome.transaction = t; },
        [&](const sig::Error& e) { outcome.error = e, outcome.ended = true; }, [&] { outcome.ended = true; });
    // The list is changed only after the run has started. first0 thus passes the check before
    // payment and fails the one made when the store reports the purchase. Set any earlier, the run
    // would be refused with an empty queue, like seventh6 in the table above.
    manager->productIdentifiers = {"second1"};
    ASSERT_TRUE(runUntil([&] { return outcome.ended; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(TJIAPManager::tipOfError(QMFailureShapes::failure(*outcome.error)), "您的交易不在正常购买范围内");
    ASSERT_EQ(queue()->transactions().size(), 1u);
    EXPECT_EQ(queue()->transactions().front()->transactionState(), PaymentTransactionState::Purchased);
}

TEST_F(TJIAPManagerTest, TheStoreSheetBuysOrCancels)
{
    auto manager = TJIAPManager::init();
    Outcome outcome;
    (void)manager->paymentCommand()->execute("second1").subscribeNext(
        [&](const TJIAPManager::Transaction& t) { outcome.transaction = t; },
        [&](const sig::Error& e) { outcome.error = e, outcome.ended = true; }, [&] { outcome.ended = true; });
    // No outcome was set beforehand, so the store asks through its sheet and the run stays open
    // until a button is tapped.
    ASSERT_TRUE(runUntil([] { return ui::AlertController::topAlert() != nullptr; }));
    EXPECT_EQ(ui::AlertController::topAlert()->alertTitle(), "second1 青芒币");
    ASSERT_TRUE(ui::AlertController::topAlert()->tapButtonWithTitle("取消"));
    ASSERT_TRUE(runUntil([&] { return outcome.ended; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(TJIAPManager::tipOfError(QMFailureShapes::failure(*outcome.error)), "交易失败");
    // A cancelled purchase reaches the manager as a failed one: same tip, and its transaction is
    // finished, since no money was spent and nothing is left for the server.
    EXPECT_TRUE(queue()->transactions().empty());

    // The next run hears only its own outcome, on the same channel.
    Outcome second;
    (void)manager->paymentCommand()->execute("second1").subscribeNext(
        [&](const TJIAPManager::Transaction& t) { second.transaction = t; },
        [&](const sig::Error& e) { second.error = e, second.ended = true; }, [&] { second.ended = true; });
    ASSERT_TRUE(runUntil([] { return ui::AlertController::topAlert() != nullptr; }));
    ASSERT_TRUE(ui::AlertController::topAlert()->tapButtonWithTitle("购买"));
    ASSERT_TRUE(runUntil([&] { return second.ended; }));
    // The cancelled run's error must not leak into this one, although both runs use the same
    // manager and the same command.
    EXPECT_FALSE(second.error);
    ASSERT_TRUE(second.transaction);
    ASSERT_EQ(queue()->transactions().size(), 1u) << "left for the server's verification";
    // The run is over, but the manager goes on observing the queue because the bought transaction
    // is still in it. Finishing that transaction empties the queue and also ends the observation,
    // so the count drops from 1 to 0.
    EXPECT_EQ(queue()->observerCount(), 1u);
    manager->finishTransaction(second.transaction);
    EXPECT_TRUE(queue()->transactions().empty());
    EXPECT_EQ(queue()->observerCount(), 0u);
}

TEST_F(TJIAPManagerTest, TheRestoreCheckOffersAPaidPurchaseWhereverItStands)
{
    auto manager = TJIAPManager::init();
    // Empty queue: one null.
    auto value = restore(manager);
    ASSERT_TRUE(value);
    EXPECT_FALSE(*value);

    // A purchase that only waits or is still under way stays and is not offered.
    auto waiting = queue()->addLeftOverTransaction("first0", PaymentTransactionState::Deferred);
    // Left-over transactions are put straight into the queue in the given state, without a payment
    // run, as if an earlier start of the app had left them.
    auto underWay = queue()->addLeftOverTransaction("first0", PaymentTransactionState::Purchasing);
    value = restore(manager);
    ASSERT_TRUE(value);
    EXPECT_FALSE(*value);
    EXPECT_EQ(queue()->transactions().size(), 2u);

    // A paid one behind a failed one: the failed one is finished, the paid one offered.
    auto failed = queue()->addLeftOverTransaction("first0", PaymentTransactionState::Failed);
    auto paid = queue()->addLeftOverTransaction("third2", PaymentTransactionState::Purchased);
    // A restored purchase counts as paid as well. It stands behind the paid one in the queue, so
    // it has to wait its turn.
    auto restored = queue()->addLeftOverTransaction("forth3", PaymentTransactionState::Restored);
    value = restore(manager);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, paid);
    const auto& left = queue()->transactions();
    EXPECT_EQ(std::count(left.begin(), left.end(), failed), 0);
    // Two transactions were there and three were added, which makes five; finishing the failed one
    // leaves four. Being offered does not remove the paid one.
    EXPECT_EQ(left.size(), 4u) << "waiting, under way, paid and restored stay";

    // Once the paid one is gone, the restored one is offered next.
    manager->finishTransaction(paid);
    value = restore(manager);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, restored);
}

TEST_F(TJIAPManagerTest, UnfinishedPurchasesAndTheReceiptSurviveARestart)
{
    auto manager = TJIAPManager::init();
    StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Purchased);
    const Outcome bought = pay(manager, "fifth4");
    ASSERT_TRUE(bought.transaction);
    // The identifier is kept as text because the queue builds new transaction objects after the
    // restart, so comparing pointers would prove nothing.
    const std::string id = bought.transaction->transactionIdentifier();
    // The manager goes before the queue is replaced, as it would when the app ends, so nothing
    // from the old run takes part in what follows.
    manager.reset();

    // Stands for the restart: the queue in memory is dropped, and the next call to queue() loads
    // what was saved under the data root.
    kits::PaymentQueue::resetDefaultQueue();
    ASSERT_EQ(queue()->transactions().size(), 1u);
    EXPECT_EQ(queue()->transactions().front()->transactionIdentifier(), id);
    EXPECT_EQ(queue()->transactions().front()->transactionState(), PaymentTransactionState::Purchased);
    const auto receipt = TJIAPManager::receiptText();
    ASSERT_TRUE(receipt);
    // receiptText returns the receipt in Base64, so it must be decoded before the identifier and
    // the product can be searched for.
    const std::string bytes = QMBase64Decode(*receipt);
    EXPECT_NE(bytes.find(id), std::string::npos) << "the receipt lists the purchase";
    EXPECT_NE(bytes.find("fifth4"), std::string::npos);

    auto again = TJIAPManager::init();
    auto value = restore(again);
    ASSERT_TRUE(value && *value);
    EXPECT_EQ((*value)->transactionIdentifier(), id);

    // An unreadable queue file starts an empty queue rather than failing.
    ASSERT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / "StoreKit" / "transactions.json", "{not json"));
    // The order matters: the damaged file is written first and the queue dropped afterwards, so
    // that the next queue() has to read the damaged file.
    kits::PaymentQueue::resetDefaultQueue();
    EXPECT_TRUE(queue()->transactions().empty());
}

TEST_F(TJIAPManagerTest, ALaterApprovalLeavesThePurchaseForTheNextCheck)
{
    auto manager = TJIAPManager::init();
    StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Deferred);
    const Outcome waiting = pay(manager, "first0");
    // Waiting for approval ends the run with an error although the purchase stays queued. The
    // approval below therefore comes when no run is left to receive it.
    ASSERT_TRUE(waiting.error);
    StoreSimulation::approveDeferred();
    runUntilIdle();
    ASSERT_EQ(queue()->transactions().size(), 1u);
    EXPECT_EQ(queue()->transactions().front()->transactionState(), PaymentTransactionState::Purchased);
    // The same transaction that the check passes over while it is deferred is offered once its
    // state has become Purchased.
    auto value = restore(manager);
    ASSERT_TRUE(value && *value);
    EXPECT_EQ((*value)->transactionState(), PaymentTransactionState::Purchased);
}

TEST_F(TJIAPManagerTest, ReleasingTheManagerEndsItsObservation)
{
    auto manager = TJIAPManager::init();
    // The store leaves the purchase under way for good, so neither an error nor a completion
    // arrives and the manager is released in the middle of a run.
    StoreSimulation::setNextOutcome(StoreSimulation::Outcome::Purchasing);
    bool ended = false;
    (void)manager->paymentCommand()->execute("first0").subscribeNext([](const auto&) {}, [&](const auto&) { ended = true; },
                                                                       [&] { ended = true; });
    runUntilIdle();
    EXPECT_FALSE(ended) << "a purchase left under way keeps the run going";
    EXPECT_EQ(queue()->observerCount(), 1u);
    ASSERT_EQ(queue()->transactions().size(), 1u);
    // Finishing is refused for a transaction still under way: it stays queued, and the observation
    // goes on with it, unlike the finished purchase in the sheet test.
    manager->finishTransaction(queue()->transactions().front());
    EXPECT_EQ(queue()->transactions().size(), 1u) << "a purchase under way cannot be finished";
    EXPECT_EQ(queue()->observerCount(), 1u);
    // This drops the test's only reference to the manager. The count falls to 0 only if the open
    // run does not keep the manager alive and its destruction removes the observer from the queue.
    manager.reset();
    EXPECT_EQ(queue()->observerCount(), 0u);
}

} // namespace
