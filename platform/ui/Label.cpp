#include "platform/ui/Label.h"

#include "platform/text/Frame.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace ui {

Label::Label(Rect frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text)
{
    m_text = std::move(text);
    m_attributedText.reset();
    setNeedsDisplay();
}

void Label::setAttributedText(std::optional<text::AttributedString> attributed)
{
    m_text = attributed ? attributed->string() : std::string();
    m_attributedText = std::move(attributed);
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(Color color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(text::TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    m_numberOfLines = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setLineBreakMode(text::LineBreakMode mode)
{
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

text::AttributedString Label::effectiveText() const
{
    text::TextAttributes base;
    base.font = m_font;
    base.foregroundColor = m_enabled ? m_textColor : m_textColor.withAlpha(m_textColor.alpha * 0.45);
    text::ParagraphStyle style;
    style.alignment = m_alignment;
    style.lineBreakMode = m_lineBreakMode;
    base.paragraphStyle = style;
    if (!m_attributedText) return text::AttributedString(m_text, base);
    // The label's own values fill what the runs leave unset.
    text::AttributedString result = *m_attributedText;
    for (const auto& run : m_attributedText->runs()) {
        text::TextAttributes merged = base;
        merged.merge(run.attributes);
        result.setAttributes(merged, run.range);
    }
    return result;
}

Size Label::sizeThatFits(Size size) const
{
    if (m_text.empty()) return {0, 0};
    double width = m_numberOfLines == 1 ? 0 : size.width;
    auto m = text::TextMeasurer::measure(effectiveText(), width, m_numberOfLines);
    return {std::ceil(m.size.width), std::ceil(m.size.height)};
}

void Label::draw(GraphicsContext& context, Rect)
{
    if (m_text.empty()) return;
    Rect b = bounds();
    text::Framesetter setter(effectiveText(), m_numberOfLines);
    Size used = setter.suggestFrameSize({b.width(), 0});
    double height = std::min(used.height, b.height());
    // Vertically centred, as much of the text as the bounds hold.
    double top = b.minY() + std::max(0.0, (b.height() - height) / 2);
    text::Frame frame = setter.frame({b.minX(), top, b.width(), b.maxY() - top});
    if (frame.visibleRange().length == 0) {
        // Bounds lower than one line still show that line, centred on them (clipping,
        // when asked for, is the renderer's).
        text::Frame all = setter.frame({b.minX(), 0, b.width(), 1e6});
        if (all.lines().empty()) return;
        const auto& first = all.lines().front();
        const double lineHeight = first.ascent + first.descent;
        const double lineTop = b.midY() - lineHeight / 2;
        frame = setter.frame({b.minX(), lineTop, b.width(), lineHeight + 0.5});
    }
    frame.draw(context);
}

} // namespace ui
