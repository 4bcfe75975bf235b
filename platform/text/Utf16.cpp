#include "platform/text/Utf16.h"

#include <algorithm>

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
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char b = at(0);
    if (b < 0x80) return {1, 1};
    // Most of a Chinese text: the three-byte forms whose second byte may be any
    // continuation byte (E0 and ED restrict it), well-formed whenever the two bytes after
    // the lead continue it. The walks over a long chapter's text take them at once.
    if (((b >= 0xE1 && b <= 0xEC) || b >= 0xEE) && b <= 0xEF && i + 2 < s.size() && (at(1) & 0xC0) == 0x80 &&
        (at(2) & 0xC0) == 0x80)
        return {3, 1};
    std::size_t n = utf8CharacterLength(s, i);
    if (n == 0) return {1, 1};
    return {n, n == 4 ? 2u : 1u};
}

thread_local std::size_t t_bytesWalked = 0;

} // namespace

std::size_t bytesWalked() { return t_bytesWalked; }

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
    t_bytesWalked += utf8.size();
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
        if (units + st.units > index) {
            t_bytesWalked += i;
            return i;
        }
        i += st.bytes;
        units += st.units;
    }
    t_bytesWalked += utf8.size();
    return utf8.size();
}

std::size_t utf16IndexForUtf8Offset(std::string_view utf8, std::size_t offset)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        Step st = stepAt(utf8, i);
        if (i + st.bytes > offset) {
            t_bytesWalked += i;
            return units;
        }
        i += st.bytes;
        units += st.units;
    }
    t_bytesWalked += utf8.size();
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

bool utf16LengthExceeds(std::string_view utf8, std::size_t units)
{
    if (utf8.size() <= units) return false;
    if (units < utf8.size() / 3) return true;
    return utf16Length(utf8) > units;
}

std::size_t utf8LastCharacterOffset(std::string_view utf8, std::size_t* units)
{
    if (units) *units = 0;
    if (utf8.empty()) return 0;
    // A well-formed character ending the text starts within its last four bytes, and
    // only one can (its later bytes are continuation bytes, which start none); without
    // one, the last byte is malformed and counts alone.
    for (std::size_t bytes = 1; bytes <= 4 && bytes <= utf8.size(); ++bytes) {
        const std::size_t at = utf8.size() - bytes;
        if (utf8CharacterLength(utf8, at) == bytes) {
            if (units) *units = bytes == 4 ? 2 : 1;
            return at;
        }
    }
    if (units) *units = 1;
    return utf8.size() - 1;
}

std::size_t utf8OffsetForUtf16IndexFromEnd(std::string_view utf8, std::size_t length, std::size_t index)
{
    std::size_t from = utf8.size();
    // Back one character at a time until the character starts at or before `index`:
    // an index inside a surrogate pair lands on the pair's start.
    while (from > 0 && length > index) {
        std::size_t characterUnits = 0;
        from = utf8LastCharacterOffset(utf8.substr(0, from), &characterUnits);
        length -= std::min(length, characterUnits);
    }
    return from;
}

std::pair<std::size_t, std::size_t> utf8RangeForUtf16Range(std::string_view utf8, std::size_t length, ns::Range range)
{
    const std::size_t location = std::min(range.location, length);
    const std::size_t end = range.length > length - location ? length : location + range.length;
    const auto offset = [&](std::size_t index) {
        return length - index < index ? utf8OffsetForUtf16IndexFromEnd(utf8, length, index)
                                      : utf8OffsetForUtf16Index(utf8, index);
    };
    return {offset(location), offset(end)};
}

namespace {

// Whether the text is well-formed UTF-8 throughout.
bool wellFormed(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = utf8CharacterLength(utf8, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Whether a well-formed character ends at `offset` (or it is the start).
bool wellFormedBefore(std::string_view utf8, std::size_t offset)
{
    if (offset == 0) return true;
    const std::string_view before = utf8.substr(0, offset);
    const std::size_t start = utf8LastCharacterOffset(before);
    return utf8CharacterLength(before, start) == offset - start;
}

} // namespace

std::size_t utf16LengthAfterReplacing(std::string_view utf8, std::size_t length, std::size_t from, std::size_t to,
                                      std::string_view replacement)
{
    // Well-formed characters stay whatever comes next to them; a malformed byte may join
    // its neighbours into one, and then only a new count tells.
    const bool clean = wellFormed(replacement) && wellFormedBefore(utf8, from) &&
                       (to >= utf8.size() || utf8CharacterLength(utf8, to) != 0);
    if (!clean) {
        std::string whole(utf8.substr(0, from));
        whole.append(replacement);
        whole.append(utf8.substr(to));
        return utf16Length(whole);
    }
    const std::size_t removed = utf16Length(utf8.substr(from, to - from));
    return length - std::min(length, removed) + utf16Length(replacement);
}

std::size_t utf8OffsetOfLastUtf16Units(std::string_view utf8, std::size_t units)
{
    std::size_t from = utf8.size();
    std::size_t taken = 0;
    while (from > 0) {
        std::size_t characterUnits = 0;
        const std::size_t start = utf8LastCharacterOffset(utf8.substr(0, from), &characterUnits);
        if (taken + characterUnits > units) break;
        taken += characterUnits;
        from = start;
    }
    return from;
}

} // namespace text
