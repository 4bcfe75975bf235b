/*
 * Loads the recharge packages and lays them out as a grid with the help panel beneath. Loading the
 * view starts the request; success fills dataArray and rebuilds the scroll view, while failure
 * shows a panel whose retry starts the same request again. The array behind the grid also answers
 * its taps, so a tile's index must keep matching its position there. Callbacks hold the screen
 * weakly and do nothing once it is gone.
 */
#include "purchase/recharge/QMRechargeViewController.h"

#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/LoadingFailedView.h"
#include "frame/kit/LoadingView.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "purchase/recharge/TJPaymentController.h"
#include "purchase/records/QMPurchaseListAnswer.h"

namespace {

constexpr double kTipGap = 10;
constexpr double kBarHeight = layout::kNavigationBarHeight;

} // namespace

void QMRechargeViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    requestCouponList();
}

void QMRechargeViewController::requestCouponList()
{
    kMainQueue.check();
    // A retry arrives with the failure panel still showing, so it is hidden before the loading
    // panel starts.
    setFailedViewHidden(true);
    loadingView()->startAnimating();
    // The callbacks capture a weak pointer because the screen itself holds m_request; a strong
    // capture could keep the two alive through each other.
    const std::weak_ptr<QMRechargeViewController> weak =
        std::static_pointer_cast<QMRechargeViewController>(shared_from_this());
    m_request = TJRequestManager::manager()
                    ->signalPOSTWithMatchString(kCouponListPath, nlohmann::json::object())
                    .subscribeNext(
                        [weak](const nlohmann::json& data) {
                            auto self = weak.lock();
                            if (!self) return;
                            self->loadingView()->stopAnimating();
                            // The array is replaced before initSubViews, which builds the grid
                            // from it. An empty list still builds the screen, with the help panel
                            // under a grid without packages.
                            self->dataArray =
                                QMRechargeModel::listFromJSON(QMPurchaseListAnswer(data).recharge_coupon_list);
                            self->initSubViews();
                        },
                        QMFailureShapes::failed([weak](const QMRequestFailure&) {
                            // Nothing came (the request client has told a refused code's tip).
                            if (auto self = weak.lock()) self->showLoadFailed();
                        }));
}

void QMRechargeViewController::showLoadFailed()
{
    loadingView()->stopAnimating();
    const std::weak_ptr<QMRechargeViewController> weak =
        std::static_pointer_cast<QMRechargeViewController>(shared_from_this());
    // The retry action is set before the panel is revealed, so a visible panel can already be
    // tapped.
    failedView()->clickedRefreshAgain([weak] {
        if (auto self = weak.lock()) self->requestCouponList();
    });
    setFailedViewHidden(false);
}

void QMRechargeViewController::initSubViews()
{
    kMainQueue.check();
    // A rebuild drops the whole earlier scroll view, and the old grid and panel leave the screen
    // with it.
    if (scrollView) scrollView->removeFromSuperview();
    const auto& device = ns::Device::current();
    scrollView = ui::ScrollView::create(view()->bounds());
    // The view may be the whole screen when this runs; the navigation controller sizes it.
    scrollView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    scrollView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    scrollView->setShowsVerticalScrollIndicator(false);
    view()->addSubview(scrollView);

    const std::weak_ptr<QMRechargeViewController> weak =
        std::static_pointer_cast<QMRechargeViewController>(shared_from_this());
    m_grid = TJRechargeView::initRechargeViewUseingArray(dataArray, [weak](long index) {
        auto self = weak.lock();
        // The index is checked against the array as it stands at the tap, not as it was when the
        // grid was built. With three packages, 0 to 2 pass and -1 or 3 is ignored.
        if (!self || index < 0 || static_cast<size_t>(index) >= self->dataArray.size()) return;
        auto payment = std::make_shared<TJPaymentController>();
        // The identifier must be set before the push, so that the payment screen has it when it
        // loads.
        payment->setProductId(self->dataArray[static_cast<size_t>(index)].product_id.value_or(""));
        if (auto navigation = self->navigationController()) navigation->pushViewController(payment, ui::Animated::Yes);
    });
    scrollView->addSubview(m_grid);

    m_tip = RechargeTipView::init();
    // refreshView must come before the frame is set: it measures the texts and gives the panel the
    // height that is read back below.
    m_tip->refreshView();
    const ui::Rect grid = m_grid->frame();
    // A grid ending at 300 puts the panel's top at 310, as wide as the grid.
    m_tip->setFrame({0, grid.maxY() + kTipGap, grid.size.width, m_tip->frame().size.height});
    scrollView->addSubview(m_tip);

    const double bottom = m_tip->frame().maxY();
    // The content size is set only when the panel ends below the space left under the navigation
    // bar; shorter content needs no scrolling.
    if (bottom > device.screenHeight() - kBarHeight) scrollView->setContentSize({device.screenWidth(), bottom});
}
