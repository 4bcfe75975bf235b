#pragma once
// UTF-16 counting over UTF-8 text. The app measures and cuts text in UTF-16 units, as
// the platform counts; the text itself is kept as UTF-8. Every mapping clamps to a
// character boundary: an index inside a surrogate pair moves back to the pair's start,
// a byte offset inside a multi-byte sequence moves back to the sequence's start, and
// indexes beyond the end give the end. Each byte of malformed UTF-8 counts as
// one unit.
#include "platform/foundation/Range.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Bytes of the well-formed UTF-8 character at byte `offset` (1 to 4), or 0 when no
// well-formed character starts there (stray continuation byte, overlong form,
// surrogate code point, cut sequence).
std::size_t utf8CharacterLength(std::string_view utf8, std::size_t offset);
// Number of UTF-16 units of the text.
std::size_t utf16Length(std::string_view utf8);
// Byte offset of the character that starts at (or contains) UTF-16 index `index`.
std::size_t utf8OffsetForUtf16Index(std::string_view utf8, std::size_t index);
// UTF-16 index of the character that starts at (or contains) byte `offset`.
std::size_t utf16IndexForUtf8Offset(std::string_view utf8, std::size_t offset);
// The text within a UTF-16 range, both ends clamped as above.
std::string utf16Substring(std::string_view utf8, ns::Range range);

} // namespace text
