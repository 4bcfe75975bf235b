/*
 * Moves child pages through the phases Idle, Dragging and Turning. A turn in code runs from
 * setViewControllers through an animation to finishProgrammaticTurn; a pan runs from handlePan
 * through beginSwipe and endSwipe to finishSwipe. Both paths share m_leaving, m_pending and
 * m_phase, and both raise m_turnGeneration so that the animation completion of a turn already
 * finished is ignored. The container view asks the controller for the phase before it passes
 * touches on, and hands its layout back to it.
 */
#include "platform/ui/PageViewController.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The page view controller's own view: clips the pages, lays the shown one out, and
// keeps touches away from the pages while a turn runs.
class PageContainerView : public View {
public:
    PageContainerView(Rect frame, std::weak_ptr<PageViewController> owner) : View(frame), m_owner(std::move(owner)) {}

    Ptr hitTest(Point point) override
    {
        auto owner = m_owner.lock();
        if (owner && owner->blocksTouches()) {
            // View::hitTest is skipped during a turn, so its basic conditions are tested here; the
            // container then answers itself and the pages below it get nothing.
            if (isHidden() || !isUserInteractionEnabled() || !pointInside(point)) return nullptr;
            return shared_from_this();
        }
        return View::hitTest(point);
    }
    void touchesBegan(const Touch& touch) override
    {
        if (!blocking()) View::touchesBegan(touch);
    }
    void touchesMoved(const Touch& touch) override
    {
        if (!blocking()) View::touchesMoved(touch);
    }
    void touchesEnded(const Touch& touch) override
    {
        if (!blocking()) View::touchesEnded(touch);
    }
    void touchesCancelled(const Touch& touch) override
    {
        if (!blocking()) View::touchesCancelled(touch);
    }
    void layoutSubviews() override
    {
        if (auto owner = m_owner.lock()) owner->layoutPages();
    }
    std::string className() const override { return "PageViewControllerView"; }

private:
    // Asked afresh for each event, because a touch may begin before a turn and go on during it.
    bool blocking() const
    {
        auto owner = m_owner.lock();
        return owner && owner->blocksTouches();
    }
    std::weak_ptr<PageViewController> m_owner;
};

} // namespace

// A negative spacing counts as 0, so neighbouring pages do not overlap.
PageViewController::PageViewController(PageViewControllerTransitionStyle style,
                                       PageViewControllerNavigationOrientation orientation, double interPageSpacing)
    : m_style(style)
    , m_orientation(orientation)
    , m_spacing(std::max(0.0, interPageSpacing))
{
}

PageViewController::~PageViewController() = default;

void PageViewController::loadView()
{
    kMainQueue.check();
    auto& device = ns::Device::current();
    // shared_from_this() needs a shared_ptr that already owns the controller, so the view cannot
    // be loaded from the constructor.
    auto self = std::static_pointer_cast<PageViewController>(shared_from_this());
    auto view = std::make_shared<PageContainerView>(Rect{0, 0, device.screenWidth(), device.screenHeight()}, self);
    view->setClipsToBounds(true);
    std::weak_ptr<PageViewController> weak = self;
    // The controller holds the recognizer in m_pan, so a strong capture here would form a cycle
    // that keeps both alive.
    m_pan = PanGestureRecognizer::create([weak](GestureRecognizer& recognizer) {
        if (auto owner = weak.lock()) owner->handlePan(static_cast<PanGestureRecognizer&>(recognizer));
    });
    view->addGestureRecognizer(m_pan);
    setView(view);
}

// ---- placing pages --------------------------------------------------------------------

Point PageViewController::along(double distance) const
{
    return m_orientation == PageViewControllerNavigationOrientation::Horizontal ? Point{distance, 0} : Point{0, distance};
}

// The distance between the origins of neighbouring pages: a view 320 wide with a spacing of 20
// gives 340.
double PageViewController::pageLength() const
{
    auto v = const_cast<PageViewController*>(this)->view();
    double length = m_orientation == PageViewControllerNavigationOrientation::Horizontal ? v->bounds().width() : v->bounds().height();
    return length + m_spacing;
}

// Offset 0 puts the page exactly over the bounds; a positive offset moves it towards where the
// page after waits.
void PageViewController::place(const ViewController::Ptr& page, double offset)
{
    if (!page) return;
    Rect b = view()->bounds();
    Point o = along(offset);
    page->view()->setFrame({b.origin.x + o.x, b.origin.y + o.y, b.width(), b.height()});
}

void PageViewController::layoutPages()
{
    kMainQueue.check();
    // A layout pass during a drag or turn must not snap the shown page back to offset 0.
    if (m_phase == Phase::Idle && !m_pages.empty()) place(m_pages.front(), 0);
}

// A page held by another parent is detached from it first; one that is already a child here, or
// whose view is already in place, skips that step.
void PageViewController::addPage(const ViewController::Ptr& page)
{
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    if (page->parentViewController() != self) {
        if (page->parentViewController()) page->removeFromParentViewController();
        addChildViewController(page);
    }
    if (page->view()->superview() != view()) view()->addSubview(page->view());
    page->didMoveToParentViewController(self);
}

// Accepts null, so callers can pass a previous page that may not exist. The page hears of the move
// before its view and its parent link go.
void PageViewController::removePage(const ViewController::Ptr& page)
{
    if (!page) return;
    page->willMoveToParentViewController(nullptr);
    page->view()->removeAllAnimations();
    page->view()->removeFromSuperview();
    page->removeFromParentViewController();
}

void PageViewController::beginAppearance(const ViewController::Ptr& page, bool appearing, bool animated)
{
    if (page && appearanceState() == AppearanceState::Appeared) page->beginAppearanceTransition(appearing, animated);
}

void PageViewController::endAppearance(const ViewController::Ptr& page)
{
    if (page && appearanceState() == AppearanceState::Appeared) page->endAppearanceTransition();
}

// ---- turns in code --------------------------------------------------------------------

void PageViewController::setViewControllers(std::vector<ViewController::Ptr> controllers,
                                            PageViewControllerNavigationDirection direction, Animated animated,
                                            Completion completion)
{
    kMainQueue.check();
    loadViewIfNeeded();
    // Callbacks run while the old turn is finished may drop the last outside reference, so this
    // one holds the controller until the method returns.
    auto keep = shared_from_this();
    // Must come before m_pages is read, since ending a released swipe can change the shown page.
    finishTurnNow();
    auto post = [](Completion done, bool finished) {
        if (done) ns::RunLoop::main()->post([done = std::move(done), finished] { done(finished); });
    };
    // Nothing to show leaves the current page in place and reports false, though a turn under way
    // has been ended by now.
    if (controllers.empty() || !controllers.front()) {
        post(std::move(completion), false);
        return;
    }
    auto next = controllers.front();
    auto old = m_pages.empty() ? nullptr : m_pages.front();
    if (next == old) {
        place(next, 0);
        post(std::move(completion), true);
        return;
    }

    addPage(next);
    // The new page counts as shown from the start of the turn, unlike a swipe, which changes
    // m_pages only when it completes.
    m_pages = {next};
    // Without an old page there is nothing to slide away, so the first page appears at once even
    // if animation was asked for.
    if (animated == Animated::No || !old) {
        // The begin calls come before the old page is removed and the end calls after it, so both
        // pages get a matched pair around the change.
        beginAppearance(next, true, false);
        beginAppearance(old, false, false);
        place(next, 0);
        removePage(old);
        endAppearance(next);
        endAppearance(old);
        post(std::move(completion), true);
        return;
    }

    // With a length of 340, forward moves the new page from 340 to 0 and the old one from 0 to
    // -340; reverse mirrors both.
    const double sign = direction == PageViewControllerNavigationDirection::Forward ? 1 : -1;
    const double length = pageLength();
    // The starting place must take effect at once, even if the caller is inside an animation of
    // its own.
    View::performWithoutAnimation([&] { place(next, sign * length); });
    beginAppearance(next, true, true);
    beginAppearance(old, false, true);
    m_phase = Phase::Turning;
    m_programmaticTurn = true;
    m_leaving = old;
    m_pending = next;
    m_turnCompletion = std::move(completion);
    // The completion below keeps this number; if the turn is ended early the counter moves on and
    // the late call no longer matches.
    const auto generation = ++m_turnGeneration;
    std::weak_ptr<PageViewController> weak = std::static_pointer_cast<PageViewController>(shared_from_this());
    View::animate(
        kTurnDuration,
        [&] {
            place(old, -sign * length);
            place(next, 0);
        },
        [weak, generation](bool) {
            auto self = weak.lock();
            if (self && generation == self->m_turnGeneration) self->finishProgrammaticTurn(true);
        });
}

// Runs from the animation's completion or from finishTurnNow. The turn's state is moved to locals
// and the phase reset before any page or callback is called, so a turn started from one of them
// finds the controller idle.
void PageViewController::finishProgrammaticTurn(bool finished)
{
    ++m_turnGeneration;
    auto leaving = std::move(m_leaving);
    auto pending = std::move(m_pending);
    auto completion = std::move(m_turnCompletion);
    m_leaving = nullptr;
    m_pending = nullptr;
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    m_turnCompletion = nullptr;
    m_phase = Phase::Idle;
    m_programmaticTurn = false;
    removePage(leaving);
    if (pending) {
        // When the turn is cut short the slide is still running, so it is stripped before the page
        // is put at rest.
        pending->view()->removeAllAnimations();
        place(pending, 0);
    }
    endAppearance(pending);
    endAppearance(leaving);
    if (completion) completion(finished);
}

// A turn in code that is cut short reports false but still leaves its new page in place. A
// released swipe goes to the outcome already fixed in m_swipeCompletes.
void PageViewController::finishTurnNow()
{
    if (m_phase == Phase::Turning) {
        if (m_programmaticTurn) finishProgrammaticTurn(false);
        else finishSwipe(m_swipeCompletes);
    } else if (m_phase == Phase::Dragging) {
        // The finger is still down: the swipe is given up and the rest of it ignored.
        m_swipeRefused = true;
        finishSwipe(false);
    }
}

// ---- swipes ---------------------------------------------------------------------------

void PageViewController::handlePan(PanGestureRecognizer& pan)
{
    const auto v = std::static_pointer_cast<const View>(view());
    const Point t = pan.translationInView(v);
    const double distance = m_orientation == PageViewControllerNavigationOrientation::Horizontal ? t.x : t.y;
    switch (pan.state()) {
    case GestureState::Began:
        if (m_phase != Phase::Idle || m_pages.empty()) {
            // The flag lasts until this pan ends, so its later moves are ignored even if the
            // running turn finishes meanwhile.
            m_swipeRefused = true;
            return;
        }
        m_swipeRefused = false;
        m_phase = Phase::Dragging;
        m_leaving = m_pages.front();
        m_pending = nullptr;
        m_swipeDirection = 0;
        m_dragOffset = 0;
        // The first event may already carry a translation, so it is handled as a move too.
        [[fallthrough]];
    case GestureState::Changed: {
        if (m_swipeRefused || m_phase != Phase::Dragging) return;
        // A finger moving left (up) brings the page after.
        if (m_swipeDirection == 0 && distance != 0) beginSwipe(distance < 0 ? 1 : -1);
        // The direction is already fixed, so without a neighbour the rest of this pan moves
        // nothing, even if the finger turns back.
        if (!m_pending) return;
        const double length = pageLength();
        // The offset stays on the side of the chosen direction and within one page. Towards the
        // page after, with length 340 and a distance of -100, the leaving page sits at -100 and
        // the pending one at 240; dragging back past the start stops at 0.
        m_dragOffset = m_swipeDirection > 0 ? std::clamp(distance, -length, 0.0) : std::clamp(distance, 0.0, length);
        place(m_leaving, m_dragOffset);
        place(m_pending, m_dragOffset + m_swipeDirection * length);
        return;
    }
    case GestureState::Ended:
    case GestureState::Cancelled:
    case GestureState::Failed:
        if (m_swipeRefused || m_phase != Phase::Dragging) {
            m_swipeRefused = false;
            return;
        }
        endSwipe(pan, pan.state() != GestureState::Ended);
        return;
    case GestureState::Possible:
        return;
    }
}

void PageViewController::beginSwipe(int direction)
{
    // Set before the data source is asked, so an empty answer is not asked for again on each move
    // of this swipe.
    m_swipeDirection = direction;
    auto source = dataSource();
    if (!source) return;
    auto neighbour = direction > 0 ? source->viewControllerAfterViewController(*this, m_leaving)
                                   : source->viewControllerBeforeViewController(*this, m_leaving);
    // No neighbour: the pages stop there and the swipe moves nothing.
    if (!neighbour || neighbour == m_leaving) return;
    m_pending = neighbour;
    addPage(neighbour);
    place(neighbour, direction * pageLength());
    // Both pages begin their transitions before the outcome is known; finishSwipe turns them round
    // if the page slides back.
    beginAppearance(neighbour, true, true);
    beginAppearance(m_leaving, false, true);
    if (auto d = delegate()) d->willTransitionToViewControllers(*this, {neighbour});
}

void PageViewController::endSwipe(PanGestureRecognizer& pan, bool cancelled)
{
    // No neighbour came in, so there is no slide to run and the delegate hears nothing.
    if (!m_pending) {
        place(m_leaving, 0);
        m_leaving = nullptr;
        m_phase = Phase::Idle;
        m_swipeDirection = 0;
        return;
    }
    const double length = pageLength();
    const auto v = std::static_pointer_cast<const View>(view());
    const Point velocity = pan.velocityInView(v);
    // Positive means towards the neighbour: for the page after, a velocity of -500 gives 500.
    const double speed = -m_swipeDirection * (m_orientation == PageViewControllerNavigationOrientation::Horizontal ? velocity.x : velocity.y);
    const double progress = length > 0 ? std::abs(m_dragOffset) / length : 1;
    // A drag of 120 out of 340 is about 0.35, so only a flick above kFlickVelocity completes it. A
    // flick with the page still at its start does not count, and a cancelled pan slides back.
    const bool completes = !cancelled && (progress > 0.5 || (progress > 0 && speed > kFlickVelocity));

    m_phase = Phase::Turning;
    m_programmaticTurn = false;
    m_swipeCompletes = completes;
    const double remaining = completes ? 1 - progress : progress;
    // The time shrinks with the way left, down to a fifth: completing from progress 0.75 takes
    // 0.075 seconds, and the shortest slide 0.06.
    const double duration = kTurnDuration * std::clamp(remaining, 0.2, 1.0);
    const double leavingTo = completes ? -m_swipeDirection * length : 0;
    const double pendingTo = completes ? 0 : m_swipeDirection * length;
    const auto generation = ++m_turnGeneration;
    std::weak_ptr<PageViewController> weak = std::static_pointer_cast<PageViewController>(shared_from_this());
    View::animate(
        duration,
        [&] {
            place(m_leaving, leavingTo);
            place(m_pending, pendingTo);
        },
        [weak, generation, completes](bool) {
            auto self = weak.lock();
            if (self && generation == self->m_turnGeneration) self->finishSwipe(completes);
        });
}

void PageViewController::finishSwipe(bool completed)
{
    ++m_turnGeneration;
    // The delegate may let go of the controller during the calls below.
    auto keep = shared_from_this();
    auto leaving = std::move(m_leaving);
    auto pending = std::move(m_pending);
    m_leaving = nullptr;
    m_pending = nullptr;
    m_phase = Phase::Idle;
    m_swipeDirection = 0;
    m_dragOffset = 0;
    // Reached when a drag that found no neighbour is cut short; there is no transition to close.
    if (!pending) {
        if (leaving) place(leaving, 0);
        return;
    }
    if (completed) {
        // Until this point viewControllers() still gives the old page.
        m_pages = {pending};
        removePage(leaving);
        pending->view()->removeAllAnimations();
        place(pending, 0);
        endAppearance(pending);
        endAppearance(leaving);
    } else {
        removePage(pending);
        if (leaving) {
            leaving->view()->removeAllAnimations();
            place(leaving, 0);
        }
        // The transitions begun in beginSwipe are reversed: the pending page goes through a
        // disappearing pair and the leaving page through an appearing one.
        beginAppearance(pending, false, true);
        endAppearance(pending);
        beginAppearance(leaving, true, true);
        endAppearance(leaving);
    }
    // Told last, with the phase idle and the pages at rest, so the delegate sees the final state
    // and may start a new turn.
    if (auto d = delegate()) {
        std::vector<ViewController::Ptr> previous;
        if (leaving) previous.push_back(leaving);
        d->didFinishAnimating(*this, true, previous, completed);
    }
}

} // namespace ui
