#pragma once
// Where a caret may stand in a UTF-8 text: between two characters as a reader sees
// them (extended grapheme clusters, as ICU's character break iterator finds them), and
// at both ends. A letter with its marks and vowel signs (Thai น้ำ is one), an emoji
// sequence, a keycap, a flag, a Hangul syllable in jamo, a CR LF: each is one character.
// A malformed byte is a character of its own. The one source that arrow keys, taps,
// deletion, length limits and the draw share, so that none of them splits what another
// keeps whole. Each answer reads the text near the offset asked about (back to where a
// character surely ends), never the whole text. Stateless; any thread.
#include <cstddef>
#include <functional>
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

// Calls `visit(start, end)` for each whole character of `utf8`, in order, in one pass
// over the text: for those that read a whole text (what a draw lays out).
void forEachCharacter(std::string_view utf8, const std::function<void(std::size_t start, std::size_t end)>& visit);

} // namespace text
