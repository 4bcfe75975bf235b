/*
 * Gives a screen its own navigation bar view, created in viewDidLoad(), and forwards the bar calls
 * to it. Each forwarder first calls view(), which loads the screen and so creates the bar, letting
 * subclasses configure it before the screen is shown. Taps on image and title items come back
 * through weakCall() to the virtual click methods.
 */
#include "frame/kit/CustomViewController.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/ui/NavigationController.h"

void CustomViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_customView = std::make_shared<CustomNavigationBarView>(ui::Rect{{0, 0}, {view()->frame().size.width, layout::kNavigationBarHeight}});
    m_customView->setViewController(shared_from_this());
    // The bar follows the view's width and keeps its height and its place at the top.
    m_customView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleBottomMargin);
    view()->addSubview(m_customView);
}

// Wraps a member function for a button to hold. The controller owns the bar, the bar its buttons
// and they the action, so a strong capture would form a cycle that never frees the screen. The
// call does nothing once the controller is gone, and a virtual method still reaches the subclass
// override.
std::function<void()> CustomViewController::weakCall(void (CustomViewController::*method)())
{
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    return [weak, method] {
        if (auto self = std::dynamic_pointer_cast<CustomViewController>(weak.lock())) ((*self).*method)();
    };
}

void CustomViewController::setNavigationBarHidden(bool hidden, bool animated)
{
    // Called for its side effect: m_customView is null until viewDidLoad() has run. The other
    // forwarders rely on the same step.
    view();
    m_customView->setNavigationBarHidden(hidden, animated);
}

void CustomViewController::setNavigationBarTitle(const std::string& title)
{
    view();
    m_customView->setNavigationBarTitle(title);
}

void CustomViewController::setNavigationBarTitleView(const ui::View::Ptr& titleView)
{
    view();
    m_customView->setTitleCustomView(titleView);
}

// The item is used as it is and is not wired to leftBtnClicked(); a caller wanting taps must
// attach its own action.
void CustomViewController::setNavigationBarLeftBtn(const ui::View::Ptr& item)
{
    view();
    m_customView->setLeftCustomView(item);
}

void CustomViewController::setNavigationBarLeftBtnWithImage(const std::string& imageName)
{
    view();
    m_customView->setNavigationBarLeftItemWithImage(imageName, weakCall(&CustomViewController::leftBtnClicked));
}

void CustomViewController::setNavigationBarLeftBtnWithTitle(const std::string& title)
{
    view();
    m_customView->setNavigationBarLeftItemWithTitle(title, weakCall(&CustomViewController::leftBtnClicked));
}

void CustomViewController::setNavigationBarRightBtn(const ui::View::Ptr& item)
{
    view();
    m_customView->setRightCustomView(item);
}

void CustomViewController::setNavigationBarRightBtnWithImage(const std::string& imageName)
{
    view();
    m_customView->setNavigationBarRightItemWithImage(imageName, weakCall(&CustomViewController::rightBtnClicked));
}

void CustomViewController::setNavigationBarRightBtnWithTitle(const std::string& title)
{
    view();
    m_customView->setNavigationBarRightItemWithTitle(title, weakCall(&CustomViewController::rightBtnClicked));
}

void CustomViewController::showSearchCoverView(const ui::View::Ptr& cover)
{
    view();
    m_customView->showNaviSearchCoverView(cover);
}

void CustomViewController::hideSearchCoverView(const ui::View::Ptr& cover)
{
    view();
    m_customView->hideNaviSearchCoverView(cover);
}

void CustomViewController::setNavigationCanDragBack(bool canDragBack)
{
    // Only the app's own navigation controllers (a layer up) answer this; they switch
    // the back-swipe, which is what it comes to here.
    auto navigation = navigationController();
    if (!navigation) return;
    const std::string kind = navigation->className();
    // The match is on the exact class name, so a subclass reporting another name is left alone, as
    // is a screen outside any navigation controller.
    if (kind == "CustomNavigationViewController" || kind == "BaseNavigationController")
        navigation->setInteractivePopEnabled(canDragBack);
}
