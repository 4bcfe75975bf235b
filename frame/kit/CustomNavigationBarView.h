#pragma once
// The drawn navigation bar of the tab bar controller: a 64-point strip in the bar colour
// (20-point status band, 44-point row) with a left item, a centred title and a right
// item, found among its subviews by tag (100, 200, 300). Can be covered by a search
// strip and hidden. Owned by its controller's view; main thread.
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

class CustomNavigationBarView : public ui::View {
public:
    using Action = std::function<void()>;
    static constexpr int kLeftTag = 100;
    static constexpr int kRightTag = 200;
    static constexpr int kTitleTag = 300;
    static constexpr double kAnimationDuration = 0.25;

    explicit CustomNavigationBarView(ui::Rect frame);

    void setNavigationBarLeftItemWithImage(const std::string& imageName, Action action);
    void setNavigationBarLeftItemWithTitle(const std::string& title, Action action);
    void setNavigationBarRightItemWithImage(const std::string& imageName, Action action);
    void setNavigationBarRightItemWithTitle(const std::string& title, Action action);
    void setLeftCustomView(const ui::View::Ptr& view);
    void setRightCustomView(const ui::View::Ptr& view);
    void setNavigationBarTitle(const std::string& title);
    void setTitleCustomView(const ui::View::Ptr& view);

    // The subview holding tag 100, 200 or 300, or nothing.
    ui::View::Ptr leftCustomView() const { return slot(kLeftTag); }
    ui::View::Ptr rightCustomView() const { return slot(kRightTag); }
    ui::View::Ptr titleView() const { return slot(kTitleTag); }

    // A custom button with the bundle image / a title sized to it in the default font at
    // 15 points (within 100 x 59), green; calls `action` on touch-up inside.
    static std::shared_ptr<ui::Button> getBtnWithImage(const std::string& imageName, Action action);
    static std::shared_ptr<ui::Button> getBtnWithTitle(const std::string& title, Action action);

    // The search strip fades in over the bar (others hidden when it ends) / fades out and
    // leaves (others shown again).
    void showNaviSearchCoverView(const ui::View::Ptr& cover);
    void hideNaviSearchCoverView(const ui::View::Ptr& cover);
    // Hiding collapses the bar to height 0; showing restores the full 64-point height.
    void setNavigationBarHidden(bool hidden, bool animated);

    std::shared_ptr<ui::ViewController> viewController() const { return m_viewController.lock(); }
    void setViewController(const std::shared_ptr<ui::ViewController>& controller) { m_viewController = controller; }
    // The title view handed to the bar (kept; the bar shows what holds tag 300).
    const ui::View::Ptr& storedTitleView() const { return m_titleView; }
    void setTitleView(ui::View::Ptr view) { m_titleView = std::move(view); }

    std::string className() const override { return "CustomNavigationBarView"; }

private:
    ui::View::Ptr slot(int tag) const;
    void replaceSlot(int tag, const ui::View::Ptr& view);

    std::weak_ptr<ui::ViewController> m_viewController;
    ui::View::Ptr m_titleView;
    double m_fullHeight;
};
