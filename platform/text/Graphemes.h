#pragma once
// Cutting typed text to a length limit. A limit counts UTF-16 units, as the platform
// counts; a cut keeps whole characters as a reader sees them (the caret's stops,
// text::isCaretStop), so that what is kept is always the start of what was typed and
// never the first part of a character (a white flag out of a rainbow flag, "1" out of
// a keycap, a bare letter out of an accented one).
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The longest start of `utf8` of at most `maxUnits` UTF-16 units that ends between two
// whole characters: a character that the limit cuts into is dropped whole. Only a
// letter under more marks than the whole limit holds, which could never be kept
// whole, keeps the marks that fit (those typed last go first). Malformed bytes count
// one unit each, each a character.
std::string prefixOfWholeCharacters(std::string_view utf8, std::size_t maxUnits);
// The byte length of that start, for a text of `length` UTF-16 units (its utf16Length),
// found from the nearer end: a text a key past its limit costs what the key added and
// the character it went to.
std::size_t wholeCharactersEnd(std::string_view utf8, std::size_t length, std::size_t maxUnits);
// The same for a text an edit made too long, whose bytes before `unchangedBefore` are
// as they were before it: those stay, and of what the edit added only the whole
// characters that fit. An accent typed past the limit onto a letter goes, not the
// letter the reader typed before it; an accented letter pasted across it goes whole.
std::size_t wholeCharactersEnd(std::string_view utf8, std::size_t length, std::size_t maxUnits,
                               std::size_t unchangedBefore);

} // namespace text
