#pragma once
// The payment screen "充值中心": pays for one currency package (productId, set by the
// recharge centre) through the platform store with its own TJIAPManager, offers to
// recover a purchase that was never finished, sends the store receipt to the server
// ("recharge/verify_recharge") and, once the server credited it, stores the updated
// reader and opens the recharge complete screen. Its footer shows the reader's name
// and balance. An Alipay branch serves any row but the first (this build lists one).
//
// The bought transaction is finished only once the server answered "100000",
// "330003" or "330008"; any other answer, a transport failure or a missing receipt
// keeps it in the store's queue, and the next tap offers it again. A verification whose
// answer is lost or unreadable may have been credited: the reader is told only that it is
// not known yet, never success nor failure. After "330003" (this
// reader had it credited before) the reader record is fetched again and stored, so the
// footer shows the credit; the screen stays. While the store or the verification is
// under way the view ignores touches behind the loading panel; every run ends, so the
// screen is always given back. Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJTableviewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Command.h"
#include "platform/signal/Disposable.h"
#include "purchase/recharge/TJIAPManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TJPaymentController : public TJTableviewController {
public:
    using PayCommand = sig::Command<TJIAPManager::Transaction, nlohmann::json>;

    static constexpr const char* kTitle = "充值中心";
    static constexpr const char* kHeaderTitle = "支付方式";
    static constexpr const char* kCellIdentifier = "TJLeftImageCell";
    static constexpr const char* kHeaderIdentifier = "TJTableHeaderView";
    static constexpr const char* kFooterIdentifier = "TJPayFooterView";
    static constexpr double kRowHeight = 44;
    static constexpr double kHeaderHeight = 43;
    static constexpr double kFooterHeight = 80;

    static constexpr const char* kAlertTitle = "温馨提示";
    static constexpr const char* kRecoverMessage = "检测到您之前有未完成的订单，恢复订单不会重复扣费，是否恢复？";
    static constexpr const char* kConnectingMessage = "正在连接App Store，请勿退出";
    static constexpr const char* kRechargingMessage = "正在充值，请勿退出";
    static constexpr const char* kSuccessMessage = "充值成功";
    static constexpr const char* kSuccessCode = "100000";
    static constexpr const char* kNothingNewCode = "330003";
    static constexpr const char* kOtherReaderCode = "330008";
    static constexpr const char* kAlipayOrderPath = QMServerPaths::kAlipayOrder;
    static constexpr const char* kMyInfoPath = QMServerPaths::kMyInfo;

    std::string productId;
    std::vector<std::string> titleArray;
    std::vector<std::string> imageArray;
    std::shared_ptr<TJIAPManager> iAPManager;
    std::shared_ptr<PayCommand> payCommand;
    bool payStyle = true;

    void setProductId(std::string id) { kMainQueue.check(); productId = std::move(id); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    double heightForHeaderInSection(ui::TableView&, int) override { return kHeaderHeight; }
    double heightForFooterInSection(ui::TableView&, int) override { return kFooterHeight; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // The App Store flow of the first row, and the Alipay branch of any other.
    void payWithAppStore();
    void payWithAlipay();
    // Sends the store receipt for `transaction`; the reader information once credited.
    sig::Signal<nlohmann::json> verifyRechargeWithTransaction(const TJIAPManager::Transaction& transaction);
    sig::Signal<nlohmann::json> paymentSuccessWithPersonalInfo();

    // Test hook: runs after the server answered a verification and before the
    // transaction is finished; returning false stops there, as if the app had died.
    static void setBeforeFinishHookForTesting(std::function<bool()> hook);

    std::string className() const override { return "TJPaymentController"; }

private:
    void wireCommands();
    void updateInteraction();
    void showRecoveryAlert(const TJIAPManager::Transaction& transaction);
    void handleAlipayResult(const nlohmann::json& result);
    // Sets and stores the shared reader record from a reader information dictionary.
    static void storeReaderInformation(const nlohmann::json& info);
    // After "330003": fetches the reader record, stores it and redraws the footer; sends
    // nothing and completes, also when the fetch fails.
    sig::Signal<nlohmann::json> refreshReaderAfterEarlierCredit();

    bool m_storeRunning = false;
    bool m_payRunning = false;
    bool m_checking = false;
    sig::Disposable m_restoreCheck;
    static constexpr ns::MainQueueChecker kMainQueue{"TJPaymentController"};
};
