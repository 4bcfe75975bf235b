#include "platform/text/Graphemes.h"

#include "platform/text/Utf16.h"

#include <glib.h>

#include <vector>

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

} // namespace

std::string prefixOfWholeCharacters(std::string_view utf8, std::size_t maxUnits)
{
    // Only what may be kept is read: a long text costs its kept start, not its length.
    if (!utf16LengthExceeds(utf8, maxUnits)) return std::string(utf8);
    const std::size_t cut = utf8OffsetForUtf16Index(utf8, maxUnits);
    std::vector<std::size_t> starts; // of the code points before the cut
    for (std::size_t offset = 0; offset < cut;) {
        starts.push_back(offset);
        std::size_t length = 0;
        codePointAt(utf8, offset, length);
        offset += length;
    }
    const auto codePointBefore = [&](std::size_t index) {
        std::size_t length = 0;
        return codePointAt(utf8, starts[index - 1], length);
    };
    // Walk back one code point at a time until the end falls between two characters,
    // or between the marks on a letter: never after a joiner, never inside an emoji
    // sequence or a flag (a pair of regional indicators).
    std::size_t kept = starts.size();
    while (kept > 0) {
        const std::size_t offset = kept < starts.size() ? starts[kept] : cut;
        std::size_t length = 0;
        const char32_t next = codePointAt(utf8, offset, length);
        const char32_t previous = codePointBefore(kept);
        bool split = previous == kZeroWidthJoiner || (!isMark(next) && extendsPrevious(next));
        if (!split && isRegionalIndicator(previous) && isRegionalIndicator(next)) {
            std::size_t run = 0;
            for (std::size_t i = kept; i > 0 && isRegionalIndicator(codePointBefore(i)); --i) ++run;
            split = run % 2 == 1;
        }
        if (!split) break;
        --kept;
    }
    return std::string(utf8.substr(0, kept < starts.size() ? starts[kept] : cut));
}

} // namespace text
