#include "platform/ui/Window.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextInput.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
std::weak_ptr<Window>& keyWindowSlot()
{
    static std::weak_ptr<Window> key;
    return key;
}
} // namespace

Window::Ptr Window::create()
{
    auto& device = ns::Device::current();
    return std::make_shared<Window>(Rect{0, 0, device.screenWidth(), device.screenHeight()});
}

Window::Window(Rect frame) : View(frame) {}

Window::~Window() = default;

Window::Ptr Window::keyWindow()
{
    return keyWindowSlot().lock();
}

void Window::makeKeyAndVisible()
{
    setHidden(false);
    keyWindowSlot() = std::static_pointer_cast<Window>(shared_from_this());
}

bool Window::isKeyWindow() const
{
    return keyWindowSlot().lock().get() == this;
}

void Window::resetKeyWindow()
{
    keyWindowSlot().reset();
}

void Window::setRootView(const View::Ptr& view)
{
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

} // namespace

bool Window::isTransitioning() const
{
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
    auto self = shared_from_this(); // a handler may drop the last outside reference
    double now = ns::now();
    if (phase == TouchPhase::Began) {
        if (m_touchView) sendTouch(TouchPhase::Cancelled, m_touch.locationInWindow); // a lost end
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
        m_touch = Touch{phase, point, point, quick ? m_lastTapCount + 1 : 1, now, hit};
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
    deliver(phase, m_touch);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        if (phase == TouchPhase::Ended) {
            m_lastTapEnd = now;
            m_lastTapPoint = point;
            m_lastTapCount = m_touch.tapCount;
        }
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
    sendTouchBegan(point);
    sendTouchEnded(point);
}

void Window::drag(Point from, Point to, int steps)
{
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

bool Window::sendText(const std::string& text)
{
    auto responder = keyTarget();
    if (!responder) return false;
    dynamic_cast<TextInput&>(*responder).insertText(text);
    return true;
}

bool Window::sendDeleteBackward()
{
    auto responder = keyTarget();
    if (!responder) return false;
    dynamic_cast<TextInput&>(*responder).deleteBackward();
    return true;
}

bool Window::sendReturn()
{
    auto responder = keyTarget();
    if (!responder) return false;
    dynamic_cast<TextInput&>(*responder).returnKeyPressed();
    return true;
}

} // namespace ui
