#pragma once
// The recharge centre "充值": the server's currency packages as a grid of tiles above
// the help panel, in one scroll view. A tile opens the payment screen for its package's
// store product identifier. The list is asked for once, when the screen loads; a list
// that does not come (a transport failure, or a result code the request client refused
// after its tip) shows the load-failed panel, whose retry asks again. Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Disposable.h"
#include "platform/ui/ScrollView.h"
#include "purchase/recharge/QMRechargeModel.h"
#include "purchase/recharge/RechargeTipView.h"
#include "purchase/recharge/TJRechargeView.h"

#include <memory>
#include <vector>

class QMRechargeViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "充值";
    static constexpr const char* kCouponListPath = QMServerPaths::kRechargeCouponList;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::vector<QMRechargeModel> dataArray;

    void viewDidLoad() override;
    // The grid and the help panel from dataArray.
    void initSubViews();
    // Asks for the package list (again, from the load-failed panel).
    void requestCouponList();

    const std::shared_ptr<TJRechargeView>& rechargeView() const { kMainQueue.check(); return m_grid; }
    const std::shared_ptr<RechargeTipView>& tipView() const { kMainQueue.check(); return m_tip; }

    std::string className() const override { return "QMRechargeViewController"; }

private:
    void showLoadFailed();

    std::shared_ptr<TJRechargeView> m_grid;
    std::shared_ptr<RechargeTipView> m_tip;
    sig::Disposable m_request;
    static constexpr ns::MainQueueChecker kMainQueue{"QMRechargeViewController"};
};
