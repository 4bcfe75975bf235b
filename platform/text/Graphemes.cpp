#include "platform/text/Graphemes.h"

#include "platform/text/CaretStops.h"
#include "platform/text/Utf16.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace text {

namespace {

// The code point of the well-formed character at `offset`, or nothing (a malformed
// byte, or the end).
UChar32 wellFormedCodePointAt(std::string_view text, std::size_t offset)
{
    if (offset >= text.size() || utf8CharacterLength(text, offset) == 0) return -1;
    UChar32 c = 0;
    std::size_t i = 0;
    U8_NEXT_UNSAFE(text.data() + offset, i, c);
    return c;
}

// Whether the text [from, to) holds more than `units` UTF-16 units, counting no further.
bool holdsMoreThan(std::string_view utf8, std::size_t from, std::size_t to, std::size_t units)
{
    std::size_t counted = 0;
    for (std::size_t at = from; at < to && counted <= units;) {
        const std::size_t length = utf8CharacterLength(utf8, at);
        counted += length == 4 ? 2 : 1;
        at += length == 0 ? 1 : length;
    }
    return counted > units;
}

bool isLetter(UChar32 c) { return c >= 0 && (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0; }
bool isStackedMark(UChar32 c) { return c >= 0 && (U_GET_GC_MASK(c) & (U_GC_MN_MASK | U_GC_ME_MASK)) != 0; }

// Where a start of `utf8` cut at the code point starting at `cut` (the most of
// `maxUnits` units) ends between whole characters. Reads back from the cut to the start
// of the character it falls in, and that character: what lies before costs nothing.
std::size_t endBetweenCharacters(std::string_view utf8, std::size_t cut, std::size_t maxUnits)
{
    if (isCaretStop(utf8, cut)) return cut;
    const std::size_t start = previousCaretStop(utf8, cut);
    // A character the limit cuts into goes whole, unless no limit this long could ever
    // hold it and it is a letter under marks: then the letter keeps the marks that fit,
    // where dropping it would take what was typed and leave nothing in its place.
    if (!isLetter(wellFormedCodePointAt(utf8, start)) ||
        !holdsMoreThan(utf8, start, nextCaretStopAfterStop(utf8, start), maxUnits))
        return start;
    std::size_t end = cut;
    while (end > start && !isStackedMark(wellFormedCodePointAt(utf8, end)))
        end = utf8LastCharacterOffset(utf8.substr(0, end));
    return end;
}

} // namespace

std::string prefixOfWholeCharacters(std::string_view utf8, std::size_t maxUnits)
{
    // Only what may be kept is read: a long text costs its kept start, not its length.
    if (!utf16LengthExceeds(utf8, maxUnits)) return std::string(utf8);
    return std::string(utf8.substr(0, endBetweenCharacters(utf8, utf8OffsetForUtf16Index(utf8, maxUnits), maxUnits)));
}

std::size_t wholeCharactersEnd(std::string_view utf8, std::size_t length, std::size_t maxUnits)
{
    if (length <= maxUnits) return utf8.size();
    // The cut is found from the nearer end: a text just past its limit reads only what
    // lies past it and the character the limit falls in.
    return endBetweenCharacters(utf8, utf8RangeForUtf16Range(utf8, length, {0, maxUnits}).second, maxUnits);
}

std::size_t wholeCharactersEnd(std::string_view utf8, std::size_t length, std::size_t maxUnits,
                               std::size_t unchangedBefore)
{
    if (length <= maxUnits) return utf8.size();
    const std::size_t cut = utf8RangeForUtf16Range(utf8, length, {0, maxUnits}).second;
    const std::size_t end = endBetweenCharacters(utf8, cut, maxUnits);
    // The edit joined the character before it and the limit falls in what it added.
    return end < unchangedBefore && unchangedBefore <= cut ? unchangedBefore : end;
}

} // namespace text
