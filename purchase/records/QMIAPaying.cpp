/*
 * Drives one store purchase from product lookup to the finished transaction. buy puts the object
 * on the payment queue as observer and asks the store for the product; the product's answer adds a
 * payment, and the queue's updates then lead to completeTransaction or failedTransaction, which
 * finish the transaction and take the observer off again. isChecking is the shared switch: it is
 * set for a check of leftover transactions and cleared by buy, and it decides whether the delegate
 * hears of a success.
 */
#include "purchase/records/QMIAPaying.h"

#include "frame/kit/QMHandle.h"
#include "platform/ui/AlertController.h"

#include <cstdio>

const std::shared_ptr<QMIAPaying>& QMIAPaying::shareInstance()
{
    kMainQueue.check();
    static const std::shared_ptr<QMIAPaying> instance = std::make_shared<QMIAPaying>(Passkey{});
    return instance;
}

QMIAPaying::QMIAPaying(Passkey) : paymentQueue(kits::PaymentQueue::defaultQueue()) {}

QMIAPaying::~QMIAPaying()
{
    if (m_request) m_request->cancel();
    // Removal goes by plain address, since weak_from_this can no longer be locked while the object
    // is being destroyed.
    paymentQueue->removeTransactionObserver(this);
}

void QMIAPaying::showAlert(const std::string& message)
{
    kMainQueue.check();
    auto alert = ui::AlertController::create(std::string(kAlertTitle), message);
    alert->addAction({kCloseTitle, ui::AlertActionStyle::Cancel, {}});
    alert->show();
}

bool QMIAPaying::canMakePay() const
{
    kMainQueue.check();
    return kits::PaymentQueue::canMakePayments();
}

void QMIAPaying::observe()
{
    paymentQueue->addTransactionObserver(weak_from_this());
}

void QMIAPaying::stopObserving()
{
    paymentQueue->removeTransactionObserver(this);
}

void QMIAPaying::checkNotCompletedTranstions()
{
    kMainQueue.check();
    // Set before observing, so that a transaction delivered from then on is finished without a
    // word to the delegate.
    isChecking = true;
    observe();
}

void QMIAPaying::buy(const std::string& productId)
{
    kMainQueue.check();
    if (!canMakePay()) {
        showAlert(kNotAllowed);
        return;
    }
    // Cleared first, so a leftover purchase that arrives through this call is reported to the
    // delegate like a new one.
    isChecking = false;
    observe();
    // An unfinished purchase is handled first (the queue hands it to the observer);
    // nothing new is bought meanwhile.
    if (!paymentQueue->transactions().empty()) {
        QMHandle::showAlertViewWith(kRecovering);
        return;
    }
    requestProductData(productId);
}

void QMIAPaying::requestProductData(const std::string& productId)
{
    kMainQueue.check();
    // A second call replaces a lookup still under way, so one product at most is being asked for.
    if (m_request) m_request->cancel();
    m_request = kits::ProductsRequest::initWithProductIdentifiers({productId});
    m_request->delegate = weak_from_this();
    m_request->start();
}

void QMIAPaying::productsRequestDidReceiveResponse(kits::ProductsRequest&, const kits::ProductsResponse& response)
{
    kMainQueue.check();
    // The lookup is over either way; with a product the observer stays on, because the payment's
    // outcome comes through it.
    m_request.reset();
    if (response.products.empty()) {
        showAlert(kNoProduct);
        stopObserving();
        return;
    }
    if (!paymentQueue->addPayment(kits::Payment::paymentWithProduct(response.products.front()))) {
        showAlert(kFailed);
        stopObserving();
    }
}

void QMIAPaying::requestDidFailWithError(kits::ProductsRequest&, const std::string& error)
{
    kMainQueue.check();
    m_request.reset();
    showAlert(error);
    stopObserving();
}

void QMIAPaying::paymentQueueUpdatedTransactions(kits::PaymentQueue&,
                                                 const std::vector<kits::PaymentTransaction::Ptr>& transactions)
{
    kMainQueue.check();
    // The whole batch is handled, though the first transaction finished already takes the observer
    // off; Purchasing and Deferred are not final, so they change nothing.
    for (const auto& transaction : transactions) {
        switch (transaction->transactionState()) {
        case kits::PaymentTransactionState::Purchased: completeTransaction(transaction); break;
        case kits::PaymentTransactionState::Restored: restoreTransaction(transaction); break;
        case kits::PaymentTransactionState::Failed:
            failedTransaction(transaction);
            showAlert(kFailed);
            break;
        case kits::PaymentTransactionState::Purchasing:
        case kits::PaymentTransactionState::Deferred: break;
        }
    }
}

void QMIAPaying::restoreTransaction(const kits::PaymentTransaction::Ptr& transaction)
{
    kMainQueue.check();
    std::fprintf(stderr, "QMIAPaying: 交易恢复处理\n");
    completeTransaction(transaction);
}

void QMIAPaying::completeTransaction(const kits::PaymentTransaction::Ptr& transaction)
{
    kMainQueue.check();
    if (transaction->payment().productIdentifier.empty()) {
        QMHandle::showAlertViewWith(kNoProductId);
        return;
    }
    paymentQueue->finishTransaction(transaction);
    stopObserving();
    if (!isChecking)
        if (auto listener = delegate.lock()) listener->transactionDidSuccess(transaction, true);
}

void QMIAPaying::failedTransaction(const kits::PaymentTransaction::Ptr& transaction)
{
    kMainQueue.check();
    if (auto listener = delegate.lock()) listener->transactionFailed();
    paymentQueue->finishTransaction(transaction);
    stopObserving();
}
