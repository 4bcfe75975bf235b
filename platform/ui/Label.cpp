#include "platform/ui/Label.h"

#include "platform/text/CaretStops.h"
#include "platform/text/Frame.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextMeasurer.h"
#include "platform/text/Utf16.h"
#include "platform/ui/base/GraphicsContext.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace ui {

Label::Label(Rect frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text)
{
    kMainQueue.check();
    m_text = std::move(text);
    m_attributedText.reset();
    setNeedsDisplay();
}

void Label::setAttributedText(std::optional<text::AttributedString> attributed)
{
    kMainQueue.check();
    m_text = attributed ? attributed->string() : std::string();
    m_attributedText = std::move(attributed);
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    kMainQueue.check();
    m_font = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(Color color)
{
    kMainQueue.check();
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(text::TextAlignment alignment)
{
    kMainQueue.check();
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    kMainQueue.check();
    m_numberOfLines = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setShowsNumber(bool showsNumber)
{
    kMainQueue.check();
    m_showsNumber = showsNumber;
    setNeedsDisplay();
}

void Label::setLineBreakMode(text::LineBreakMode mode)
{
    kMainQueue.check();
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

namespace {

// No glyph a label draws is narrower than this share of its font size (a thin space:
// letters and the space are wider), and no line is lower than that share; a few
// characters more make sure the text runs past the view. A text of narrower characters
// (hair spaces, combining marks) is cut before it fills the view, and says so.
constexpr double kNarrowestGlyph = 0.2;
constexpr double kLowestLine = 0.5;
constexpr std::size_t kCharactersBeyond = 16;
constexpr const char* kEllipsis = "\u2026";
// Widths closer than this are the same (rounding of the measure).
constexpr double kSameWidth = 0.5;

double within(double value, double most)
{
    return std::isfinite(value) && value > 0 ? std::min(value, most) : 0;
}

} // namespace

std::size_t drawableTextLength(Size size, int lines, double fontSize)
{
    constexpr double kLargest = 1e5; // points, or lines: more than any screen
    const double font = std::max(1.0, within(fontSize, kLargest));
    const double perLine = std::ceil(within(size.width, kLargest) / (font * kNarrowestGlyph));
    const double fitting = std::ceil(within(size.height, kLargest) / (font * kLowestLine)) + 1;
    const double shown = lines > 0 ? std::min(static_cast<double>(lines), fitting) : fitting;
    return static_cast<std::size_t>(shown * perLine) + kCharactersBeyond;
}

std::string_view textStart(std::string_view utf8, std::size_t units)
{
    // A UTF-8 text holds no more UTF-16 units than bytes: most texts end here.
    if (utf8.size() <= units) return utf8;
    return utf8.substr(0, text::utf8OffsetForUtf16Index(utf8, units));
}

std::string_view textEnd(std::string_view utf8, std::size_t units)
{
    if (utf8.size() <= units) return utf8;
    // Read from the end: the cost is that of the end shown, whatever comes before it.
    std::string_view end = utf8.substr(text::utf8OffsetOfLastUtf16Units(utf8, units));
    if (end.size() == utf8.size()) return utf8;
    const std::size_t lineBreak = end.find('\n');
    if (lineBreak != std::string_view::npos && lineBreak < end.size() / 2) end.remove_prefix(lineBreak + 1);
    return end;
}

namespace {

// The bytes of the character [start, end) a draw leaves out (an empty range for none): all
// but its first kMostMarksDrawn code points and its last, which keeps the character
// ending as it did, so that what is drawn joins the character after it no more than the
// whole did (a sign that goes before a number joins whatever follows it).
std::pair<std::size_t, std::size_t> leftOutOf(std::string_view utf8, std::size_t start, std::size_t end)
{
    std::size_t at = start;
    for (std::size_t kept = 0; at < end && kept < kMostMarksDrawn; ++kept)
        at += std::max<std::size_t>(1, text::utf8CharacterLength(utf8, at));
    const std::size_t last = text::utf8LastCharacterOffset(utf8.substr(0, end));
    return at < last ? std::pair{at, last} : std::pair{end, end};
}

// The byte ranges of `utf8` a draw leaves out, in order.
std::vector<std::pair<std::size_t, std::size_t>> leftOut(std::string_view utf8)
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    text::forEachCharacter(utf8, [&](std::size_t start, std::size_t end) {
        const auto left = leftOutOf(utf8, start, end);
        if (left.first < left.second) out.push_back(left);
    });
    return out;
}

// The bytes [from, to) of `utf8` without those of `left` (ranges in order, from `next` on).
std::string without(std::string_view utf8, std::size_t from, std::size_t to,
                    const std::vector<std::pair<std::size_t, std::size_t>>& left, std::size_t& next)
{
    std::string out;
    std::size_t at = from;
    while (next < left.size() && left[next].first < to) {
        const auto [dropFrom, dropTo] = left[next];
        if (dropFrom > at) out.append(utf8.substr(at, dropFrom - at));
        at = std::max(at, std::min(dropTo, to));
        if (dropTo > to) break; // goes on into the next piece
        ++next;
    }
    if (at < to) out.append(utf8.substr(at, to - at));
    return out;
}

} // namespace

std::string withFewMarks(std::string_view utf8)
{
    const auto left = leftOut(utf8);
    if (left.empty()) return std::string(utf8);
    std::size_t next = 0;
    return without(utf8, 0, utf8.size(), left, next);
}

text::AttributedString withFewMarks(const text::AttributedString& text)
{
    // Characters are found in the whole string: a run may end inside one.
    const std::string& utf8 = text.string();
    const auto left = leftOut(utf8);
    if (left.empty()) return text;
    text::AttributedString out;
    std::size_t next = 0;
    for (const auto& run : text.runs()) {
        const std::size_t from = text::utf8OffsetForUtf16Index(utf8, run.range.location);
        const std::size_t to = text::utf8OffsetForUtf16Index(utf8, run.range.max());
        if (to <= from) continue;
        const std::string piece = without(utf8, from, to, left, next);
        if (!piece.empty()) out.append(piece, run.attributes);
    }
    return out;
}

void markCut(text::AttributedString& cut)
{
    if (cut.empty()) return;
    text::TextAttributes last = cut.attributesAtIndex(cut.length() - 1);
    if (!last.paragraphStyle || last.paragraphStyle->lineBreakMode != text::LineBreakMode::TruncatingTail) return;
    last.attachment.reset();
    cut.append(kEllipsis, last);
}

text::AttributedString Label::effectiveText() const
{
    kMainQueue.check();
    return styledText(SIZE_MAX);
}

text::AttributedString Label::drawnText() const
{
    kMainQueue.check();
    text::AttributedString drawn = styledText(drawableTextLength(bounds().size, m_numberOfLines, smallestFontSize()));
    if (m_numberOfLines == 1 && m_showsNumber) keepNumberWhole(drawn, bounds().width());
    return drawn;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number (its UTF-8 bytes) that a cut before byte `at` of `utf8` falls inside: digits
// on both sides, or a decimal point or a thousands comma between digits.
std::optional<std::pair<std::size_t, std::size_t>> numberAround(std::string_view utf8, std::size_t at)
{
    const auto inNumber = [&](std::size_t i) {
        if (i >= utf8.size()) return false;
        if (isDigit(utf8[i])) return true;
        return (utf8[i] == '.' || utf8[i] == ',') && i > 0 && i + 1 < utf8.size() && isDigit(utf8[i - 1]) &&
               isDigit(utf8[i + 1]);
    };
    if (at == 0 || at >= utf8.size() || !inNumber(at - 1) || !inNumber(at)) return std::nullopt;
    std::size_t start = at - 1, end = at;
    while (start > 0 && inNumber(start - 1)) --start;
    while (end < utf8.size() && inNumber(end)) ++end;
    return std::pair{start, end};
}

// `text` with every run's paragraph set by `change`.
text::AttributedString withParagraphs(text::AttributedString text, const std::function<void(text::TextAttributes&)>& change)
{
    for (const auto& run : std::vector<text::AttributedString::Run>(text.runs())) {
        text::TextAttributes attributes = run.attributes;
        change(attributes);
        text.setAttributes(attributes, run.range);
    }
    return text;
}

} // namespace

std::size_t shownOnOneLine(const text::AttributedString& text, double width)
{
    const std::string& utf8 = text.string();
    if (!(width > 0) || text.empty()) return utf8.size();
    // Clearly narrower than the line: no layout needed.
    if (text::TextMeasurer::measure(text, 0, 1).size.width <= width - kSameWidth) return utf8.size();
    const text::AttributedString wrapped = withParagraphs(text, [](text::TextAttributes& a) {
        text::ParagraphStyle style = a.paragraphStyle.value_or(text::ParagraphStyle{});
        style.lineBreakMode = text::LineBreakMode::CharWrap;
        a.paragraphStyle = style;
    });
    text::Framesetter setter(wrapped, 1);
    // Whether the line a draw lays out at this width holds it all: the draw cuts a text
    // that breaks onto a second line, however little it runs past.
    if (setter.frame({0, 0, width, 1e6}).visibleRange().max() >= text.length()) return utf8.size();
    // Where a one-line cut falls: the characters that fit before the "…".
    const text::TextAttributes last = text.attributesAtIndex(text.length() - 1);
    const double ellipsis = text::TextMeasurer::measure(text::AttributedString(kEllipsis, last), 0, 1).size.width;
    const text::Frame frame = setter.frame({0, 0, std::max(1.0, width - ellipsis), 1e6});
    return text::utf8OffsetForUtf16Index(utf8, frame.visibleRange().max());
}

std::optional<std::pair<std::size_t, std::size_t>> numberCutOnOneLine(const text::AttributedString& text, double width)
{
    const std::size_t shown = shownOnOneLine(text, width);
    if (shown >= text.string().size()) return std::nullopt;
    return numberAround(text.string(), shown);
}

namespace {

// The number (its UTF-8 bytes) that ends last at or before byte `at`; nothing when no
// number starts before it.
std::optional<std::pair<std::size_t, std::size_t>> numberBefore(std::string_view utf8, std::size_t at)
{
    std::size_t end = std::min(at, utf8.size());
    while (end > 0 && !isDigit(utf8[end - 1])) --end;
    if (end == 0) return std::nullopt;
    std::size_t start = end - 1;
    while (start > 0 && (isDigit(utf8[start - 1]) || ((utf8[start - 1] == '.' || utf8[start - 1] == ',') &&
                                                      start >= 2 && isDigit(utf8[start - 2]))))
        --start;
    return std::pair{start, end};
}

} // namespace

bool readsAsCountWithUnit(std::string_view utf8)
{
    // The most digits a count has (2^63 - 1 has 19), and the longest unit after it.
    constexpr std::size_t kMostDigits = 19, kLongestUnit = 6;
    std::size_t at = 0;
    while (at < utf8.size() && utf8[at] == ' ') ++at;
    if (at < utf8.size() && (utf8[at] == '-' || utf8[at] == '+')) ++at;
    if (at >= utf8.size() || !isDigit(utf8[at])) return false;
    const auto number = numberAround(utf8, at + 1).value_or(std::pair{at, at + 1});
    std::size_t digits = 0;
    for (std::size_t i = number.first; i < number.second; ++i) digits += isDigit(utf8[i]) ? 1 : 0;
    if (digits > kMostDigits) return false;
    std::size_t unit = 0;
    for (std::size_t i = number.second; i < utf8.size(); i += std::max<std::size_t>(1, text::utf8CharacterLength(utf8, i))) {
        if (isDigit(utf8[i]) || g_ascii_isspace(utf8[i])) return false;
        if (++unit > kLongestUnit) return false;
    }
    return true;
}

void Label::keepNumberWhole(text::AttributedString& drawn, double width) const
{
    if (!(width > 0) || drawn.empty()) return;
    if (shownOnOneLine(drawn, width) >= drawn.string().size()) return;
    // Smaller by the width it runs past, then, while the line drawn still does not hold
    // it (sizes do not scale every advance exactly), a little smaller again, and last the
    // smallest size.
    const double wide = text::TextMeasurer::measure(drawn, 0, 1).size.width;
    constexpr int kTries = 8;
    double scale = std::min(1.0, width / wide);
    for (int tried = 0; tried < kTries && wide > 0; ++tried) {
        scale = tried == kTries - 1 ? kSmallestNumberScale : std::max(scale, kSmallestNumberScale);
        const text::AttributedString smaller = withParagraphs(drawn, [scale](text::TextAttributes& a) {
            if (a.font) a.font->pointSize *= scale;
        });
        if (shownOnOneLine(smaller, width) >= smaller.string().size()) {
            drawn = smaller;
            return;
        }
        if (scale <= kSmallestNumberScale) break;
        scale *= 0.98;
    }
    // Too long to show whole in any readable size: the text is cut before the number the
    // cut would reach; a cut within the words before every number is any text's cut.
    const std::string& utf8 = drawn.string();
    const auto number = numberBefore(utf8, shownOnOneLine(drawn, width));
    if (!number) return;
    std::size_t start = number->first;
    while (start > 0 && utf8[start - 1] == ' ') --start;
    text::AttributedString cut = drawn.attributedSubstring({0, text::utf16Length(std::string_view(utf8).substr(0, start))});
    const text::TextAttributes last = drawn.attributesAtIndex(drawn.length() - 1);
    cut.append(kEllipsis, last);
    drawn = std::move(cut);
}

std::optional<std::string> Label::numberShownInPart() const
{
    kMainQueue.check();
    if (m_numberOfLines != 1 || m_text.empty()) return std::nullopt;
    const std::string whole = effectiveText().string();
    if (!m_showsNumber && !readsAsCountWithUnit(whole)) return std::nullopt;
    const text::AttributedString drawn = drawnText();
    const std::string& shownText = drawn.string();
    const double width = bounds().width();
    // What of the whole text the line shows: a text cut before its number ends in the
    // "…" put in its place; any other is cut where the line ends.
    std::size_t shown = shownOnOneLine(drawn, width);
    if (shown >= shownText.size() && shownText != whole && shownText.ends_with(kEllipsis))
        shown = shownText.size() - std::string_view(kEllipsis).size();
    shown = std::min(shown, whole.size());
    if (shown >= whole.size()) return std::nullopt;
    const auto quote = [&](std::pair<std::size_t, std::size_t> n) {
        return "\"" + whole.substr(n.first, n.second - n.first) + "\"";
    };
    if (auto inside = numberAround(whole, shown)) return "cuts the number " + quote(*inside);
    if (auto before = numberBefore(whole, shown)) return "cuts the unit off the number " + quote(*before);
    // Cut before its number (too long for any readable size): no number is misread.
    return std::nullopt;
}

double Label::smallestFontSize() const
{
    double smallest = m_font.pointSize;
    if (m_attributedText)
        for (const auto& run : m_attributedText->runs())
            if (run.attributes.font) smallest = std::min(smallest, run.attributes.font->pointSize);
    return smallest;
}

text::AttributedString Label::styledText(std::size_t most) const
{
    text::TextAttributes base;
    base.font = m_font;
    base.foregroundColor = m_enabled ? m_textColor : m_textColor.withAlpha(m_textColor.alpha * 0.45);
    text::ParagraphStyle style;
    style.alignment = m_alignment;
    style.lineBreakMode = m_lineBreakMode;
    base.paragraphStyle = style;
    if (!m_attributedText) {
        const std::string_view start = textStart(m_text, most);
        text::AttributedString result(withFewMarks(start), base);
        if (start.size() < m_text.size()) markCut(result);
        return result;
    }
    const bool cut = m_attributedText->length() > most;
    text::AttributedString result = withFewMarks(cut ? m_attributedText->attributedSubstring({0, most}) : *m_attributedText);
    // The label's own values fill what the runs leave unset.
    for (const auto& run : std::vector<text::AttributedString::Run>(result.runs())) {
        text::TextAttributes merged = base;
        merged.merge(run.attributes);
        // A paragraph style given for its spacing wraps by word, its default: the
        // label's own cut still holds, so that a cut text says it was cut.
        if (merged.paragraphStyle && merged.paragraphStyle->lineBreakMode == text::LineBreakMode::WordWrap)
            merged.paragraphStyle->lineBreakMode = m_lineBreakMode;
        result.setAttributes(merged, run.range);
    }
    if (cut) markCut(result);
    return result;
}

Size Label::sizeThatFits(Size size) const
{
    kMainQueue.check();
    if (m_text.empty()) return {0, 0};
    double width = m_numberOfLines == 1 ? 0 : size.width;
    auto m = text::TextMeasurer::measure(effectiveText(), width, m_numberOfLines);
    return {std::ceil(m.size.width), std::ceil(m.size.height)};
}

text::Frame Label::drawnFrame() const
{
    Rect b = bounds();
    const text::AttributedString drawn = drawnText();
    text::Framesetter setter(drawn, m_numberOfLines);
    Size used = setter.suggestFrameSize({b.width(), 0});
    double height = std::min(used.height, b.height());
    // Vertically centred, as much of the text as the bounds hold.
    double top = b.minY() + std::max(0.0, (b.height() - height) / 2);
    const Rect box{b.minX(), top, b.width(), b.maxY() - top};
    text::Frame frame = setter.frame(box);
    // Bounds lower than the text's lines cut it as a line limit does: the last line
    // shown ends in "…" (in a truncating paragraph).
    const int shownLines = static_cast<int>(frame.lines().size());
    if (shownLines > 0 && (m_numberOfLines == 0 || shownLines < m_numberOfLines) &&
        frame.visibleRange().max() < drawn.length())
        frame = text::Framesetter(drawn, shownLines).frame(box);
    if (frame.visibleRange().length == 0) {
        // Bounds lower than one line still show that line, centred on them (clipping,
        // when asked for, is the renderer's).
        text::Frame all = setter.frame({b.minX(), 0, b.width(), 1e6});
        if (all.lines().empty()) return frame;
        const auto& first = all.lines().front();
        const double lineHeight = first.ascent + first.descent;
        const double lineTop = b.midY() - lineHeight / 2;
        frame = setter.frame({b.minX(), lineTop, b.width(), lineHeight + 0.5});
    }
    return frame;
}

std::vector<Rect> Label::lineInks() const
{
    kMainQueue.check();
    if (m_text.empty()) return {};
    return drawnFrame().lineInks();
}

std::string Label::charactersWithoutGlyph() const
{
    kMainQueue.check();
    if (m_text.empty()) return {};
    return drawnFrame().charactersWithoutGlyph();
}

std::string Label::marksOffTheirLetters() const
{
    kMainQueue.check();
    if (m_text.empty()) return {};
    return drawnFrame().marksOffTheirLetters();
}

void Label::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    if (m_text.empty()) return;
    drawnFrame().draw(context);
}

} // namespace ui
