#pragma once
// Where a caret may stand in a UTF-8 text: before a character that does not join the
// one before it, and at the end. A letter's marks, a joiner, an emoji modifier or tag,
// and the character after a joiner belong to the character before them, so that arrow
// keys and taps never split what a reader sees as one character. A malformed byte is
// a character of its own. Stateless.
#include <cstddef>
#include <string_view>

namespace text {

// Whether the caret may stand at byte `offset` (0 and the end always).
bool isCaretStop(std::string_view utf8, std::size_t offset);
// The stop after `offset` (the end when none is), and the one before it (0 when none).
std::size_t nextCaretStop(std::string_view utf8, std::size_t offset);
std::size_t previousCaretStop(std::string_view utf8, std::size_t offset);

} // namespace text
