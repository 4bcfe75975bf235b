/*
 * Keeps the purchase transactions of one simulated store, on disk and in memory, and tells
 * observers of their changes. A payment enters the list as purchasing and is saved; the simulated
 * outcome or the user's tap on the sheet then moves it on through completeTransaction(), which
 * writes the queue, then the receipt for a paid state, then posts the news. The transaction stays
 * queued until finishTransaction() takes it out. At the next launch load() reads both files back
 * and makes them agree. The store's answers sit in one Settings object apart from the queue, so
 * they outlast a queue that is dropped and loaded again.
 */
#include "platform/kits/PaymentQueue.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/AlertController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <set>

namespace kits {

namespace {

using nlohmann::json;

constexpr const char* kFolder = "StoreKit";
constexpr const char* kTransactionsFile = "transactions.json";
constexpr const char* kReceiptFile = "receipt";

// The initial values are the defaults that StoreSimulation::reset() returns to, so a new field
// needs one here.
struct Settings {
    std::vector<Product> products;
    bool paymentsAllowed = true;
    bool productsRequestFails = false;
    bool queueAcceptsPayments = true;
    StoreSimulation::Outcome nextOutcome = StoreSimulation::Outcome::Sheet;
    bool receiptMissing = false;
};

Settings& settings()
{
    static Settings value;
    return value;
}

// Handed out by reference so that defaultQueue() can fill the slot and resetDefaultQueue() empty
// it. Emptying it ends the queue only if nobody else holds a pointer to it.
std::shared_ptr<PaymentQueue>& defaultQueueSlot()
{
    static std::shared_ptr<PaymentQueue> queue;
    return queue;
}

std::filesystem::path folder()
{
    return ns::Sandbox::dataRoot() / kFolder;
}

void onMain(std::function<void()> block)
{
    ns::DispatchQueue::main()->async(std::move(block));
}

// Decides which states belong in the receipt. Deferred does not count until it is approved and
// becomes Purchased.
bool isPaid(PaymentTransactionState state)
{
    return state == PaymentTransactionState::Purchased || state == PaymentTransactionState::Restored;
}

} // namespace

PaymentQueue::PaymentQueue(Passkey) {}

std::shared_ptr<PaymentQueue> PaymentQueue::defaultQueue()
{
    kMainQueue.check();
    auto& slot = defaultQueueSlot();
    if (!slot) {
        slot = std::make_shared<PaymentQueue>(Passkey{});
        // Loading sends no news; what was left over reaches an observer when it registers.
        slot->load();
    }
    return slot;
}

void PaymentQueue::resetDefaultQueue()
{
    kMainQueue.check();
    defaultQueueSlot().reset();
}

bool PaymentQueue::canMakePayments()
{
    kMainQueue.check();
    return settings().paymentsAllowed;
}

std::filesystem::path PaymentQueue::appStoreReceiptURL()
{
    kMainQueue.check();
    return folder() / kReceiptFile;
}

std::optional<std::string> PaymentQueue::appStoreReceiptData()
{
    kMainQueue.check();
    // The setting hides the receipt from this method only: addToReceipt() and
    // receiptTransactionIds() read the file directly, so purchases are still recorded while it is
    // set.
    if (settings().receiptMissing) return std::nullopt;
    return ns::readFile(appStoreReceiptURL());
}

// Registration compares the live objects, so two weak pointers to one observer count as the same.
// An observer that registers while an update is still waiting on the main queue can hear of a
// transaction twice, once from that update and once from the block posted here.
void PaymentQueue::addTransactionObserver(const std::weak_ptr<PaymentTransactionObserver>& observer)
{
    kMainQueue.check();
    auto added = observer.lock();
    if (!added) return;
    for (const auto& existing : m_observers)
        if (existing.lock() == added) return;
    m_observers.push_back(observer);
    if (m_transactions.empty()) return;
    // A new observer hears what the queue holds, as after a launch.
    onMain([weakQueue = weak_from_this(), observer, transactions = m_transactions] {
        auto queue = weakQueue.lock();
        auto live = observer.lock();
        if (!queue || !live) return;
        const auto still = queue->stillQueued(transactions);
        if (!still.empty()) live->paymentQueueUpdatedTransactions(*queue, still);
    });
}

// Compares pointers, not identifiers, and keeps the order of the list passed in.
std::vector<PaymentTransaction::Ptr> PaymentQueue::stillQueued(const std::vector<PaymentTransaction::Ptr>& transactions) const
{
    std::vector<PaymentTransaction::Ptr> still;
    for (const auto& t : transactions)
        if (std::find(m_transactions.begin(), m_transactions.end(), t) != m_transactions.end()) still.push_back(t);
    return still;
}

void PaymentQueue::removeTransactionObserver(const PaymentTransactionObserver* observer)
{
    kMainQueue.check();
    // Expired entries are swept out on the way, whichever observer was asked for.
    std::erase_if(m_observers, [observer](const std::weak_ptr<PaymentTransactionObserver>& weak) {
        auto live = weak.lock();
        return !live || live.get() == observer;
    });
}

size_t PaymentQueue::observerCount() const
{
    kMainQueue.check();
    return static_cast<size_t>(std::count_if(m_observers.begin(), m_observers.end(),
                                             [](const auto& weak) { return !weak.expired(); }));
}

// The strong pointers keep the observers alive through a round of calls. As the list is separate
// from m_observers, a callback may add or remove observers without upsetting the loop; one removed
// during the round is still called in it.
std::vector<std::shared_ptr<PaymentTransactionObserver>> PaymentQueue::liveObservers()
{
    std::vector<std::shared_ptr<PaymentTransactionObserver>> live;
    for (const auto& weak : m_observers)
        if (auto observer = weak.lock()) live.push_back(std::move(observer));
    return live;
}

// The block carries pointers, so observers see the state at delivery, not at posting. A payment
// with outcome Purchased posts two updates before either runs: both show Purchased, and if the
// observer finishes the transaction in the first, the second drops it.
void PaymentQueue::notifyUpdated(std::vector<PaymentTransaction::Ptr> transactions)
{
    onMain([weak = weak_from_this(), transactions = std::move(transactions)] {
        auto self = weak.lock();
        if (!self) return;
        // A transaction finished before the news arrives is not heard of again: an
        // observer that registers in between would otherwise take a stale update
        // for a new one.
        const auto still = self->stillQueued(transactions);
        if (still.empty()) return;
        for (const auto& observer : self->liveObservers()) observer->paymentQueueUpdatedTransactions(*self, still);
    });
}

// Not filtered through stillQueued(), since these transactions have already left the queue and the
// filter would drop them all.
void PaymentQueue::notifyRemoved(std::vector<PaymentTransaction::Ptr> transactions)
{
    onMain([weak = weak_from_this(), transactions = std::move(transactions)] {
        auto self = weak.lock();
        if (!self) return;
        for (const auto& observer : self->liveObservers()) observer->paymentQueueRemovedTransactions(*self, transactions);
    });
}

bool PaymentQueue::addPayment(const Payment& payment)
{
    kMainQueue.check();
    // Refused before anything is created, so the outcome set for the next payment is not used up.
    if (!settings().queueAcceptsPayments) return false;
    auto transaction =
        std::make_shared<PaymentTransaction>(ns::UUID::make(), payment, PaymentTransactionState::Purchasing);
    // Must come before the outcome is played: completeTransaction() ignores a transaction that is
    // not in the list.
    m_transactions.push_back(transaction);
    (void)save();
    notifyUpdated({transaction});
    switch (StoreSimulation::takeNextOutcome()) {
    case StoreSimulation::Outcome::Sheet: showSheet(transaction); break;
    case StoreSimulation::Outcome::Purchased: completeTransaction(transaction, PaymentTransactionState::Purchased); break;
    case StoreSimulation::Outcome::Failed:
        completeTransaction(transaction, PaymentTransactionState::Failed, kFailedError);
        break;
    case StoreSimulation::Outcome::Deferred: completeTransaction(transaction, PaymentTransactionState::Deferred); break;
    // Nothing moves this one on. finishTransaction() refuses it while it is purchasing, so it
    // stays until completeTransaction() is called for it or a later load() settles it.
    case StoreSimulation::Outcome::Purchasing: break;
    }
    return true;
}

void PaymentQueue::showSheet(const PaymentTransaction::Ptr& transaction)
{
    const auto product = StoreSimulation::product(transaction->payment().productIdentifier);
    // An unknown product, or one without a title, is shown by its identifier; without a price the
    // sheet has no message.
    std::string title = product && !product->localizedTitle.empty() ? product->localizedTitle
                                                                     : transaction->payment().productIdentifier;
    std::optional<std::string> message;
    if (product && !product->price.empty()) message = product->price;
    auto sheet = ui::AlertController::create(title, message);
    // Weak pointers, so the sheet's actions do not keep the queue or the transaction alive. A tap
    // after either is gone does nothing.
    const std::weak_ptr<PaymentQueue> weakQueue = weak_from_this();
    const std::weak_ptr<PaymentTransaction> weakTransaction = transaction;
    auto answer = [weakQueue, weakTransaction](PaymentTransactionState state, const char* error) {
        auto queue = weakQueue.lock();
        auto t = weakTransaction.lock();
        if (queue && t) queue->completeTransaction(t, state, error);
    };
    sheet->addAction({kSheetCancelTitle, ui::AlertActionStyle::Cancel,
                      [answer] { answer(PaymentTransactionState::Failed, kCancelledError); }});
    sheet->addAction({kSheetBuyTitle, ui::AlertActionStyle::Default,
                      [answer] { answer(PaymentTransactionState::Purchased, ""); }});
    sheet->show();
}

void PaymentQueue::completeTransaction(const PaymentTransaction::Ptr& transaction, PaymentTransactionState state,
                                       std::string error)
{
    kMainQueue.check();
    // A transaction that was finished, or that belongs to an earlier queue object, is left
    // untouched. The present state is not looked at, so callers choose which transactions to move.
    if (std::find(m_transactions.begin(), m_transactions.end(), transaction) == m_transactions.end()) return;
    transaction->m_state = state;
    // Replaces the earlier text, so moving on without an error clears it.
    transaction->m_error = std::move(error);
    // The queue first: a launch completes the receipt from a paid entry it lacks, so a
    // stop between the two writes leaves the purchase queued and in the receipt.
    (void)save();
    if (isPaid(state)) addToReceipt(*transaction);
    notifyUpdated({transaction});
}

// Posts no update, unlike addPayment(): observers already registered hear nothing, and one added
// later gets the transaction as after a launch.
PaymentTransaction::Ptr PaymentQueue::addLeftOverTransaction(const std::string& productIdentifier,
                                                             PaymentTransactionState state)
{
    kMainQueue.check();
    auto transaction = std::make_shared<PaymentTransaction>(ns::UUID::make(), Payment{productIdentifier, 1}, state);
    m_transactions.push_back(transaction);
    (void)save();
    if (isPaid(state)) addToReceipt(*transaction);
    return transaction;
}

void PaymentQueue::finishTransaction(const PaymentTransaction::Ptr& transaction)
{
    kMainQueue.check();
    // A purchase still under way cannot be finished. A null pointer or a second finish changes
    // nothing and sends no news.
    if (!transaction || transaction->transactionState() == PaymentTransactionState::Purchasing) return;
    const auto found = std::find(m_transactions.begin(), m_transactions.end(), transaction);
    if (found == m_transactions.end()) return;
    m_transactions.erase(found);
    (void)save();
    notifyRemoved({transaction});
}

void PaymentQueue::addToReceipt(const PaymentTransaction& transaction)
{
    const auto path = appStoreReceiptURL();
    // Parsing without exceptions turns a missing file or broken JSON into a discarded value, which
    // fails the test below and starts a receipt with no purchases.
    json receipt = json::parse(ns::readFile(path).value_or(""), nullptr, false);
    if (!receipt.is_object() || !receipt.contains("in_app") || !receipt["in_app"].is_array())
        receipt = {{"bundle_id", ns::Bundle::main().identifier()}, {"in_app", json::array()}};
    for (const auto& item : receipt["in_app"]) {
        const auto id = item.find("transaction_id");
        // Already listed, so the file is left as it is; adding the same transaction again makes no
        // second entry.
        if (id != item.end() && id->is_string() && id->get<std::string>() == transaction.transactionIdentifier()) return;
    }
    // The queue file keeps no date, so a purchase that load() adds gets the time of that launch.
    receipt["in_app"].push_back({{"transaction_id", transaction.transactionIdentifier()},
                                 {"product_id", transaction.payment().productIdentifier},
                                 {"quantity", transaction.payment().quantity},
                                 {"purchase_date", static_cast<long long>(ns::now())}});
    if (!ns::createPrivateDirectories(path.parent_path()) || !ns::writeFileAtomically(path, receipt.dump()))
        std::fprintf(stderr, "PaymentQueue: the receipt could not be written\n");
}

// No file and an unreadable one differ on purpose for load(): an empty set lets it drop unpaid
// entries, while nothing at all makes it leave states and receipt alone.
std::optional<std::set<std::string>> PaymentQueue::receiptTransactionIds()
{
    kMainQueue.check();
    const auto text = ns::readFile(appStoreReceiptURL());
    if (!text) return std::set<std::string>();
    const json receipt = json::parse(*text, nullptr, false);
    if (!receipt.is_object() || !receipt.contains("in_app") || !receipt["in_app"].is_array()) return std::nullopt;
    std::set<std::string> ids;
    for (const auto& item : receipt["in_app"])
        if (item.is_object() && item.contains("transaction_id") && item["transaction_id"].is_string())
            ids.insert(item["transaction_id"].get<std::string>());
    return ids;
}

// With a receipt that lists only A, a purchasing A becomes purchased, a purchasing B is dropped,
// and a purchased C stays and is added to the receipt. Failed and deferred entries are kept as
// they are.
void PaymentQueue::load()
{
    const auto text = ns::readFile(folder() / kTransactionsFile);
    if (!text) return;
    const json list = json::parse(*text, nullptr, false);
    if (!list.is_array()) {
        std::fprintf(stderr, "PaymentQueue: the queue file is unreadable; starting with an empty queue\n");
        return;
    }
    // The queue and the receipt are two writes; a process stopped between them leaves
    // them disagreeing, and the launch settles it (unless the receipt does not read, when
    // nothing is guessed): a purchase under way that the receipt holds was paid; one it
    // does not hold was stopped with the store's sheet up and never paid; a paid entry
    // the receipt lacks was decided by the store, so the receipt gets it.
    const auto receipt = receiptTransactionIds();
    bool settled = false;
    for (const auto& item : list) {
        // A malformed entry is skipped without spoiling the rest; it stays in the file until the
        // next save.
        if (!item.is_object() || !item.contains("id") || !item["id"].is_string() || !item.contains("product_id") ||
            !item["product_id"].is_string() || !item.contains("state") || !item["state"].is_number_integer())
            continue;
        const int stateNumber = item["state"].get<int>();
        // The bounds follow PaymentTransactionState, 0 to 4, and must grow with it, or entries in
        // a new state would be lost at launch.
        if (stateNumber < 0 || stateNumber > 4) continue;
        auto state = static_cast<PaymentTransactionState>(stateNumber);
        const std::string id = item["id"].get<std::string>();
        const bool inReceipt = receipt && receipt->count(id) != 0;
        if (receipt && state == PaymentTransactionState::Purchasing) {
            // Set before the entry is dropped, so that it leaves the file too and not just the
            // list.
            settled = true;
            if (!inReceipt) continue;
            state = PaymentTransactionState::Purchased;
        }
        auto transaction = std::make_shared<PaymentTransaction>(id, Payment{item["product_id"].get<std::string>(), 1}, state);
        // Needs a receipt that was read: addToReceipt() would replace an unreadable file with a
        // new one.
        if (receipt && isPaid(state) && !inReceipt) {
            settled = true;
            addToReceipt(*transaction);
        }
        m_transactions.push_back(std::move(transaction));
    }
    // Comes after the receipt is written. If the process stops before this, the next launch finds
    // the same entries and settles them the same way.
    if (settled) (void)save();
}

// Writes the whole list each time, so a later save makes up for one that failed. States are stored
// as numbers, which ties the enum's values to files already written.
bool PaymentQueue::save() const
{
    json list = json::array();
    for (const auto& t : m_transactions)
        list.push_back({{"id", t->transactionIdentifier()},
                        {"product_id", t->payment().productIdentifier},
                        {"state", static_cast<int>(t->transactionState())}});
    const auto path = folder() / kTransactionsFile;
    if (!ns::createPrivateDirectories(path.parent_path()) || !ns::writeFileAtomically(path, list.dump())) {
        std::fprintf(stderr, "PaymentQueue: the queue could not be saved\n");
        return false;
    }
    return true;
}

// ---- StoreSimulation

void StoreSimulation::setProducts(std::vector<Product> products)
{
    kMainQueue.check();
    settings().products = std::move(products);
}

std::vector<Product> StoreSimulation::products()
{
    kMainQueue.check();
    return settings().products;
}

std::optional<Product> StoreSimulation::product(const std::string& identifier)
{
    kMainQueue.check();
    // The first match wins if an identifier is listed twice.
    for (const auto& product : settings().products)
        if (product.productIdentifier == identifier) return product;
    return std::nullopt;
}

void StoreSimulation::setPaymentsAllowed(bool allowed)
{
    kMainQueue.check();
    settings().paymentsAllowed = allowed;
}

bool StoreSimulation::paymentsAllowed()
{
    kMainQueue.check();
    return settings().paymentsAllowed;
}

void StoreSimulation::setProductsRequestFails(bool fails)
{
    kMainQueue.check();
    settings().productsRequestFails = fails;
}

bool StoreSimulation::productsRequestFails()
{
    kMainQueue.check();
    return settings().productsRequestFails;
}

void StoreSimulation::setQueueAcceptsPayments(bool accepts)
{
    kMainQueue.check();
    settings().queueAcceptsPayments = accepts;
}

bool StoreSimulation::queueAcceptsPayments()
{
    kMainQueue.check();
    return settings().queueAcceptsPayments;
}

void StoreSimulation::setNextOutcome(Outcome outcome)
{
    kMainQueue.check();
    settings().nextOutcome = outcome;
}

StoreSimulation::Outcome StoreSimulation::takeNextOutcome()
{
    kMainQueue.check();
    const Outcome outcome = settings().nextOutcome;
    // Falls back to the sheet once taken: after setNextOutcome(Failed) the first payment fails and
    // the second asks the user.
    settings().nextOutcome = Outcome::Sheet;
    return outcome;
}

void StoreSimulation::approveDeferred()
{
    kMainQueue.check();
    // Loads the queue if there is none yet, so payments deferred in an earlier run are approved
    // too.
    auto queue = PaymentQueue::defaultQueue();
    const auto transactions = queue->transactions();
    for (const auto& t : transactions)
        if (t->transactionState() == PaymentTransactionState::Deferred)
            queue->completeTransaction(t, PaymentTransactionState::Purchased);
}

void StoreSimulation::setReceiptMissing(bool missing)
{
    kMainQueue.check();
    settings().receiptMissing = missing;
}

bool StoreSimulation::receiptMissing()
{
    kMainQueue.check();
    return settings().receiptMissing;
}

void StoreSimulation::reset()
{
    kMainQueue.check();
    // Replaces the whole object, so all settings return to their defaults together.
    settings() = Settings();
    PaymentQueue::resetDefaultQueue();
}

void StoreSimulation::eraseDevice()
{
    kMainQueue.check();
    // Drops the queue in memory before its files go, so the next defaultQueue() starts empty. A
    // queue still held elsewhere would write the folder again on its next save.
    reset();
    std::error_code ignored;
    // The error_code form reports a failure instead of throwing; it is ignored.
    std::filesystem::remove_all(folder(), ignored);
}

} // namespace kits
