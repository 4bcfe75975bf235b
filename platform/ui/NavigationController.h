#pragma once
// A stack of screens: the top one's view fills the content area under the navigation
// bar. Push and pop slide over 0.3 s by the clock (or, on request, run a layer
// transition over the whole view instead); the stack changes at once, the
// disappear/appear calls follow the platform's order (the leaving screen's will-
// disappear, the coming one's will-appear, then after the animation did-disappear and
// did-appear) and a completion runs after the animation. The bar can hide and show
// animated; a swipe from the left edge pops when the back-swipe switch is on. Owns its
// screens (as children) and its bar. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class PanGestureRecognizer;

class NavigationController : public ViewController {
public:
    using Ptr = std::shared_ptr<NavigationController>;

    static constexpr double kPushDuration = 0.3;
    static constexpr double kBarDuration = 0.25;
    // A swipe that starts this close to the left edge and travels a third of the width pops.
    static constexpr double kBackSwipeEdge = 30;

    static Ptr create(const ViewController::Ptr& root = nullptr);
    NavigationController() = default;

    // The stack, bottom first.
    const std::vector<ViewController::Ptr>& viewControllers() const { kMainQueue.check(); return m_stack; }
    void setViewControllers(std::vector<ViewController::Ptr> controllers, Animated animated, Completion completion = {});
    ViewController::Ptr topViewController() const { kMainQueue.check(); return m_stack.empty() ? nullptr : m_stack.back(); }
    // The top screen, or the screen it presents.
    ViewController::Ptr visibleViewController() const;

    // A screen already in a stack, or a navigation controller, is refused (with a message).
    void pushViewController(const ViewController::Ptr& controller, Animated animated, Completion completion = {});
    // Pushes with a layer transition of the whole view instead of the slide.
    void pushViewController(const ViewController::Ptr& controller, const Transition& transition);
    // The popped screen; nothing when only the root is left.
    ViewController::Ptr popViewController(Animated animated, Completion completion = {});
    ViewController::Ptr popViewController(const Transition& transition);
    // The popped screens, bottom first; nothing when `controller` is not in the stack.
    std::vector<ViewController::Ptr> popToViewController(const ViewController::Ptr& controller, Animated animated, Completion completion = {});
    std::vector<ViewController::Ptr> popToRootViewController(Animated animated, Completion completion = {});
    bool isTransitioning() const;

    const std::shared_ptr<NavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { kMainQueue.check(); return m_barHidden; }
    void setNavigationBarHidden(bool hidden, Animated animated = Animated::No);

    // The back-swipe switch.
    bool isInteractivePopEnabled() const { kMainQueue.check(); return m_interactivePop; }
    void setInteractivePopEnabled(bool enabled) { kMainQueue.check(); m_interactivePop = enabled; }
    const std::shared_ptr<PanGestureRecognizer>& interactivePopGestureRecognizer() const { kMainQueue.check(); return m_popGesture; }

    // Told before and after a screen becomes the top one.
    std::function<void(NavigationController&, const ViewController::Ptr&, bool animated)> willShowViewController;
    std::function<void(NavigationController&, const ViewController::Ptr&, bool animated)> didShowViewController;

    // Where the top screen's view goes: under the bar unless the bar is hidden or translucent.
    Rect contentFrame();

    ViewController::Ptr childViewControllerForStatusBar() const override { kMainQueue.check(); return topViewController(); }
    std::string className() const override { return "NavigationController"; }
    void loadView() override;

protected:
    std::vector<ViewController::Ptr> appearanceChildren() const override;

private:
    struct Pending;
    enum class Kind { Push, Pop, Replace };
    void transition(ViewController::Ptr from, ViewController::Ptr to, std::vector<ViewController::Ptr> removed, Kind kind,
                    bool animated, std::optional<Transition> layer, Completion completion);
    void finishPending();
    void layoutContent();
    void backSwipe();

    std::vector<ViewController::Ptr> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    View::Ptr m_container;
    bool m_barHidden = false;
    bool m_interactivePop = true;
    std::shared_ptr<PanGestureRecognizer> m_popGesture;
    std::shared_ptr<Pending> m_pending;
    static constexpr ns::MainQueueChecker kMainQueue{"NavigationController"};
};

} // namespace ui
