#include "platform/text/Framesetter.h"

#include "platform/text/Utf16.h"

#include <algorithm>
#include <cmath>

namespace text {

Framesetter::Framesetter(AttributedString text, int maximumNumberOfLines)
    : m_text(std::move(text)), m_maximumNumberOfLines(std::max(0, maximumNumberOfLines))
{
}

std::shared_ptr<const TextLayout> Framesetter::layoutForWidth(double width) const
{
    if (!m_layout || m_layout->width() != width)
        m_layout = TextLayout::make(m_text, width, 0, SIZE_MAX, m_maximumNumberOfLines);
    return m_layout;
}

Frame Framesetter::frameForRange(std::size_t startIndex, const ui::Rect& rect) const
{
    const std::string& s = m_text.string();
    double width = rect.width(), height = rect.height();
    const bool usable = std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
    // A start where a line of the width's layout begins is a character boundary as it
    // stands: frames cut one after another (pages) never walk the text from its start.
    std::size_t start = length();
    if (startIndex < length()) {
        const bool lineStart = usable && layoutForWidth(width)->lineStartingAt(startIndex) >= 0;
        start = lineStart ? startIndex : utf16IndexForUtf8Offset(s, utf8OffsetForUtf16Index(s, startIndex));
    }
    Frame frame;
    frame.m_rect = rect;
    frame.m_visible = {start, 0};
    if (start >= length() || !usable) return frame;

    // Stacks whole lines down from the top while their bottoms stay inside.
    constexpr double kTolerance = 1e-6;
    double y = 0;
    auto place = [&](const std::shared_ptr<const TextLayout>& layout, std::size_t index) {
        if (m_maximumNumberOfLines > 0 && frame.m_lines.size() >= static_cast<std::size_t>(m_maximumNumberOfLines))
            return false;
        const auto& box = layout->lines()[index];
        if (y + box.height() > height + kTolerance) return false;
        frame.m_lines.push_back(
            {{rect.minX() + box.x, rect.minY() + y + box.ascent}, box.ascent, box.descent, box.width, box.indent, box.range});
        frame.m_sources.push_back({layout, index});
        y += std::max(0.0, box.height() + box.spacingAfter);
        return true;
    };

    // The lines from `start`: the width's layout when a line starts there; otherwise the
    // rest of that paragraph set afresh from `start`, then the layout again.
    auto whole = layoutForWidth(width);
    long first = whole->lineStartingAt(start);
    if (first < 0) {
        const auto& lines = whole->lines();
        auto it = std::upper_bound(lines.begin(), lines.end(), start,
                                   [](std::size_t i, const TextLayout::LineBox& l) { return i < l.range.location; });
        if (it == lines.begin()) return frame;
        auto containing = it - 1;
        while (containing != lines.end() && !containing->endsParagraph) ++containing;
        std::size_t paragraphEnd = containing == lines.end() ? length() : containing->range.max();
        auto partial = TextLayout::make(m_text, width, start, paragraphEnd, m_maximumNumberOfLines);
        bool full = false;
        for (std::size_t i = 0; i < partial->lines().size() && !full; ++i) full = !place(partial, i);
        first = full ? -1 : whole->lineStartingAt(paragraphEnd);
    }
    if (first >= 0)
        for (std::size_t i = static_cast<std::size_t>(first); i < whole->lines().size(); ++i)
            if (!place(whole, i)) break;
    if (!frame.m_lines.empty()) frame.m_visible = {start, frame.m_lines.back().range.max() - start};
    return frame;
}

ui::Size Framesetter::suggestFrameSize(const ui::Size& constraints, std::size_t startIndex) const
{
    double width = std::isfinite(constraints.width) && constraints.width > 0 ? constraints.width : 0;
    double height = std::isfinite(constraints.height) && constraints.height > 0 ? constraints.height : 1e12;
    std::shared_ptr<const TextLayout> layout;
    if (width > 0) {
        // Alignment moves lines inside the width; the size is that of the text itself.
        Frame frame = frameForRange(startIndex, {0, 0, width, height});
        double w = 0;
        for (auto& line : frame.lines()) w = std::max(w, line.width + line.indent);
        return {std::min(w, width), frame.usedHeight()};
    }
    layout = TextLayout::make(m_text, 0, startIndex, SIZE_MAX, m_maximumNumberOfLines);
    double w = 0, y = 0, bottom = 0;
    for (auto& box : layout->lines()) {
        if (y + box.height() > height) break;
        w = std::max(w, box.width + box.indent);
        bottom = y + box.height();
        y += std::max(0.0, box.height() + box.spacingAfter);
    }
    return {w, bottom};
}

} // namespace text
