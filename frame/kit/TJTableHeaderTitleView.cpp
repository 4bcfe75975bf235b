/*
 * Changes the base header in two places: the top band leaves the view tree, and titleFrame, which
 * the base layout calls, starts the title at the top edge.
 */
#include "frame/kit/TJTableHeaderTitleView.h"

#include "frame/kit/TJBaseCell.h"

#include <algorithm>

TJTableHeaderTitleView::TJTableHeaderTitleView(std::string reuseIdentifier)
    : TJTableHeaderView(std::move(reuseIdentifier))
{
    // The band is only detached: the base's layout and colour methods still use topView, so it
    // must not be null.
    topView->removeFromSuperview();
}

ui::Rect TJTableHeaderTitleView::titleFrame(ui::Size content) const
{
    const double margin = TJBaseCell::sideMargin();
    return {margin, 0, std::max(0.0, content.width - 2 * margin), content.height};
}
