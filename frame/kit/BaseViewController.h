#pragma once
// The older screen base with its own bar view plus the loading and load-failed panels
// of the newer base (made on first read); it styles the hosting bar as well. Main thread.
#include "frame/kit/CustomViewController.h"
#include "frame/kit/LoadingFailedView.h"
#include "frame/kit/LoadingView.h"

class BaseViewController : public CustomViewController {
public:
    void viewDidLoad() override;
    // Fades the loading panel out.
    void viewDidDisappear(bool animated) override;

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
    ui::StatusBarAnimation preferredStatusBarUpdateAnimation() const override { return ui::StatusBarAnimation::None; }
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override
    {
        return ui::InterfaceOrientation::Portrait;
    }
    // The scene of that identifier in the storyboard "Main" (nullptr when unknown).
    ui::ViewController::Ptr getViewControllerWithStoryboardID(const std::string& identifier);

    bool prefersStatusBarHidden() const override { return m_statusBarHidden; }
    bool statusBarHidden() const { return m_statusBarHidden; }
    // Asks for a status-bar update only when the value changes.
    void setStatusBarHidden(bool hidden);
    const std::shared_ptr<LoadingView>& loadingView();
    const std::shared_ptr<LoadingFailedView>& failedView();
    // true: the load-failed panel leaves its superview; false: it goes on the key window.
    void setFailedViewHidden(bool hidden);

    std::string className() const override { return "BaseViewController"; }

private:
    bool m_statusBarHidden = false;
    std::shared_ptr<LoadingView> m_loadingView;
    std::shared_ptr<LoadingFailedView> m_failedView;
};
