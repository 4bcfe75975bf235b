#pragma once
// Cutting typed text to a length limit. A limit counts UTF-16 units, as the platform
// counts; a cut keeps whole characters as a reader sees them (grapheme clusters: a
// letter with its marks, an emoji sequence, a flag), so that what is kept is always
// the start of what was typed and no letter loses its place to the marks after it.
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The longest start of `utf8` of at most `maxUnits` UTF-16 units that ends between two
// grapheme clusters, or between the marks stacked on a letter: the marks typed last go
// first and the letter stays (a letter under thousands of marks keeps those that fit).
// An emoji sequence or a flag is kept whole or not at all. Malformed bytes count one
// unit each.
std::string prefixOfWholeCharacters(std::string_view utf8, std::size_t maxUnits);
// The byte length of that start, for a text of `length` UTF-16 units (its utf16Length),
// found from the nearer end: a text a key past its limit costs what the key added.
std::size_t wholeCharactersEnd(std::string_view utf8, std::size_t length, std::size_t maxUnits);

} // namespace text
