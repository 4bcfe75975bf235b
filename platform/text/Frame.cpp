#include "platform/text/Frame.h"

#include "platform/ui/base/GraphicsContext.h"

#include <cairo.h>

namespace text {

double Frame::usedHeight() const
{
    if (m_lines.empty()) return 0;
    return m_lines.back().origin.y + m_lines.back().descent - m_rect.origin.y;
}

void Frame::draw(ui::GraphicsContext& context) const
{
    draw(context.native());
}

void Frame::draw(cairo_t* cr) const
{
    if (!cr) return;
    for (std::size_t i = 0; i < m_lines.size() && i < m_sources.size(); ++i)
        m_sources[i].first->drawLine(cr, m_sources[i].second, m_lines[i].origin.x, m_lines[i].origin.y);
}

} // namespace text
