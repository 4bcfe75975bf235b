#pragma once
// A multi-line text input: text, font, colour, insets around the text, an optional
// placeholder shown while empty, editable or not, and the hooks a delegate would give
// (begin, change veto, did change, end). Tapping an editable text view makes it the
// first responder (the keyboard comes up); Return inserts a line break unless the veto
// refuses it. Every accepted change posts "UITextViewTextDidChangeNotification" with
// the view as the object. The caret stays at the end of the text. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/Range.h"
#include "platform/text/AttributedString.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "platform/ui/base/Font.h"

#include <functional>
#include <string>

namespace ui {

inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* kTextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* kTextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

class TextView : public View, public TextInput {
public:
    explicit TextView(Rect frame = {});
    static std::shared_ptr<TextView> create(Rect frame = {}) { kMainQueue.check(); return std::make_shared<TextView>(frame); }

    const std::string& text() const { kMainQueue.check(); return m_text; }
    // From code: no veto, no notification.
    void setText(std::string text);
    // The text's length in UTF-16 units, as a limit counts it: kept as the text changes,
    // so asking walks nothing.
    std::size_t textLength() const { kMainQueue.check(); return m_length; }
    // Cuts the text back to its longest start of at most `units` UTF-16 units that ends
    // between whole characters (text::prefixOfWholeCharacters), from code as setText:
    // read from the end, so a key typed past a limit costs what it added, not the text
    // kept. True when something was cut.
    bool cutToLength(std::size_t units);
    std::string placeholder;
    Color placeholderColor = Color::white(0.7);
    Font font = Font::systemFontOfSize(12);
    Color textColor = Color::black();
    text::TextAlignment textAlignment = text::TextAlignment::Left;
    EdgeInsets textContainerInset{8, 0, 8, 0};
    double lineFragmentPadding = 5;
    bool editable = true;

    std::function<bool(TextView&)> shouldBeginEditing;
    std::function<bool(TextView&, ns::Range range, const std::string& replacement)> shouldChangeText;
    std::function<void(TextView&)> didChange;
    std::function<void(TextView&)> didBeginEditing;
    std::function<void(TextView&)> didEndEditing;

    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool hasText() const override { kMainQueue.check(); return !m_text.empty(); }
    void returnKeyPressed() override { kMainQueue.check(); insertText("\n"); }

    bool canBecomeFirstResponder() const override { kMainQueue.check(); return editable; }
    bool becomeFirstResponder() override;
    // The text, or the placeholder while the text is empty.
    std::string displayedText() const override { kMainQueue.check(); return m_text.empty() ? placeholder : m_text; }
    // The height the text takes at the view's width, insets included (as drawn: with few
    // marks, withFewMarks).
    Size sizeThatFits(Size size) const override;
    // What a draw lays out: the end of the displayed text, as much as the view's text box
    // can show (drawableTextLength), with few marks; the text itself stays whole.
    text::AttributedString drawnText() const;
    void draw(GraphicsContext& context, Rect rect) override;
    void touchesEnded(const Touch& touch) override;
    std::string className() const override { return "TextView"; }

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool replace(ns::Range range, const std::string& replacement);
    // The bounds within the insets and the line fragment padding.
    Rect textBox() const;
    std::string m_text;
    std::size_t m_length = 0; // of m_text, in UTF-16 units: typing never counts the text again
    static constexpr ns::MainQueueChecker kMainQueue{"TextView"};
};

} // namespace ui
