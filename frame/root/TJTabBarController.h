#pragma once
// The base of the five-tab frame: a tab bar controller that draws its own 64-point bar
// (CustomNavigationBarView) across the top and hides the root navigation controller's
// system bar while it is on screen. Owns the drawn bar; main thread.
#include "frame/kit/CustomNavigationBarView.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/ui/TabBarController.h"

class TJTabBarController : public ui::TabBarController {
public:
    static constexpr double kHeaderBarHeight = layout::kNavigationBarHeight;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const std::shared_ptr<CustomNavigationBarView>& customHeaderBar() const { return m_customHeaderBar; }

    void setNavigationBarHidden(bool hidden, bool animated);
    void setNavigationBarTitle(const std::string& title);
    void setNavigationBarTitleView(const ui::View::Ptr& view);
    void setNavigationBarLeftBtn(const ui::View::Ptr& view);
    void setNavigationBarRightBtn(const ui::View::Ptr& view);
    void setNavigationBarLeftBtnWithImage(const std::string& imageName);
    void setNavigationBarLeftBtnWithTitle(const std::string& title);
    void setNavigationBarRightBtnWithImage(const std::string& imageName);
    void setNavigationBarRightBtnWithTitle(const std::string& title);
    void showSearchCoverView(const ui::View::Ptr& cover);
    void hideSearchCoverView(const ui::View::Ptr& cover);
    // Forwarded to the navigation controller when it is the app's root kind.
    void setNavigationCanDragBack(bool canDragBack);

    // Nothing here; subclasses answer the bar's buttons.
    virtual void leftBtnClicked() {}
    virtual void rightBtnClicked() {}
    // Hides the red dot of the personal centre's tab, where the filled tab frame shows
    // one; the personal centre asks its tab frame so without knowing the filling.
    virtual void hideRedView() {}

    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override
    {
        return ui::InterfaceOrientation::Portrait;
    }
    std::string className() const override { return "TJTabBarController"; }

private:
    // Calls `method` on this controller while it lives.
    std::function<void()> weakCall(void (TJTabBarController::*method)());

    std::shared_ptr<CustomNavigationBarView> m_customHeaderBar;
};
