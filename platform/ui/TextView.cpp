#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/text/AttributedString.h"
#include "platform/text/CaretStops.h"
#include "platform/text/Frame.h"
#include "platform/text/Framesetter.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextMeasurer.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// A piece of text set to find its lines holds a few lines at first; one that sets fewer
// than two (a line longer than the piece) is made longer, up to this, past which the
// piece is one line: a text no font breaks must not be set whole on each key.
constexpr std::size_t kFirstPieceBytes = 512;
constexpr std::size_t kLongestPieceBytes = 64 * 1024;

// The length of the paragraph terminator at `at` ("\n", "\r\n", "\r", U+2029), or 0.
std::size_t terminatorAt(std::string_view s, std::size_t at)
{
    if (s[at] == '\n') return 1;
    if (s[at] == '\r') return at + 1 < s.size() && s[at + 1] == '\n' ? 2 : 1;
    if (s.compare(at, 3, "\xE2\x80\xA9") == 0) return 3;
    return 0;
}

bool endsWithTerminator(std::string_view s)
{
    return !s.empty() && (s.back() == '\n' || s.back() == '\r' || s.ends_with("\xE2\x80\xA9"));
}

// The byte of `stored` where the character begins that withFewMarks(stored) shows at
// byte `shown`: the same byte unless marks were left out before it. Each caret stop
// begins a character that is no mark, where the count of marks starts again, so the
// shown text is the stops' pieces each shown alone.
std::size_t storedOffset(std::string_view stored, std::size_t shownSize, std::size_t shown)
{
    if (shownSize == stored.size()) return shown;
    std::size_t at = 0, size = 0;
    while (at < stored.size()) {
        const std::size_t next = text::nextCaretStopAfterStop(stored, at);
        const std::size_t grown = size + withFewMarks(stored.substr(at, next - at)).size();
        if (grown > shown) break;
        size = grown;
        at = next;
    }
    return at;
}

} // namespace

// The text's lines at one width and font: where each begins in the text, its top and
// its height (with the spacing after it). Edits since they were set are kept as one
// stale stretch: the text's [staleFrom, staleTo) stands where the lines saw the text's
// [staleFrom, staleTo - shift), and the text after it is the same, moved by shift.
struct TextView::Lines {
    struct Line {
        std::size_t byte = 0;
        double top = 0;
        double height = 0;
    };
    std::vector<Line> lines; // empty: to be set whole
    double width = -1;
    Font font;
    text::TextAlignment alignment = text::TextAlignment::Left;
    double emptyLineHeight = 0;
    bool stale = false;
    std::size_t staleFrom = 0, staleTo = 0;
    std::ptrdiff_t shift = 0;

    double height() const { return lines.empty() ? 0 : lines.back().top + lines.back().height; }
    // The line that holds byte `offset` (a line's start belongs to it).
    std::size_t lineAt(std::size_t offset) const
    {
        auto it = std::upper_bound(lines.begin(), lines.end(), offset, [](std::size_t o, const Line& l) { return o < l.byte; });
        return it == lines.begin() ? 0 : static_cast<std::size_t>(it - lines.begin() - 1);
    }
    // The line at `y` from the top of the text, clamped to the lines.
    std::size_t lineAtY(double y) const
    {
        auto it = std::upper_bound(lines.begin(), lines.end(), y, [](double v, const Line& l) { return v < l.top; });
        return it == lines.begin() ? 0 : static_cast<std::size_t>(it - lines.begin() - 1);
    }
    void edited(std::size_t from, std::size_t to, std::size_t replacementBytes)
    {
        if (lines.empty()) return;
        const std::ptrdiff_t change = static_cast<std::ptrdiff_t>(replacementBytes) - static_cast<std::ptrdiff_t>(to - from);
        if (!stale) {
            stale = true;
            staleFrom = from;
            staleTo = to;
            shift = 0;
        }
        staleFrom = std::min(staleFrom, from);
        staleTo = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(std::max(staleTo, to)) + change);
        shift += change;
    }
};

TextView::TextView(Rect frame) : ScrollView(frame), m_lines(std::make_unique<Lines>())
{
    setShowsHorizontalScrollIndicator(false);
}

TextView::~TextView() = default;

void TextView::setText(std::string text)
{
    kMainQueue.check();
    m_editor.setText(std::move(text));
    m_lines->lines.clear();
    m_lines->stale = false;
    m_showCaret = true;
    setNeedsLayout();
    setNeedsDisplay();
}

bool TextView::cutToLength(std::size_t units)
{
    kMainQueue.check();
    if (m_editor.length() <= units) return false;
    // A key past the limit goes, not the character before it that the key joined.
    const std::size_t end = text::wholeCharactersEnd(m_editor.text(), m_editor.length(), units, m_editor.editedFrom());
    m_lines->edited(end, m_editor.text().size(), 0);
    m_editor.cutAt(end);
    m_showCaret = true;
    setNeedsLayout();
    setNeedsDisplay();
    return true;
}

void TextView::moveCaretTo(std::size_t offset)
{
    if (!m_editor.moveCaretTo(offset)) return;
    m_showCaret = true;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextView::setCaretIndex(std::size_t index)
{
    kMainQueue.check();
    const std::string& kept = m_editor.text();
    const std::size_t byte = text::utf8OffsetForUtf16Index(kept, index);
    moveCaretTo(text::isCaretStop(kept, byte) ? byte : text::previousCaretStop(kept, byte));
}

bool TextView::becomeFirstResponder()
{
    kMainQueue.check();
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    if (shouldBeginEditing && !shouldBeginEditing(*this)) return false;
    return View::becomeFirstResponder();
}

void TextView::didBecomeFirstResponder()
{
    auto keep = shared_from_this();
    m_showCaret = true;
    setNeedsLayout();
    setNeedsDisplay();
    if (didBeginEditing) didBeginEditing(*this);
    ns::NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification, keep);
}

void TextView::didResignFirstResponder()
{
    auto keep = shared_from_this();
    setNeedsDisplay();
    if (didEndEditing) didEndEditing(*this);
    ns::NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification, keep);
}

void TextView::touchesEnded(const Touch& touch)
{
    kMainQueue.check();
    const Point at = touch.locationInView(shared_from_this());
    if (editable && pointInside(at)) {
        // The focus first: a veto may keep the caret out of a view it refuses.
        if (becomeFirstResponder()) placeCaretAt(at);
        return;
    }
    ScrollView::touchesEnded(touch);
}

std::function<bool(ns::Range, const std::string&)> TextView::veto()
{
    return [this](ns::Range range, const std::string& replacement) {
        return !shouldChangeText || shouldChangeText(*this, range, replacement);
    };
}

bool TextView::replace(std::size_t from, std::size_t to, ns::Range range, const std::string& replacement)
{
    if (!editable) return false;
    auto keep = shared_from_this();
    return changed(m_editor.replace(from, to, range, replacement, veto()), replacement.size());
}

bool TextView::changed(std::optional<TextEditor::Replaced> replaced, std::size_t bytes)
{
    if (!replaced) return false;
    auto keep = shared_from_this();
    m_lines->edited(replaced->from, replaced->to, bytes);
    m_showCaret = true;
    setNeedsLayout();
    setNeedsDisplay();
    if (didChange) didChange(*this);
    ns::NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, keep);
    return true;
}

void TextView::insertWellFormedText(const std::string& typed)
{
    kMainQueue.check();
    if (typed.empty()) return;
    const Caret caret = m_editor.caret();
    replace(caret.byte, caret.byte, {caret.units, 0}, typed);
}

void TextView::deleteBackward()
{
    kMainQueue.check();
    if (!editable) return;
    auto keep = shared_from_this();
    changed(m_editor.deleteBackward(veto()), 0);
}

void TextView::moveCaret(CaretMove move)
{
    kMainQueue.check();
    switch (move) {
    case CaretMove::Left:
    case CaretMove::Right:
        if (!m_editor.stepCaret(move)) return;
        m_showCaret = true;
        setNeedsLayout();
        setNeedsDisplay();
        return;
    case CaretMove::Up:
    case CaretMove::Down: {
        const Lines& set = lines();
        const std::size_t line = set.lineAt(m_editor.caret().byte);
        const Rect caret = caretRect();
        if (move == CaretMove::Up && line == 0) return moveCaretTo(0);
        if (move == CaretMove::Down && line + 1 >= set.lines.size()) return moveCaretTo(m_editor.text().size());
        const auto& target = set.lines[move == CaretMove::Up ? line - 1 : line + 1];
        placeCaretAt({caret.midX(), textBox().minY() + target.top + target.height / 2});
        return;
    }
    }
}

Size TextView::sizeThatFits(Size size) const
{
    kMainQueue.check();
    double width = (size.width > 0 ? size.width : bounds().width()) - textContainerInset.left - textContainerInset.right -
                   2 * lineFragmentPadding;
    const std::string& kept = m_editor.text();
    auto m = text::TextMeasurer::measure(kept.empty() ? std::string(" ") : withFewMarks(kept), font, std::max(1.0, width));
    return {size.width > 0 ? size.width : bounds().width(),
            std::ceil(m.size.height + textContainerInset.top + textContainerInset.bottom)};
}

Rect TextView::textBox() const
{
    const Size size = bounds().size;
    return Rect{{0, 0}, size}.inset(textContainerInset).insetBy(lineFragmentPadding, 0);
}

text::TextAttributes TextView::textAttributes(bool placeholderShown) const
{
    text::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = placeholderShown ? placeholderColor : textColor;
    text::ParagraphStyle style;
    style.alignment = textAlignment;
    attributes.paragraphStyle = style;
    return attributes;
}

const TextView::Lines& TextView::lines() const
{
    Lines& set = *m_lines;
    const double width = std::max(1.0, textBox().width());
    const text::TextAttributes attributes = textAttributes(false);
    const std::string_view s = m_editor.text();
    if (set.width != width || !(set.font == font) || set.alignment != textAlignment) {
        set.lines.clear();
        set.width = width;
        set.font = font;
        set.alignment = textAlignment;
        set.emptyLineHeight = text::TextMeasurer::measure(" ", font, 0).size.height;
    }
    // The complete lines of a piece of the text from `from`, a line's start, appended;
    // where the next piece begins.
    const auto setPiece = [&](std::size_t from, std::vector<Lines::Line>& out, double& top) {
        for (std::size_t window = kFirstPieceBytes;; window *= 2) {
            std::size_t end = std::min(s.size(), from + window);
            bool whole = end == s.size();
            for (std::size_t at = from; at < end; ++at) {
                if (const std::size_t t = terminatorAt(s, at)) {
                    end = std::min(s.size(), at + t);
                    whole = true;
                    break;
                }
            }
            if (!whole)
                while (end > from + 1 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
            const std::string_view stored = s.substr(from, end - from);
            const std::string shown = withFewMarks(stored);
            auto layout = text::TextLayout::make(text::AttributedString(shown, attributes), width);
            const auto& boxes = layout->lines();
            const bool longest = window >= kLongestPieceBytes;
            if (!whole && boxes.size() < 2 && !longest) continue;
            if (boxes.empty()) {
                out.push_back({from, top, set.emptyLineHeight});
                top += set.emptyLineHeight;
                return end;
            }
            const std::size_t taken = whole || boxes.size() < 2 ? boxes.size() : boxes.size() - 1;
            const auto startOf = [&](std::size_t i) {
                return from + storedOffset(stored, shown.size(), text::utf8OffsetForUtf16Index(shown, boxes[i].range.location));
            };
            for (std::size_t i = 0; i < taken; ++i) {
                const double height = std::max(0.0, boxes[i].height() + boxes[i].spacingAfter);
                out.push_back({i == 0 ? from : startOf(i), top, height});
                top += height;
            }
            return taken == boxes.size() ? end : startOf(taken);
        }
    };
    const auto finish = [&](std::vector<Lines::Line>& out, double top) {
        // An empty text, or one that ends a paragraph, has an empty last line for the caret.
        if (s.empty() || endsWithTerminator(s)) out.push_back({s.size(), top, set.emptyLineHeight});
    };

    if (set.lines.empty()) {
        double top = 0;
        for (std::size_t at = 0; at < s.size();) at = setPiece(at, set.lines, top);
        finish(set.lines, top);
        set.stale = false;
        return set;
    }
    if (!set.stale) return set;
    set.stale = false;
    if (s.empty()) {
        set.lines.clear();
        finish(set.lines, 0);
        return set;
    }
    // From the line before the first edit (a word may move up to it) down to where a line
    // begins again at a start the lines had, past the edits: from there on the text and
    // so its lines are those kept, moved.
    const std::size_t first = set.lineAt(set.staleFrom);
    const std::size_t start = first > 0 ? first - 1 : 0;
    std::vector<Lines::Line> fresh;
    double top = set.lines[start].top;
    std::size_t at = std::min(set.lines[start].byte, s.size());
    while (at < s.size()) {
        const std::size_t before = fresh.size();
        at = setPiece(at, fresh, top);
        for (std::size_t i = before; i < fresh.size(); ++i) {
            if (fresh[i].byte < set.staleTo || fresh[i].byte >= s.size()) continue;
            const auto was = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(fresh[i].byte) - set.shift);
            auto kept = std::lower_bound(set.lines.begin() + static_cast<std::ptrdiff_t>(start), set.lines.end(), was,
                                         [](const Lines::Line& l, std::size_t b) { return l.byte < b; });
            if (kept == set.lines.end() || kept->byte != was) continue;
            const double moved = fresh[i].top - kept->top;
            fresh.resize(i);
            for (auto it = kept; it != set.lines.end(); ++it)
                fresh.push_back({static_cast<std::size_t>(static_cast<std::ptrdiff_t>(it->byte) + set.shift), it->top + moved,
                                 it->height});
            set.lines.resize(start);
            set.lines.insert(set.lines.end(), fresh.begin(), fresh.end());
            return set;
        }
    }
    finish(fresh, top);
    set.lines.resize(start);
    set.lines.insert(set.lines.end(), fresh.begin(), fresh.end());
    return set;
}

std::pair<std::size_t, std::size_t> TextView::lineText(std::size_t index) const
{
    const Lines& set = *m_lines;
    const std::string_view s = m_editor.text();
    const std::size_t from = set.lines[index].byte;
    std::size_t to = index + 1 < set.lines.size() ? set.lines[index + 1].byte : s.size();
    // A line that ends a paragraph ends before its line break.
    if (to > from && endsWithTerminator(s.substr(from, to - from))) {
        --to;
        if (to > from && s[to] == '\n' && s[to - 1] == '\r') --to;
        else if (to >= from + 2 && s.compare(to - 2, 3, "\xE2\x80\xA9") == 0) to -= 2;
    }
    return {from, to};
}

ShownLine TextView::shownLine(std::size_t index) const
{
    const Rect box = textBox();
    auto [from, to] = lineText(index);
    ShownLine line;
    line.kept = m_editor.text();
    // The line laid out alone, as a draw that begins at it sets it.
    line.layout = text::TextLayout::make(text::AttributedString(withFewMarks(line.kept.substr(from, to - from)), textAttributes(false)),
                                         box.width());
    line.left = box.minX() + (line.layout->lines().empty() ? alignedLeft(textAlignment, box.width()) : line.layout->lines().front().x);
    line.from = from;
    line.to = to;
    line.shown = [](std::string_view piece) { return withFewMarks(piece); };
    return line;
}

Rect TextView::caretRect() const
{
    kMainQueue.check();
    const Lines& set = lines();
    const Rect box = textBox();
    const std::size_t index = set.lineAt(m_editor.caret().byte);
    const auto& line = set.lines[index];
    const double x = caretXOn(shownLine(index), m_editor.caret().byte);
    return {std::clamp(x, box.minX(), box.maxX()) - 1, box.minY() + line.top, 2,
            line.height > 0 ? line.height : set.emptyLineHeight};
}

void TextView::placeCaretAt(Point point)
{
    kMainQueue.check();
    const Lines& set = lines();
    const Rect box = textBox();
    const std::size_t index = set.lineAtY(point.y - box.minY());
    ShownLine line = shownLine(index);
    // A line the width broke ends before the next line's first character, where the
    // caret shows on that line.
    if (index + 1 < set.lines.size() && line.to == set.lines[index + 1].byte)
        line.to = std::max(line.from, text::previousCaretStop(m_editor.text(), line.to));
    moveCaretTo(caretStopOn(line, point.x));
    m_showCaret = true;
}

text::AttributedString TextView::drawnText() const
{
    kMainQueue.check();
    if (m_editor.text().empty()) {
        const std::size_t most = drawableTextLength(textBox().size, 0, font.pointSize);
        return text::AttributedString(withFewMarks(textStart(placeholder, most)), textAttributes(true));
    }
    const Lines& set = lines();
    const Rect box = textBox();
    const double top = bounds().minY() - box.minY(), bottom = bounds().maxY() - box.minY();
    const std::size_t first = set.lineAtY(top);
    std::size_t last = set.lineAtY(bottom);
    const std::size_t end = last + 1 < set.lines.size() ? set.lines[last + 1].byte : m_editor.text().size();
    const std::size_t from = set.lines[first].byte;
    return text::AttributedString(withFewMarks(std::string_view(m_editor.text()).substr(from, end - from)), textAttributes(false));
}

void TextView::layoutSubviews()
{
    kMainQueue.check();
    ScrollView::layoutSubviews();
    const Lines& set = lines();
    const Size size = bounds().size;
    setContentSize({size.width, std::ceil(set.height() + textContainerInset.top + textContainerInset.bottom)});
    // A view made shorter (the keyboard came up) keeps the caret in sight too.
    if (size != m_laidOutSize) m_showCaret = true;
    m_laidOutSize = size;
    if (m_showCaret && isFirstResponder()) {
        m_showCaret = false;
        // The caret's line with the inset below it, and above it on the first line.
        Rect caret = caretRect();
        caret.size.height += textContainerInset.bottom;
        if (caret.minY() <= textBox().minY() + 0.5) {
            caret.size.height += caret.minY();
            caret.origin.y = 0;
        }
        scrollRectToVisible(caret, false);
    }
}

void TextView::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    const Rect box = textBox();
    if (box.width() <= 0 || box.height() <= 0) return;
    if (!m_editor.text().empty() || !placeholder.empty()) {
        double top = box.minY();
        if (!m_editor.text().empty()) {
            const Lines& set = lines();
            top += set.lines[set.lineAtY(bounds().minY() - box.minY())].top;
        }
        text::Framesetter setter(drawnText());
        const Size used = setter.suggestFrameSize({box.width(), 0});
        context.save();
        context.clipToRect(bounds());
        setter.frame({box.minX(), top, box.width(), used.height + 1}).draw(context);
        context.restore();
    }
    if (isFirstResponder() && editable) context.fillRect(caretRect(), caretColor);
}

} // namespace ui
