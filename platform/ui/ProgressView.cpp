/*
 * Draws a bar as two filled rectangles, the whole track and over it the done share of its width.
 */
#include "platform/ui/ProgressView.h"

#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace ui {

ProgressView::ProgressView(Rect frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double progress, bool)
{
    kMainQueue.check();
    // NaN compares false with both bounds, so clamp alone would pass it on to the width of the
    // fill.
    m_progress = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressView::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    Rect b = bounds();
    context.fillRect(b, trackTintColor);
    context.fillRect({b.minX(), b.minY(), b.width() * m_progress, b.height()}, progressTintColor);
}

} // namespace ui
