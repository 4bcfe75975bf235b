/*
 * Keeps a stack of screens and moves their views in and out of one container view. Push, pop and
 * set calls change m_stack first, then hand the leaving and coming screens to transition(), which
 * updates the bar, sends the appearance calls and then slides, runs a layer transition or switches
 * at once. The closing work sits in a Pending record, and a new change runs the old record's
 * closing work before it starts its own. Until the view is loaded only the stack changes;
 * loadView() then shows the current top screen.
 */
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/PanGestureRecognizer.h"

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

// The navigation controller's view: lays out the bar and the top screen.
class NavigationView : public View {
public:
    using View::View;
    std::function<void()> onLayout;
    std::string className() const override { return "NavigationControllerView"; }

protected:
    void layoutSubviews() override
    {
        if (onLayout) onLayout();
    }
};

} // namespace

// One push or pop on its way: finishing runs once, whether the animation ends or a
// newer change cuts it short.
struct NavigationController::Pending {
    bool done = false;
    std::function<void()> finish;
    void run()
    {
        if (done) return;
        // Marked done and emptied before the call, so a callback that starts a new push finds
        // nothing pending instead of running this again. Moving the function out also lets go of
        // the screens it captured once it returns.
        done = true;
        auto f = std::move(finish);
        if (f) f();
    }
};

NavigationController::Ptr NavigationController::create(const ViewController::Ptr& root)
{
    kMainQueue.check();
    auto nav = std::make_shared<NavigationController>();
    if (root) nav->setViewControllers({root}, Animated::No);
    return nav;
}

void NavigationController::loadView()
{
    kMainQueue.check();
    auto& device = ns::Device::current();
    auto view = std::make_shared<NavigationView>(Rect{0, 0, device.screenWidth(), device.screenHeight()});
    view->setBackgroundColor(Color::white());
    view->setClipsToBounds(true);
    view->onLayout = [weak = std::weak_ptr<ViewController>(weak_from_this())] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->layoutContent();
    };
    setView(view);

    m_container = View::create(view->bounds());
    m_container->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_container->setAccessibilityIdentifier("NavigationContent");
    view->addSubview(m_container);
    view->addSubview(navigationBar());
    m_bar->setFrame(Rect{0, m_barHidden ? -NavigationBar::kHeight : 0, view->bounds().size.width, NavigationBar::kHeight});
    m_bar->setHidden(m_barHidden);

    m_popGesture = PanGestureRecognizer::create([weak = std::weak_ptr<ViewController>(weak_from_this())](GestureRecognizer& recognizer) {
        auto self = std::static_pointer_cast<NavigationController>(weak.lock());
        if (self && recognizer.state() == GestureState::Ended) self->backSwipe();
    });
    // The swipe is refused while there is nothing to go back to or a change is still running;
    // otherwise the touch must start within 30 points of the left edge.
    m_popGesture->shouldReceiveTouch = [weak = std::weak_ptr<ViewController>(weak_from_this())](GestureRecognizer&, const Touch& touch) {
        auto self = std::static_pointer_cast<NavigationController>(weak.lock());
        if (!self || !self->m_interactivePop || self->m_stack.size() < 2 || self->isTransitioning()) return false;
        return touch.locationInView(self->view()).x <= kBackSwipeEdge;
    };
    view->addGestureRecognizer(m_popGesture);

    // Screens pushed before the view existed were only put on the stack, so the top one's view and
    // the bar's items are brought in here.
    if (auto top = topViewController()) {
        m_container->addSubview(top->view());
        top->view()->setFrame(contentFrame());
    }
    std::vector<NavigationItem::Ptr> items;
    for (auto& controller : m_stack) items.push_back(controller->navigationItem());
    m_bar->setItems(std::move(items));
}

const std::shared_ptr<NavigationBar>& NavigationController::navigationBar()
{
    kMainQueue.check();
    if (!m_bar) {
        m_bar = NavigationBar::create(ns::Device::current().screenWidth());
        m_bar->onBack = [weak = std::weak_ptr<ViewController>(weak_from_this())] {
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->popViewController(Animated::Yes);
        };
    }
    return m_bar;
}

Rect NavigationController::contentFrame()
{
    kMainQueue.check();
    Rect b = isViewLoaded() ? view()->bounds() : Rect{0, 0, ns::Device::current().screenWidth(), ns::Device::current().screenHeight()};
    b.origin = {0, 0};
    // With a 320 by 568 view, an opaque bar that is showing leaves {0, 64, 320, 504}; a hidden or
    // translucent one leaves the whole view.
    if (m_barHidden || (m_bar && m_bar->isTranslucent()) || !m_bar) return b;
    return Rect{0, NavigationBar::kHeight, b.size.width, std::max(0.0, b.size.height - NavigationBar::kHeight)};
}

void NavigationController::layoutContent()
{
    if (!m_bar) return;
    double width = view()->bounds().size.width;
    // A running bar or screen animation is left alone, as setting the frame here would work
    // against it.
    if (!m_bar->hasAnimations())
        m_bar->setFrame(Rect{0, m_barHidden ? -NavigationBar::kHeight : 0, width, NavigationBar::kHeight});
    if (!isTransitioning()) {
        if (auto top = topViewController(); top && top->isViewLoaded() && !top->view()->hasAnimations())
            top->view()->setFrame(contentFrame());
    }
}

ViewController::Ptr NavigationController::visibleViewController() const
{
    kMainQueue.check();
    auto top = topViewController();
    if (top && top->presentedViewController()) return top->presentedViewController();
    if (auto presented = presentedViewController()) return presented;
    return top;
}

std::vector<ViewController::Ptr> NavigationController::appearanceChildren() const
{
    auto top = topViewController();
    if (top && top->isViewLoaded() && m_container && top->view()->superview() == m_container) return {top};
    return {};
}

bool NavigationController::isTransitioning() const
{
    kMainQueue.check();
    return m_pending && !m_pending->done;
}

void NavigationController::pushViewController(const ViewController::Ptr& controller, Animated animated, Completion completion)
{
    kMainQueue.check();
    // A screen that is off the stack but still has this controller as parent is accepted: a popped
    // screen keeps its parent until its slide ends and may be pushed again meanwhile. A refused
    // push does not call the completion.
    if (!controller || std::dynamic_pointer_cast<NavigationController>(controller) ||
        std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end() ||
        (controller->parentViewController() && controller->parentViewController().get() != this)) {
        std::fprintf(stderr, "NavigationController: refused to push a screen that is already shown elsewhere\n");
        return;
    }
    auto from = topViewController();
    addChildViewController(controller);
    m_stack.push_back(controller);
    transition(from, controller, {}, Kind::Push, animated == Animated::Yes, std::nullopt, std::move(completion));
}

void NavigationController::pushViewController(const ViewController::Ptr& controller, const Transition& transition)
{
    kMainQueue.check();
    if (!controller || std::dynamic_pointer_cast<NavigationController>(controller) ||
        std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end() ||
        (controller->parentViewController() && controller->parentViewController().get() != this)) {
        std::fprintf(stderr, "NavigationController: refused to push a screen that is already shown elsewhere\n");
        return;
    }
    auto from = topViewController();
    addChildViewController(controller);
    m_stack.push_back(controller);
    // The transition's completion takes a flag and Completion takes none, so it is wrapped and
    // gets true, even when a newer change cuts the animation short.
    this->transition(from, controller, {}, Kind::Push, true, transition, transition.completion ? [c = transition.completion] { c(true); } : Completion{});
}

ViewController::Ptr NavigationController::popViewController(Animated animated, Completion completion)
{
    kMainQueue.check();
    // Popping stops at the root; the completion still runs, at once.
    if (m_stack.size() < 2) {
        if (completion) completion();
        return nullptr;
    }
    auto popped = m_stack.back();
    m_stack.pop_back();
    // The screen is told now that it is leaving, but stays a child until the closing work in
    // transition() removes it, after its view has slid out.
    popped->willMoveToParentViewController(nullptr);
    transition(popped, m_stack.back(), {popped}, Kind::Pop, animated == Animated::Yes, std::nullopt, std::move(completion));
    return popped;
}

ViewController::Ptr NavigationController::popViewController(const Transition& transition)
{
    kMainQueue.check();
    if (m_stack.size() < 2) {
        if (transition.completion) transition.completion(true);
        return nullptr;
    }
    auto popped = m_stack.back();
    m_stack.pop_back();
    popped->willMoveToParentViewController(nullptr);
    this->transition(popped, m_stack.back(), {popped}, Kind::Pop, true, transition,
                     transition.completion ? [c = transition.completion] { c(true); } : Completion{});
    return popped;
}

std::vector<ViewController::Ptr> NavigationController::popToViewController(const ViewController::Ptr& controller, Animated animated, Completion completion)
{
    kMainQueue.check();
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    if (!controller || it == m_stack.end() || controller == topViewController()) {
        if (completion) completion();
        return {};
    }
    // For a stack A B C D and target B this takes C and D, and the stack becomes A B. D was on
    // top, so D is the one that slides out.
    std::vector<ViewController::Ptr> popped(it + 1, m_stack.end());
    auto from = m_stack.back();
    m_stack.erase(it + 1, m_stack.end());
    for (auto& p : popped) p->willMoveToParentViewController(nullptr);
    transition(from, controller, popped, Kind::Pop, animated == Animated::Yes, std::nullopt, std::move(completion));
    return popped;
}

std::vector<ViewController::Ptr> NavigationController::popToRootViewController(Animated animated, Completion completion)
{
    kMainQueue.check();
    if (m_stack.empty()) {
        if (completion) completion();
        return {};
    }
    // This passes a reference into m_stack itself. It stays valid because popToViewController()
    // erases only entries after it.
    return popToViewController(m_stack.front(), animated, std::move(completion));
}

void NavigationController::setViewControllers(std::vector<ViewController::Ptr> controllers, Animated animated, Completion completion)
{
    kMainQueue.check();
    // No empties, no repeats, no navigation controllers.
    std::vector<ViewController::Ptr> stack;
    for (auto& c : controllers) {
        if (!c || std::dynamic_pointer_cast<NavigationController>(c) || std::find(stack.begin(), stack.end(), c) != stack.end()) continue;
        stack.push_back(c);
    }
    auto oldTop = topViewController();
    std::vector<ViewController::Ptr> removed;
    for (auto& old : m_stack)
        if (std::find(stack.begin(), stack.end(), old) == stack.end()) removed.push_back(old);
    // Read before m_stack is replaced. A new top that was already in the stack counts as going
    // back: A B C to A B slides as a pop, A B C to A D as a push.
    bool newTopWasIn = !stack.empty() && std::find(m_stack.begin(), m_stack.end(), stack.back()) != m_stack.end();
    for (auto& c : stack) addChildViewController(c);
    for (auto& r : removed) r->willMoveToParentViewController(nullptr);
    m_stack = std::move(stack);
    auto newTop = topViewController();
    transition(oldTop, newTop, removed, newTopWasIn ? Kind::Pop : Kind::Push, animated == Animated::Yes, std::nullopt,
               std::move(completion));
}

void NavigationController::finishPending()
{
    // The local copy keeps the record alive while it runs, since a callback may put a new one in
    // m_pending.
    if (auto pending = m_pending) pending->run();
}

void NavigationController::transition(ViewController::Ptr from, ViewController::Ptr to, std::vector<ViewController::Ptr> removed,
                                      Kind kind, bool animated, std::optional<Transition> layer, Completion completion)
{
    // The earlier change is closed before the views are looked at, so they are settled and its
    // completion comes first. The caller has already changed m_stack, so that closing work
    // compares against the new top.
    finishPending();
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    auto dropRemoved = [weakSelf = std::weak_ptr<NavigationController>(self), removed] {
        auto self = weakSelf.lock();
        if (!self) return;
        for (auto& r : removed) {
            // A removed screen may be back on the stack, or have another parent, by the time this
            // runs; then it must not be detached.
            if (r->parentViewController() == self && std::find(self->m_stack.begin(), self->m_stack.end(), r) == self->m_stack.end())
                r->removeFromParentViewController();
        }
    };
    if (!isViewLoaded()) {
        dropRemoved();
        if (completion) completion();
        return;
    }

    std::vector<NavigationItem::Ptr> items;
    for (auto& controller : m_stack) items.push_back(controller->navigationItem());
    // Done before the exit for equal tops below: replacing screens under an unchanged top can
    // still change the back button.
    navigationBar()->setItems(std::move(items));

    if (from == to) {
        dropRemoved();
        if (completion) completion();
        return;
    }

    const bool onScreen = appearanceState() == AppearanceState::Appeared;
    const bool appearing = appearanceState() == AppearanceState::Appearing;
    const bool animate = onScreen && animated;
    const Rect frame = contentFrame();
    const double width = frame.size.width;

    View::Ptr fromView = from && from->isViewLoaded() && from->view()->superview() == m_container ? from->view() : nullptr;
    View::Ptr toView = to ? to->view() : nullptr;
    if (to && willShowViewController) willShowViewController(*this, to, animate);
    if (toView) {
        // On a pop the coming view goes under the leaving one, which slides off it. A layer
        // transition hides the leaving view, so the coming one can simply go on top.
        if (kind == Kind::Pop && fromView && !layer)
            m_container->insertSubviewBelow(toView, fromView);
        else
            m_container->addSubview(toView);
        toView->setFrame(frame);
    }

    if (onScreen || appearing) {
        if (from && fromView) from->beginAppearanceTransition(false, animate);
        if (to) to->beginAppearanceTransition(true, animate);
        // The closing work sends end calls only when onScreen is set, so a screen that leaves
        // while the controller is still appearing gets its end here.
        if (appearing && from && fromView) from->endAppearanceTransition();
    }

    auto pending = std::make_shared<Pending>();
    std::weak_ptr<NavigationController> weak = self;
    // The weak pointer avoids a cycle, as the controller holds this record through m_pending. The
    // two screens are held strongly, so a popped one lives until its animation is over.
    pending->finish = [weak, from, to, fromView, onScreen, animate, dropRemoved, completion = std::move(completion)]() {
        auto self = weak.lock();
        if (!self) return;
        if (fromView) fromView->setHidden(false); // a layer transition hid it
        // Compared with the present top: if the leaving screen has been pushed again meanwhile,
        // its view stays. Otherwise the view comes off and its slid-out frame is reset for the
        // next showing.
        if (fromView && from != self->topViewController()) {
            fromView->removeFromSuperview();
            fromView->setFrame(self->contentFrame());
        }
        // Layout and bar hiding skip the top view during a transition, so a bar change made
        // meanwhile takes effect on it here.
        if (to && to == self->topViewController() && to->isViewLoaded()) to->view()->setFrame(self->contentFrame());
        if (onScreen) {
            if (from && fromView) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        dropRemoved();
        if (to && self->didShowViewController) self->didShowViewController(*self, to, animate);
        if (onScreen) Application::shared().updateStatusBarAppearance();
        if (completion) completion();
    };
    m_pending = pending;

    if (!animate) {
        pending->run();
        return;
    }
    if (layer) {
        if (fromView) fromView->setHidden(true);
        Transition t = *layer;
        // This replaces the caller's completion, which is already wrapped in the record and would
        // otherwise run twice.
        t.completion = [pending](bool) { pending->run(); };
        view()->addTransition(t);
        return;
    }
    if (kind == Kind::Pop) {
        // At width 320 the coming view starts at x = -96 and moves to 0 while the leaving one
        // moves to 320. The push below mirrors this: 320 to 0 and 0 to -96.
        if (toView) toView->setFrame(frame.offsetBy(-width * 0.3, 0));
        View::animate(kPushDuration, [&] {
            if (toView) toView->setFrame(frame);
            if (fromView) fromView->setFrame(frame.offsetBy(width, 0));
        }, [pending](bool) { pending->run(); });
    } else {
        if (toView) toView->setFrame(frame.offsetBy(width, 0));
        View::animate(kPushDuration, [&] {
            if (toView) toView->setFrame(frame);
            if (fromView) fromView->setFrame(frame.offsetBy(-width * 0.3, 0));
        }, [pending](bool) { pending->run(); });
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, Animated animated)
{
    kMainQueue.check();
    if (hidden == m_barHidden) return;
    m_barHidden = hidden;
    if (!isViewLoaded()) return;
    auto bar = navigationBar();
    double width = view()->bounds().size.width;
    Rect target{0, hidden ? -NavigationBar::kHeight : 0, width, NavigationBar::kHeight};
    auto top = topViewController();
    View::Ptr topView = top && top->isViewLoaded() && top->view()->superview() == m_container ? top->view() : nullptr;
    bool animate = animated == Animated::Yes && view()->window();
    if (!animate) {
        bar->setFrame(target);
        bar->setHidden(hidden);
        if (topView && !isTransitioning()) topView->setFrame(contentFrame());
        return;
    }
    // Unhidden first so the slide can be seen in both directions; when hiding, the bar is marked
    // hidden after the slide.
    bar->setHidden(false);
    Rect content = contentFrame();
    std::weak_ptr<ViewController> weak = weak_from_this();
    View::animate(kBarDuration, [&] {
        bar->setFrame(target);
        if (topView && !isTransitioning()) topView->setFrame(content);
    }, [weak](bool) {
        auto self = std::static_pointer_cast<NavigationController>(weak.lock());
        // A newer call may have shown the bar again during the slide, so m_barHidden is read
        // afresh.
        if (self && self->m_barHidden && self->m_bar) self->m_bar->setHidden(true);
    });
}

void NavigationController::backSwipe()
{
    if (!m_interactivePop || m_stack.size() < 2 || !m_popGesture) return;
    // At width 320 the finger must be at least 106.7 points to the right of its start when it
    // lifts. The screen does not follow the finger; the usual pop slide runs afterwards.
    Point moved = m_popGesture->translationInView(view());
    if (moved.x >= view()->bounds().size.width / 3) popViewController(Animated::Yes);
}

} // namespace ui
