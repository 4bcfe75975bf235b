#include "platform/text/Graphemes.h"

#include "platform/text/Utf16.h"

#include <glib.h>


namespace text {

namespace {

// The code point of the well-formed character at `offset` (malformed bytes count as
// themselves, one byte each, which no rule below matches).
char32_t codePointAt(std::string_view text, std::size_t offset, std::size_t& length)
{
    length = utf8CharacterLength(text, offset);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    case 3: return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    case 4:
        return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
    default: length = 1; return 0xFFFD;
    }
}

constexpr char32_t kZeroWidthJoiner = 0x200D;

// A mark stacked on the character before it (an accent, a variation selector): the
// marks on a letter are typed after it, and the last of them can go without it.
bool isMark(char32_t c)
{
    switch (g_unichar_type(static_cast<gunichar>(c))) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK: return true;
    default: return false;
    }
}

// What else belongs to the character before it: the joiner, skin tones and tag
// characters of emoji sequences.
bool extendsPrevious(char32_t c)
{
    return isMark(c) || c == kZeroWidthJoiner || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// The code point that ends at `offset`, read back from there: the well-formed character
// ending there, or else the byte before it alone (as codePointAt reads it going forward).
char32_t codePointBefore(std::string_view text, std::size_t offset, std::size_t& start)
{
    start = utf8LastCharacterOffset(text.substr(0, offset));
    std::size_t length = 0;
    return codePointAt(text, start, length);
}

// Where a start of `utf8` cut at the code point starting at `cut` ends between two
// characters, or between the marks on a letter: walked back one code point at a time,
// never after a joiner, never inside an emoji sequence or a flag (a pair of regional
// indicators). Reads back from the cut only: what lies before the last character kept
// costs nothing.
std::size_t endBetweenCharacters(std::string_view utf8, std::size_t cut)
{
    std::size_t end = cut;
    while (end > 0) {
        std::size_t length = 0;
        std::size_t before = 0;
        const char32_t next = codePointAt(utf8, end, length);
        const char32_t previous = codePointBefore(utf8, end, before);
        bool split = previous == kZeroWidthJoiner || (!isMark(next) && extendsPrevious(next));
        if (!split && isRegionalIndicator(previous) && isRegionalIndicator(next)) {
            std::size_t run = 0;
            for (std::size_t at = end, start = 0; at > 0 && isRegionalIndicator(codePointBefore(utf8, at, start));
                 at = start)
                ++run;
            split = run % 2 == 1;
        }
        if (!split) break;
        end = before;
    }
    return end;
}

} // namespace

std::string prefixOfWholeCharacters(std::string_view utf8, std::size_t maxUnits)
{
    // Only what may be kept is read: a long text costs its kept start, not its length.
    if (!utf16LengthExceeds(utf8, maxUnits)) return std::string(utf8);
    return std::string(utf8.substr(0, endBetweenCharacters(utf8, utf8OffsetForUtf16Index(utf8, maxUnits))));
}

std::size_t wholeCharactersEnd(std::string_view utf8, std::size_t length, std::size_t maxUnits)
{
    if (length <= maxUnits) return utf8.size();
    // The cut is found from the nearer end: a text just past its limit reads only what
    // lies past it.
    return endBetweenCharacters(utf8, utf8RangeForUtf16Range(utf8, length, {0, maxUnits}).second);
}

} // namespace text
