/*
 * Recognises a touch held nearly still, with a one-shot main-loop timer measuring the hold. If the
 * timer fires while the state is still Possible the gesture begins, and later moves and the lift
 * become Changed and Ended. Straying too far or lifting before that stops the timer and fails the
 * gesture.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <cmath>

namespace ui {

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    stopTimer();
}

void LongPressGestureRecognizer::stopTimer()
{
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
}

void LongPressGestureRecognizer::touchBegan(const Touch& touch)
{
    kMainQueue.check();
    GestureRecognizer::touchBegan(touch);
    // A further touch restarts the wait, so one timer at most is pending.
    stopTimer();
    // Held weakly, so the pending timer does not keep the recognizer alive.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_timer = ns::Timer::scheduledTimer(minimumPressDuration, ns::Repeats::No, [weak](ns::Timer&) {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (self && self->state() == GestureState::Possible) self->begin(GestureState::Began);
    }, ns::RunLoop::main());
}

void LongPressGestureRecognizer::touchMoved(const Touch& touch)
{
    kMainQueue.check();
    GestureRecognizer::touchMoved(touch);
    if (state() == GestureState::Possible) {
        // Straight-line distance from the start, not path length: with a limit of 10, an offset of
        // (6, 8) still passes.
        double d = std::hypot(touch.locationInWindow.x - m_startInWindow.x, touch.locationInWindow.y - m_startInWindow.y);
        if (d > allowableMovement) {
            stopTimer();
            fail();
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        // Once begun, distance no longer matters.
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchEnded(const Touch& touch)
{
    kMainQueue.check();
    GestureRecognizer::touchEnded(touch);
    stopTimer();
    if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) fail();
}

void LongPressGestureRecognizer::touchCancelled(const Touch& touch)
{
    kMainQueue.check();
    stopTimer();
    GestureRecognizer::touchCancelled(touch);
}

void LongPressGestureRecognizer::reset()
{
    kMainQueue.check();
    stopTimer();
    GestureRecognizer::reset();
}

} // namespace ui
