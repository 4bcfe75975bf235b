/*
 * Stores a radius and a colour as plain fields and reads them at each draw, painting one filled
 * circle around the middle of the bounds.
 */
#include "frame/kit/TJRoundButton.h"

#include "platform/ui/base/GraphicsContext.h"

std::shared_ptr<TJRoundButton> TJRoundButton::buttonWithFrame(ui::Rect frame, double radius, ui::Color roundColor)
{
    auto button = std::make_shared<TJRoundButton>(frame);
    button->radius = radius;
    button->roundColor = roundColor;
    return button;
}

void TJRoundButton::draw(ui::GraphicsContext& context, ui::Rect)
{
    const ui::Rect box = bounds();
    const ui::Point c{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    // The size comes from the radius alone, not from the bounds: radius 8 in a 40 by 40 box fills
    // the square from 12 to 28 both ways.
    context.fillEllipse({{c.x - radius, c.y - radius}, {2 * radius, 2 * radius}}, roundColor);
}
