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
#include <utility>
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

// Whether the text holds more than `units` UTF-16 units, counting no further than
// that: a unit takes at most three bytes, so a longer text is not walked at all.
bool utf16LengthExceeds(std::string_view utf8, std::size_t units);

// Read from the end, at a cost that does not grow with the text: what typing at the
// end of a long text asks.
// Byte offset where the text's last character starts (0 when empty), with its UTF-16
// units in `units` (2 for a character beyond the basic plane, 0 when empty).
std::size_t utf8LastCharacterOffset(std::string_view utf8, std::size_t* units = nullptr);
// utf8OffsetForUtf16Index for a text of `length` UTF-16 units (its utf16Length),
// walking back from the end: for an index near the end of a long text.
std::size_t utf8OffsetForUtf16IndexFromEnd(std::string_view utf8, std::size_t length, std::size_t index);
// The byte offsets of a UTF-16 range of a text of `length` units, both ends clamped
// as utf8OffsetForUtf16Index clamps, each read from the nearer end of the text: an
// edit at the end of a long text never walks the text before it.
std::pair<std::size_t, std::size_t> utf8RangeForUtf16Range(std::string_view utf8, std::size_t length, ns::Range range);
// Byte offset where the longest end of the text of whole characters holding at most
// `units` UTF-16 units starts.
std::size_t utf8OffsetOfLastUtf16Units(std::string_view utf8, std::size_t units);

// The UTF-16 length of `utf8` (`length` units long) once its bytes [from, to), which
// begin and end at characters, are replaced by `replacement`: counted from what
// changes, or the whole text again where malformed bytes meet at the seams.
std::size_t utf16LengthAfterReplacing(std::string_view utf8, std::size_t length, std::size_t from, std::size_t to,
                                      std::string_view replacement);

// The bytes that the walks above (lengths, offsets, substrings) have read on this
// thread so far: what a test counts to see that a step makes no pass over a long text.
std::size_t bytesWalked();

} // namespace text
