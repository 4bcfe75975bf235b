/*
 * Paints the whole box white before clipping, so the corners outside the rounded image stay white
 * and a view without an image is plain white.
 */
#include "frame/kit/TJRoundImageView.h"

#include "platform/ui/base/GraphicsContext.h"

void TJRoundImageView::draw(ui::GraphicsContext& context, ui::Rect)
{
    const ui::Rect box = bounds();
    context.fillRect(box, ui::Color::white());
    if (!image()) return;
    context.save();
    // A square box gives a circle: 60 by 60 is clipped with radius 30.
    context.clipToRoundedRect(box, box.size.width / 2);
    context.drawImage(*image(), box);
    context.restore();
}
