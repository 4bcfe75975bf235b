#pragma once
// Measures text: the size a text takes within a width, and its number of lines. Used
// by labels, text views and the screens' height calculations. Stateless; main thread
// (or one thread at a time).
#include "platform/text/AttributedString.h"
#include "platform/ui/base/Geometry.h"

namespace text {

class TextMeasurer {
public:
    struct Measurement {
        ui::Size size;      // widest line, total height of the lines
        int lineCount = 0;  // 0 for the empty text
    };

    // Width 0 or less (or infinite): lines break only at paragraph ends.
    // `maximumNumberOfLines` > 0 counts only that many lines.
    static Measurement measure(const AttributedString& text, double width, int maximumNumberOfLines = 0);
    // Plain text in one font.
    static Measurement measure(const std::string& utf8, const ui::Font& font, double width,
                               int maximumNumberOfLines = 0);
};

} // namespace text
