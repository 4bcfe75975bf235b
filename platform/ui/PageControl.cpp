/*
 * Keeps a page count and a current index and draws a centred row of dots. A new count passes
 * through setCurrentPage, which clamps the index and asks for a redraw. Drawing and taps share
 * dotCentreX, so a tap is judged against the dot as drawn.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>

namespace ui {

void PageControl::setNumberOfPages(int pages)
{
    kMainQueue.check();
    m_pages = std::max(0, pages);
    setCurrentPage(m_current);
}

void PageControl::setCurrentPage(int page)
{
    kMainQueue.check();
    // With no pages the upper bound stays 0, as clamp needs a high no lower than its low.
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) const
{
    kMainQueue.check();
    pages = std::max(0, pages);
    return {pages > 0 ? pages * kDotSize + (pages - 1) * kDotSpacing + 16 : 0, 37};
}

double PageControl::dotCentreX(int page) const
{
    kMainQueue.check();
    // Three pages make a row 39 wide; around a midX of 50 it starts at 30.5, with centres at 34,
    // 50 and 66.
    double width = m_pages * kDotSize + std::max(0, m_pages - 1) * kDotSpacing;
    double left = bounds().midX() - width / 2;
    return left + page * (kDotSize + kDotSpacing) + kDotSize / 2;
}

void PageControl::endTracking(const Touch& touch, bool inside)
{
    if (!inside || m_pages == 0) return;
    double x = touch.locationInView(shared_from_this()).x;
    int before = m_current;
    if (x > dotCentreX(m_current)) setCurrentPage(m_current + 1);
    else if (x < dotCentreX(m_current)) setCurrentPage(m_current - 1);
    // At either end the clamp leaves the index as it was, so no event goes out.
    if (m_current != before) sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    if (m_pages == 0 || (hidesForSinglePage && m_pages == 1)) return;
    double y = bounds().midY();
    for (int i = 0; i < m_pages; ++i) {
        double cx = dotCentreX(i);
        context.fillEllipse({cx - kDotSize / 2, y - kDotSize / 2, kDotSize, kDotSize},
                            i == m_current ? currentPageIndicatorTintColor : pageIndicatorTintColor);
    }
}

} // namespace ui
