#pragma once
// A screen: owns its view (made on first use: loadView, then viewDidLoad), hears the
// appear and disappear calls (also when another screen is pushed on top of it or
// presented over it, and when the window's root is swapped), holds its child
// controllers, its navigation and tab bar items, the screen it presents modally, and
// what should end with it (observers, timers). A container forwards the appearance
// calls to the children whose views it shows. Held by std::shared_ptr; parents and
// presenters are weak. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class NavigationController;
class TabBarController;
class Window;

// Whether a change is animated: `nav->pushViewController(screen, Animated::Yes)`.
enum class Animated : bool { No = false, Yes = true };

enum class StatusBarStyle { Default, LightContent };
enum class StatusBarAnimation { None, Fade, Slide };

enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1u << 0,
    InterfaceOrientationMaskPortraitUpsideDown = 1u << 1,
    InterfaceOrientationMaskLandscapeLeft = 1u << 2,
    InterfaceOrientationMaskLandscapeRight = 1u << 3,
    InterfaceOrientationMaskAll = 0xFu,
};

// How a presented screen covers the one under it: full screen (the one under
// disappears) or over it (an alert, a sheet: the one under stays on screen).
enum class ModalPresentationStyle { FullScreen, OverFullScreen };

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    using Ptr = std::shared_ptr<ViewController>;
    using Completion = std::function<void()>;

    ViewController() = default;
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, loaded on first read.
    const View::Ptr& view();
    bool isViewLoaded() const { kMainQueue.check(); return m_view != nullptr; }
    void loadViewIfNeeded() { kMainQueue.check(); (void)view(); }
    // Makes the view: the first view of the nib named nibName() when one is set and
    // registered, otherwise a plain view of the screen's size. Overrides call setView.
    virtual void loadView();
    virtual void viewDidLoad() {}
    void setView(View::Ptr view);
    const std::string& nibName() const { kMainQueue.check(); return m_nibName; }
    void setNibName(std::string name) { kMainQueue.check(); m_nibName = std::move(name); }

    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // After the view has laid out its subviews (and they theirs): frames are final here.
    virtual void viewDidLayoutSubviews() {}

    // Appearance transitions, for containers: begin sends will-(dis)appear, end sends
    // did-(dis)appear; a call that would repeat the present state is dropped. The calls
    // go on to the children appearanceChildren() names.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    AppearanceState appearanceState() const { kMainQueue.check(); return m_appearance; }
    bool isVisible() const { kMainQueue.check(); return m_appearance == AppearanceState::Appeared; }

    // The title; also the navigation item's and the tab bar item's when they have none.
    const std::optional<std::string>& title() const { kMainQueue.check(); return m_title; }
    void setTitle(std::optional<std::string> title);
    const NavigationItem::Ptr& navigationItem();
    const TabBarItem::Ptr& tabBarItem();
    void setTabBarItem(TabBarItem::Ptr item);

    // Child controllers. add/remove do not touch views: the caller adds the child's view
    // and calls didMoveToParentViewController / willMoveToParentViewController(nullptr).
    void addChildViewController(const Ptr& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const Ptr& /*parent*/) {}
    virtual void didMoveToParentViewController(const Ptr& /*parent*/) {}
    const std::vector<Ptr>& childViewControllers() const { kMainQueue.check(); return m_children; }
    Ptr parentViewController() const { kMainQueue.check(); return m_parent.lock(); }
    // The nearest navigation or tab bar controller up the parents.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Modal screens: the presented screen's view covers the window above this screen's
    // root (slides up over 0.3 s when animated); completion after it is on screen.
    void presentViewController(const Ptr& controller, Animated animated, Completion completion = {});
    // Dismisses the screen this one presents, or (when it presents none) this screen
    // itself from its presenter; completion after it is gone.
    void dismissViewController(Animated animated, Completion completion = {});
    Ptr presentedViewController() const { kMainQueue.check(); return m_presented; }
    // The screen that presented this one, or the one of the nearest presented parent.
    Ptr presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle() const { kMainQueue.check(); return m_modalStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { kMainQueue.check(); m_modalStyle = style; }
    static constexpr double kPresentDuration = 0.3;

    // Status bar wishes; setNeedsStatusBarAppearanceUpdate makes the application apply
    // those of the screen on top.
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual StatusBarStyle preferredStatusBarStyle() const { kMainQueue.check(); return StatusBarStyle::Default; }
    virtual StatusBarAnimation preferredStatusBarUpdateAnimation() const { kMainQueue.check(); return StatusBarAnimation::Fade; }
    void setNeedsStatusBarAppearanceUpdate();
    // The child whose status bar wishes count instead of this one's (containers).
    virtual Ptr childViewControllerForStatusBar() const { return nullptr; }

    // Orientation wishes. The screen here is always portrait; screens answer these for
    // the containers that ask them.
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const { kMainQueue.check(); return InterfaceOrientationMaskPortrait; }
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const { kMainQueue.check(); return InterfaceOrientation::Portrait; }

    // What should end with the screen: observer tokens, timers, subscriptions. The
    // teardown blocks run, last first, when the screen goes away.
    void keepUntilDealloc(std::shared_ptr<const void> object) { kMainQueue.check(); m_kept.push_back(std::move(object)); }
    void onDealloc(std::function<void()> teardown) { kMainQueue.check(); m_teardowns.push_back(std::move(teardown)); }

    // Responder chain: the view's superview, else the parent, else the presenter.
    std::shared_ptr<Responder> nextResponder() const override;

    virtual std::string className() const { return "ViewController"; }

protected:
    // The children that hear this controller's appearance calls: by default those whose
    // views lie inside this controller's view.
    virtual std::vector<Ptr> appearanceChildren() const;

private:
    friend class Window;
    void setParent(const Ptr& parent) { m_parent = parent; }
    // The presenter that does the work: the root of this screen's parents, or the top
    // of the chain of screens already presented from it.
    Ptr presentationHost();
    void finishDismissal(const Ptr& presented, bool animated, Completion completion);
    // Takes every screen presented over this one's root away at once (the root is being
    // replaced): they disappear, this one does not appear again.
    void takeAwayPresentedScreens();

    View::Ptr m_view;
    std::string m_nibName;
    std::optional<std::string> m_title;
    NavigationItem::Ptr m_navigationItem;
    TabBarItem::Ptr m_tabBarItem;
    std::weak_ptr<ViewController> m_parent;
    std::vector<Ptr> m_children;
    Ptr m_presented;
    std::weak_ptr<ViewController> m_presenting;
    ModalPresentationStyle m_modalStyle = ModalPresentationStyle::FullScreen;
    AppearanceState m_appearance = AppearanceState::Disappeared;
    bool m_appearanceAnimated = false;
    bool m_loading = false;
    std::vector<std::shared_ptr<const void>> m_kept;
    std::vector<std::function<void()>> m_teardowns;
    static constexpr ns::MainQueueChecker kMainQueue{"ViewController"};
};

} // namespace ui
