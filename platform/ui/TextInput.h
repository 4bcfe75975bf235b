#pragma once
// What the keyboard stand-in types into: the first responder, when it takes text
// (text field, text view, search bar). Typing, deleting and pasting act at the caret,
// which a tap in the text and the arrow keys move. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/text/ParagraphStyle.h"
#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// Where an arrow key moves the caret: a character back or on, a line up or down (a
// one-line input: to its start or its end).
enum class CaretMove { Left, Right, Up, Down };

class TextInput {
public:
    virtual ~TextInput() = default;
    // Takes text in at the caret, typed or pasted: the bytes as the keyboard or the
    // clipboard handed them over, made well-formed here (text::wellFormedText), once for
    // every box, before the input sees them. A line break stands for the Return key.
    void insertText(std::string_view text);
    virtual void deleteBackward() = 0;
    virtual bool hasText() const = 0;
    virtual void returnKeyPressed() = 0;
    virtual void moveCaret(CaretMove move) = 0;
    // Takes the general pasteboard's text in at the caret, as typed (each change asked
    // of the input's veto and held to its limits); nothing when the pasteboard holds no
    // text.
    virtual void paste();

protected:
    // Takes well-formed UTF-8 text in at the caret.
    virtual void insertWellFormedText(const std::string& text) = 0;

private:
    static constexpr ns::MainQueueChecker kMainQueue{"TextInput"};
};

// A caret in a UTF-8 text: its byte offset (a character's start) and its UTF-16 index,
// kept together so that an edit at the caret walks none of the text.
struct Caret {
    std::size_t byte = 0;
    std::size_t units = 0;
    // To byte `offset` of `text` (`length` UTF-16 units long), its index counted over
    // the way from where the caret was.
    void moveTo(std::string_view text, std::size_t length, std::size_t offset);
};

// How far right of a box's left edge a line `room` points narrower than the box starts.
double alignedLeft(text::TextAlignment alignment, double room);

} // namespace ui
