/*
 * Measures, inspects and draws placed lines by asking the layout that set each: entry i of m_lines
 * says where a line stands, entry i of m_sources which layout holds it and its index there.
 */
#include "platform/text/Frame.h"

#include "platform/ui/base/GraphicsContext.h"

#include <cairo.h>

namespace text {

double Frame::usedHeight() const
{
    if (m_lines.empty()) return 0;
    // Baselines include the rectangle's own top, so it is taken off: top 10, last baseline 30,
    // descent 5 give 25.
    return m_lines.back().origin.y + m_lines.back().descent - m_rect.origin.y;
}

std::vector<ui::Rect> Frame::lineInks() const
{
    std::vector<ui::Rect> inks;
    for (std::size_t i = 0; i < m_lines.size() && i < m_sources.size(); ++i) {
        ui::Rect line = m_sources[i].first->lineInk(m_sources[i].second);
        // Lines without ink are skipped, so an index here need not match lines().
        if (line.isEmpty()) continue;
        inks.push_back(line.offsetBy(m_lines[i].origin.x, m_lines[i].origin.y));
    }
    return inks;
}

std::string Frame::charactersWithoutGlyph() const
{
    std::string missing;
    // Repeats are dropped within one line only; two lines can each add the same character.
    for (std::size_t i = 0; i < m_lines.size() && i < m_sources.size(); ++i)
        missing += m_sources[i].first->charactersWithoutGlyph(m_sources[i].second);
    return missing;
}

std::string Frame::marksOffTheirLetters() const
{
    std::string off;
    for (std::size_t i = 0; i < m_lines.size() && i < m_sources.size(); ++i)
        off += m_sources[i].first->marksOffTheirLetters(m_sources[i].second);
    return off;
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
