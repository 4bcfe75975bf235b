#pragma once
// Where a caret may stand in a UTF-8 text: between two characters as a reader sees
// them (grapheme clusters), and at both ends. A letter's marks, a joiner, an emoji
// modifier or tag and the character after a joiner belong to the character before
// them; two regional indicators make one flag, paired from the start of their run; a
// CR before an LF is one line end; Hangul jamo join as they make one syllable. A
// malformed byte is a character of its own. The one rule that arrow keys, taps,
// deletion and length limits share, so that none of them splits what another keeps
// whole. Stateless.
#include <cstddef>
#include <string_view>

namespace text {

// Whether the caret may stand at byte `offset` (0 and the end always).
bool isCaretStop(std::string_view utf8, std::size_t offset);
// The stop after `offset` (the end when none is), and the one before it (0 when none).
std::size_t nextCaretStop(std::string_view utf8, std::size_t offset);
std::size_t previousCaretStop(std::string_view utf8, std::size_t offset);
// nextCaretStop for an `offset` known to be a stop: reads only the character after it,
// so that a walk from stop to stop costs the text once however long a run of flags is.
std::size_t nextCaretStopAfterStop(std::string_view utf8, std::size_t stop);

} // namespace text
