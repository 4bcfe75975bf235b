#pragma once
// A view that shows text: plain text with one font, colour and alignment, or an
// attributed text (per-run fonts and colours, line spacing, maximum line height, inline
// images). Lines are limited by numberOfLines (0: no limit) and cut by the line-break
// mode; the text is centred vertically in the bounds. Takes no touches by default.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Frame.h"
#include "platform/ui/View.h"
#include "platform/ui/base/Font.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <string>
#include <string_view>

namespace ui {

// How much of a text a view can show, at most, in UTF-16 units: `lines` lines (0: as
// many as `size.height` holds, at least one) of `size.width` points, with glyphs no
// narrower and lines no lower than a fraction of `fontSize`. A draw lays out no more
// of a longer text, so that its cost does not grow with the text.
std::size_t drawableTextLength(Size size, int lines, double fontSize);
// The start of `utf8` that holds at most `units` UTF-16 units, cut before a character.
std::string_view textStart(std::string_view utf8, std::size_t units);
// The end of `utf8` that holds at most `units` UTF-16 units, cut before a character; it
// starts a paragraph (after a line break) where one starts in its first half, so that
// the lines of a text shown from its end break where the whole text's do.
std::string_view textEnd(std::string_view utf8, std::size_t units);
// The most code points a drawn character (text::forEachCharacter) carries after its
// first, whatever joins them (marks, joiners and the emoji after them, emoji modifiers,
// tags, jamo): the longest emoji sequence (a kiss between two people of given skin
// tones) carries nine, no writing stacks more marks, and the layout of one character
// costs with the square of its code points.
inline constexpr std::size_t kMostMarksDrawn = 9;
// The text with each character cut to kMostMarksDrawn + 1 code points (its first ones
// and its last), the rest left out: what a draw lays out. The text a view keeps is never changed.
std::string withFewMarks(std::string_view utf8);
text::AttributedString withFewMarks(const text::AttributedString& text);
// Appends "…" in the attributes of the last character (without its picture) when that
// character's paragraph truncates its tail: a text cut for drawing says it was cut
// even where the characters drawn do not fill the view.
void markCut(text::AttributedString& text);

// How much of `text` one line of `width` points shows before the "…" that ends a cut
// line, in UTF-8 bytes of its string: all of it when it fits.
std::size_t shownOnOneLine(const text::AttributedString& text, double width);
// The number (its UTF-8 bytes in the text) that one line of `width` points would cut:
// a count cut after some of its digits reads as a smaller count. Nothing when the text
// fits or the cut falls outside a number.
std::optional<std::pair<std::size_t, std::size_t>> numberCutOnOneLine(const text::AttributedString& text, double width);
// Whether `utf8` alone reads as a count with its unit: a number of no more digits than a
// count of 2^63 - 1 has, and after it at most a few characters, none a digit or a space
// ("9223372036854775807推荐", "0.1万点击", "12").
bool readsAsCountWithUnit(std::string_view utf8);

class Label : public View {
public:
    // The least a one-line text that shows a number is shrunk to show it whole.
    static constexpr double kSmallestNumberScale = 0.5;

    explicit Label(Rect frame = {});
    static std::shared_ptr<Label> create(Rect frame = {}) { kMainQueue.check(); return std::make_shared<Label>(frame); }

    // Setting the text drops an attributed text; setting an attributed text sets the
    // text to its characters.
    const std::string& text() const { kMainQueue.check(); return m_text; }
    void setText(std::string text);
    const std::optional<text::AttributedString>& attributedText() const { kMainQueue.check(); return m_attributedText; }
    void setAttributedText(std::optional<text::AttributedString> attributed);

    const Font& font() const { kMainQueue.check(); return m_font; }
    void setFont(Font font);
    Color textColor() const { kMainQueue.check(); return m_textColor; }
    void setTextColor(Color color);
    text::TextAlignment textAlignment() const { kMainQueue.check(); return m_alignment; }
    void setTextAlignment(text::TextAlignment alignment);
    int numberOfLines() const { kMainQueue.check(); return m_numberOfLines; }
    void setNumberOfLines(int lines);
    text::LineBreakMode lineBreakMode() const { kMainQueue.check(); return m_lineBreakMode; }
    void setLineBreakMode(text::LineBreakMode mode);
    // The text is read as a number: a count, a price or a balance, with its caption and
    // unit ("%@推荐", "余额: %@"). On one line such a text shows whole: drawn smaller until
    // it fits (down to kSmallestNumberScale), or else cut before its number, never so that
    // the number reads as another or loses its unit. Any other text, a name with digits
    // in it among them, is cut as the line-break mode says. Off by default.
    bool showsNumber() const { kMainQueue.check(); return m_showsNumber; }
    void setShowsNumber(bool showsNumber);
    bool isEnabled() const { kMainQueue.check(); return m_enabled; }
    void setEnabled(bool enabled) { kMainQueue.check(); m_enabled = enabled; setNeedsDisplay(); }

    // The text with the label's font, colour, alignment and line-break mode filled in
    // where the attributed text leaves them unset, with few marks (withFewMarks).
    text::AttributedString effectiveText() const;
    // What a draw lays out: the effective text, cut after as much as the bounds can
    // show (drawableTextLength) and marked as cut.
    text::AttributedString drawnText() const;
    // The size the text takes in `size.width` (no limit when the width is 0 or the
    // label has one line), within numberOfLines.
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, Rect rect) override;
    // Where a draw puts each line's ink, in bounds coordinates: a line may reach past
    // bounds lower than it.
    std::vector<Rect> lineInks() const;
    // The drawn characters that no installed font has a glyph for.
    std::string charactersWithoutGlyph() const;
    // The drawn letters whose marks are drawn off them, with their marks.
    std::string marksOffTheirLetters() const;
    // What a draw of a one-line text read as a number (showsNumber, or a text that reads
    // as a count with its unit alone) loses of it, as a reader would say it: "cuts the
    // number "12"" or "cuts the unit off the number "12"". Nothing when it shows whole,
    // when it is cut before its number (no number is misread), or the label shows no number.
    std::optional<std::string> numberShownInPart() const;
    std::string displayedText() const override { kMainQueue.check(); return m_text; }
    std::string className() const override { return "Label"; }

private:
    // The lines a draw shows, where it shows them.
    text::Frame drawnFrame() const;
    // The effective text of at most `most` UTF-16 units, marked when cut.
    text::AttributedString styledText(std::size_t most) const;
    // The smallest font size the text is drawn in.
    double smallestFontSize() const;
    // A one-line number's text that runs past `width` is drawn smaller until it fits (down
    // to kSmallestNumberScale), or else cut before the number the cut would reach.
    void keepNumberWhole(text::AttributedString& drawn, double width) const;

    std::string m_text;
    std::optional<text::AttributedString> m_attributedText;
    Font m_font = Font::systemFontOfSize(17);
    Color m_textColor = Color::black();
    text::TextAlignment m_alignment = text::TextAlignment::Left;
    int m_numberOfLines = 1;
    text::LineBreakMode m_lineBreakMode = text::LineBreakMode::TruncatingTail;
    bool m_enabled = true;
    bool m_showsNumber = false;
    static constexpr ns::MainQueueChecker kMainQueue{"Label"};
};

} // namespace ui
