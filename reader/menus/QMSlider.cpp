/*
 * Draws the slider and turns touches into a share of the track and from that into a value. A touch
 * runs through setShareFromTouch() and setRationNum() to setValue(), which checks the range, asks
 * for a redraw and calls the change block. The drawing reads the share, so a caller places the
 * knob with setRationNum().
 */
#include "reader/menus/QMSlider.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>

QMSlider::QMSlider(ui::Rect frame, unsigned direction)
    : ui::Control(frame)
    , sliderDirection(direction)
    , sliderLineColor(DefaultColor::defaultGreenColor())
    , circleColor(DefaultColor::defaultGreenColor())
    , circleRadius((frame.size.height - 4) / 2)
{
    setBackgroundColor(ui::Color::clear());
}

std::shared_ptr<QMSlider> QMSlider::initWithFrame(ui::Rect frame, unsigned direction)
{
    kMainQueue.check();
    return std::make_shared<QMSlider>(frame, direction);
}

void QMSlider::setValue(double value)
{
    kMainQueue.check();
    if (value == m_value || value < minValue || value > maxValue) return;
    m_value = value;
    setNeedsDisplay();
    // The value is stored before the block runs, so a block that sets the same value again stops
    // at the first test above instead of looping.
    if (m_stateChanged) m_stateChanged(m_value);
}

void QMSlider::setRationNum(double share)
{
    kMainQueue.check();
    if (share == m_rationNum) return;
    m_rationNum = share;
    // With a range of 10 to 20, a share of 0.25 gives 12.5; a share of 1.2 gives 22, which
    // setValue() refuses.
    setValue(minValue + (maxValue - minValue) * share);
}

double QMSlider::filledEnd() const
{
    kMainQueue.check();
    const double length = sliderDirection == 0 ? bounds().size.width : bounds().size.height;
    // With length 200 and radius 10, a share of 0.5 ends the fill at 90; a share of 0 would give
    // -10 and is held at 10.
    return std::max(circleRadius, m_rationNum * length - circleRadius);
}

double QMSlider::knobCenter() const
{
    kMainQueue.check();
    return std::max(circleRadius + 1.5, filledEnd() - 1.5);
}

void QMSlider::draw(ui::GraphicsContext& context, ui::Rect)
{
    kMainQueue.check();
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    const double r = circleRadius;
    const bool horizontal = sliderDirection == 0;
    const double across = horizontal ? (h - lineWidth) / 2 : (w - lineWidth) / 2;
    const double length = horizontal ? w : h;
    // Maps a distance along the track to a point, so the same drawing steps serve both directions.
    auto at = [&](double along) { return horizontal ? ui::Point{along, across} : ui::Point{across, along}; };

    ui::StrokeStyle track;
    track.width = lineWidth;
    track.color = lineColor;
    context.strokeLine(at(r), at(length - r), track);
    track.color = sliderLineColor;
    // Painted over the full track and before the knob, which has to cover the end of the fill.
    context.strokeLine(at(r), at(filledEnd()), track);

    const ui::Point knob = at(knobCenter());
    // A soft shadow one point down and to the right, under the knob.
    context.fillEllipse({knob.x - r + 1, knob.y - r + 1, 2 * r, 2 * r}, ui::Color::black().withAlpha(0.25));
    context.fillEllipse({knob.x - r, knob.y - r, 2 * r, 2 * r}, DefaultColor::rgb255(60, 60, 60));
    ui::StrokeStyle outline;
    outline.width = 1.5;
    outline.color = circleColor;
    context.strokeEllipse({knob.x - r, knob.y - r, 2 * r, 2 * r}, outline);
}

void QMSlider::setShareFromTouch(const ui::Touch& touch)
{
    const ui::Point p = touch.locationInView(shared_from_this());
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    if (sliderDirection == 0) {
        // A track without length is skipped, as the division would have no usable result.
        if (w > 0) setRationNum(p.x / w);
    } else if (h > 0) {
        setRationNum(p.y / h);
    }
}

void QMSlider::callBackTouchEnd(bool ended)
{
    if (ended && m_stateEnd) m_stateEnd(m_value);
}

void QMSlider::beginTracking(const ui::Touch& touch)
{
    setShareFromTouch(touch);
    isSliding = true;
}

void QMSlider::continueTracking(const ui::Touch& touch)
{
    setShareFromTouch(touch);
    isSliding = true;
}

void QMSlider::endTracking(const ui::Touch& touch, bool)
{
    setShareFromTouch(touch);
    // Cleared before the end block runs, so a block that reads isSliding sees the drag as over.
    isSliding = false;
    callBackTouchEnd(true);
}

void QMSlider::touchesCancelled(const ui::Touch& touch)
{
    kMainQueue.check();
    // Read before the base class handles the cancel, which may end the tracking. An untracked
    // touch reports nothing.
    const bool tracking = isTracking();
    ui::Control::touchesCancelled(touch);
    if (!tracking) return;
    setShareFromTouch(touch);
    isSliding = false;
    callBackTouchEnd(true);
}
