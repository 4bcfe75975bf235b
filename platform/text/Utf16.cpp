#include "platform/text/Utf16.h"

namespace text {
namespace {

// Length in bytes of the well-formed UTF-8 sequence at `i` (1 for a malformed byte),
// and its UTF-16 units.
struct Step {
    std::size_t bytes;
    std::size_t units;
};

Step stepAt(std::string_view s, std::size_t i)
{
    std::size_t n = utf8CharacterLength(s, i);
    if (n == 0) return {1, 1};
    return {n, n == 4 ? 2u : 1u};
}

} // namespace

std::size_t utf8CharacterLength(std::string_view s, std::size_t i)
{
    if (i >= s.size()) return 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    unsigned char b = at(0);
    if (b < 0x80) return 1;
    std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((at(k) & 0xC0) != 0x80) return 0;
    unsigned char c = at(1);
    if ((b == 0xE0 && c < 0xA0) || (b == 0xED && c >= 0xA0) || (b == 0xF0 && c < 0x90) || (b == 0xF4 && c >= 0x90))
        return 0;
    return n;
}

std::size_t utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        Step st = stepAt(utf8, i);
        i += st.bytes;
        units += st.units;
    }
    return units;
}

std::size_t utf8OffsetForUtf16Index(std::string_view utf8, std::size_t index)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        Step st = stepAt(utf8, i);
        if (units + st.units > index) return i;
        i += st.bytes;
        units += st.units;
    }
    return utf8.size();
}

std::size_t utf16IndexForUtf8Offset(std::string_view utf8, std::size_t offset)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        Step st = stepAt(utf8, i);
        if (i + st.bytes > offset) return units;
        i += st.bytes;
        units += st.units;
    }
    return units;
}

std::string utf16Substring(std::string_view utf8, ns::Range range)
{
    std::size_t from = utf8OffsetForUtf16Index(utf8, range.location);
    std::size_t to = range.length > SIZE_MAX - range.location ? utf8.size()
                                                              : utf8OffsetForUtf16Index(utf8, range.max());
    if (to <= from) return {};
    return std::string(utf8.substr(from, to - from));
}

} // namespace text
