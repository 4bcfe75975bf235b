#pragma once
// An earlier store purchase class, kept beside the live manager: buys one product by
// its identifier, observes the payment queue and tells the user about the outcome with
// its own alerts. Unlike the live manager it reads no receipt, sends nothing to the
// book server and finishes a purchased transaction at once. Nothing makes it observe
// the queue at start (it would finish purchases the server never verified).
// One instance serves the process; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/kits/PaymentQueue.h"
#include "platform/kits/ProductsRequest.h"

#include <memory>
#include <string>

// Hears the outcome of a purchase.
class TransactionDelegate {
public:
    virtual ~TransactionDelegate() = default;
    virtual void transactionFailed() {}
    // A purchase finished: the transaction, and true once it left the queue.
    virtual void transactionDidSuccess(const kits::PaymentTransaction::Ptr& /*transaction*/, bool /*completed*/) {}
};

class QMIAPaying : public kits::PaymentTransactionObserver,
                   public kits::ProductsRequestDelegate,
                   public std::enable_shared_from_this<QMIAPaying> {
    struct Passkey {};

public:
    static constexpr const char* kAlertTitle = "温馨提示";
    static constexpr const char* kCloseTitle = "关闭";
    static constexpr const char* kNotAllowed = "不允许应用程序内购买";
    static constexpr const char* kRecovering = "正在恢复未完成的交易";
    static constexpr const char* kFailed = "购买失败,请重新尝试购买";
    static constexpr const char* kNoProductId = "productId有异常,购买凭证失败";
    static constexpr const char* kNoProduct = "无法获取产品信息，购买失败";

    static const std::shared_ptr<QMIAPaying>& shareInstance();
    // A fresh one on the default queue of now (tests; the app uses shareInstance).
    static std::shared_ptr<QMIAPaying> create() { kMainQueue.check(); return std::make_shared<QMIAPaying>(Passkey{}); }
    explicit QMIAPaying(Passkey);
    ~QMIAPaying() override;

    std::shared_ptr<kits::PaymentQueue> paymentQueue;
    bool isChecking = false;
    std::weak_ptr<TransactionDelegate> delegate;

    bool canMakePay() const;
    void checkNotCompletedTranstions();
    void buy(const std::string& productId);
    void requestProductData(const std::string& productId);

    void productsRequestDidReceiveResponse(kits::ProductsRequest& request, const kits::ProductsResponse& response) override;
    void requestDidFailWithError(kits::ProductsRequest& request, const std::string& error) override;
    void paymentQueueUpdatedTransactions(kits::PaymentQueue& queue,
                                         const std::vector<kits::PaymentTransaction::Ptr>& transactions) override;
    void completeTransaction(const kits::PaymentTransaction::Ptr& transaction);
    void failedTransaction(const kits::PaymentTransaction::Ptr& transaction);
    void restoreTransaction(const kits::PaymentTransaction::Ptr& transaction);

    // Alerts "温馨提示" with `message` and one button "关闭".
    static void showAlert(const std::string& message);

private:
    void observe();
    void stopObserving();
    std::shared_ptr<kits::ProductsRequest> m_request;
    static constexpr ns::MainQueueChecker kMainQueue{"QMIAPaying"};
};
