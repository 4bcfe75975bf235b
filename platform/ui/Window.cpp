#include "platform/ui/Window.h"

#include "platform/foundation/ActionScope.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Control.h"
#include "platform/ui/Covers.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TapIntent.h"
#include "platform/ui/TextInput.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <cmath>
#include <unordered_map>

namespace ui {

namespace {
std::weak_ptr<Window>& keyWindowSlot()
{
    static std::weak_ptr<Window> key;
    return key;
}
// A multi-tap series is one intent, on the view its first tap hit: where that view stood
// in the window, how often a list had reused it, and whether a tap of the series started
// a request from a control. A later tap reaches nothing unless it hits that same view,
// shown, unmoved and not reused, and none of the series sent; a later tap beside that
// view, still standing as it stood, starts a series of its own.
struct TapSeries {
    std::weak_ptr<View> view;
    Rect frameInWindow;
    unsigned reuse = 0;
    bool sent = false;
};

// What each window keeps of its touches besides its own members.
struct TouchState {
    TapSeries series;
    Point beganAt;
    // The touch under way reaches nothing but counts in its series.
    bool swallowed = false;
};

std::unordered_map<const Window*, TouchState>& touchStates()
{
    static auto* states = new std::unordered_map<const Window*, TouchState>();
    return *states;
}

enum class LaterTap { Reaches, ReachesNothing, StartsASeries };

Rect frameInWindow(const View& view)
{
    return view.convertRectToView(view.bounds(), nullptr);
}

// What a quick tap at `point` that hit `hit` does in the series `series` of `window`.
LaterTap laterTap(const Window& window, const TapSeries& series, const View::Ptr& hit, Point point)
{
    auto first = series.view.lock();
    if (!first) return LaterTap::ReachesNothing;
    bool shown = first->window().get() == &window;
    for (auto v = first; shown && v; v = v->superview()) shown = !v->isHidden() && v->alpha() > 0.01;
    const Rect now = frameInWindow(*first);
    const Rect& then = series.frameInWindow;
    constexpr double kSlack = 0.5;
    const bool inPlace = std::abs(now.minX() - then.minX()) <= kSlack && std::abs(now.minY() - then.minY()) <= kSlack &&
                         std::abs(now.width() - then.width()) <= kSlack && std::abs(now.height() - then.height()) <= kSlack;
    const bool unchanged = shown && inPlace && TapIntent::reuseCountAlong(*first) == series.reuse;
    if (hit == first) return unchanged && !series.sent ? LaterTap::Reaches : LaterTap::ReachesNothing;
    // The first view stands where it stood, away from this finger: a tap on something
    // else, which starts its own series. Anything else under the finger now (what came
    // over the view, what moved into its place) is not what the series meant.
    if (unchanged && !now.contains(point)) return LaterTap::StartsASeries;
    return LaterTap::ReachesNothing;
}

} // namespace

Window::Ptr Window::create()
{
    kMainQueue.check();
    auto& device = ns::Device::current();
    return std::make_shared<Window>(Rect{0, 0, device.screenWidth(), device.screenHeight()});
}

Window::Window(Rect frame) : View(frame)
{
    m_isWindow = true;
}

Window::~Window()
{
    touchStates().erase(this);
}

Window::Ptr Window::keyWindow()
{
    kMainQueue.check();
    return keyWindowSlot().lock();
}

void Window::makeKeyAndVisible()
{
    kMainQueue.check();
    setHidden(false);
    keyWindowSlot() = std::static_pointer_cast<Window>(shared_from_this());
}

bool Window::isKeyWindow() const
{
    kMainQueue.check();
    return keyWindowSlot().lock().get() == this;
}

void Window::resetKeyWindow()
{
    kMainQueue.check();
    keyWindowSlot().reset();
}

void Window::setRootView(const View::Ptr& view)
{
    kMainQueue.check();
    if (view == m_rootView) return;
    if (m_rootView) m_rootView->removeFromSuperview();
    m_rootView = view;
    if (!view) return;
    view->setFrame(bounds());
    insertSubview(view, 0);
}

void Window::layoutSubviews()
{
    if (m_rootView) m_rootView->setFrame(bounds());
}

void Window::firstResponderChanged()
{
    auto& keyboard = Keyboard::shared();
    bool wantsKeyboard = dynamic_cast<TextInput*>(firstResponder().get()) != nullptr;
    if (wantsKeyboard && !keyboard.isVisible()) keyboard.show();
    else if (!wantsKeyboard && keyboard.isVisible()) keyboard.hide();
}

// ---- touches -----------------------------------------------------------------------

namespace {

// A screen's view, or a view the window holds itself (a sheet, an alert), that takes
// touches and travels: moves, grows or runs a layer transition. Scrolling its content
// is no transition.
bool travels(const View& view, bool heldByWindow)
{
    if (view.isHidden() || !view.isUserInteractionEnabled()) return false;
    if ((heldByWindow || view.isControllerView()) && view.isTravelling()) return true;
    for (const auto& subview : view.subviews())
        if (subview && travels(*subview, false)) return true;
    return false;
}

// The control a touch on `view` works: the view itself or the nearest control around it.
std::shared_ptr<Control> controlAlong(const View::Ptr& view)
{
    for (auto v = view; v; v = v->superview())
        if (auto control = std::dynamic_pointer_cast<Control>(v)) return control;
    return nullptr;
}

} // namespace

bool Window::isTransitioning() const
{
    kMainQueue.check();
    for (const auto& subview : subviews())
        if (subview && travels(*subview, true)) return true;
    return false;
}

void Window::cancelTouch()
{
    if (!m_touchView && m_touchRecognizers.empty()) return;
    m_touch.phase = TouchPhase::Cancelled;
    m_touch.timestamp = ns::now();
    deliver(TouchPhase::Cancelled, m_touch);
    for (auto& recognizer : m_touchRecognizers) recognizer->reset();
    m_touchRecognizers.clear();
    m_touchView.reset();
}

void Window::sendTouch(TouchPhase phase, Point point)
{
    kMainQueue.check();
    auto self = shared_from_this(); // a handler may drop the last outside reference
    double now = ns::now();
    auto& state = touchStates()[this];
    // A touch that travelled (a swipe, a drag) is no tap: it ends any series.
    auto noteTapEnded = [this](const TouchState& ended, Point at, double when) {
        if (std::hypot(at.x - ended.beganAt.x, at.y - ended.beganAt.y) > TapGestureRecognizer::kMaximumTapDistance) {
            m_lastTapEnd = -1e300;
            m_lastTapCount = 0;
            return;
        }
        m_lastTapEnd = when;
        m_lastTapPoint = at;
        m_lastTapCount = m_touch.tapCount;
    };
    if (phase == TouchPhase::Began) {
        if (m_touchView) sendTouch(TouchPhase::Cancelled, m_touch.locationInWindow); // a lost end
        state.swallowed = false;
        layoutIfNeeded();
        if (isTransitioning()) {
            m_touchRecognizers.clear();
            m_touchView.reset();
            return;
        }
        auto hit = hitTest(point);
        m_touchRecognizers.clear();
        m_touchCancelledForView = false;
        if (!hit) return;
        bool quick = now - m_lastTapEnd <= TapGestureRecognizer::kMaximumInterval &&
                     std::hypot(point.x - m_lastTapPoint.x, point.y - m_lastTapPoint.y) <= TapGestureRecognizer::kMaximumTapDistance;
        bool reaches = true;
        if (quick && TapIntent::eachTapStandsAloneAlong(*hit)) quick = false;
        if (quick) {
            switch (laterTap(*this, state.series, hit, point)) {
            case LaterTap::Reaches: break;
            case LaterTap::ReachesNothing: reaches = false; break;
            case LaterTap::StartsASeries: quick = false; break;
            }
        }
        m_touch = Touch{phase, point, point, quick ? m_lastTapCount + 1 : 1, now, hit};
        state.beganAt = point;
        if (!quick) state.series = TapSeries{hit, frameInWindow(*hit), TapIntent::reuseCountAlong(*hit), false};
        if (!reaches || TapIntent::isBusyAlong(*hit)) {
            state.swallowed = true;
            m_touchView.reset();
            return;
        }
        m_touchView = hit;
        // Recognisers of the hit view first, then of each view above it.
        for (auto v = hit; v; v = v->superview()) {
            for (auto& recognizer : v->gestureRecognizers()) {
                if (!recognizer->isEnabled() || !hit->gestureRecognizerShouldBegin(*recognizer)) continue;
                if (recognizer->shouldReceiveTouch && !recognizer->shouldReceiveTouch(*recognizer, m_touch)) continue;
                if (recognizer->state() != GestureState::Possible) recognizer->reset();
                m_touchRecognizers.push_back(recognizer);
            }
        }
        deliver(phase, m_touch);
        return;
    }
    if (state.swallowed) {
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            state.swallowed = false;
            if (phase == TouchPhase::Ended) noteTapEnded(state, point, now);
        }
        return;
    }
    if (!m_touchView && m_touchRecognizers.empty()) return;
    // What the finger went down on is on its way: the touch ends there for everything.
    if (phase != TouchPhase::Cancelled && isTransitioning()) {
        cancelTouch();
        return;
    }
    // Recognisers of views that left the window hear no more of the touch.
    std::erase_if(m_touchRecognizers, [this](const std::shared_ptr<GestureRecognizer>& recognizer) {
        auto view = recognizer->view();
        if (view && view->window().get() == this) return false;
        recognizer->reset();
        return true;
    });
    m_touch.previousLocationInWindow = m_touch.locationInWindow;
    m_touch.locationInWindow = point;
    m_touch.phase = phase;
    m_touch.timestamp = now;
    if (phase == TouchPhase::Ended) {
        // A control whose lift sends a request is held busy until the request ends, and
        // the rest of its series sends nothing.
        auto sender = controlAlong(m_touchView);
        std::weak_ptr<View> weakSender = sender;
        ns::ActionScope scope([weakSender]() -> ns::ActionScope::Hold {
            auto control = weakSender.lock();
            return control ? TapIntent::busyHold(*control) : nullptr;
        });
        deliver(phase, m_touch);
        if (scope.wasTaken()) state.series.sent = true;
    } else {
        deliver(phase, m_touch);
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        if (phase == TouchPhase::Ended) noteTapEnded(state, point, now);
        for (auto& recognizer : m_touchRecognizers) {
            if (recognizer->isFinished()) recognizer->reset();
        }
        m_touchRecognizers.clear();
        m_touchView.reset();
    }
}

void Window::deliver(TouchPhase phase, const Touch& touch)
{
    auto recognizers = m_touchRecognizers;
    // When one recogniser takes the touch the others fail, and the view may lose it.
    auto arbitrate = [this, &recognizers] {
        for (auto& recognizer : recognizers) {
            if (!recognizer->hasRecognized()) continue;
            for (auto& other : recognizers) {
                if (other != recognizer && other->state() == GestureState::Possible) other->fail();
            }
            if (recognizer->cancelsTouchesInView() && !m_touchCancelledForView && m_touchView) {
                m_touchCancelledForView = true;
                Touch cancelled = m_touch;
                cancelled.phase = TouchPhase::Cancelled;
                auto view = m_touchView;
                view->touchesCancelled(cancelled);
            }
            break;
        }
    };
    arbitrate(); // a long press may have begun on its timer since the last event
    for (auto& recognizer : recognizers) {
        if (recognizer->state() == GestureState::Failed || recognizer->state() == GestureState::Cancelled ||
            recognizer->state() == GestureState::Ended) {
            continue;
        }
        switch (phase) {
        case TouchPhase::Began: recognizer->touchBegan(touch); break;
        case TouchPhase::Moved: recognizer->touchMoved(touch); break;
        case TouchPhase::Ended: recognizer->touchEnded(touch); break;
        case TouchPhase::Cancelled: recognizer->touchCancelled(touch); break;
        }
        arbitrate();
    }
    if (m_touchCancelledForView || !m_touchView) return;
    auto view = m_touchView;
    switch (phase) {
    case TouchPhase::Began: view->touchesBegan(touch); break;
    case TouchPhase::Moved: view->touchesMoved(touch); break;
    case TouchPhase::Ended: view->touchesEnded(touch); break;
    case TouchPhase::Cancelled: view->touchesCancelled(touch); break;
    }
}

void Window::tap(Point point)
{
    kMainQueue.check();
    sendTouchBegan(point);
    sendTouchEnded(point);
}

void Window::drag(Point from, Point to, int steps)
{
    kMainQueue.check();
    steps = std::max(1, steps);
    sendTouchBegan(from);
    for (int i = 1; i <= steps; ++i) {
        double f = static_cast<double>(i) / steps;
        sendTouchMoved({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    sendTouchEnded(to);
}

// ---- keys --------------------------------------------------------------------------

std::shared_ptr<Responder> Window::keyTarget() const
{
    auto responder = firstResponder();
    if (!dynamic_cast<TextInput*>(responder.get())) return nullptr;
    // An alert holds the keyboard while it shows: a field behind it takes no keys.
    if (auto alert = AlertController::topAlert(); alert && alert->isViewLoaded() && alert->view()->window().get() == this) {
        auto view = std::dynamic_pointer_cast<View>(responder);
        if (!view || !view->isDescendantOf(*alert->view())) return nullptr;
    }
    return responder;
}

std::shared_ptr<TextInput> Window::takeKey()
{
    auto responder = keyTarget();
    if (!responder) return nullptr;
    // NOTE: a tap soon after a tap at the same place is taken as the later tap of a
    // series (reaching nothing when the first changed what stood there); a key typed
    // between them is the reader's own doing, and the tap after it is a new one however
    // soon it comes (a paste, a quick typist, keys the window was still working off).
    m_lastTapEnd = -1e300;
    m_lastTapCount = 0;
    return std::dynamic_pointer_cast<TextInput>(responder);
}

bool Window::sendText(const std::string& text)
{
    kMainQueue.check();
    auto input = takeKey();
    if (!input) return false;
    input->insertText(text);
    return true;
}

bool Window::sendDeleteBackward()
{
    kMainQueue.check();
    auto input = takeKey();
    if (!input) return false;
    input->deleteBackward();
    return true;
}

bool Window::sendReturn()
{
    kMainQueue.check();
    auto input = takeKey();
    if (!input) return false;
    input->returnKeyPressed();
    return true;
}

bool Window::sendCaretMove(CaretMove move)
{
    kMainQueue.check();
    auto input = takeKey();
    if (!input) return false;
    input->moveCaret(move);
    return true;
}

bool Window::sendPaste()
{
    kMainQueue.check();
    auto input = takeKey();
    if (!input) return false;
    input->paste();
    return true;
}

// ---- what its display shows of it ----------------------------------------------------

namespace {

// No cover known to lie over a view (Covers::covered from here holds nothing).
constexpr std::size_t kNoCover = std::numeric_limits<std::size_t>::max();

// Adds `rect` to `damage`, kept to a few rectangles: one already held within another is
// dropped, and past a dozen they become their bounding box.
void addTo(std::vector<Rect>& damage, const Rect& rect)
{
    if (rect.isEmpty() || !rect.isFinite()) return;
    for (const auto& held : damage)
        if (held.unite(rect) == held) return;
    std::erase_if(damage, [&](const Rect& held) { return rect.unite(held) == rect; });
    damage.push_back(rect);
    constexpr size_t kMostRects = 12;
    if (damage.size() <= kMostRects) return;
    Rect all;
    for (const auto& held : damage) all = all.unite(held);
    damage = {all};
}

AffineTransform transformOf(const AnimationValue& v) { return {v[0], v[1], v[2], v[3], v[4], v[5]}; }

// Bounds coordinates of a view standing at `center` with `bounds` and `transform` to its
// superview's.
AffineTransform placement(Point center, const Rect& bounds, const AffineTransform& transform)
{
    return AffineTransform::translation(-bounds.origin.x - bounds.size.width / 2,
                                        -bounds.origin.y - bounds.size.height / 2)
        .concat(transform)
        .concat(AffineTransform::translation(center.x, center.y));
}

} // namespace

void Window::setDisplay(Display display)
{
    kMainQueue.check();
    if (display == m_display) return;
    m_display = display;
    if (display != Display::Shown) return;
    // What showed before is gone from the display, and what moves is in sight again.
    damageAll();
    Animator::shared().sightMayHaveChanged();
}

double Window::pixelScale() const
{
    kMainQueue.check();
    return m_pixelScale.value_or(ns::Device::current().scale());
}

void Window::setPixelScale(double scale)
{
    kMainQueue.check();
    if (!(scale > 0) || scale == pixelScale()) return;
    m_pixelScale = scale;
    ++m_coverChanges;
}

void Window::damageAll()
{
    kMainQueue.check();
    m_damageAll = true;
}

void Window::viewChanged(bool coversMayHaveChanged)
{
    m_changed = true;
    if (!coversMayHaveChanged) return;
    ++m_coverChanges;
    // What was covered may show now.
    Animator::shared().sightMayHaveChangedSoon();
}

void Window::addDamage(const Rect& rect, const std::shared_ptr<View>& from)
{
    m_changed = true;
    m_left.push_back({rect, from});
    // Many views taken out at once: where they showed as one.
    constexpr size_t kMostKept = 64;
    if (m_left.size() <= kMostKept) return;
    Rect all;
    for (const auto& left : m_left) all = all.unite(left.rect);
    m_left = {{all, {}}};
}

const Covers& Window::covers()
{
    if (!m_covers || m_coversMadeAt != m_coverChanges) {
        const FrameTime frame;
        const double scale = pixelScale();
        m_covers = std::make_shared<Covers>(Covers::PixelGrid{scale, scale, 0, 0});
        m_covers->walk(*this);
        m_coversMadeAt = m_coverChanges;
    }
    return *m_covers;
}

// Where `view` and all it holds can paint on the screen, where it stands now and wherever
// its animations take it on their way (each animation moves a value in a straight line
// from where it starts to where it ends, so the two ends bound its way; a turn about z
// sweeps the circle about the view's middle); nothing when that cannot be told this way
// (a superview moves by the clock too).
std::optional<Rect> Window::pathOnScreen(const View& view)
{
    const auto parent = view.superview();
    if (!parent) return std::nullopt;
    std::optional<Rect> clip;
    for (auto v = parent; v; v = v->superview()) {
        if (v->hasAnimations()) return std::nullopt;
        if (v->clipsToBounds()) {
            const Rect shown = v->superview() ? v->transformToRoot().apply(v->bounds()) : v->bounds();
            clip = clip ? clip->intersection(shown) : shown;
        }
    }
    const AffineTransform above = parent->superview() ? parent->transformToRoot() : AffineTransform::identity();
    const Point center = view.presentationCenter();
    const Rect bounds = view.presentationBounds();
    const AffineTransform transform = view.presentationTransform();
    const Rect inner = view.drawnExtent();
    Rect path = placement(center, bounds, transform).apply(inner);
    for (const auto& animation : view.m_animations) {
        for (const AnimationValue& v : {animation->from, animation->to}) {
            switch (animation->property) {
            case AnimatedProperty::Center:
                path = path.unite(placement({v[0], v[1]}, bounds, transform).apply(inner));
                break;
            case AnimatedProperty::BoundsSize: {
                const Rect sized{bounds.origin, {v[0], v[1]}};
                path = path.unite(placement(center, sized, transform).apply(inner.unite(sized)));
                break;
            }
            case AnimatedProperty::BoundsOrigin: {
                const Rect moved{{v[0], v[1]}, bounds.size};
                path = path.unite(placement(center, moved, transform).apply(inner.unite(moved)));
                break;
            }
            case AnimatedProperty::Transform:
                path = path.unite(placement(center, bounds, transformOf(v)).apply(inner));
                break;
            case AnimatedProperty::RotationZ: {
                const double midX = bounds.midX(), midY = bounds.midY();
                const double radius = std::max({std::hypot(inner.minX() - midX, inner.minY() - midY),
                                                std::hypot(inner.maxX() - midX, inner.minY() - midY),
                                                std::hypot(inner.minX() - midX, inner.maxY() - midY),
                                                std::hypot(inner.maxX() - midX, inner.maxY() - midY)});
                const Rect circle{midX - radius, midY - radius, 2 * radius, 2 * radius};
                path = path.unite(placement(center, bounds, view.transform()).apply(circle));
                break;
            }
            case AnimatedProperty::TransitionProgress: {
                const Rect at = placement(center, bounds, view.transform()).apply(inner);
                path = path.unite(at).unite(at.offsetBy(bounds.width(), 0)).unite(at.offsetBy(-bounds.width(), 0));
                path = path.unite(at.offsetBy(0, bounds.height())).unite(at.offsetBy(0, -bounds.height()));
                break;
            }
            case AnimatedProperty::Alpha: break;
            }
        }
    }
    Rect onScreen = above.apply(path);
    if (clip) onScreen = onScreen.intersection(*clip);
    return onScreen;
}

bool Window::coversWhole(const View& view)
{
    kMainQueue.check();
    const auto end = covers().endOf(view);
    if (!end) return false;
    const auto path = pathOnScreen(view);
    // What lies off the screen is seen by no one.
    return path && covers().covered(path->intersection(bounds()), *end);
}

std::vector<Rect> Window::takeDamage()
{
    kMainQueue.check();
    const FrameTime frame;
    // Laid out first: the layout's changes are this frame's.
    layoutIfNeeded();
    // Where views taken out showed, but under covers drawn after the superview they left:
    // those lay over them too (unless that superview moved in the drawing order since).
    std::vector<Rect> damage;
    for (const auto& left : std::exchange(m_left, {})) {
        auto from = left.from.lock();
        bool reordered = false;
        for (auto v = from; v && !reordered; v = v->superview())
            reordered = v->m_changes & (ReorderedChanged | ReparentedChanged);
        const auto end = from && !reordered && from->window().get() == this ? covers().endOf(*from) : std::nullopt;
        if (!(end && covers().covered(left.rect, *end))) addTo(damage, left.rect);
    }
    collectChanges(*this, AffineTransform::identity(), std::nullopt, false, std::nullopt, true, damage);
    const Rect screen = bounds();
    if (m_damageAll) damage = {screen};
    m_damageAll = false;
    m_changed = false;
    std::vector<Rect> onScreen;
    for (const auto& rect : damage) addTo(onScreen, rect.intersection(screen));
    return onScreen;
}

void Window::collectChanges(View& view, const AffineTransform& above, const std::optional<Rect>& clip, bool forced,
                            std::optional<std::size_t> since, bool shown, std::vector<Rect>& damage)
{
    const std::uint8_t changes = view.m_changes;
    if (!forced && !changes && !view.m_descendantChanged) return;
    const bool moved = forced || (changes & View::kMoved);
    const Rect bounds = view.presentationBounds();
    const Point center = view.presentationCenter();
    const bool finite = bounds.isFinite() && std::isfinite(center.x) && std::isfinite(center.y);
    shown = shown && finite && !view.isHidden() && view.presentationAlpha() > 0;
    const AffineTransform toScreen =
        &view == this ? AffineTransform::identity()
                      : placement(center, bounds, view.presentationTransform()).concat(above);
    std::optional<Rect> now;
    if (shown) {
        Rect placed = toScreen.apply(bounds.insetBy(-kInkOverflow, -kInkOverflow));
        if (clip) placed = placed.intersection(*clip);
        placed = placed.intersection(this->bounds());
        if (!placed.isEmpty()) now = placed;
    }
    // The covers drawn over it at the last frame as now: from the end of what it holds,
    // unless it (or a superview: `since`) moved in the drawing order, among its siblings
    // (then those after its superview) or from another superview (then none known).
    const auto& over = covers();
    if (changes & ReparentedChanged) {
        since = kNoCover;
    } else if (changes & ReorderedChanged) {
        const auto parent = view.superview();
        const auto parentEnd = parent ? over.endOf(*parent) : std::nullopt;
        since = std::max(since.value_or(0), parentEnd.value_or(kNoCover));
    }
    if (moved || changes) {
        // What opaque views drawn over it hide needs no drawing: where it shows now, and
        // where it showed, under covers that lay over it then too (a cover that changed is
        // drawn again for its own change).
        const auto end = over.endOf(view);
        const auto oldFrom = since ? since : end;
        if (view.m_shownRect && !(oldFrom && over.covered(*view.m_shownRect, *oldFrom)))
            addTo(damage, *view.m_shownRect);
        if (now && !(end && over.covered(*now, *end))) addTo(damage, *now);
        view.m_shownRect = now;
    }
    view.m_changes = 0;
    const bool descend = moved || view.m_descendantChanged;
    view.m_descendantChanged = false;
    if (!descend) return;
    std::optional<Rect> inner = clip;
    if (view.clipsToBounds() && finite) {
        const Rect own = toScreen.apply(bounds);
        inner = clip ? clip->intersection(own) : own;
    }
    for (const auto& child : view.m_subviews)
        if (child) collectChanges(*child, toScreen, inner, moved, since, shown, damage);
}

} // namespace ui
