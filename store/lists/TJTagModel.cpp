/*
 * Writes a chip model as one line of text, its frame included.
 */
#include "store/lists/TJTagModel.h"

namespace {

std::string number(double value)
{
    std::string text = std::to_string(value);
    // The platform's rectangle text writes whole numbers without a fraction.
    while (!text.empty() && text.back() == '0') text.pop_back();
    // Works only after the zeros are gone: 100.000000 is cut to "100." and then to 100, while
    // 12.500000 stops at 12.5 and keeps its point.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

} // namespace

std::string TJTagModel::description() const
{
    const std::string rect = "{{" + number(frame.origin.x) + ", " + number(frame.origin.y) + "}, {"
                             + number(frame.size.width) + ", " + number(frame.size.height) + "}}";
    return "titleKey = " + titleKey.value_or("(null)") + ", titleTag = " + titleTag
           + ", indexTag = " + std::to_string(indexTag) + ", title = " + title + ", frame = " + rect;
}
