#include "frame/kit/GuideBubble.h"

#include "frame/kit/DefaultColor.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Framesetter.h"
#include "platform/ui/base/Font.h"

namespace guidebubble {

void draw(ui::GraphicsContext& g, const std::string& words)
{
    // The body keeps to the lower part of the picture: the picture's frame is fixed by
    // the screens that place it just under a row of words (the personal centre's
    // counters, the discover list's rows), and the ink of those words reaches a few
    // points into its top. The band above the body stays clear, so they show whole.
    const double rim = 1.5;
    const ui::Rect body{14, kClearTop + rim / 2, 214, kHeight - kClearTop - rim / 2 - 2};
    const ui::Color green = DefaultColor::defaultGreenColor();
    g.fillPolygon({{14, 28}, {2, 40}, {20, 36}}, green);
    g.fillRoundedRect(body, 8, green);
    g.strokeRoundedRect(body, 8, ui::StrokeStyle::rounded(ui::Color::white(), rim));
    text::TextAttributes attributes;
    attributes.font = ui::Font::systemFontOfSize(13);
    attributes.foregroundColor = ui::Color::white();
    text::ParagraphStyle paragraph;
    paragraph.alignment = text::TextAlignment::Center;
    attributes.paragraphStyle = paragraph;
    // One line, centred in the bubble from top to bottom.
    const double lineHeight = 20;
    text::Framesetter(text::AttributedString(words, attributes))
        .frame({body.minX() + 8, body.midY() - lineHeight / 2 + 0.5, body.width() - 16, lineHeight})
        .draw(g);
}

} // namespace guidebubble
