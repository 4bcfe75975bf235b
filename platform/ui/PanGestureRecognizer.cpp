/*
 * Turns the window positions of a touch into a drag with a translation and a velocity. Positions
 * stay in window points throughout, and a view's coordinates come in only when a caller asks for
 * or sets a value. The translation is never stored: it is the touch's present position less a
 * movable origin. The base class holds the touch and the state, which the touch handlers here
 * advance.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/View.h"

#include <cmath>

namespace ui {

namespace {
// A window vector in `view`'s coordinates (direction and length, no position).
Point vectorInView(Point vector, const std::shared_ptr<const View>& view)
{
    if (!view) return vector;
    // Both ends of the vector are converted and subtracted, so the offset between the two
    // coordinate systems drops out.
    Point a = view->convertPointFromView({0, 0}, nullptr);
    Point b = view->convertPointFromView(vector, nullptr);
    return {b.x - a.x, b.y - a.y};
}
} // namespace

Point PanGestureRecognizer::translationInView(const std::shared_ptr<const View>& view) const
{
    kMainQueue.check();
    return vectorInView({m_touch.locationInWindow.x - m_origin.x, m_touch.locationInWindow.y - m_origin.y}, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const std::shared_ptr<const View>& view)
{
    kMainQueue.check();
    Point inWindow = translation;
    if (view) {
        Point a = view->convertPointToView({0, 0}, nullptr);
        Point b = view->convertPointToView(translation, nullptr);
        inWindow = {b.x - a.x, b.y - a.y};
    }
    // The origin moves, not the touch: with the touch at x 200 and a translation of 30 the origin
    // becomes 170, and a move to 210 then reads 40.
    m_origin = {m_touch.locationInWindow.x - inWindow.x, m_touch.locationInWindow.y - inWindow.y};
}

Point PanGestureRecognizer::velocityInView(const std::shared_ptr<const View>& view) const
{
    kMainQueue.check();
    return vectorInView(m_velocity, view);
}

void PanGestureRecognizer::touchBegan(const Touch& touch)
{
    kMainQueue.check();
    GestureRecognizer::touchBegan(touch);
    m_origin = touch.locationInWindow;
    m_velocity = {};
}

void PanGestureRecognizer::touchMoved(const Touch& touch)
{
    kMainQueue.check();
    // The old time and position are read before the base class takes in the new touch.
    double dt = touch.timestamp - m_touch.timestamp;
    Point previous = m_touch.locationInWindow;
    GestureRecognizer::touchMoved(touch);
    // Two moves with the same timestamp keep the earlier velocity, as there is no time to divide
    // by.
    if (dt > 0) m_velocity = {(touch.locationInWindow.x - previous.x) / dt, (touch.locationInWindow.y - previous.y) / dt};
    if (state() == GestureState::Possible) {
        // Measured from the touch's start and not from m_origin, so setTranslation cannot shift
        // the threshold. A move of 6 across and 8 down is exactly 10 points and begins the drag.
        Point d{touch.locationInWindow.x - m_startInWindow.x, touch.locationInWindow.y - m_startInWindow.y};
        if (std::hypot(d.x, d.y) >= kMinimumDistance) begin(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchEnded(const Touch& touch)
{
    kMainQueue.check();
    GestureRecognizer::touchEnded(touch);
    // A touch that lifts before covering the distance fails and never reports an end.
    if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) fail();
}

} // namespace ui
