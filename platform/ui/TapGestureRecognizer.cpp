#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace ui {

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

void TapGestureRecognizer::touchBegan(const Touch& touch)
{
    kMainQueue.check();
    GestureRecognizer::touchBegan(touch);
    if (m_taps > 0 && (touch.timestamp - m_lastEnd > kMaximumInterval ||
                       distance(touch.locationInWindow, m_firstTap) > kMaximumTapDistance)) {
        m_taps = 0; // too late or too far for the earlier taps: start counting again
    }
    if (m_taps == 0) m_firstTap = touch.locationInWindow;
}

void TapGestureRecognizer::touchMoved(const Touch& touch)
{
    kMainQueue.check();
    GestureRecognizer::touchMoved(touch);
    if (state() == GestureState::Possible && distance(touch.locationInWindow, m_startInWindow) > kAllowableMovement) {
        m_taps = 0;
        fail();
    }
}

void TapGestureRecognizer::touchEnded(const Touch& touch)
{
    kMainQueue.check();
    GestureRecognizer::touchEnded(touch);
    if (state() != GestureState::Possible) return;
    if (distance(touch.locationInWindow, m_startInWindow) > kAllowableMovement) {
        m_taps = 0;
        fail();
        return;
    }
    ++m_taps;
    m_lastEnd = touch.timestamp;
    if (m_taps >= std::max(1, numberOfTapsRequired)) {
        m_taps = 0;
        begin(GestureState::Ended);
    }
}

void TapGestureRecognizer::reset()
{
    kMainQueue.check();
    // A sequence of taps survives between touches; a recognised, failed or cancelled one does not.
    if (state() != GestureState::Possible) m_taps = 0;
    GestureRecognizer::reset();
}

} // namespace ui
