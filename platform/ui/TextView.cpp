#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Frame.h"
#include "platform/text/Framesetter.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextMeasurer.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Label.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace ui {

TextView::TextView(Rect frame) : View(frame) {}

void TextView::setText(std::string text)
{
    kMainQueue.check();
    m_text = std::move(text);
    m_length = text::utf16Length(m_text);
    setNeedsDisplay();
}

bool TextView::cutToLength(std::size_t units)
{
    kMainQueue.check();
    if (m_length <= units) return false;
    const std::size_t end = text::wholeCharactersEnd(m_text, m_length, units);
    m_length = text::utf16LengthAfterReplacing(m_text, m_length, end, m_text.size(), {});
    m_text.resize(end);
    setNeedsDisplay();
    return true;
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
    if (didBeginEditing) didBeginEditing(*this);
    ns::NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification, keep);
}

void TextView::didResignFirstResponder()
{
    auto keep = shared_from_this();
    if (didEndEditing) didEndEditing(*this);
    ns::NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification, keep);
}

void TextView::touchesEnded(const Touch& touch)
{
    kMainQueue.check();
    if (editable && pointInside(touch.locationInView(shared_from_this()))) {
        becomeFirstResponder();
        return;
    }
    View::touchesEnded(touch);
}

bool TextView::replace(ns::Range range, const std::string& replacement)
{
    if (!editable || (range.length == 0 && replacement.empty())) return false;
    auto keep = shared_from_this();
    if (shouldChangeText && !shouldChangeText(*this, range, replacement)) return false;
    const auto [from, to] = text::utf8RangeForUtf16Range(m_text, m_length, range);
    m_length = text::utf16LengthAfterReplacing(m_text, m_length, from, to, replacement);
    m_text.replace(from, to - from, replacement);
    setNeedsDisplay();
    if (didChange) didChange(*this);
    ns::NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, keep);
    return true;
}

void TextView::insertText(const std::string& typed)
{
    kMainQueue.check();
    if (typed.empty()) return;
    replace({m_length, 0}, typed);
}

void TextView::deleteBackward()
{
    kMainQueue.check();
    if (m_text.empty()) return;
    std::size_t units = 0;
    text::utf8LastCharacterOffset(m_text, &units);
    replace({m_length - units, units}, "");
}

Size TextView::sizeThatFits(Size size) const
{
    kMainQueue.check();
    double width = (size.width > 0 ? size.width : bounds().width()) - textContainerInset.left - textContainerInset.right -
                   2 * lineFragmentPadding;
    auto m = text::TextMeasurer::measure(m_text.empty() ? std::string(" ") : withFewMarks(m_text), font, std::max(1.0, width));
    return {size.width > 0 ? size.width : bounds().width(),
            std::ceil(m.size.height + textContainerInset.top + textContainerInset.bottom)};
}

Rect TextView::textBox() const
{
    return bounds().inset(textContainerInset).insetBy(lineFragmentPadding, 0);
}

text::AttributedString TextView::drawnText() const
{
    kMainQueue.check();
    text::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = m_text.empty() ? placeholderColor : textColor;
    text::ParagraphStyle style;
    style.alignment = textAlignment;
    attributes.paragraphStyle = style;
    const std::string& shown = m_text.empty() ? placeholder : m_text;
    // A text view shows the end of its text, where typing happens: the lines above what
    // the box holds are never seen, so they are never laid out.
    const std::size_t most = drawableTextLength(textBox().size, 0, font.pointSize);
    return text::AttributedString(withFewMarks(textEnd(shown, most)), attributes);
}

void TextView::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    if (m_text.empty() && placeholder.empty()) return;
    Rect r = textBox();
    if (r.width() <= 0 || r.height() <= 0) return;
    text::Framesetter setter(drawnText());
    // A text longer than the view shows its end, where typing happens.
    Size used = setter.suggestFrameSize({r.width(), 0});
    double shift = std::max(0.0, used.height - r.height());
    context.save();
    context.clipToRect(bounds());
    setter.frame({r.minX(), r.minY() - shift, r.width(), used.height + 1}).draw(context);
    context.restore();
}

} // namespace ui
