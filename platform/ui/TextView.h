#pragma once
// A multi-line text input that scrolls: text, font, colour, insets around the text, an
// optional placeholder shown while empty, editable or not, and the hooks a delegate
// would give (begin, change veto, did change, end). The whole text is content a finger
// drags through, with the scroll view's indicator while it moves. Tapping an editable
// text view makes it the first responder (the keyboard comes up) and puts the caret at
// the character under the finger; the arrow keys move the caret, and typing, deleting
// and pasting act there, the caret's line kept in view while editing. Return inserts a
// line break unless the veto refuses it. Every accepted change posts
// "UITextViewTextDidChangeNotification" with the view as the object.
//
// The text's lines are set once and kept: an edit sets again only the lines from the
// one before it up to where the lines meet the kept ones again, and a draw lays out
// only the lines it shows, so a key costs what it changes and what shows, not the
// length of the text. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/Range.h"
#include "platform/text/AttributedString.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/base/Font.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace ui {

inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* kTextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* kTextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

class TextView : public ScrollView, public TextInput {
public:
    explicit TextView(Rect frame = {});
    ~TextView() override;
    static std::shared_ptr<TextView> create(Rect frame = {}) { kMainQueue.check(); return std::make_shared<TextView>(frame); }

    const std::string& text() const { kMainQueue.check(); return m_editor.text(); }
    // From code: no veto, no notification; the caret goes to the end.
    void setText(std::string text);
    // The text's length in UTF-16 units, as a limit counts it: kept as the text changes,
    // so asking walks nothing.
    std::size_t textLength() const { kMainQueue.check(); return m_editor.length(); }
    // Cuts the text back to its longest start of at most `units` UTF-16 units that ends
    // between whole characters (text::prefixOfWholeCharacters), from code as setText:
    // read from the end, so a key typed past a limit costs what it added, not the text
    // kept. A caret in what was cut goes to the new end. True when something was cut.
    bool cutToLength(std::size_t units);
    // Where the caret stands, in UTF-16 units from the start of the text.
    std::size_t caretIndex() const { kMainQueue.check(); return m_editor.caret().units; }
    // Puts the caret at `index` (clamped to the text, moved back off a character's inside
    // and off the marks of a letter).
    void setCaretIndex(std::size_t index);
    std::string placeholder;
    Color placeholderColor = Color::white(0.7);
    Font font = Font::systemFontOfSize(12);
    Color textColor = Color::black();
    Color caretColor = Color::rgba(0, 122 / 255.0, 1);
    text::TextAlignment textAlignment = text::TextAlignment::Left;
    EdgeInsets textContainerInset{8, 0, 8, 0};
    double lineFragmentPadding = 5;
    bool editable = true;

    std::function<bool(TextView&)> shouldBeginEditing;
    std::function<bool(TextView&, ns::Range range, const std::string& replacement)> shouldChangeText;
    std::function<void(TextView&)> didChange;
    std::function<void(TextView&)> didBeginEditing;
    std::function<void(TextView&)> didEndEditing;

    void deleteBackward() override;
    bool hasText() const override { kMainQueue.check(); return !m_editor.text().empty(); }
    void returnKeyPressed() override { kMainQueue.check(); insertText("\n"); }
    void moveCaret(CaretMove move) override;

    bool canBecomeFirstResponder() const override { kMainQueue.check(); return editable; }
    bool becomeFirstResponder() override;
    // The text, or the placeholder while the text is empty.
    std::string displayedText() const override { kMainQueue.check(); return m_editor.text().empty() ? placeholder : m_editor.text(); }
    // The height the text takes at the view's width, insets included (as drawn: with few
    // marks, withFewMarks).
    Size sizeThatFits(Size size) const override;
    // The caret's bar in content coordinates, beside the character it follows as drawn.
    Rect caretRect() const;
    // Puts the caret at the nearer edge of the character drawn under `point` (content coordinates).
    void placeCaretAt(Point point);
    // What a draw lays out: the lines of the displayed text that show at the content
    // offset, with few marks; the text itself stays whole.
    text::AttributedString drawnText() const;
    void layoutSubviews() override;
    void draw(GraphicsContext& context, Rect rect) override;
    void touchesEnded(const Touch& touch) override;
    std::string className() const override { return "TextView"; }

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    void insertWellFormedText(const std::string& text) override;

private:
    struct Lines;
    // Replaces the bytes [from, to) of the text, the UTF-16 `range`, if the veto allows;
    // the caret ends after the replacement.
    bool replace(std::size_t from, std::size_t to, ns::Range range, const std::string& replacement);
    // After an edit the editor made (none: refused), the lines and the news. True when
    // the text changed.
    bool changed(std::optional<TextEditor::Replaced> replaced, std::size_t replacementBytes);
    // The veto as the editor asks it.
    std::function<bool(ns::Range, const std::string&)> veto();
    // The box the lines are set in, in content coordinates.
    Rect textBox() const;
    text::TextAttributes textAttributes(bool placeholderShown) const;
    // The lines at the view's width and font, set again where edits left them stale.
    const Lines& lines() const;
    // Line `index`'s text without its line break, in bytes.
    std::pair<std::size_t, std::size_t> lineText(std::size_t index) const;
    // Line `index` as a draw shows it, laid out.
    ShownLine shownLine(std::size_t index) const;
    // The caret at byte `offset`, its UTF-16 index counted from where it was.
    void moveCaretTo(std::size_t offset);
    TextEditor m_editor;
    bool m_showCaret = false;     // the next layout scrolls the caret into view
    Size m_laidOutSize;
    std::unique_ptr<Lines> m_lines;
    static constexpr ns::MainQueueChecker kMainQueue{"TextView"};
};

} // namespace ui
