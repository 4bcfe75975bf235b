/*
 * Writes a range as text and reads one back; the reader takes runs of digits wherever they stand,
 * so it accepts the writer's form and looser ones.
 */
#include "platform/foundation/Range.h"

#include <limits>

namespace ns {

std::string stringFromRange(Range range)
{
    std::string text;
    text.reserve(48);
    text.push_back('{');
    text.append(std::to_string(range.location));
    text.append(", ");
    text.append(std::to_string(range.length));
    text.push_back('}');
    return text;
}

Range rangeFromString(std::string_view text)
{
    std::size_t numbers[2] = {0, 0};
    int found = 0;
    std::size_t i = 0;
    // Anything but a digit only separates: "{-3, 1.5}" reads as {3, 1}, since the sign is skipped
    // and the scan ends after the second number.
    while (found < 2 && i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        std::size_t value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            std::size_t digit = std::size_t(text[i] - '0');
            // Saturate instead of wrapping on absurdly long numbers.
            value = value > (std::numeric_limits<std::size_t>::max() - digit) / 10
                ? std::numeric_limits<std::size_t>::max() : value * 10 + digit;
        }
        numbers[found++] = value;
    }
    return {numbers[0], numbers[1]};
}

} // namespace ns
