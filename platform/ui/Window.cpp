#include "platform/ui/Window.h"

#include "platform/foundation/ActionScope.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TapIntent.h"
#include "platform/ui/TextInput.h"

#include <algorithm>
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

Window::Window(Rect frame) : View(frame) {}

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

} // namespace ui
