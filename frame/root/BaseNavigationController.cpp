/*
 * Passes the three rotation questions on to whichever screen is on top, so the answers change with
 * each push or pop. With an empty stack the base class answers instead.
 */
#include "frame/root/BaseNavigationController.h"

BaseNavigationController::Ptr BaseNavigationController::create(const ui::ViewController::Ptr& root)
{
    auto nav = std::make_shared<BaseNavigationController>();
    // A null root is allowed and leaves the stack empty; screens can still be set or pushed later.
    if (root) nav->setViewControllers({root}, ui::Animated::No);
    return nav;
}

bool BaseNavigationController::shouldAutorotate() const
{
    auto top = topViewController();
    return top ? top->shouldAutorotate() : ui::NavigationController::shouldAutorotate();
}

unsigned BaseNavigationController::supportedInterfaceOrientations() const
{
    auto top = topViewController();
    return top ? top->supportedInterfaceOrientations() : ui::NavigationController::supportedInterfaceOrientations();
}

ui::InterfaceOrientation BaseNavigationController::preferredInterfaceOrientationForPresentation() const
{
    auto top = topViewController();
    return top ? top->preferredInterfaceOrientationForPresentation()
               : ui::NavigationController::preferredInterfaceOrientationForPresentation();
}
