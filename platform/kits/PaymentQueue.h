#pragma once
// The in-app purchase service stand-in: the default payment queue with its
// transactions, its weak observers, adding payments and finishing transactions, and
// the store receipt of this device. Nothing leaves the machine: the store's answers
// come from StoreSimulation (set by tests and the demo). By default a payment shows
// the store's own sheet ("购买", "取消"; a cancel fails the transaction).
//
// Unfinished transactions are kept in "StoreKit/transactions.json" under the data
// root, so they survive a restart; the receipt ("StoreKit/receipt") lists every
// purchase this device made, as JSON {"bundle_id", "in_app": [{"transaction_id",
// "product_id", "quantity", "purchase_date"}]}. Both files are written atomically and
// owner-only; a completed purchase is written to the queue before the receipt, and a
// launch settles what a stop between the two left: a purchasing entry the receipt
// holds becomes purchased, one it does not hold is dropped (the sheet was up), and a
// paid entry the receipt lacks is added to it. Observers hear of changes on the main
// run loop, never inside the call that caused them. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kits {

enum class PaymentTransactionState { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

struct Product {
    std::string productIdentifier;
    std::string localizedTitle;
    std::string price; // as the store shows it, e.g. "¥6"
};

struct Payment {
    std::string productIdentifier;
    int quantity = 1;

    static Payment paymentWithProduct(const Product& product) { return Payment{product.productIdentifier, 1}; }
};

class PaymentQueue;

class PaymentTransaction {
public:
    using Ptr = std::shared_ptr<PaymentTransaction>;

    PaymentTransaction(std::string transactionIdentifier, Payment payment, PaymentTransactionState state)
        : m_transactionIdentifier(std::move(transactionIdentifier)), m_payment(std::move(payment)), m_state(state)
    {
    }

    const std::string& transactionIdentifier() const { return m_transactionIdentifier; }
    const Payment& payment() const { return m_payment; }
    PaymentTransactionState transactionState() const { return m_state; }
    // Why a failed transaction failed ("用户取消了购买", ...); empty otherwise.
    const std::string& errorDescription() const { return m_error; }

private:
    friend class PaymentQueue;
    std::string m_transactionIdentifier;
    Payment m_payment;
    PaymentTransactionState m_state;
    std::string m_error;
};

// The queue's observer; held weakly by the queue.
class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(PaymentQueue& queue,
                                                 const std::vector<PaymentTransaction::Ptr>& transactions) = 0;
    virtual void paymentQueueRemovedTransactions(PaymentQueue&, const std::vector<PaymentTransaction::Ptr>&) {}
};

class PaymentQueue : public std::enable_shared_from_this<PaymentQueue> {
    struct Passkey {};

public:
    static constexpr const char* kSheetBuyTitle = "购买";
    static constexpr const char* kSheetCancelTitle = "取消";
    static constexpr const char* kCancelledError = "用户取消了购买";
    static constexpr const char* kFailedError = "无法连接到 App Store";

    explicit PaymentQueue(Passkey);

    // The queue of this process, loaded from the data root on first use (again after
    // resetDefaultQueue, which is how a test restarts the app).
    static std::shared_ptr<PaymentQueue> defaultQueue();
    static void resetDefaultQueue();
    // Whether this device may make payments.
    static bool canMakePayments();
    // Where the store receipt of this device lies (the file may be missing).
    static std::filesystem::path appStoreReceiptURL();
    // The bytes of the file at appStoreReceiptURL; nothing when it cannot be read.
    static std::optional<std::string> appStoreReceiptData();
    // The transaction ids the receipt file lists (none when there is no file); nothing
    // when the file does not read as a receipt.
    static std::optional<std::set<std::string>> receiptTransactionIds();

    // A new observer hears the queue's transactions at once (on the main run loop), as
    // after a launch; adding one twice changes nothing.
    void addTransactionObserver(const std::weak_ptr<PaymentTransactionObserver>& observer);
    void removeTransactionObserver(const PaymentTransactionObserver* observer);
    size_t observerCount() const;

    // Starts a purchase: a new transaction, purchasing, then what the store decides.
    // False (nothing added) when the queue takes no payments.
    bool addPayment(const Payment& payment);
    // Takes a transaction that is not purchasing out of the queue.
    void finishTransaction(const PaymentTransaction::Ptr& transaction);
    const std::vector<PaymentTransaction::Ptr>& transactions() const { kMainQueue.check(); return m_transactions; }

    // ---- the store's side (StoreSimulation drives these).
    // Moves a queued transaction on; a purchase enters the receipt first.
    void completeTransaction(const PaymentTransaction::Ptr& transaction, PaymentTransactionState state,
                             std::string error = {});
    // Puts a transaction into the queue as a launch would find it (left over from an
    // earlier run, or restored by the store); purchased and restored ones enter the
    // receipt.
    PaymentTransaction::Ptr addLeftOverTransaction(const std::string& productIdentifier, PaymentTransactionState state);

private:
    void load();
    bool save() const;
    void addToReceipt(const PaymentTransaction& transaction);
    void notifyUpdated(std::vector<PaymentTransaction::Ptr> transactions);
    // Those of `transactions` the queue still holds (not finished since).
    std::vector<PaymentTransaction::Ptr> stillQueued(const std::vector<PaymentTransaction::Ptr>& transactions) const;
    void notifyRemoved(std::vector<PaymentTransaction::Ptr> transactions);
    void showSheet(const PaymentTransaction::Ptr& transaction);
    std::vector<std::shared_ptr<PaymentTransactionObserver>> liveObservers();

    std::vector<PaymentTransaction::Ptr> m_transactions;
    std::vector<std::weak_ptr<PaymentTransactionObserver>> m_observers;
    static constexpr ns::MainQueueChecker kMainQueue{"PaymentQueue"};
};

// What the store answers, set by a test or the demo. Main queue only.
class StoreSimulation {
public:
    enum class Outcome {
        Sheet,      // the store's own sheet asks the user
        Purchased,  // bought at once
        Failed,     // the store fails it
        Deferred,   // waits for someone's approval
        Purchasing, // left purchasing
    };

    // The products the store knows (a products request answers those it is asked for).
    static void setProducts(std::vector<Product> products);
    static std::vector<Product> products();
    static std::optional<Product> product(const std::string& identifier);
    static void setPaymentsAllowed(bool allowed);
    static bool paymentsAllowed();
    // A products request fails outright (no network, store unreachable).
    static void setProductsRequestFails(bool fails);
    static bool productsRequestFails();
    // The queue refuses new payments.
    static void setQueueAcceptsPayments(bool accepts);
    static bool queueAcceptsPayments();
    // The outcome of the next payment only; later ones show the sheet again.
    static void setNextOutcome(Outcome outcome);
    static Outcome takeNextOutcome();
    // Approves every deferred transaction of the default queue: each becomes purchased.
    static void approveDeferred();
    // The receipt file cannot be read (while set, reading it gives nothing).
    static void setReceiptMissing(bool missing);
    static bool receiptMissing();

    // Forgets every setting and the default queue in memory (not the files).
    static void reset();
    // reset(), and the device's queue and receipt files are gone too (a new device).
    static void eraseDevice();
private:
    static constexpr ns::MainQueueChecker kMainQueue{"StoreSimulation"};
};

} // namespace kits
