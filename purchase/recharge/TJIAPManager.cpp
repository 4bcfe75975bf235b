/*
 * Takes a purchase from product identifier to unfinished transaction, and looks for transactions
 * left in the queue. A run subscribes to paymentSubject, observes the queue and requests the
 * product; the response adds the payment, and a later queue update ends the run through the
 * subject with a transaction or an error. m_queuedBeforePayment and m_paymentAdded, set around
 * adding the payment, decide which updates belong to the run. Finishing a transaction also stops
 * the observing, so each run or check begins by observing again.
 */
#include "purchase/recharge/TJIAPManager.h"

#include "core/QMCipher.h"
#include "platform/foundation/RunLoop.h"
#include "platform/signal/Scheduler.h"

#include <algorithm>

const std::vector<std::string>& TJIAPManager::defaultProductIdentifiers()
{
    kMainQueue.check();
    static const std::vector<std::string> identifiers = {"first0", "second1", "third2", "forth3", "fifth4", "sixth5"};
    return identifiers;
}

// Each manager gets its own copy of the list, and isKnownProduct checks that copy.
TJIAPManager::TJIAPManager(Passkey)
    : productIdentifiers(defaultProductIdentifiers()), paymentSubject(sig::Subject<Transaction>::create())
{
}

const std::shared_ptr<TJIAPManager>& TJIAPManager::shareInstance()
{
    kMainQueue.check();
    static const std::shared_ptr<TJIAPManager> instance = init();
    return instance;
}

std::shared_ptr<TJIAPManager> TJIAPManager::init()
{
    kMainQueue.check();
    // The manager must have a shared owner: the queue, the products request and the signals all
    // get it through weak_from_this.
    return std::make_shared<TJIAPManager>(Passkey{});
}

TJIAPManager::~TJIAPManager()
{
    if (m_productsRequest) m_productsRequest->cancel();
    // In the destructor weak_from_this has already expired, so the queue is given the plain
    // pointer to remove.
    kits::PaymentQueue::defaultQueue()->removeTransactionObserver(this);
}

sig::Error TJIAPManager::error(const std::string& tip)
{
    kMainQueue.check();
    // The tip goes in twice, as the message and under kTipKey in the payload, where tipOfError
    // looks for it.
    return sig::Error{sig::kCommandErrorDomain, kErrorCode, tip, {{kTipKey, tip}}};
}

std::optional<std::string> TJIAPManager::tipOfError(const QMRequestFailure& failure)
{
    kMainQueue.check();
    if (!failure.local) return std::nullopt;
    const auto& payload = failure.local->payload;
    // The key is tested before it is read, because operator[] on a const JSON object requires the
    // key to exist.
    if (payload.is_object() && payload.contains(kTipKey) && payload[kTipKey].is_string())
        return payload[kTipKey].get<std::string>();
    return std::nullopt;
}

bool TJIAPManager::isKnownProduct(const std::string& productId) const
{
    kMainQueue.check();
    return std::find(productIdentifiers.begin(), productIdentifiers.end(), productId) != productIdentifiers.end();
}

bool TJIAPManager::canMakePayments()
{
    kMainQueue.check();
    return kits::PaymentQueue::canMakePayments();
}

std::optional<std::string> TJIAPManager::receiptText()
{
    kMainQueue.check();
    const auto bytes = kits::PaymentQueue::appStoreReceiptData();
    if (!bytes) return std::nullopt;
    return QMBase64Encode(*bytes);
}

void TJIAPManager::observeQueue()
{
    kits::PaymentQueue::defaultQueue()->addTransactionObserver(weak_from_this());
}

const std::shared_ptr<TJIAPManager::PaymentCommand>& TJIAPManager::paymentCommand()
{
    kMainQueue.check();
    if (m_paymentCommand) return m_paymentCommand;
    // The manager owns the command, so the command holds it weakly; a strong capture would keep
    // both alive.
    m_paymentCommand = PaymentCommand::create([weak = weak_from_this()](const std::string& productId) {
        return sig::Signal<Transaction>::create([weak, productId](const std::shared_ptr<sig::Subscriber<Transaction>>& subscriber) {
            auto self = weak.lock();
            if (!self) {
                // With the manager gone, the run completes without a transaction or an error.
                subscriber->sendCompleted();
                return sig::Disposable();
            }
            // Listen before the work starts: an outcome sent at once ends this run too.
            sig::Disposable listening =
                self->paymentSubject->signal().subscribe(sig::Subscriber<Transaction>::forwardingTo(subscriber));
            self->observeQueue();
            self->buyWithProductId(productId);
            // Disposing the run ends only this subscription; a products request or payment already
            // started goes on.
            return listening;
        });
    });
    return m_paymentCommand;
}

sig::Signal<TJIAPManager::Transaction> TJIAPManager::restoreSignal()
{
    kMainQueue.check();
    return sig::Signal<Transaction>::create([weak = weak_from_this()](const std::shared_ptr<sig::Subscriber<Transaction>>& subscriber) {
        auto self = weak.lock();
        if (!self) {
            subscriber->sendNext(nullptr);
            subscriber->sendCompleted();
            return sig::Disposable();
        }
        self->observeQueue();
        // The manager may be released during the delay. Then nothing is looked up, and the
        // subscriber still gets nullptr and completion.
        return sig::Scheduler::mainThread()->afterDelay(kRestoreDelay, [weak, subscriber] {
            Transaction offered;
            if (auto self = weak.lock()) {
                // A copy of the list, since finishing a failed transaction inside the loop can
                // change the queue.
                const auto queued = kits::PaymentQueue::defaultQueue()->transactions();
                for (const auto& transaction : queued) {
                    switch (transaction->transactionState()) {
                    case kits::PaymentTransactionState::Purchased:
                    case kits::PaymentTransactionState::Restored:
                        // Keeps the first and goes on, so failed ones further back are cleared
                        // too. With failed, purchased A and restored B queued, the first is
                        // finished, A is offered and B stays.
                        if (!offered) offered = transaction;
                        break;
                    case kits::PaymentTransactionState::Failed: self->finishTransaction(transaction); break;
                    case kits::PaymentTransactionState::Purchasing:
                    case kits::PaymentTransactionState::Deferred: break;
                    }
                }
            }
            subscriber->sendNext(offered);
            subscriber->sendCompleted();
        });
    });
}

void TJIAPManager::buyWithProductId(const std::string& productId)
{
    kMainQueue.check();
    if (!canMakePayments()) {
        paymentSubject->sendError(error(kTipNoPermission));
        return;
    }
    // Only the six packages are sold: another identifier is refused before the store
    // can charge for it.
    if (!isKnownProduct(productId)) {
        paymentSubject->sendError(error(kTipNotInRange));
        return;
    }
    // A new purchase replaces a products request that is still open.
    if (m_productsRequest) m_productsRequest->cancel();
    m_productsRequest = kits::ProductsRequest::initWithProductIdentifiers({productId});
    m_productsRequest->delegate = weak_from_this();
    m_productsRequest->start();
}

void TJIAPManager::productsRequestDidReceiveResponse(kits::ProductsRequest& request, const kits::ProductsResponse& response)
{
    kMainQueue.check();
    // Only the current request is let go; an answer from an earlier one must not drop its
    // successor.
    if (m_productsRequest.get() == &request) m_productsRequest.reset();
    if (response.products.empty()) {
        paymentSubject->sendError(error(kTipNoProduct));
        return;
    }
    auto queue = kits::PaymentQueue::defaultQueue();
    m_queuedBeforePayment.clear();
    // Taken before the payment is added, so that its own transaction is not in the set. With "t1"
    // queued and the payment bringing "t2", updates for "t1" are skipped and "t2" is handled.
    for (const auto& transaction : queue->transactions()) m_queuedBeforePayment.insert(transaction->transactionIdentifier());
    if (!queue->addPayment(kits::Payment::paymentWithProduct(response.products.front()))) {
        paymentSubject->sendError(error(kTipQueueRefused));
        return;
    }
    // Opens the filter in paymentQueueUpdatedTransactions; the payment's first outcome closes it
    // again.
    m_paymentAdded = true;
}

void TJIAPManager::requestDidFailWithError(kits::ProductsRequest& request, const std::string&)
{
    kMainQueue.check();
    if (m_productsRequest.get() == &request) m_productsRequest.reset();
    paymentSubject->sendError(error(kTipNoProduct));
}

void TJIAPManager::paymentQueueUpdatedTransactions(kits::PaymentQueue&, const std::vector<Transaction>& transactions)
{
    kMainQueue.check();
    for (const auto& transaction : transactions) {
        // Only what this manager's payment brought is its run's business: a transaction
        // queued before it (heard of again when the manager starts observing) is left
        // to the check for unfinished purchases, which offers it or clears it.
        if (!m_paymentAdded || m_queuedBeforePayment.count(transaction->transactionIdentifier())) continue;
        switch (transaction->transactionState()) {
        case kits::PaymentTransactionState::Restored: restoreTransaction(transaction); break;
        case kits::PaymentTransactionState::Failed: failedTransaction(transaction); break;
        case kits::PaymentTransactionState::Purchased: completeTransaction(transaction); break;
        case kits::PaymentTransactionState::Deferred:
            // The run ends; the approved purchase is offered at a later check.
            m_paymentAdded = false;
            paymentSubject->sendError(error(kTipDeferred));
            break;
        // No outcome yet: m_paymentAdded stays set and the run keeps waiting.
        case kits::PaymentTransactionState::Purchasing: break;
        }
    }
}

void TJIAPManager::completeTransaction(const Transaction& transaction)
{
    kMainQueue.check();
    commitSeversSucceeWithTransaction(transaction);
}

void TJIAPManager::restoreTransaction(const Transaction& transaction)
{
    kMainQueue.check();
    commitSeversSucceeWithTransaction(transaction);
}

void TJIAPManager::commitSeversSucceeWithTransaction(const Transaction& transaction)
{
    kMainQueue.check();
    // Cleared before anything is sent, so the flag is already down when subscribers react to the
    // outcome.
    m_paymentAdded = false;
    // The store has taken the money: whatever stops the verification here, the
    // transaction stays unfinished, so the check for unfinished purchases offers it
    // again and the server decides what it credits.
    if (!isKnownProduct(transaction->payment().productIdentifier)) {
        paymentSubject->sendError(error(kTipNotInRange));
        return;
    }
    // Reads the receipt just to learn whether it can be read; the text is not passed on with the
    // transaction.
    if (!receiptText()) {
        paymentSubject->sendError(error(kTipReceiptUnreadable));
        return;
    }
    // Left unfinished until the server has credited it.
    paymentSubject->sendNext(transaction);
    paymentSubject->sendCompleted();
}

void TJIAPManager::failedTransaction(const Transaction& transaction)
{
    kMainQueue.check();
    m_paymentAdded = false;
    // No purchase came of it, so unlike a completed transaction it is finished at once and is not
    // offered by a later check.
    finishTransaction(transaction);
    paymentSubject->sendError(error(kTipTransactionFailed));
}

void TJIAPManager::finishTransaction(const Transaction& transaction)
{
    kMainQueue.check();
    // A null or still purchasing transaction changes nothing: the queue also stays observed.
    if (!transaction || transaction->transactionState() == kits::PaymentTransactionState::Purchasing) return;
    auto queue = kits::PaymentQueue::defaultQueue();
    queue->finishTransaction(transaction);
    queue->removeTransactionObserver(this);
}
