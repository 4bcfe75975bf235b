/*
 * Flips and draws a two-state control: endTracking changes m_on before it sends the event, so
 * handlers read the new state, and draw derives the whole picture from m_on, the tint colours and
 * the bounds.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>

namespace ui {

Switch::Switch(Rect frame) : Control(Rect{frame.origin, kSize}) {}

void Switch::setOn(bool on, bool)
{
    kMainQueue.check();
    m_on = on;
    setNeedsDisplay();
}

void Switch::endTracking(const Touch&, bool inside)
{
    if (!inside) return;
    m_on = !m_on;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    Rect b = bounds();
    double radius = b.height() / 2;
    context.fillRoundedRect(b, radius, m_on ? onTintColor : tintColor);
    double d = b.height() - 4;
    // In 51 x 31 bounds the thumb is 27 across with a 2-point margin, so x is 22 when on and 2
    // when off.
    double x = m_on ? b.maxX() - 2 - d : b.minX() + 2;
    context.fillEllipse({x, b.minY() + 2, d, d}, isEnabled() ? thumbTintColor : thumbTintColor.withAlpha(0.6));
}

} // namespace ui
