/*
 * Runs a one-line input box on top of a TextEditor, which holds the text and caret; the field adds
 * focus, delegate questions, events, layout and drawing. Typing, Backspace and paste change the
 * editor with shouldChangeCharacters as the veto, and an accepted change ends in textChanged,
 * which sends the news. For drawing, shownFrom picks the first byte shown and drawnFrom styles
 * about a line's worth from there. shownLine lays out that same string, so the caret and taps are
 * measured on what is drawn.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/text/CaretStops.h"
#include "platform/text/Frame.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextMeasurer.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Label.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kClearButtonSize = 19;

// A secure field's dots for `piece`: one a UTF-16 unit.
std::string dotsFor(std::string_view piece)
{
    std::string dots;
    // The bullet is a single UTF-16 unit, so dots keep the piece's length in units: a character of
    // two units shows as two dots.
    for (std::size_t i = 0, n = text::utf16Length(piece); i < n; ++i) dots += "\u2022";
    return dots;
}

} // namespace

TextField::TextField(Rect frame) : Control(frame)
{
    m_clearButton = Button::create({0, 0, kClearButtonSize, kClearButtonSize});
    m_clearButton->setAccessibilityLabel("Clear text");
    m_clearButton->setTitle("×");
    m_clearButton->setTitleColor(Color::white(0.55));
    m_clearButton->setHidden(true);
}

void TextField::ensureSubviews()
{
    // The constructor can't do this, as no shared pointer owns the field yet and weak_from_this is
    // still empty. layoutSubviews calls this each time, and the superview test makes the work
    // happen once.
    if (m_clearButton->superview() || weak_from_this().expired()) return;
    addSubview(m_clearButton);
    // The field owns the button and the button its action, so a strong capture would be a cycle
    // that keeps both alive.
    std::weak_ptr<View> weak = weak_from_this();
    m_clearButton->addAction(ControlEventTouchUpInside, [weak](Control&) {
        if (auto self = std::static_pointer_cast<TextField>(weak.lock())) self->clear();
    });
}

void TextField::setText(std::string text)
{
    kMainQueue.check();
    m_editor.setText(std::move(text));
    // Layout is needed as well as display, because the clear button's visibility depends on
    // whether the text is empty.
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder)
{
    kMainQueue.check();
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}

bool TextField::visibleIn(TextFieldViewMode mode, bool editing)
{
    switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return editing;
    case TextFieldViewMode::UnlessEditing: return !editing;
    case TextFieldViewMode::Always: return true;
    }
    return false;
}

bool TextField::isClearButtonVisible() const
{
    kMainQueue.check();
    return !m_editor.text().empty() && visibleIn(clearButtonMode, isEditing());
}

bool TextField::isRightViewVisible() const
{
    kMainQueue.check();
    return m_rightView && visibleIn(rightViewMode, isEditing());
}

void TextField::setRightView(View::Ptr view)
{
    kMainQueue.check();
    // The old view leaves the hierarchy before its pointer is overwritten. Passing null just
    // removes it.
    if (m_rightView) m_rightView->removeFromSuperview();
    m_rightView = std::move(view);
    if (m_rightView) addSubview(m_rightView);
    setNeedsLayout();
}

void TextField::layoutSubviews()
{
    kMainQueue.check();
    ensureSubviews();
    Rect b = bounds();
    double right = b.maxX();
    bool showRight = isRightViewVisible();
    if (m_rightView) {
        m_rightView->setHidden(!showRight);
        if (showRight) {
            Size s = m_rightView->frame().size;
            m_rightView->setFrame({right - s.width, b.midY() - s.height / 2, s.width, s.height});
            right -= s.width;
        }
    }
    // The clear button gives way to a right view that shows.
    bool showClear = isClearButtonVisible() && !showRight;
    m_clearButton->setHidden(!showClear);
    m_clearButton->setFrame({right - kClearButtonSize - 4, b.midY() - kClearButtonSize / 2, kClearButtonSize, kClearButtonSize});
}

Rect TextField::textRect() const
{
    kMainQueue.check();
    Rect b = bounds();
    double right = b.maxX() - horizontalInset;
    // A right view that shows takes precedence, as in layoutSubviews, and its frame is current
    // only after that has run. For the clear button in a box ending at 200, the button starts at
    // 177 and the text stops at 173, leaving a gap of 4.
    if (isRightViewVisible()) right = std::min(right, m_rightView->frame().minX());
    else if (isClearButtonVisible()) right = std::min(right, b.maxX() - kClearButtonSize - 8);
    double left = b.minX() + horizontalInset;
    // A box narrower than its insets gives width 0, not a negative one; caretRect's clamp relies
    // on its bounds being in order.
    return {left, b.minY(), std::max(0.0, right - left), b.height()};
}

std::string TextField::displayedText() const
{
    kMainQueue.check();
    const std::string& kept = m_editor.text();
    if (kept.empty()) return m_placeholder;
    return secureTextEntry ? dotsFor(kept) : kept;
}

std::string TextField::shownOf(std::size_t from, std::size_t to) const
{
    const std::string_view part = std::string_view(m_editor.text()).substr(from, to - from);
    return secureTextEntry ? dotsFor(part) : withFewMarks(part);
}

double TextField::widthOf(std::size_t from, std::size_t to) const
{
    // Measures the shown form, so a secure field is measured by its dots.
    if (to <= from) return 0;
    return text::TextMeasurer::measure(shownOf(from, to), font, 0).size.width;
}

std::size_t TextField::shownFrom() const
{
    const std::string& kept = m_editor.text();
    const Caret& caret = m_editor.caret();
    if (!isEditing() || caret.byte == 0) return 0;
    const Rect r = textRect();
    const std::size_t most = drawableTextLength(r.size, 1, font.pointSize);
    // The unit count is compared first, so a long text is turned down without being measured.
    if (caret.units <= most && widthOf(0, caret.byte) <= r.width()) return 0;
    // No further back than one line's worth of characters: the first stop from which
    // the text up to the caret fits.
    std::size_t from = text::utf8OffsetOfLastUtf16Units(std::string_view(kept).substr(0, caret.byte), most);
    // Counting back by units can land inside a character, so the start moves on to the next stop.
    if (!text::isCaretStop(kept, from)) from = text::nextCaretStop(kept, from);
    std::vector<std::size_t> stops;
    for (std::size_t at = from; at < caret.byte; at = text::nextCaretStopAfterStop(kept, at)) stops.push_back(at);
    std::size_t lo = 0, hi = stops.size();
    // The text up to the caret gets narrower as its start moves on, which allows a binary search
    // for the first start that fits. With stops 0, 3, 6, 9, the caret at 12 and a fit from 6 on,
    // mid 2 fits, mid 1 does not, and lo ends at 2, byte 6.
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (widthOf(stops[mid], caret.byte) <= r.width()) hi = mid;
        else lo = mid + 1;
    }
    // If not even the character before the caret fits, the shown text starts at the caret itself.
    return lo < stops.size() ? stops[lo] : caret.byte;
}

text::AttributedString TextField::drawnText() const
{
    kMainQueue.check();
    return drawnFrom(m_editor.text().empty() ? 0 : shownFrom());
}

text::AttributedString TextField::drawnFrom(std::size_t from) const
{
    // One line's worth of what the field shows: a long text is never laid out whole.
    const Rect r = textRect();
    const std::size_t most = drawableTextLength(r.size, 1, font.pointSize);
    const std::string& kept = m_editor.text();
    const std::string_view source = std::string_view(kept.empty() ? m_placeholder : kept).substr(from);
    const std::string_view start = textStart(source, most);
    // The placeholder is drawn as characters even in a secure field; only kept text goes through
    // shownOf.
    std::string shown = kept.empty() ? withFewMarks(start) : shownOf(from, from + start.size());
    text::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = kept.empty() ? placeholderColor : textColor;
    text::ParagraphStyle style;
    // Moved on to show the caret, the line starts at the left edge and runs out of the
    // field on the right.
    style.alignment = from > 0 ? text::TextAlignment::Left : textAlignment;
    style.lineBreakMode = from > 0 ? text::LineBreakMode::CharWrap : text::LineBreakMode::TruncatingTail;
    attributes.paragraphStyle = style;
    text::AttributedString drawn(std::move(shown), attributes);
    // The cut is marked only when the line starts at the text's beginning; a line moved on for the
    // caret just runs out of the field.
    if (from == 0 && start.size() < source.size()) markCut(drawn);
    return drawn;
}

ShownLine TextField::shownLine(std::size_t from) const
{
    // The very layout the draw sets (TextLayout keeps it): its first line.
    const Rect r = textRect();
    ShownLine line;
    line.layout = text::TextLayout::make(drawnFrom(from), r.width(), 0, SIZE_MAX, 1);
    line.left = r.minX() + (line.layout->lines().empty() ? 0 : line.layout->lines().front().x);
    // This is a view into the editor's string, and `shown` below captures the field, so the result
    // must be used up before the text changes. `shownAt` stays 0, because the layout's text begins
    // at `from`. Callers deal with an empty text first, since the layout would then hold the
    // placeholder.
    line.kept = m_editor.text();
    line.from = from;
    const std::size_t most = drawableTextLength(r.size, 1, font.pointSize);
    line.to = from + textStart(line.kept.substr(from), most).size();
    line.shown = [this](std::string_view piece) {
        if (!secureTextEntry) return withFewMarks(piece);
        return dotsFor(piece);
    };
    return line;
}

Rect TextField::caretRect() const
{
    kMainQueue.check();
    const Rect r = textRect();
    // The height of a space stands in for the line, so the bar's height doesn't depend on the
    // text.
    const double height = text::TextMeasurer::measure(" ", font, 0).size.height;
    double x = r.minX();
    if (m_editor.text().empty()) {
        // The empty box's caret stands where its first character will begin.
        x += alignedLeft(textAlignment, r.width());
    } else {
        x = caretXOn(shownLine(shownFrom()), m_editor.caret().byte);
    }
    // Clamping keeps the bar at the text rectangle when the caret's place lies outside it; the 1
    // taken off centres the 2 wide bar on the character's edge.
    return {std::clamp(x, r.minX(), r.maxX()) - 1, r.midY() - height / 2, 2, height};
}

void TextField::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    if (!m_editor.text().empty() || !m_placeholder.empty()) {
        text::Framesetter setter(drawnText(), 1);
        Rect r = textRect();
        Size used = setter.suggestFrameSize({r.width(), 0});
        // Centres the line vertically; a line taller than the field starts at the top instead of
        // above it.
        double top = r.minY() + std::max(0.0, (r.height() - used.height) / 2);
        context.save();
        context.clipToRect(r);
        setter.frame({r.minX(), top, r.width(), std::max(used.height, r.maxY() - top)}).draw(context);
        context.restore();
    }
    // Drawn after the clip is restored, as a caret at the left edge begins 1 to the left of the
    // text rectangle and would lose half its width.
    if (isEditing()) context.fillRect(caretRect(), caretColor);
}

bool TextField::canBecomeFirstResponder() const
{
    kMainQueue.check();
    return isEnabled();
}

bool TextField::becomeFirstResponder()
{
    kMainQueue.check();
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    // Asked last, so the delegate hears the question only when the field is enabled, in a window
    // and not yet editing.
    if (shouldBeginEditing && !shouldBeginEditing(*this)) return false;
    return Control::becomeFirstResponder();
}

void TextField::didBecomeFirstResponder()
{
    // The callbacks below may drop the last outside reference to the field; `keep` holds it until
    // the notification is posted. The order is delegate, control event, notification.
    auto keep = shared_from_this();
    setNeedsLayout();
    if (didBeginEditing) didBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    ns::NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification, keep);
}

void TextField::didResignFirstResponder()
{
    auto keep = shared_from_this();
    setNeedsLayout();
    if (didEndEditing) didEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    ns::NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification, keep);
}

void TextField::touchesEnded(const Touch& touch)
{
    kMainQueue.check();
    const Point at = touch.locationInView(shared_from_this());
    // Read before the base class handles the touch, which may end the tracking.
    bool inside = isTracking() && pointInside(at);
    // The caret goes under the finger in what the field showed when it was touched.
    const std::size_t from = shownFrom();
    Control::touchesEnded(touch);
    if (!inside || !becomeFirstResponder()) return;
    // An empty field draws only its placeholder, which has no caret stops to choose from.
    if (m_editor.text().empty()) return;
    moveCaretTo(caretStopOn(shownLine(from), at.x));
}

void TextField::moveCaretTo(std::size_t offset)
{
    if (m_editor.moveCaretTo(offset)) setNeedsDisplay();
}

void TextField::moveCaret(CaretMove move)
{
    kMainQueue.check();
    switch (move) {
    case CaretMove::Left:
    case CaretMove::Right:
        if (m_editor.stepCaret(move)) setNeedsDisplay();
        return;
    // With a single line, up and down go to the ends of the text instead of to another line.
    case CaretMove::Up: moveCaretTo(0); return;
    case CaretMove::Down: moveCaretTo(m_editor.text().size()); return;
    }
}

void TextField::paste()
{
    kMainQueue.check();
    auto pasted = ns::Pasteboard::general().string();
    if (!pasted || pasted->empty()) return;
    // Line ends must be turned into spaces first, as insertWellFormedText takes each '\n' for a
    // Return.
    insertText(asOneLine(*pasted));
}

bool TextField::replace(std::size_t from, std::size_t to, ns::Range range, const std::string& replacement)
{
    auto keep = shared_from_this();
    const auto allowed = [this](ns::Range r, const std::string& s) {
        return !shouldChangeCharacters || shouldChangeCharacters(*this, r, s);
    };
    // The editor returns nothing when the veto refuses or there is nothing to change, and then no
    // event or notification goes out.
    if (!m_editor.replace(from, to, range, replacement, allowed)) return false;
    textChanged();
    return true;
}

void TextField::textChanged()
{
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    // The actions sent just before may release the field, so callers must hold a shared pointer to
    // it, as replace, deleteBackward and clear do with `keep`.
    ns::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, shared_from_this());
}

void TextField::insertWellFormedText(const std::string& typed)
{
    kMainQueue.check();
    // One line: a line break is the Return key.
    size_t start = 0;
    // "ab\ncd" inserts "ab", presses Return, then inserts "cd". The test is <= because "ab\n"
    // leaves start equal to the size; that last round finds an empty part and stops.
    while (start <= typed.size()) {
        size_t nl = typed.find('\n', start);
        std::string part = typed.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Read anew for each part, since the insertion before it, or a delegate's answer to
        // Return, may have moved the caret.
        const Caret caret = m_editor.caret();
        if (!part.empty()) replace(caret.byte, caret.byte, {caret.units, 0}, part);
        if (nl == std::string::npos) break;
        returnKeyPressed();
        start = nl + 1;
    }
}

void TextField::deleteBackward()
{
    kMainQueue.check();
    auto keep = shared_from_this();
    const auto allowed = [this](ns::Range r, const std::string& s) {
        return !shouldChangeCharacters || shouldChangeCharacters(*this, r, s);
    };
    if (m_editor.deleteBackward(allowed)) textChanged();
}

void TextField::returnKeyPressed()
{
    kMainQueue.check();
    auto keep = shared_from_this();
    if (shouldReturn && !shouldReturn(*this)) return;
    // Return only sends this event; giving up first responder is not done here.
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::clear()
{
    kMainQueue.check();
    if (m_editor.text().empty()) return;
    auto keep = shared_from_this();
    if (shouldClear && !shouldClear(*this)) return;
    // Clearing asks shouldClear but not shouldChangeCharacters. Going to the editor directly and
    // then through textChanged sends the change news, which the field's own setText does not.
    m_editor.setText({});
    textChanged();
}

} // namespace ui
