#pragma once
// A one-line text input: text, placeholder, font, colour, alignment, secure entry, a
// clear button and a right view, and the hooks a delegate would give (begin, change
// veto, clear, return, end). Tapping it makes it the first responder, which brings up
// the keyboard stand-in; typing reaches it through insertText / deleteBackward /
// returnKeyPressed. Every accepted change sends EditingChanged and posts
// "UITextFieldTextDidChangeNotification" with the field as the object. The caret stays
// at the end of the text. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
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

    const std::string& text() const { kMainQueue.check(); return m_text; }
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

    // TextInput: typing at the end of the text, each change asked of shouldChangeCharacters.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool hasText() const override { kMainQueue.check(); return !m_text.empty(); }
    void returnKeyPressed() override;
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

private:
    // Replaces `range` with `replacement` if the delegate allows; true when it changed.
    bool replace(ns::Range range, const std::string& replacement);
    void textChanged();
    void ensureSubviews();
    static bool visibleIn(TextFieldViewMode mode, bool editing);

    std::string m_text;
    std::size_t m_length = 0; // of m_text, in UTF-16 units: typing never counts the text again
    std::string m_placeholder;
    View::Ptr m_rightView;
    std::shared_ptr<Button> m_clearButton;
    static constexpr ns::MainQueueChecker kMainQueue{"TextField"};
};

} // namespace ui
