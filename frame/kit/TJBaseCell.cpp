/*
 * Strokes a row's bottom hairline through a static helper that other views can call too, and picks
 * the side margin by device kind. Layout only asks for a redraw; the line itself is stroked in
 * draw().
 */
#include "frame/kit/TJBaseCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIViewLines.h"
#include "platform/foundation/Device.h"
#include "platform/ui/base/GraphicsContext.h"

TJBaseCell::TJBaseCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
}

double TJBaseCell::sideMargin()
{
    kMainQueue.check();
    return ns::Device::current().isPad() ? kPadSideMargin : kPhoneSideMargin;
}

void TJBaseCell::drawBottomHairline(ui::GraphicsContext& context, ui::Rect bounds)
{
    kMainQueue.check();
    const double y = bounds.origin.y + bounds.size.height;
    ui::StrokeStyle style;
    style.width = UIViewLines::hairlineWidth();
    style.color = DefaultColor::defaultDrawLineColor();
    context.save();
    context.strokeLine({bounds.origin.x, y}, {bounds.origin.x + bounds.size.width, y}, style);
    context.restore();
}

void TJBaseCell::layoutSubviews()
{
    kMainQueue.check();
    ui::TableViewCell::layoutSubviews();
    // A new height moves the bottom edge, so a line drawn for the old bounds would be misplaced.
    setNeedsDisplay();
}

void TJBaseCell::draw(ui::GraphicsContext& context, ui::Rect rect)
{
    kMainQueue.check();
    ui::TableViewCell::draw(context, rect);
    drawBottomHairline(context, bounds());
}
