#pragma once
// The navigation controller around the gender choice (and the login screen pushed from
// it): rotation answers are those of its top screen. Owns its stack; main thread.
#include "platform/ui/NavigationController.h"

class BaseNavigationController : public ui::NavigationController {
public:
    using Ptr = std::shared_ptr<BaseNavigationController>;
    static Ptr create(const ui::ViewController::Ptr& root);

    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    void setNavigationCanDragBack(bool canDragBack) { setInteractivePopEnabled(canDragBack); }

    std::string className() const override { return "BaseNavigationController"; }
};
