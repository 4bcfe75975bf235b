#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/text/CaretStops.h"
#include "platform/text/Frame.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextMeasurer.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Label.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kClearButtonSize = 19;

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
    if (m_clearButton->superview() || weak_from_this().expired()) return;
    addSubview(m_clearButton);
    std::weak_ptr<View> weak = weak_from_this();
    m_clearButton->addAction(ControlEventTouchUpInside, [weak](Control&) {
        if (auto self = std::static_pointer_cast<TextField>(weak.lock())) self->clear();
    });
}

void TextField::setText(std::string text)
{
    kMainQueue.check();
    m_text = std::move(text);
    m_length = text::utf16Length(m_text);
    m_caret.byte = m_text.size();
    m_caret.units = m_length;
    ++m_edits;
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
    return !m_text.empty() && visibleIn(clearButtonMode, isEditing());
}

bool TextField::isRightViewVisible() const
{
    kMainQueue.check();
    return m_rightView && visibleIn(rightViewMode, isEditing());
}

void TextField::setRightView(View::Ptr view)
{
    kMainQueue.check();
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
    if (isRightViewVisible()) right = std::min(right, m_rightView->frame().minX());
    else if (isClearButtonVisible()) right = std::min(right, b.maxX() - kClearButtonSize - 8);
    double left = b.minX() + horizontalInset;
    return {left, b.minY(), std::max(0.0, right - left), b.height()};
}

std::string TextField::displayedText() const
{
    kMainQueue.check();
    if (m_text.empty()) return m_placeholder;
    if (!secureTextEntry) return m_text;
    std::string dots;
    for (size_t i = 0, n = text::utf16Length(m_text); i < n; ++i) dots += "\u2022";
    return dots;
}

std::string TextField::shownOf(std::size_t from, std::size_t to) const
{
    const std::string_view part = std::string_view(m_text).substr(from, to - from);
    if (!secureTextEntry) return withFewMarks(part);
    std::string dots;
    for (size_t i = 0, n = text::utf16Length(part); i < n; ++i) dots += "\u2022";
    return dots;
}

double TextField::widthOf(std::size_t from, std::size_t to) const
{
    if (to <= from) return 0;
    return text::TextMeasurer::measure(shownOf(from, to), font, 0).size.width;
}

std::size_t TextField::shownFrom() const
{
    if (!isEditing() || m_caret.byte == 0) return 0;
    const Rect r = textRect();
    const std::size_t most = drawableTextLength(r.size, 1, font.pointSize);
    if (m_caret.units <= most && widthOf(0, m_caret.byte) <= r.width()) return 0;
    // No further back than one line's worth of characters: the first stop from which
    // the text up to the caret fits.
    std::size_t from = text::utf8OffsetOfLastUtf16Units(std::string_view(m_text).substr(0, m_caret.byte), most);
    if (!text::isCaretStop(m_text, from)) from = text::nextCaretStop(m_text, from);
    std::vector<std::size_t> stops;
    for (std::size_t at = from; at < m_caret.byte; at = text::nextCaretStopAfterStop(m_text, at)) stops.push_back(at);
    std::size_t lo = 0, hi = stops.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (widthOf(stops[mid], m_caret.byte) <= r.width()) hi = mid;
        else lo = mid + 1;
    }
    return lo < stops.size() ? stops[lo] : m_caret.byte;
}

text::AttributedString TextField::drawnText() const
{
    kMainQueue.check();
    // One line's worth of what the field shows: a long text is never laid out whole.
    const Rect r = textRect();
    const std::size_t most = drawableTextLength(r.size, 1, font.pointSize);
    const std::size_t from = m_text.empty() ? 0 : shownFrom();
    const std::string_view source = std::string_view(m_text.empty() ? m_placeholder : m_text).substr(from);
    const std::string_view start = textStart(source, most);
    std::string shown = m_text.empty() ? withFewMarks(start) : shownOf(from, from + start.size());
    text::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = m_text.empty() ? placeholderColor : textColor;
    text::ParagraphStyle style;
    // Moved on to show the caret, the line starts at the left edge and runs out of the
    // field on the right.
    style.alignment = from > 0 ? text::TextAlignment::Left : textAlignment;
    style.lineBreakMode = from > 0 ? text::LineBreakMode::CharWrap : text::LineBreakMode::TruncatingTail;
    attributes.paragraphStyle = style;
    text::AttributedString drawn(std::move(shown), attributes);
    if (from == 0 && start.size() < source.size()) markCut(drawn);
    return drawn;
}

double TextField::lineLeft(std::size_t from) const
{
    if (from > 0 || textAlignment == text::TextAlignment::Left) return 0;
    const Rect r = textRect();
    const std::size_t most = drawableTextLength(r.size, 1, font.pointSize);
    return alignedLeft(textAlignment, r.width() - (m_length <= most ? widthOf(0, m_text.size()) : r.width()));
}

Rect TextField::caretRect() const
{
    kMainQueue.check();
    const Rect r = textRect();
    const std::size_t from = shownFrom();
    const double x = lineLeft(from) + widthOf(from, m_caret.byte);
    const double height = text::TextMeasurer::measure(" ", font, 0).size.height;
    return {r.minX() + std::min(x, r.width()) - 1, r.midY() - height / 2, 2, height};
}

void TextField::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    if (!m_text.empty() || !m_placeholder.empty()) {
        text::Framesetter setter(drawnText(), 1);
        Rect r = textRect();
        Size used = setter.suggestFrameSize({r.width(), 0});
        double top = r.minY() + std::max(0.0, (r.height() - used.height) / 2);
        context.save();
        context.clipToRect(r);
        setter.frame({r.minX(), top, r.width(), std::max(used.height, r.maxY() - top)}).draw(context);
        context.restore();
    }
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
    if (shouldBeginEditing && !shouldBeginEditing(*this)) return false;
    return Control::becomeFirstResponder();
}

void TextField::didBecomeFirstResponder()
{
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
    bool inside = isTracking() && pointInside(at);
    // The caret goes under the finger in what the field showed when it was touched.
    const std::size_t from = shownFrom();
    Control::touchesEnded(touch);
    if (!inside || !becomeFirstResponder()) return;
    const Rect r = textRect();
    const std::size_t most = drawableTextLength(r.size, 1, font.pointSize);
    const std::size_t to = from + textStart(std::string_view(m_text).substr(from), most).size();
    moveCaretTo(nearestCaretStop(m_text, from, to, at.x - r.minX() - lineLeft(from),
                                 [&](std::size_t stop) { return widthOf(from, stop); }));
}

void TextField::moveCaretTo(std::size_t offset)
{
    if (std::min(offset, m_text.size()) == m_caret.byte) return;
    m_caret.moveTo(m_text, m_length, offset);
    setNeedsDisplay();
}

void TextField::moveCaret(CaretMove move)
{
    kMainQueue.check();
    switch (move) {
    case CaretMove::Left: moveCaretTo(text::previousCaretStop(m_text, m_caret.byte)); return;
    case CaretMove::Right: moveCaretTo(text::nextCaretStop(m_text, m_caret.byte)); return;
    case CaretMove::Up: moveCaretTo(0); return;
    case CaretMove::Down: moveCaretTo(m_text.size()); return;
    }
}

void TextField::paste()
{
    kMainQueue.check();
    auto pasted = ns::Pasteboard::general().string();
    if (!pasted || pasted->empty()) return;
    for (char& c : *pasted)
        if (c == '\n' || c == '\r') c = ' ';
    insertText(*pasted);
}

bool TextField::replace(std::size_t from, std::size_t to, ns::Range range, const std::string& replacement)
{
    if (range.length == 0 && replacement.empty()) return false;
    auto keep = shared_from_this();
    const unsigned long edits = m_edits;
    if (shouldChangeCharacters && !shouldChangeCharacters(*this, range, replacement)) return false;
    if (m_edits != edits) {
        // The delegate changed the text itself: the range is read again in what it holds now.
        std::tie(from, to) = text::utf8RangeForUtf16Range(m_text, m_length, range);
        range.location = text::utf16IndexForUtf8Offset(m_text, from);
        range.length = text::utf16Length(std::string_view(m_text).substr(from, to - from));
    }
    const std::size_t unitsAfter = m_length - std::min(m_length, range.location + range.length);
    m_length = text::utf16LengthAfterReplacing(m_text, m_length, from, to, replacement);
    m_text.replace(from, to - from, replacement);
    m_caret.byte = std::min(m_text.size(), from + replacement.size());
    m_caret.units = m_length - std::min(m_length, unitsAfter);
    ++m_edits;
    textChanged();
    return true;
}

void TextField::textChanged()
{
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    ns::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, shared_from_this());
}

void TextField::insertText(const std::string& typed)
{
    kMainQueue.check();
    // One line: a line break is the Return key.
    size_t start = 0;
    while (start <= typed.size()) {
        size_t nl = typed.find('\n', start);
        std::string part = typed.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!part.empty()) replace(m_caret.byte, m_caret.byte, {m_caret.units, 0}, part);
        if (nl == std::string::npos) break;
        returnKeyPressed();
        start = nl + 1;
    }
}

void TextField::deleteBackward()
{
    kMainQueue.check();
    if (m_caret.byte == 0) return;
    // What one step of the caret passes over: a whole character, never a code point of one.
    const std::size_t from = text::previousCaretStop(m_text, m_caret.byte);
    const std::size_t units = text::utf16Length(std::string_view(m_text).substr(from, m_caret.byte - from));
    replace(from, m_caret.byte, {m_caret.units - std::min(m_caret.units, units), units}, "");
}

void TextField::returnKeyPressed()
{
    kMainQueue.check();
    auto keep = shared_from_this();
    if (shouldReturn && !shouldReturn(*this)) return;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::clear()
{
    kMainQueue.check();
    if (m_text.empty()) return;
    auto keep = shared_from_this();
    if (shouldClear && !shouldClear(*this)) return;
    m_text.clear();
    m_length = 0;
    m_caret.byte = 0;
    m_caret.units = 0;
    ++m_edits;
    textChanged();
}

} // namespace ui
