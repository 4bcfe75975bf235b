#include "frame/kit/GuideBubble.h"

#include "frame/kit/DefaultColor.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Framesetter.h"
#include "platform/ui/base/Font.h"

namespace guidebubble {

void draw(ui::GraphicsContext& g, const std::string& words)
{
    const ui::Rect body{14, 2, 214, 41};
    const ui::Color green = DefaultColor::defaultGreenColor();
    g.fillPolygon({{14, 28}, {2, 40}, {20, 36}}, green);
    g.fillRoundedRect(body, 8, green);
    g.strokeRoundedRect(body, 8, ui::StrokeStyle::rounded(ui::Color::white(), 1.5));
    text::TextAttributes attributes;
    attributes.font = ui::Font::systemFontOfSize(13);
    attributes.foregroundColor = ui::Color::white();
    text::ParagraphStyle paragraph;
    paragraph.alignment = text::TextAlignment::Center;
    attributes.paragraphStyle = paragraph;
    // One line, centred in the bubble from top to bottom.
    text::Framesetter(text::AttributedString(words, attributes)).frame({body.minX() + 8, body.minY() + 11, body.width() - 16, 20}).draw(g);
}

} // namespace guidebubble
