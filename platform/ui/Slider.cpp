/*
 * Turns a finger's x into a value and draws the track and thumb from that value. Each tracking
 * step goes through follow, which maps x with valueForX, stores it with setValue and may send
 * ValueChanged. Setting the value from code sends no event.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>

namespace ui {

void Slider::setValue(double value, bool)
{
    kMainQueue.check();
    // Ordered first because std::clamp is undefined when its low bound exceeds its high one; a
    // reversed slider is thus accepted.
    double lo = std::min(minimumValue, maximumValue), hi = std::max(minimumValue, maximumValue);
    m_value = std::clamp(value, lo, hi);
    setNeedsDisplay();
}

double Slider::valueForX(double x) const
{
    kMainQueue.check();
    Rect b = bounds();
    double track = b.width() - kThumbSize;
    if (track <= 0) return minimumValue;
    // The thumb's centre travels from half a thumb inside one edge to the same at the other. At
    // width 128 the track is 100, so x 64 gives (64 - 14) / 100 = 0.5.
    double f = std::clamp((x - b.minX() - kThumbSize / 2) / track, 0.0, 1.0);
    return minimumValue + f * (maximumValue - minimumValue);
}

void Slider::follow(const Touch& touch, bool send)
{
    double before = m_value;
    setValue(valueForX(touch.locationInView(shared_from_this()).x));
    // Compared after clamping, so a finger dragged on beyond an end sends nothing more.
    if (send && m_value != before) sendActionsForControlEvents(ControlEventValueChanged);
}

void Slider::beginTracking(const Touch& touch) { follow(touch, continuous); }
void Slider::continueTracking(const Touch& touch) { follow(touch, continuous); }

void Slider::endTracking(const Touch& touch, bool)
{
    follow(touch, continuous);
    // When not continuous, follow has sent nothing, so release sends one event, even if the value
    // is unchanged.
    if (!continuous) sendActionsForControlEvents(ControlEventValueChanged);
}

void Slider::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    Rect b = bounds();
    double range = maximumValue - minimumValue;
    // Equal limits would divide by zero; the thumb then sits at the left end.
    double f = range != 0 ? (m_value - minimumValue) / range : 0;
    double track = b.width() - kThumbSize;
    double thumbX = b.minX() + f * std::max(0.0, track);
    double y = b.midY();
    context.fillRoundedRect({b.minX() + 2, y - 1, std::max(0.0, thumbX + kThumbSize / 2 - b.minX() - 2), 2}, 1, minimumTrackTintColor);
    context.fillRoundedRect({thumbX + kThumbSize / 2, y - 1, std::max(0.0, b.maxX() - 2 - thumbX - kThumbSize / 2), 2}, 1,
                            maximumTrackTintColor);
    context.fillEllipse({thumbX, y - kThumbSize / 2, kThumbSize, kThumbSize}, thumbTintColor);
    StrokeStyle edge;
    edge.width = 0.5;
    edge.color = Color::white(0.7);
    context.strokeEllipse({thumbX, y - kThumbSize / 2, kThumbSize, kThumbSize}, edge);
}

} // namespace ui
