#pragma once
// The editing both text boxes share (the one-line field and the many-line view): the
// text a box keeps with its UTF-16 length and its caret, the change of a piece of it
// asked of the box's veto, a Backspace and the arrows over whole characters
// (text::CaretStops), and where a caret stands on a drawn line and which caret stop a
// finger over it means, read from the laid-out line itself: a right-to-left run shows
// the caret beside the character it follows, wherever its direction draws it. Main
// queue only, as the boxes.
#include "platform/foundation/Range.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/TextInput.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class TextEditor {
public:
    const std::string& text() const { return m_text; }
    // In UTF-16 units, kept as the text changes: typing never counts the text again.
    std::size_t length() const { return m_length; }
    const Caret& caret() const { return m_caret; }
    // Counts the changes of the text, from code or typed.
    unsigned long edits() const { return m_edits; }
    // The bytes before it are as they were before the last change (0 after setText): a
    // limit's cut takes back what the change added, not a character it joined.
    std::size_t editedFrom() const { return m_editedFrom; }

    // From code: the caret goes to the end.
    void setText(std::string text);
    // Cuts the text to its first `end` bytes (a caret stop); a caret past it goes there.
    void cutAt(std::size_t end);

    // The bytes [from, to) replaced, as read after the veto.
    struct Replaced {
        std::size_t from = 0, to = 0;
    };
    // Replaces the bytes [from, to), the UTF-16 `range`, with `replacement` when
    // `allowed(range, replacement)` says yes (unset: yes); the caret ends after it. A veto
    // that changed the text itself has the range read again in what the text holds now.
    // Nothing when nothing changed.
    std::optional<Replaced> replace(std::size_t from, std::size_t to, ns::Range range, const std::string& replacement,
                                    const std::function<bool(ns::Range, const std::string&)>& allowed);
    // What a Backspace takes, the whole character before the caret, asked as replace.
    std::optional<Replaced> deleteBackward(const std::function<bool(ns::Range, const std::string&)>& allowed);
    // The caret to byte `offset` (clamped to the text). True when it moved.
    bool moveCaretTo(std::size_t offset);
    // The caret a whole character back or on, in the text's order. True when it moved.
    bool stepCaret(CaretMove move);

private:
    std::string m_text;
    std::size_t m_length = 0;
    Caret m_caret;
    unsigned long m_edits = 0;
    std::size_t m_editedFrom = 0;
};

// One laid-out line of a box as its draw shows it, and how the text the box keeps maps
// to what is drawn (few marks, a secure field's dots): `shown(piece)` is what the draw
// makes of a piece of the kept text between two caret stops.
struct ShownLine {
    std::shared_ptr<const text::TextLayout> layout;
    std::size_t line = 0;     // in the layout
    double left = 0;          // the line's left edge in the box (its alignment included)
    std::size_t shownAt = 0;  // the UTF-16 index, in the layout's text, of the kept text's `from`
    std::string_view kept;    // the whole text the box keeps
    std::size_t from = 0, to = 0; // the bytes of it the line shows (caret stops)
    std::function<std::string(std::string_view)> shown;
};

// Where a caret at byte `stop` (a caret stop in [from, to]) stands on the line, in the
// box: beside the character before it, as drawn.
double caretXOn(const ShownLine& line, std::size_t stop);
// The caret stop in [from, to] a finger at `x` (in the box) over the line means: the
// nearer edge of the whole character drawn under it.
std::size_t caretStopOn(const ShownLine& line, double x);

// A text pasted into a one-line box: each line end (CR LF, CR, LF, NEL, U+2028, U+2029)
// one space, as a paste is no Return key.
std::string asOneLine(std::string_view pasted);

} // namespace ui
