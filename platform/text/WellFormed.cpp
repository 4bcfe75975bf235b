#include "platform/text/WellFormed.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace text {

namespace {

// ICU counts in int32_t: a long text goes through in pieces of at most this many bytes
// or units.
constexpr std::size_t kPiece = std::size_t{1} << 20;

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Where the piece of `bytes` from `from` on ends: at most kPiece on, moved back to the
// start of a sequence so that neither a character nor an ill-formed sequence is cut in
// two. A sequence's first byte is followed by at most three others, so four
// continuation bytes in a row end nothing that starts before them.
std::size_t pieceEnd(std::string_view bytes, std::size_t from)
{
    if (bytes.size() - from <= kPiece) return bytes.size();
    const std::size_t end = from + kPiece;
    for (std::size_t back = 0; back < 4; ++back)
        if (!isContinuation(bytes[end - back])) return end - back;
    return end;
}

bool wellFormedWithoutNul(std::string_view bytes)
{
    if (bytes.find('\0') != std::string_view::npos) return false;
    for (std::size_t from = 0; from < bytes.size();) {
        const std::size_t end = pieceEnd(bytes, from);
        int32_t units = 0;
        UErrorCode error = U_ZERO_ERROR;
        // Measured only (no room given): a sound text overflows, an ill-formed one is refused.
        u_strFromUTF8WithSub(nullptr, 0, &units, bytes.data() + from, static_cast<int32_t>(end - from), U_SENTINEL,
                             nullptr, &error);
        if (U_FAILURE(error) && error != U_BUFFER_OVERFLOW_ERROR) return false;
        from = end;
    }
    return true;
}

// A surrogate written as UTF-8 would write a code point: ED, then A0..BF, then a
// continuation byte. Two of them in a row are how CESU-8 and WTF-8 write one character
// beyond the basic plane.
bool isSurrogateHalf(std::string_view bytes, std::size_t at)
{
    return at + 3 <= bytes.size() && bytes[at] == '\xED' && (static_cast<unsigned char>(bytes[at + 1]) & 0xE0) == 0xA0 &&
           isContinuation(bytes[at + 2]);
}

std::size_t nextSurrogateHalf(std::string_view bytes, std::size_t from)
{
    for (std::size_t at = bytes.find('\xED', from); at != std::string_view::npos; at = bytes.find('\xED', at + 1))
        if (isSurrogateHalf(bytes, at)) return at;
    return bytes.size();
}

// UTF-8 as UTF-16, each ill-formed sequence U+FFFD; a byte makes at most one unit.
void appendUtf8(std::u16string& units, std::string_view bytes)
{
    for (std::size_t from = 0; from < bytes.size();) {
        const std::size_t end = pieceEnd(bytes, from);
        const std::size_t at = units.size();
        units.resize(at + (end - from));
        int32_t made = 0;
        UErrorCode error = U_ZERO_ERROR;
        u_strFromUTF8WithSub(units.data() + at, static_cast<int32_t>(end - from), &made, bytes.data() + from,
                             static_cast<int32_t>(end - from), 0xFFFD, nullptr, &error);
        units.resize(U_SUCCESS(error) ? at + static_cast<std::size_t>(made) : at);
        if (U_FAILURE(error)) units.push_back(u'\uFFFD');
        from = end;
    }
}

// A run of three-byte surrogate halves as the UTF-16 units they write, one unit a half:
// a high half before a low one is the pair of one character, and a half left alone is
// written out as U+FFFD on the way back to UTF-8.
void appendSurrogateHalves(std::u16string& units, std::string_view halves)
{
    UErrorCode opened = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> cesu(ucnv_open("CESU-8", &opened), &ucnv_close);
    constexpr std::size_t kHalves = kPiece - kPiece % 3;
    for (std::size_t from = 0; from < halves.size(); from += kHalves) {
        const std::string_view piece = halves.substr(from, kHalves);
        const std::size_t at = units.size();
        units.resize(at + piece.size() / 3);
        UErrorCode error = U_ZERO_ERROR;
        const int32_t made = cesu ? ucnv_toUChars(cesu.get(), units.data() + at, static_cast<int32_t>(piece.size() / 3),
                                                  piece.data(), static_cast<int32_t>(piece.size()), &error)
                                  : 0;
        if (cesu && U_SUCCESS(error)) {
            units.resize(at + static_cast<std::size_t>(made));
        } else {
            // No converter, or a conversion that failed: each half alone is not text.
            std::fill(units.begin() + static_cast<std::ptrdiff_t>(at), units.end(), u'\uFFFD');
        }
    }
}

// UTF-16 as UTF-8, a lone surrogate U+FFFD; a unit makes at most three bytes.
std::string utf8Of(std::u16string_view units)
{
    std::string out;
    for (std::size_t from = 0; from < units.size();) {
        std::size_t end = std::min(units.size(), from + kPiece);
        if (end < units.size() && U16_IS_LEAD(units[end - 1])) --end; // a pair stays whole
        const std::size_t at = out.size();
        out.resize(at + 3 * (end - from));
        int32_t made = 0;
        UErrorCode error = U_ZERO_ERROR;
        u_strToUTF8WithSub(out.data() + at, static_cast<int32_t>(3 * (end - from)), &made, units.data() + from,
                           static_cast<int32_t>(end - from), 0xFFFD, nullptr, &error);
        out.resize(U_SUCCESS(error) ? at + static_cast<std::size_t>(made) : at);
        if (U_FAILURE(error)) out += "\uFFFD";
        from = end;
    }
    return out;
}

} // namespace

std::string wellFormedText(std::string_view bytes)
{
    if (wellFormedWithoutNul(bytes)) return std::string(bytes);
    std::u16string units;
    units.reserve(bytes.size());
    for (std::size_t from = 0; from < bytes.size();) {
        const std::size_t half = nextSurrogateHalf(bytes, from);
        appendUtf8(units, bytes.substr(from, half - from));
        std::size_t end = half;
        while (isSurrogateHalf(bytes, end)) end += 3;
        appendSurrogateHalves(units, bytes.substr(half, end - half));
        from = end;
    }
    std::erase(units, u'\0');
    return utf8Of(units);
}

} // namespace text
