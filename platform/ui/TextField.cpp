#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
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

text::AttributedString TextField::drawnText() const
{
    kMainQueue.check();
    // One line's worth of what the field shows: a long text is never laid out whole.
    const Rect r = textRect();
    const std::size_t most = drawableTextLength(r.size, 1, font.pointSize);
    const std::string& source = m_text.empty() ? m_placeholder : m_text;
    const std::string_view start = textStart(source, most);
    std::string shown;
    if (!m_text.empty() && secureTextEntry) {
        for (size_t i = 0, n = text::utf16Length(start); i < n; ++i) shown += "\u2022";
    } else {
        shown = withFewMarks(start);
    }
    text::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = m_text.empty() ? placeholderColor : textColor;
    text::ParagraphStyle style;
    style.alignment = textAlignment;
    style.lineBreakMode = text::LineBreakMode::TruncatingTail;
    attributes.paragraphStyle = style;
    text::AttributedString drawn(std::move(shown), attributes);
    if (start.size() < source.size()) markCut(drawn);
    return drawn;
}

void TextField::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    if (m_text.empty() && m_placeholder.empty()) return;
    text::Framesetter setter(drawnText(), 1);
    Rect r = textRect();
    Size used = setter.suggestFrameSize({r.width(), 0});
    double top = r.minY() + std::max(0.0, (r.height() - used.height) / 2);
    context.save();
    context.clipToRect(r);
    setter.frame({r.minX(), top, r.width(), std::max(used.height, r.maxY() - top)}).draw(context);
    context.restore();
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
    bool inside = isTracking() && pointInside(touch.locationInView(shared_from_this()));
    Control::touchesEnded(touch);
    if (inside) becomeFirstResponder();
}

bool TextField::replace(ns::Range range, const std::string& replacement)
{
    if (range.length == 0 && replacement.empty()) return false;
    auto keep = shared_from_this();
    if (shouldChangeCharacters && !shouldChangeCharacters(*this, range, replacement)) return false;
    const auto [from, to] = text::utf8RangeForUtf16Range(m_text, m_length, range);
    m_length = text::utf16LengthAfterReplacing(m_text, m_length, from, to, replacement);
    m_text.replace(from, to - from, replacement);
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
        if (!part.empty()) replace({m_length, 0}, part);
        if (nl == std::string::npos) break;
        returnKeyPressed();
        start = nl + 1;
    }
}

void TextField::deleteBackward()
{
    kMainQueue.check();
    if (m_text.empty()) return;
    std::size_t units = 0;
    text::utf8LastCharacterOffset(m_text, &units);
    replace({m_length - units, units}, "");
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
    textChanged();
}

} // namespace ui
