#include "platform/text/Graphemes.h"

#include "platform/text/CaretStops.h"
#include "platform/text/Utf16.h"

#include <glib.h>

namespace text {

namespace {

// The code point of the well-formed character at `offset`, or nothing (a malformed
// byte, or the end).
char32_t wellFormedCodePointAt(std::string_view text, std::size_t offset)
{
    if (offset >= text.size() || utf8CharacterLength(text, offset) == 0) return 0;
    return static_cast<char32_t>(g_utf8_get_char(text.data() + offset));
}

// Where a start of `utf8` cut at the code point starting at `cut` ends between two
// whole characters (text::isCaretStop), or between the marks on a letter: the marks
// typed last go first and the letter stays. Reads back from the cut only: what lies
// before the last character kept costs nothing.
std::size_t endBetweenCharacters(std::string_view utf8, std::size_t cut)
{
    std::size_t end = cut;
    while (end > 0 && !isCaretStop(utf8, end)) {
        const std::size_t before = utf8LastCharacterOffset(utf8.substr(0, end));
        const bool afterJoiner = wellFormedCodePointAt(utf8, before) == 0x200D;
        if (g_unichar_ismark(wellFormedCodePointAt(utf8, end)) && !afterJoiner) break;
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
