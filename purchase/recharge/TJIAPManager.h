#pragma once
// The in-app purchase manager of the recharge: buys one currency package through the
// platform store and reports through signals. A run of paymentCommand ends with the
// bought transaction (left unfinished: the payment screen finishes it once the server
// has verified the receipt) or with an error of code 200000 whose payload {"tip"} is
// the message to show. Only the six packages are bought; a purchase the store has
// completed is never finished here, even when its receipt cannot be read now: it stays
// queued for the check for unfinished purchases. restoreSignal looks for a purchase
// left unfinished by an earlier run. It sends nothing to the book server itself.
//
// Every run ends: besides the store's answers, a products request that fails outright
// and a purchase that waits for approval end the run with their own message. The
// check for an unfinished purchase looks at every queued transaction, so a paid one is
// never passed over for a new charge.
//
// Each payment screen makes its own manager; it observes the default payment queue
// from each run or check until a transaction is finished, and stops when released.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "core/net/QMRequestFailure.h"
#include "platform/kits/PaymentQueue.h"
#include "platform/kits/ProductsRequest.h"
#include "platform/signal/Command.h"
#include "platform/signal/Error.h"
#include "platform/signal/Signal.h"
#include "platform/signal/Subject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TJIAPManager : public kits::PaymentTransactionObserver,
                     public kits::ProductsRequestDelegate,
                     public std::enable_shared_from_this<TJIAPManager> {
public:
    using Transaction = kits::PaymentTransaction::Ptr;
    using PaymentCommand = sig::Command<std::string, Transaction>;

    static constexpr std::int64_t kErrorCode = 200000;
    static constexpr const char* kTipKey = "tip";

    static constexpr const char* kTipNoPermission = "没有支付权限";
    static constexpr const char* kTipNoProduct = "无法获取产品信息，购买失败";
    static constexpr const char* kTipQueueRefused = "无法加入支付队列";
    static constexpr const char* kTipTransactionFailed = "交易失败";
    static constexpr const char* kTipNotInRange = "您的交易不在正常购买范围内";
    static constexpr const char* kTipDeferred = "购买正在等待确认，确认后将为您充值";
    static constexpr const char* kTipReceiptUnreadable = "暂时无法读取购买凭证，订单已为您保留，凭证可读取后将为您充值";

    static constexpr double kRestoreDelay = 0.1;

    // The store identifiers of the six currency packages, in order.
    static const std::vector<std::string>& defaultProductIdentifiers();

    // A process-wide manager (the payment screens make their own with init()).
    static const std::shared_ptr<TJIAPManager>& shareInstance();
    static std::shared_ptr<TJIAPManager> init();
    ~TJIAPManager() override;

    std::vector<std::string> productIdentifiers;
    // The payment result channel: no memory, shared by every run.
    std::shared_ptr<sig::Subject<Transaction>> paymentSubject;

    // Made on first use. A run's input is a product identifier.
    const std::shared_ptr<PaymentCommand>& paymentCommand();
    // A new signal each call: after kRestoreDelay, the first purchased or restored
    // transaction of the queue, or nullptr when there is none; then completion. Failed
    // transactions are finished on the way; purchasing and deferred ones stay.
    sig::Signal<Transaction> restoreSignal();

    static bool canMakePayments();
    // Whether `productId` is one of productIdentifiers.
    bool isKnownProduct(const std::string& productId) const;
    void buyWithProductId(const std::string& productId);
    // Finishes a transaction that is not purchasing and stops observing the queue.
    void finishTransaction(const Transaction& transaction);

    // The store receipt as Base64 without line breaks; nothing when it cannot be read.
    static std::optional<std::string> receiptText();
    // The error every failure carries.
    static sig::Error error(const std::string& tip);
    static std::optional<std::string> tipOfError(const QMRequestFailure& failure);

    // Store answers.
    void productsRequestDidReceiveResponse(kits::ProductsRequest& request, const kits::ProductsResponse& response) override;
    void requestDidFailWithError(kits::ProductsRequest& request, const std::string& error) override;
    void paymentQueueUpdatedTransactions(kits::PaymentQueue& queue, const std::vector<Transaction>& transactions) override;
    void completeTransaction(const Transaction& transaction);
    void restoreTransaction(const Transaction& transaction);
    void failedTransaction(const Transaction& transaction);
    void commitSeversSucceeWithTransaction(const Transaction& transaction);

private:
    struct Passkey {};

public:
    explicit TJIAPManager(Passkey);

private:
    void observeQueue();

    std::shared_ptr<PaymentCommand> m_paymentCommand;
    std::shared_ptr<kits::ProductsRequest> m_productsRequest;
    // The transactions queued before this manager's latest payment was added, and
    // whether that payment's run still waits for the store.
    std::set<std::string> m_queuedBeforePayment;
    bool m_paymentAdded = false;
    static constexpr ns::MainQueueChecker kMainQueue{"TJIAPManager"};
};
