/*
 * Adds an icon to the left of a settings row and moves the title to its right. The base class
 * handles the labels; the overrides supply the title's left edge, a width limit and the icon's
 * position.
 */
#include "frame/kit/TJLeftImageCell.h"

#include <algorithm>

TJLeftImageCell::TJLeftImageCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : QMSystemCell(style, std::move(reuseIdentifier))
{
    leftImageView = ui::ImageView::create();
    leftImageView->setFrame({sideMargin(), 0, kImageSize, kImageSize});
    contentView()->addSubview(leftImageView);
}

void TJLeftImageCell::refreshLeftLabel(const std::string& leftLabel, ui::Image::Ptr leftImage,
                                       const std::string& rightLabel)
{
    kMainQueue.check();
    QMSystemCell::refreshLeftLabel(leftLabel, rightLabel);
    leftImageView->setImage(std::move(leftImage));
}

double TJLeftImageCell::titleLeftEdge() const
{
    // Measured from the icon's actual frame: an icon at x 15 puts the title at 15 + 24 + 15 = 54.
    return leftImageView->frame().origin.x + kImageSize + kTitleGap;
}

ui::Size TJLeftImageCell::labelSize(const ui::Label& label) const
{
    ui::Size size = QMSystemCell::labelSize(label);
    // Caps the width only; shorter texts keep their measured size.
    size.width = std::min(size.width, kLabelWidth);
    return size;
}

void TJLeftImageCell::layoutRow(ui::Size content)
{
    // Placed before the base lays out the row, since titleLeftEdge reads this frame. Content 44
    // high puts the icon at y 10.
    leftImageView->setFrame({sideMargin(), (content.height - kImageSize) / 2, kImageSize, kImageSize});
    QMSystemCell::layoutRow(content);
}
