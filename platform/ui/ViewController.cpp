/*
 * Gives a screen controller its life: it makes the view on first use, hands appearance calls down
 * to contained children, and presents or dismisses screens over one another. Controllers are
 * linked in two ways, parent to child and presenter to presented, and the second chain starts at
 * the topmost parent. An appearance change is a begin followed by an end, and the state that begin
 * stores decides what end reports. Presenting and dismissing put a slide between the two when
 * animated inside a window; otherwise both run within the call.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>

namespace ui {

ViewController::~ViewController()
{
    // Last registered runs first, so a teardown can still rely on what was set up before it. The
    // controller is already being destroyed here, so a teardown must not call shared_from_this(),
    // which would throw.
    for (auto it = m_teardowns.rbegin(); it != m_teardowns.rend(); ++it)
        if (*it) (*it)();
    // Released after the teardowns, which may still use what is kept.
    m_kept.clear();
}

// While loadView() runs, m_loading stops a nested call from loading again; that call gets a null
// view until setView() has run.
const View::Ptr& ViewController::view()
{
    kMainQueue.check();
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        // Covers an override of loadView() that sets no view.
        if (!m_view) setView(View::create(Rect{0, 0, ns::Device::current().screenWidth(), ns::Device::current().screenHeight()}));
        // Cleared before viewDidLoad(), where view() already returns the finished view.
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

// A nib that yields no view falls through to the plain white, screen-sized one.
void ViewController::loadView()
{
    kMainQueue.check();
    if (!m_nibName.empty()) {
        if (auto view = Nib::load(m_nibName)) {
            setView(view);
            return;
        }
    }
    auto& device = ns::Device::current();
    auto view = View::create(Rect{0, 0, device.screenWidth(), device.screenHeight()});
    view->setBackgroundColor(Color::white());
    setView(view);
}

void ViewController::setView(View::Ptr view)
{
    kMainQueue.check();
    // The old view must forget this controller, or its responder chain would still lead here and
    // isControllerView() would stay true.
    if (m_view) m_view->setNextResponderOwner({});
    m_view = std::move(view);
    if (m_view) m_view->setNextResponderOwner(weak_from_this());
}

// Does nothing when the controller is already in the wanted state or on its way there, so repeated
// calls send no second callback. A change of direction midway is accepted: Appearing goes straight
// to Disappearing. The controller hears before its children.
void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    kMainQueue.check();
    if (appearing) {
        if (m_appearance == AppearanceState::Appeared || m_appearance == AppearanceState::Appearing) return;
        loadViewIfNeeded();
        m_appearance = AppearanceState::Appearing;
        m_appearanceAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == AppearanceState::Disappeared || m_appearance == AppearanceState::Disappearing) return;
        m_appearance = AppearanceState::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
    for (auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

// Finishes whichever transition is under way, with the animated flag that begin stored. With none
// under way it returns before reaching the children, so an extra call is harmless.
void ViewController::endAppearanceTransition()
{
    kMainQueue.check();
    if (m_appearance == AppearanceState::Appearing) {
        m_appearance = AppearanceState::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == AppearanceState::Disappearing) {
        m_appearance = AppearanceState::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    for (auto& child : appearanceChildren()) child->endAppearanceTransition();
}

// Picks the children whose loaded view lies inside this controller's view; the others get no
// appearance calls from here. The result is a separate list, so a callback may add or remove
// children while the caller loops over it.
std::vector<ViewController::Ptr> ViewController::appearanceChildren() const
{
    std::vector<Ptr> shown;
    if (!m_view) return shown;
    for (auto& child : m_children) {
        if (child->isViewLoaded() && child->m_view != m_view && child->m_view->isDescendantOf(*m_view))
            shown.push_back(child);
    }
    return shown;
}

void ViewController::setTitle(std::optional<std::string> title)
{
    kMainQueue.check();
    m_title = std::move(title);
    // Only items that exist already are updated; one made later takes m_title when it is created.
    if (m_navigationItem) m_navigationItem->setTitle(m_title);
    if (m_tabBarItem) m_tabBarItem->setTitle(m_title);
}

const NavigationItem::Ptr& ViewController::navigationItem()
{
    kMainQueue.check();
    if (!m_navigationItem) {
        m_navigationItem = std::make_shared<NavigationItem>();
        m_navigationItem->setTitle(m_title);
    }
    return m_navigationItem;
}

const TabBarItem::Ptr& ViewController::tabBarItem()
{
    kMainQueue.check();
    if (!m_tabBarItem) m_tabBarItem = std::make_shared<TabBarItem>(m_title, nullptr, nullptr);
    return m_tabBarItem;
}

void ViewController::setTabBarItem(TabBarItem::Ptr item)
{
    kMainQueue.check();
    m_tabBarItem = std::move(item);
    // Only a direct parent is asked: with a navigation controller in between, no tab bar is
    // reloaded from here.
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parentViewController())) tabs->reloadTabBarItems();
}

void ViewController::addChildViewController(const Ptr& child)
{
    kMainQueue.check();
    if (!child || child.get() == this) return;
    // A cycle would make the walks up the parents, here and in navigationController(), run
    // forever.
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (p == child) return; // a screen cannot hold its own ancestor
    if (child->parentViewController().get() == this) return;
    // A child has one parent at a time, so it leaves the old one before joining this one.
    if (child->parentViewController()) child->removeFromParentViewController();
    child->willMoveToParentViewController(shared_from_this());
    m_children.push_back(child);
    child->setParent(shared_from_this());
}

void ViewController::removeFromParentViewController()
{
    kMainQueue.check();
    auto parent = parentViewController();
    if (!parent) return;
    auto self = shared_from_this(); // the parent may hold the last reference
    std::erase(parent->m_children, self);
    // Cut before the callback, so that didMoveToParentViewController() already sees no parent. The
    // view is not taken out of its superview here.
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

// The search starts at the parent, so a navigation controller does not find itself, only one that
// holds it.
std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    kMainQueue.check();
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const
{
    kMainQueue.check();
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
    return nullptr;
}

// A contained child has no presenter of its own and answers with that of its nearest presented
// ancestor.
ViewController::Ptr ViewController::presentingViewController() const
{
    kMainQueue.check();
    if (auto presenter = m_presenting.lock()) return presenter;
    if (auto parent = parentViewController()) return parent->presentingViewController();
    return nullptr;
}

// Climbs to the topmost parent, then up the presented chain to its end. If a tab controller holds
// this one and has presented A, which presented B, the host is B.
ViewController::Ptr ViewController::presentationHost()
{
    Ptr host = shared_from_this();
    while (auto parent = host->parentViewController()) host = parent;
    while (host->m_presented) host = host->m_presented;
    return host;
}

namespace {

std::shared_ptr<Window> windowFor(const ViewController::Ptr& host)
{
    // Checked first because view() would load the view just to look for its window.
    if (host->isViewLoaded()) {
        if (auto window = host->view()->window()) return std::dynamic_pointer_cast<Window>(window);
    }
    return Window::keyWindow();
}

} // namespace

void ViewController::presentViewController(const Ptr& controller, Animated animated, Completion completion)
{
    kMainQueue.check();
    // A refused call returns without running the completion.
    if (!controller || controller.get() == this || controller->presentingViewController() || controller->parentViewController()) {
        std::fprintf(stderr, "ViewController: refused to present a screen that is already shown\n");
        return;
    }
    Ptr host = presentationHost();
    auto window = windowFor(host);
    bool fullScreen = controller->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
    bool animate = animated == Animated::Yes && window;
    // Both links are set before view() is called below, so a viewDidLoad() that runs there can
    // already find its presenter. The host holds the presented screen; the way back is locked on
    // use.
    host->m_presented = controller;
    controller->m_presenting = host;

    const View::Ptr& view = controller->view();
    Rect final;
    if (window) {
        final = window->bounds();
        // The bounds origin is the window's scroll position, not a place for the screen. In a
        // window 480 high the animated view starts at y 480 and slides to 0.
        final.origin = {0, 0};
        view->setFrame(animate ? final.offsetBy(0, final.size.height) : final);
        // A full-screen screen goes right above the one it covers (overlays such as
        // toasts and panels stay above it); an alert or sheet goes over everything.
        auto hostView = host->isViewLoaded() ? host->view() : nullptr;
        if (fullScreen && hostView && hostView->superview() == window)
            window->insertSubviewAbove(view, hostView);
        else
            window->addSubview(view);
    }
    // Only a full-screen style makes the host disappear; under an alert or sheet it stays
    // appeared.
    if (fullScreen) host->beginAppearanceTransition(false, animate);
    controller->beginAppearanceTransition(true, animate);

    auto finish = [host, controller, fullScreen, completion = std::move(completion)]() {
        // The screen may have been dismissed during the slide. Its appearance and the host's then
        // belong to that dismissal, and only the completion still runs.
        if (host->m_presented == controller) {
            // Hidden only now, because the host is still seen while the new screen slides over it.
            if (fullScreen && host->isViewLoaded()) host->view()->setHidden(true);
            if (fullScreen) host->endAppearanceTransition();
            controller->endAppearanceTransition();
            Application::shared().updateStatusBarAppearance();
        }
        if (completion) completion();
    };
    if (animate)
        View::animate(kPresentDuration, [&] { view->setFrame(final); }, [finish](bool) { finish(); });
    else
        finish();
}

void ViewController::dismissViewController(Animated animated, Completion completion)
{
    kMainQueue.check();
    if (!m_presented) {
        // A screen that presents nothing asks its presenter to dismiss it. The presenter does have
        // a presented screen, so the forwarding ends there.
        if (auto presenter = presentingViewController()) {
            presenter->dismissViewController(animated, std::move(completion));
            return;
        }
        if (completion) completion();
        return;
    }
    // Screens presented above the one leaving go with it, at once.
    Ptr target = m_presented;
    // With no animation this finishes before the next line. If this controller presented B and B
    // presented C, C is gone before B starts to slide away.
    if (target->m_presented) target->dismissViewController(Animated::No);
    finishDismissal(target, animated == Animated::Yes, std::move(completion));
}

void ViewController::finishDismissal(const Ptr& target, bool animated, Completion completion)
{
    Ptr self = shared_from_this();
    // `target` must be the caller's own pointer, not a reference to m_presented, which this line
    // empties. Both links are cut before the callbacks, so the leaving screen no longer finds a
    // presenter in them.
    m_presented.reset();
    target->m_presenting.reset();
    bool fullScreen = target->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
    View::Ptr view = target->isViewLoaded() ? target->view() : nullptr;
    bool animate = animated && view && view->window();

    target->beginAppearanceTransition(false, animate);
    if (fullScreen) {
        // Shown again before the slide, since it comes into sight as the screen above moves down.
        if (isViewLoaded()) m_view->setHidden(false);
        beginAppearanceTransition(true, animate);
    }
    auto finish = [self, target, view, fullScreen, completion = std::move(completion)]() {
        // If the screen was presented again during the slide, its view is in use and stays.
        if (view && !target->presentingViewController()) view->removeFromSuperview();
        target->endAppearanceTransition();
        if (fullScreen) self->endAppearanceTransition();
        Application::shared().updateStatusBarAppearance();
        if (completion) completion();
    };
    if (animate) {
        Rect gone = view->frame().offsetBy(0, view->window()->bounds().size.height);
        View::animate(kPresentDuration, [&] { view->setFrame(gone); }, [finish](bool) { finish(); });
    } else {
        finish();
    }
}

void ViewController::takeAwayPresentedScreens()
{
    // Top first; the screen under them does not come back, it leaves too.
    std::vector<Ptr> chain;
    // The whole chain is gathered first, because the loop below cuts the links this walk follows.
    // For a root that presented A, which presented B, it holds B, then A; the root has no
    // presenter and is left out.
    for (Ptr p = presentationHost(); p && p->presentingViewController(); p = p->presentingViewController()) chain.push_back(p);
    for (auto& p : chain) {
        p->beginAppearanceTransition(false, false);
        if (p->isViewLoaded()) p->view()->removeFromSuperview();
        p->endAppearanceTransition();
        if (auto presenter = p->presentingViewController()) {
            presenter->m_presented.reset();
            // A full-screen screen had hidden it; left hidden, its view would not show if used
            // again.
            if (presenter->isViewLoaded()) presenter->view()->setHidden(false);
        }
        p->m_presenting.reset();
    }
}

void ViewController::setNeedsStatusBarAppearanceUpdate()
{
    kMainQueue.check();
    Application::shared().updateStatusBarAppearance();
}

// Events go up the view tree first, then to the parent, and from a screen with neither to its
// presenter.
std::shared_ptr<Responder> ViewController::nextResponder() const
{
    kMainQueue.check();
    if (m_view) {
        if (auto superview = m_view->superview()) return superview;
    }
    if (auto parent = parentViewController()) return parent;
    return presentingViewController();
}

// The window's root controller lives here, next to the appearance calls it drives.
void Window::setRootViewController(const std::shared_ptr<ViewController>& controller)
{
    // Keeps the old controller alive until its end call below, after the member has been replaced.
    auto old = m_rootViewController;
    if (old == controller) return;
    if (controller) controller->loadViewIfNeeded();
    if (old) {
        // Screens presented over the old root have views of their own in the window, which
        // replacing the root view alone would leave behind.
        old->takeAwayPresentedScreens();
        old->beginAppearanceTransition(false, false);
    }
    m_rootViewController = controller;
    if (controller) {
        controller->beginAppearanceTransition(true, false);
        // A full-screen presentation may have hidden this view earlier.
        controller->view()->setHidden(false);
        setRootView(controller->view());
    } else {
        setRootView(nullptr);
    }
    // The end calls wait until the views are swapped, the old controller's before the new one's.
    if (old) old->endAppearanceTransition();
    if (controller) controller->endAppearanceTransition();
    Application::shared().updateStatusBarAppearance();
}

} // namespace ui
