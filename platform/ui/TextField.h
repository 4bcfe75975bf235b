#pragma once
// A one-line text input: text, placeholder, font, colour, alignment, secure entry, a
// clear button and a right view, and the hooks a delegate would give (begin, change
// veto, clear, return, end). Tapping it makes it the first responder, which brings up
// the keyboard stand-in; typing reaches it through insertText / deleteBackward /
// returnKeyPressed. Every accepted change sends EditingChanged and posts
// "UITextFieldTextDidChangeNotification" with the field as the object. A tap puts the
// caret at the character under the finger, the arrow keys move it, and typing,
// deleting and pasting act there; while editing, the field shows the part of its line
// that holds the caret. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextInput.h"

#include "platform/foundation/Range.h"
#include "platform/text/AttributedString.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* kTextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control, public TextInput {
public:
    explicit TextField(Rect frame = {});
    static std::shared_ptr<TextField> create(Rect frame = {}) { kMainQueue.check(); return std::make_shared<TextField>(frame); }

    const std::string& text() const { kMainQueue.check(); return m_editor.text(); }
    // Sets the text from code: no veto, no change event (as the platform).
    void setText(std::string text);
    const std::string& placeholder() const { kMainQueue.check(); return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    Color placeholderColor = Color::white(0.7);
    Font font = Font::systemFontOfSize(17);
    Color textColor = Color::black();
    text::TextAlignment textAlignment = text::TextAlignment::Left;
    bool secureTextEntry = false;
    // Padding left and right of the text.
    double horizontalInset = 6;

    TextFieldViewMode clearButtonMode = TextFieldViewMode::Never;
    // The clear button shows (and takes taps) now.
    bool isClearButtonVisible() const;
    void setRightView(View::Ptr view);
    const View::Ptr& rightView() const { kMainQueue.check(); return m_rightView; }
    TextFieldViewMode rightViewMode = TextFieldViewMode::Never;
    bool isRightViewVisible() const;

    // The delegate's questions and news. Unset questions answer yes.
    std::function<bool(TextField&)> shouldBeginEditing;
    std::function<bool(TextField&, ns::Range range, const std::string& replacement)> shouldChangeCharacters;
    std::function<bool(TextField&)> shouldClear;
    std::function<bool(TextField&)> shouldReturn;
    std::function<void(TextField&)> didBeginEditing;
    std::function<void(TextField&)> didEndEditing;

    bool isEditing() const { kMainQueue.check(); return isFirstResponder(); }

    // TextInput: typing at the caret, each change asked of shouldChangeCharacters.
    void deleteBackward() override;
    bool hasText() const override { kMainQueue.check(); return !m_editor.text().empty(); }
    void returnKeyPressed() override;
    // Left and right a character; up to the start, down to the end.
    void moveCaret(CaretMove move) override;
    // A pasted text's line ends are one space each, whatever their form (asOneLine): a
    // paste is no Return key.
    void paste() override;
    // Where the caret stands, in UTF-16 units from the start of the text.
    std::size_t caretIndex() const { kMainQueue.check(); return m_editor.caret().units; }
    // The caret's bar in the field's coordinates, beside the character it follows as drawn.
    Rect caretRect() const;
    Color caretColor = Color::rgba(0, 122 / 255.0, 1);
    // Clears the text as the clear button does (asks shouldClear).
    void clear();

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    // What the field shows: the text (dots when secure) or, when empty, the placeholder.
    std::string displayedText() const override;
    Rect textRect() const;
    // What a draw lays out: the shown text in the field's font and colour.
    text::AttributedString drawnText() const;
    void layoutSubviews() override;
    void draw(GraphicsContext& context, Rect rect) override;
    void touchesEnded(const Touch& touch) override;
    std::string className() const override { return "TextField"; }

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    void insertWellFormedText(const std::string& text) override;

private:
    // Replaces the bytes [from, to), the UTF-16 `range`, with `replacement` if the
    // delegate allows; the caret ends after it. True when it changed.
    bool replace(std::size_t from, std::size_t to, ns::Range range, const std::string& replacement);
    // What the field shows of the text [from, to): the characters, or a dot for each
    // UTF-16 unit when secure, with few marks.
    std::string shownOf(std::size_t from, std::size_t to) const;
    double widthOf(std::size_t from, std::size_t to) const;
    // Where the shown text begins: the text's start, or while editing with the caret
    // past what shows from there, as far on as puts the caret at the right edge.
    std::size_t shownFrom() const;
    // drawnText for the text shown from `from`.
    text::AttributedString drawnFrom(std::size_t from) const;
    // The line a draw shows of the text from `from` (a caret stop), laid out as drawn.
    ShownLine shownLine(std::size_t from) const;
    void moveCaretTo(std::size_t offset);
    void textChanged();
    void ensureSubviews();
    static bool visibleIn(TextFieldViewMode mode, bool editing);

    TextEditor m_editor;
    std::string m_placeholder;
    View::Ptr m_rightView;
    std::shared_ptr<Button> m_clearButton;
    static constexpr ns::MainQueueChecker kMainQueue{"TextField"};
};

} // namespace ui
