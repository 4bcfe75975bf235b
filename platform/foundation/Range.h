#pragma once
// A range of text (location and length, in UTF-16 units as the platform counts) and its
// text form "{location, length}", which stored reading positions use.
#include <cstddef>
#include <string>
#include <string_view>

namespace ns {

struct Range {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t max() const { return location + length; }
    bool contains(std::size_t index) const { return index >= location && index < max(); }
    friend bool operator==(const Range&, const Range&) = default;
};

// "{3, 10}".
std::string stringFromRange(Range range);
// Reads the first two unsigned integers of the text, as the platform does: "{3, 10}",
// "3 10" and "{3,10}x" all give {3, 10}; a missing number reads 0.
Range rangeFromString(std::string_view text);

} // namespace ns
