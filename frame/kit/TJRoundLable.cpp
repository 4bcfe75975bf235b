/*
 * Draws the whole label itself, without the base label's drawing: first the capsule, then a clip,
 * then the text laid out by a framesetter. One colour serves the fill, the outline and the text,
 * so without it the text is not drawn either.
 */
#include "frame/kit/TJRoundLable.h"

#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIViewLines.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/base/GraphicsContext.h"

#include <cairo.h>

#include <cmath>

void TJRoundLable::setFillColor(std::optional<ui::Color> color)
{
    m_fillColor = color;
    setNeedsDisplay();
}

void TJRoundLable::draw(ui::GraphicsContext& context, ui::Rect)
{
    if (!m_fillColor) return;
    const ui::Rect box = bounds();
    const double w = box.size.width, h = box.size.height;
    if (w <= 0 || h <= 0) return;
    const ui::Color fill = *m_fillColor;
    context.save();
    // The colour's own alpha is scaled, not replaced: 0.5 becomes 0.1. A radius of half the height
    // makes the ends semicircles.
    context.fillRoundedRect(box, h / 2, fill.withAlpha(fill.alpha * 0.2));
    ui::StrokeStyle stroke;
    stroke.width = UIViewLines::hairlineWidth();
    stroke.color = fill;
    stroke.cap = ui::LineCap::Butt;
    stroke.join = ui::LineJoin::Round;
    context.strokeRoundedRect(box, h / 2, stroke);

    // The text stays within the ellipse inscribed in the bounds.
    cairo_t* cr = context.native();
    // A unit circle under a scaled transform gives the ellipse. The inner restore undoes the
    // transform but keeps the path; clipping must come after it, or the restore would drop the
    // clip. The outer restore at the end removes the clip.
    cairo_save(cr);
    cairo_translate(cr, box.origin.x + w / 2, box.origin.y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_clip(cr);

    text::TextAttributes attributes;
    attributes.font = UIFontCategory::defaultFontWithSize(10);
    attributes.foregroundColor = fill;
    text::AttributedString string(text(), attributes);
    const double textHeight = text::TextMeasurer::measure(string, 0).size.height;
    text::Framesetter setter(string, 1);
    // The text starts half a height in, past the round end, and is centred vertically: height 20
    // and text height 12 put it 10 from the left and 4 from the top.
    const ui::Rect textRect{{box.origin.x + h / 2, box.origin.y + (h - textHeight) / 2}, {w, textHeight}};
    setter.frame(textRect).draw(context);
    context.restore();
}
