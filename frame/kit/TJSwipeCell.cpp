/*
 * Adds the shared hairline to the table's own row, asking for a new drawing after each layout
 * because the line follows the bounds.
 */
#include "frame/kit/TJSwipeCell.h"

#include "frame/kit/TJBaseCell.h"

TJSwipeCell::TJSwipeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
}

void TJSwipeCell::layoutSubviews()
{
    kMainQueue.check();
    ui::TableViewCell::layoutSubviews();
    setNeedsDisplay();
}

void TJSwipeCell::draw(ui::GraphicsContext& context, ui::Rect rect)
{
    kMainQueue.check();
    // The base draws first, so the hairline ends up on top.
    ui::TableViewCell::draw(context, rect);
    TJBaseCell::drawBottomHairline(context, bounds());
}
