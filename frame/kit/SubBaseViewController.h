#pragma once
// The base of nearly every screen: styles the hosting navigation bar (black, bar colour,
// opaque) and puts a back button, a white title and an optional right button into the
// screen's navigation item; light grey background; portrait only; light status bar that
// a screen may hide; a loading panel, a load-failed panel with retry (both on the key
// window) and a centred grey empty-list text. Owns its panels and label. Main thread.
#include "frame/kit/LoadingFailedView.h"
#include "frame/kit/LoadingView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/base/Image.h"

#include <memory>
#include <string>

class SubBaseViewController : public ui::ViewController {
public:
    static constexpr const char* kBackImageName = "Left_Back";
    static constexpr const char* kStoryboardName = "Main";

    SubBaseViewController() = default;

    // Lifecycle: a subclass overriding these calls the base first.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Takes the load-failed panel off the window.
    void viewWillDisappear(bool animated) override;
    // Fades the loading panel out.
    void viewDidDisappear(bool animated) override;

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
    bool prefersStatusBarHidden() const override { return m_statusBarHidden; }
    ui::StatusBarAnimation preferredStatusBarUpdateAnimation() const override { return ui::StatusBarAnimation::None; }
    bool statusBarHidden() const { return m_statusBarHidden; }
    // Asks for a status-bar update only when the value changes.
    void setStatusBarHidden(bool hidden);

    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override
    {
        return ui::InterfaceOrientation::Portrait;
    }

    // Made on first read and kept for the screen's life.
    const std::shared_ptr<ui::Label>& noneRecordLabel();
    void setNoneRecordLabel(std::shared_ptr<ui::Label> label) { m_noneRecordLabel = std::move(label); }
    // 170 x 155 on phones, 210 x 192 on tablets, centred on the screen.
    const std::shared_ptr<LoadingFailedView>& failedView();
    void setFailedView(std::shared_ptr<LoadingFailedView> view) { m_failedView = std::move(view); }
    const std::shared_ptr<LoadingView>& loadingView();
    void setLoadingView(std::shared_ptr<LoadingView> view) { m_loadingView = std::move(view); }

    // Shows `message` in the empty-list label, which covers the whole view, in front.
    virtual void showMessageTip(const std::string& message);
    // The scene of that identifier in the storyboard "Main" (nullptr when unknown).
    ui::ViewController::Ptr getViewControllerWithStoryboardID(const std::string& identifier);

    // A 44 x 44 image button at the left of the navigation item calling leftBtnClicked().
    virtual void setLeftBtnWith(const std::string& imageName);
    // Pops this screen, animated.
    virtual void leftBtnClicked();
    // A green 70 x 44 text button (disabled: RGB 71/115/99) at the right calling rightBtnClicked().
    virtual void setRightBtnWith(const std::string& title);
    // A white-tinted image item at the right calling rightBtnClicked().
    virtual void setRightBtnImage(ui::Image::Ptr image);
    // Nothing; screens with a right button override it.
    virtual void rightBtnClicked() {}
    // A white 16-point centred label (120 x 44) as the navigation item's title view.
    virtual void setNavigationBarTitle(const std::string& title);
    // true: the load-failed panel leaves its superview; false: it goes on the key window.
    virtual void setFailedViewHidden(bool hidden);
    // Hides or shows the image views directly inside the navigation bar (its bottom line).
    virtual void setNavigationBarBottomLineHidden(bool hidden);

    std::string className() const override { return "SubBaseViewController"; }

protected:
    // The styling of the hosting navigation bar; run again whenever the screen appears,
    // because a screen may load its view before it is pushed.
    void styleNavigationBar();

private:
    bool m_statusBarHidden = false;
    std::shared_ptr<LoadingView> m_loadingView;
    std::shared_ptr<LoadingFailedView> m_failedView;
    std::shared_ptr<ui::Label> m_noneRecordLabel;
};
