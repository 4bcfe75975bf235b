/*
 * Recognises one quick, mostly straight stroke by comparing the touch with its start on every move
 * and at lift. The first stroke long and straight enough settles the gesture, before the finger
 * lifts if need be.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

void SwipeGestureRecognizer::touchMoved(const Touch& touch)
{
    kMainQueue.check();
    GestureRecognizer::touchMoved(touch);
    evaluate(touch, false);
}

void SwipeGestureRecognizer::touchEnded(const Touch& touch)
{
    kMainQueue.check();
    GestureRecognizer::touchEnded(touch);
    evaluate(touch, true);
}

void SwipeGestureRecognizer::evaluate(const Touch& touch, bool ending)
{
    // Once settled, later touches must not change the outcome.
    if (state() != GestureState::Possible) return;
    if (touch.timestamp - m_startTime > kMaximumDuration) {
        fail();
        return;
    }
    double dx = touch.locationInWindow.x - m_startInWindow.x;
    double dy = touch.locationInWindow.y - m_startInWindow.y;
    SwipeDirection stroke;
    double along, across;
    if (std::abs(dx) >= std::abs(dy)) {
        stroke = dx >= 0 ? SwipeRight : SwipeLeft;
        along = std::abs(dx);
        across = std::abs(dy);
    } else {
        stroke = dy >= 0 ? SwipeDown : SwipeUp;
        along = std::abs(dy);
        across = std::abs(dx);
    }
    // The stroke must be over twice as long as its drift: 60 along with 29 across passes, 30 does
    // not.
    if (along >= kMinimumDistance && along > 2 * across) {
        if (direction & stroke) {
            m_recognized = stroke;
            begin(GestureState::Ended);
        } else {
            fail();
        }
        return;
    }
    // Until lift, a short or slanted stroke may still become a swipe.
    if (ending) fail();
}

} // namespace ui
