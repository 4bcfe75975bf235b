/*
 * Gives a tab bar controller its own header bar and passes title, button and search cover calls on
 * to it. The bar is created in viewDidLoad, so the methods that use it call view() first to have
 * the view loaded; without that, a call made before the controller is shown would reach a null
 * bar. Button setters taking an image name or a title give the bar a callback from weakCall, which
 * leads a tap to leftBtnClicked or rightBtnClicked in the subclass.
 */
#include "frame/root/TJTabBarController.h"

#include "frame/root/CustomNavigationViewController.h"
#include "platform/ui/NavigationController.h"

void TJTabBarController::viewDidLoad()
{
    ui::TabBarController::viewDidLoad();
    const double width = view()->frame().size.width;
    m_customHeaderBar = std::make_shared<CustomNavigationBarView>(ui::Rect{0, 0, width, kHeaderBarHeight});
    // shared_from_this needs a shared pointer already holding the controller, so the view must not
    // be loaded from a constructor.
    m_customHeaderBar->setViewController(shared_from_this());
    // Pinned: 64 high, top 0 and right 0, the view's full width.
    m_customHeaderBar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleBottomMargin);
    view()->addSubview(m_customHeaderBar);
}

void TJTabBarController::viewWillAppear(bool animated)
{
    ui::TabBarController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, ui::Animated::Yes);
}

void TJTabBarController::viewWillDisappear(bool animated)
{
    ui::TabBarController::viewWillDisappear(animated);
    // Undoes the hiding in viewWillAppear, so that the next screen in the same navigation
    // controller has its system bar.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, ui::Animated::Yes);
}

std::function<void()> TJTabBarController::weakCall(void (TJTabBarController::*method)())
{
    // The controller owns the bar, and a strong pointer stored in the bar's callback would keep
    // both alive for good. Once the controller is gone the callback does nothing.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    return [weak, method] {
        // The call through the method pointer is still virtual, so a subclass's override runs.
        if (auto self = std::dynamic_pointer_cast<TJTabBarController>(weak.lock())) ((*self).*method)();
    };
}

void TJTabBarController::setNavigationBarHidden(bool hidden, bool animated)
{
    view();
    m_customHeaderBar->setNavigationBarHidden(hidden, animated);
}

void TJTabBarController::setNavigationBarTitle(const std::string& title)
{
    view();
    m_customHeaderBar->setNavigationBarTitle(title);
}

void TJTabBarController::setNavigationBarTitleView(const ui::View::Ptr& titleView)
{
    view();
    m_customHeaderBar->setTitleCustomView(titleView);
}

void TJTabBarController::setNavigationBarLeftBtn(const ui::View::Ptr& item)
{
    view();
    m_customHeaderBar->setLeftCustomView(item);
}

void TJTabBarController::setNavigationBarRightBtn(const ui::View::Ptr& item)
{
    view();
    m_customHeaderBar->setRightCustomView(item);
}

void TJTabBarController::setNavigationBarLeftBtnWithImage(const std::string& imageName)
{
    view();
    m_customHeaderBar->setNavigationBarLeftItemWithImage(imageName, weakCall(&TJTabBarController::leftBtnClicked));
}

void TJTabBarController::setNavigationBarLeftBtnWithTitle(const std::string& title)
{
    view();
    m_customHeaderBar->setNavigationBarLeftItemWithTitle(title, weakCall(&TJTabBarController::leftBtnClicked));
}

void TJTabBarController::setNavigationBarRightBtnWithImage(const std::string& imageName)
{
    view();
    m_customHeaderBar->setNavigationBarRightItemWithImage(imageName, weakCall(&TJTabBarController::rightBtnClicked));
}

void TJTabBarController::setNavigationBarRightBtnWithTitle(const std::string& title)
{
    view();
    m_customHeaderBar->setNavigationBarRightItemWithTitle(title, weakCall(&TJTabBarController::rightBtnClicked));
}

void TJTabBarController::showSearchCoverView(const ui::View::Ptr& cover)
{
    view();
    m_customHeaderBar->showNaviSearchCoverView(cover);
}

void TJTabBarController::hideSearchCoverView(const ui::View::Ptr& cover)
{
    view();
    m_customHeaderBar->hideNaviSearchCoverView(cover);
}

void TJTabBarController::setNavigationCanDragBack(bool canDragBack)
{
    // With no navigation controller, or one of another kind, the request is dropped silently.
    if (auto nav = std::dynamic_pointer_cast<CustomNavigationViewController>(navigationController())) {
        nav->setNavigationCanDragBack(canDragBack);
    }
}
