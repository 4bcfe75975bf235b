#include "platform/text/CaretStops.h"

#include "platform/text/Utf16.h"

#include <glib.h>

#include <algorithm>

namespace text {

namespace {

// The code point of the well-formed character at `at`, or nothing (0 length).
char32_t characterAt(std::string_view utf8, std::size_t at, std::size_t& length)
{
    length = utf8CharacterLength(utf8, at);
    if (length == 0) return 0;
    return static_cast<char32_t>(g_utf8_get_char(utf8.data() + at));
}

bool joinsBefore(char32_t c)
{
    return g_unichar_ismark(c) || c == 0x200C || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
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
    if (joinsBefore(c)) return false;
    std::size_t before = 0;
    const char32_t previous = characterAt(utf8, characterBefore(utf8, offset), before);
    return !(before != 0 && previous == 0x200D);
}

std::size_t nextCaretStop(std::string_view utf8, std::size_t offset)
{
    if (offset >= utf8.size()) return utf8.size();
    do {
        const std::size_t length = utf8CharacterLength(utf8, offset);
        offset += length == 0 ? 1 : length;
    } while (offset < utf8.size() && !isCaretStop(utf8, offset));
    return offset;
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
