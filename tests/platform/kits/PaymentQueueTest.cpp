// The store stand-in's payment queue across restarts: what a launch makes of the queue
// file and the receipt it finds (also when the two disagree, as a process killed
// between their writes leaves them), and a purchase stopped dead at every step of its
// file writes, which must leave the money either not taken or taken and queued.
#include "platform/foundation/Sandbox.h"
#include "platform/kits/PaymentQueue.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>

using kits::PaymentQueue;
using kits::PaymentTransactionState;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class PaymentQueueTest : public test::FolvaneTest {
protected:
    PaymentQueueTest() { kits::StoreSimulation::eraseDevice(); }
    ~PaymentQueueTest() override { kits::StoreSimulation::eraseDevice(); }

    static fs::path queueFile() { return ns::Sandbox::dataRoot() / "StoreKit" / "transactions.json"; }

    // The transaction ids the receipt lists; nothing when it is not a receipt.
    static std::optional<std::vector<std::string>> receiptIds()
    {
        const json receipt = json::parse(ns::readFile(PaymentQueue::appStoreReceiptURL()).value_or("{}"), nullptr, false);
        if (!receipt.is_object()) return std::nullopt;
        std::vector<std::string> ids;
        for (const auto& item : receipt.value("in_app", json::array())) ids.push_back(item.value("transaction_id", ""));
        return ids;
    }
    // What a launch finds: each queued transaction's state by id.
    static std::map<std::string, PaymentTransactionState> launch()
    {
        PaymentQueue::resetDefaultQueue();
        std::map<std::string, PaymentTransactionState> found;
        for (const auto& t : PaymentQueue::defaultQueue()->transactions()) found[t->transactionIdentifier()] = t->transactionState();
        return found;
    }
    static void writeQueue(const json& list) { ASSERT_TRUE(ns::writeFileAtomically(queueFile(), list.dump())); }
    static void writeReceipt(const std::vector<std::string>& ids)
    {
        json items = json::array();
        for (const auto& id : ids) items.push_back({{"transaction_id", id}, {"product_id", "first0"}, {"quantity", 1}, {"purchase_date", 1}});
        ASSERT_TRUE(ns::writeFileAtomically(PaymentQueue::appStoreReceiptURL(), json{{"bundle_id", "b"}, {"in_app", items}}.dump()));
    }
};

TEST_F(PaymentQueueTest, ALaunchMakesTheQueueAgreeWithTheReceipt)
{
    struct Case {
        const char* name;
        int state;
        bool inReceipt;
        std::optional<PaymentTransactionState> after; // nothing: not queued any more
        bool inReceiptAfter;
    };
    const std::vector<Case> cases = {
        // Killed after the receipt took the purchase, before the queue did: it was paid.
        {"purchasing, in the receipt", 0, true, PaymentTransactionState::Purchased, true},
        // Killed while the store's sheet was up: nothing was paid, nothing is left behind.
        {"purchasing, not in the receipt", 0, false, std::nullopt, false},
        // Killed after the queue took the purchase, before the receipt did: the store
        // had decided, so the receipt is completed.
        {"purchased, not in the receipt", 1, false, PaymentTransactionState::Purchased, true},
        {"purchased, in the receipt", 1, true, PaymentTransactionState::Purchased, true},
        {"restored, not in the receipt", 3, false, PaymentTransactionState::Restored, true},
        {"failed", 2, false, PaymentTransactionState::Failed, false},
        {"deferred", 4, false, PaymentTransactionState::Deferred, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kits::StoreSimulation::eraseDevice();
        writeQueue(json::array({{{"id", "t1"}, {"product_id", "first0"}, {"state", c.state}}}));
        writeReceipt(c.inReceipt ? std::vector<std::string>{"earlier", "t1"} : std::vector<std::string>{"earlier"});
        const auto found = launch();
        if (c.after) {
            ASSERT_EQ(found.count("t1"), 1u);
            EXPECT_EQ(found.at("t1"), *c.after);
        } else {
            EXPECT_EQ(found.count("t1"), 0u);
        }
        const auto ids = receiptIds();
        ASSERT_TRUE(ids);
        EXPECT_EQ(std::count(ids->begin(), ids->end(), "t1"), c.inReceiptAfter ? 1 : 0);
        EXPECT_EQ(std::count(ids->begin(), ids->end(), "earlier"), 1) << "the earlier purchase stays";
        // The repair is kept: the next launch finds the same.
        EXPECT_EQ(launch(), found);
    }

    // A receipt that does not read leaves everything as it was rather than guess.
    kits::StoreSimulation::eraseDevice();
    writeQueue(json::array({{{"id", "t1"}, {"product_id", "first0"}, {"state", 0}},
                            {{"id", "t2"}, {"product_id", "first0"}, {"state", 1}}}));
    ASSERT_TRUE(ns::writeFileAtomically(PaymentQueue::appStoreReceiptURL(), "{not a receipt"));
    const auto found = launch();
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(ns::readFile(PaymentQueue::appStoreReceiptURL()), "{not a receipt");
}

// The helper buys "first0" to its end, then buys "second1" and stops dead at the n-th
// step of that purchase's file writes.
TEST_F(PaymentQueueTest, APurchaseKilledAtEachWriteIsEitherNotTakenOrTakenAndQueued)
{
    const fs::path base = ns::Sandbox::dataRoot();
    long stops = 0;
    for (long stopAt = 1; stopAt <= 40; ++stopAt) {
        SCOPED_TRACE("stop " + std::to_string(stopAt));
        const fs::path root = base / ("run" + std::to_string(stopAt));
        const int status = test::runProgram({test::builtProgram("tests/crash_helpers"), "payment_crash", root.string(), std::to_string(stopAt)});
        ASSERT_TRUE(status == 0 || status == 42) << "status " << status;
        ns::Sandbox::setDataRoot(root);
        (void)launch();
        const auto ids = receiptIds();
        ASSERT_TRUE(ids) << "the receipt reads";
        size_t paid = 0;
        for (const auto& t : PaymentQueue::defaultQueue()->transactions()) {
            EXPECT_NE(t->transactionState(), PaymentTransactionState::Purchasing) << "nothing is left half-bought";
            const bool inReceipt = std::count(ids->begin(), ids->end(), t->transactionIdentifier()) == 1;
            EXPECT_TRUE(inReceipt) << t->payment().productIdentifier << " is queued as paid but the receipt lacks it";
            ++paid;
        }
        EXPECT_EQ(ids->size(), paid) << "every purchase in the receipt is queued for the server";
        EXPECT_GE(paid, 1u) << "the earlier purchase stays";
        ns::Sandbox::setDataRoot(base);
        PaymentQueue::resetDefaultQueue();
        if (status == 0) {
            EXPECT_EQ(paid, 2u) << "the purchase ran to its end";
            break;
        }
        ++stops;
    }
    EXPECT_GT(stops, 0) << "the purchase never reached a write";
}

} // namespace
