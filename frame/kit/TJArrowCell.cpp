/*
 * Passes a row's texts to the base cell and sets the arrow, then asks for a layout, so that the
 * value text's right end can follow the arrow's new state.
 */
#include "frame/kit/TJArrowCell.h"

TJArrowCell::TJArrowCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : QMSystemCell(style, std::move(reuseIdentifier))
{
}

void TJArrowCell::refreshCellWithLeftTitle(const std::string& leftTitle, const std::string& rightContent,
                                           bool arrowHidden)
{
    kMainQueue.check();
    refreshLeftLabel(leftTitle, rightContent);
    arrawImageView->setHidden(arrowHidden);
    m_refreshed = true;
    setNeedsLayout();
}

double TJArrowCell::contentRightEdge() const
{
    // Before the first refresh the base edge applies, whatever the arrow's state.
    if (m_refreshed && arrawImageView->isHidden()) return contentView()->bounds().size.width - sideMargin();
    return QMSystemCell::contentRightEdge();
}
