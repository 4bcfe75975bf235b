#pragma once
// The root navigation controller of the app once a reader exists: its first screen is
// the five-tab bar controller, every other screen is pushed onto it. The system bar is
// hidden at load (the tab bar controller draws its own); pushed screens show it again.
// Owns its stack; main thread.
#include "platform/ui/NavigationController.h"

class CustomNavigationViewController : public ui::NavigationController {
public:
    using Ptr = std::shared_ptr<CustomNavigationViewController>;
    static Ptr create(const ui::ViewController::Ptr& root);

    void viewDidLoad() override;
    // Switches the back swipe from the left edge.
    void setNavigationCanDragBack(bool canDragBack) { setInteractivePopEnabled(canDragBack); }

    std::string className() const override { return "CustomNavigationViewController"; }
};
