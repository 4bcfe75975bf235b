/*
 * Sizes text by laying it out afresh on each call and folding the line boxes into a widest line, a
 * height and a count; the plain-string form wraps its text in one font first.
 */
#include "platform/text/TextMeasurer.h"

#include "platform/text/Framesetter.h"

#include <algorithm>
#include <cmath>

namespace text {

TextMeasurer::Measurement TextMeasurer::measure(const AttributedString& text, double width, int maximumNumberOfLines)
{
    Measurement m;
    if (text.empty()) return m;
    bool bounded = std::isfinite(width) && width > 0;
    auto layout = TextLayout::make(text, bounded ? width : 0, 0, SIZE_MAX, maximumNumberOfLines);
    double y = 0, w = 0;
    for (auto& box : layout->lines()) {
        // Adds the indent, not x, which also holds the alignment offset.
        w = std::max(w, box.width + box.indent);
        // Spacing after the last line stays out: two 20-high lines spaced by 5 give 45, not 50.
        m.size.height = y + box.height();
        y += std::max(0.0, box.height() + box.spacingAfter);
        ++m.lineCount;
    }
    m.size.width = bounded ? std::min(w, width) : w;
    return m;
}

TextMeasurer::Measurement TextMeasurer::measure(const std::string& utf8, const ui::Font& font, double width,
                                                int maximumNumberOfLines)
{
    TextAttributes attributes;
    attributes.font = font;
    return measure(AttributedString(utf8, attributes), width, maximumNumberOfLines);
}

} // namespace text
