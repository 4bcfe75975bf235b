#include "frame/root/CustomNavigationViewController.h"

#include "platform/ui/NavigationBar.h"

CustomNavigationViewController::Ptr CustomNavigationViewController::create(const ui::ViewController::Ptr& root)
{
    auto nav = std::make_shared<CustomNavigationViewController>();
    if (root) nav->setViewControllers({root}, ui::Animated::No);
    return nav;
}

void CustomNavigationViewController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    // The bar counts as shown, so pushed screens find it in place; only its view is
    // hidden under the tab bar controller's own bar.
    setNavigationBarHidden(false, ui::Animated::No);
    navigationBar()->setHidden(true);
}
