#include "platform/text/CaretStops.h"

#include "platform/text/Utf16.h"

#include <glib.h>

#include <algorithm>

namespace text {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

// The code point of the well-formed character at `at`, or nothing (0 length).
char32_t characterAt(std::string_view utf8, std::size_t at, std::size_t& length)
{
    length = utf8CharacterLength(utf8, at);
    if (length == 0) return 0;
    return static_cast<char32_t>(g_utf8_get_char(utf8.data() + at));
}

// What belongs to the character before it: marks (variation selectors among them),
// the joiners, emoji modifiers and tag characters.
bool joinsBefore(char32_t c)
{
    return g_unichar_ismark(c) || c == 0x200C || c == kZeroWidthJoiner || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

// A line end or another control: a character alone, which nothing joins.
bool isControl(char32_t c)
{
    switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR: return true;
    default: return false;
    }
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Whether Hangul jamo `previous` and `next` are parts of one syllable.
bool hangulJoins(char32_t previous, char32_t next)
{
    const GUnicodeBreakType p = g_unichar_break_type(previous);
    const GUnicodeBreakType n = g_unichar_break_type(next);
    switch (p) {
    case G_UNICODE_BREAK_HANGUL_L_JAMO:
        return n == G_UNICODE_BREAK_HANGUL_L_JAMO || n == G_UNICODE_BREAK_HANGUL_V_JAMO ||
               n == G_UNICODE_BREAK_HANGUL_LV_SYLLABLE || n == G_UNICODE_BREAK_HANGUL_LVT_SYLLABLE;
    case G_UNICODE_BREAK_HANGUL_LV_SYLLABLE:
    case G_UNICODE_BREAK_HANGUL_V_JAMO: return n == G_UNICODE_BREAK_HANGUL_V_JAMO || n == G_UNICODE_BREAK_HANGUL_T_JAMO;
    case G_UNICODE_BREAK_HANGUL_LVT_SYLLABLE:
    case G_UNICODE_BREAK_HANGUL_T_JAMO: return n == G_UNICODE_BREAK_HANGUL_T_JAMO;
    default: return false;
    }
}

// Whether well-formed `previous` and `next` are one character, a pair of regional
// indicators being one when `pairsIndicators` (the run before `previous` is even).
bool joins(char32_t previous, char32_t next, bool pairsIndicators)
{
    if (previous == '\r' && next == '\n') return true;
    if (isControl(previous) || isControl(next)) return false;
    if (joinsBefore(next) || previous == kZeroWidthJoiner) return true;
    if (isRegionalIndicator(previous) && isRegionalIndicator(next)) return pairsIndicators;
    return hangulJoins(previous, next);
}

// The start of the character that ends at `offset` (a malformed byte alone).
std::size_t characterBefore(std::string_view utf8, std::size_t offset)
{
    std::size_t back = offset - 1;
    while (back > 0 && offset - back < 4 && (static_cast<unsigned char>(utf8[back]) & 0xC0) == 0x80) --back;
    return utf8CharacterLength(utf8, back) == offset - back ? back : offset - 1;
}

} // namespace

bool isCaretStop(std::string_view utf8, std::size_t offset)
{
    if (offset == 0 || offset >= utf8.size()) return true;
    std::size_t length = 0;
    const char32_t c = characterAt(utf8, offset, length);
    if (length == 0) {
        // A malformed byte stands alone, but a byte inside a well-formed character is no stop.
        for (std::size_t back = 1; back < 4 && back <= offset; ++back)
            if (utf8CharacterLength(utf8, offset - back) > back) return false;
        return true;
    }
    std::size_t before = 0;
    std::size_t start = characterBefore(utf8, offset);
    const char32_t previous = characterAt(utf8, start, before);
    if (before == 0) return true; // after a malformed byte
    // A flag is two indicators from the start of their run: an odd count of them
    // before this one ends a flag here.
    std::size_t run = 0;
    if (isRegionalIndicator(previous) && isRegionalIndicator(c)) {
        for (std::size_t at = offset; at > 0;) {
            std::size_t l = 0;
            const std::size_t s = characterBefore(utf8, at);
            if (!isRegionalIndicator(characterAt(utf8, s, l)) || l == 0) break;
            ++run;
            at = s;
        }
    }
    return !joins(previous, c, run % 2 == 1);
}

std::size_t nextCaretStopAfterStop(std::string_view utf8, std::size_t stop)
{
    if (stop >= utf8.size()) return utf8.size();
    std::size_t length = 0;
    char32_t previous = characterAt(utf8, stop, length);
    if (length == 0) return stop + 1;
    std::size_t at = stop + length;
    // Indicators of this character so far: the run before the stop pairs evenly.
    std::size_t indicators = isRegionalIndicator(previous) ? 1 : 0;
    while (at < utf8.size()) {
        const char32_t c = characterAt(utf8, at, length);
        if (length == 0 || !joins(previous, c, indicators % 2 == 1)) break;
        if (isRegionalIndicator(c)) ++indicators;
        previous = c;
        at += length;
    }
    return at;
}

std::size_t nextCaretStop(std::string_view utf8, std::size_t offset)
{
    if (offset >= utf8.size()) return utf8.size();
    if (isCaretStop(utf8, offset)) return nextCaretStopAfterStop(utf8, offset);
    // Inside a character: the end of the character that holds it.
    std::size_t at = previousCaretStop(utf8, offset);
    while (at <= offset) at = nextCaretStopAfterStop(utf8, at);
    return at;
}

std::size_t previousCaretStop(std::string_view utf8, std::size_t offset)
{
    offset = std::min(offset, utf8.size());
    while (offset > 0) {
        offset = characterBefore(utf8, offset);
        if (isCaretStop(utf8, offset)) break;
    }
    return offset;
}

} // namespace text
