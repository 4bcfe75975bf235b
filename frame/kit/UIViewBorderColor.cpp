/*
 * Sets border and corner properties directly on the given view, adding no subviews; a null view is
 * ignored.
 */
#include "frame/kit/UIViewBorderColor.h"

#include "frame/kit/UIViewLines.h"

void UIViewBorderColor::setBorderColor(const ui::View::Ptr& view, ui::Color color, double cornerRadius, double borderWidth)
{
    if (!view) return;
    view->setBorderColor(color);
    view->setCornerRadius(cornerRadius);
    view->setBorderWidth(borderWidth);
}

void UIViewBorderColor::cutIntoCircular(const ui::View::Ptr& view)
{
    if (!view) return;
    // Taken from the width at the time of the call, so size the view first: 40 wide gives a radius
    // of 20.
    view->setCornerRadius(view->frame().size.width / 2);
    view->setClipsToBounds(true);
}

void UIViewBorderColor::testShowBounds(const ui::View::Ptr& view)
{
    if (!view) return;
    view->setBorderColor(ui::Color::rgba(1, 0, 0));
    view->setBorderWidth(UIViewLines::hairlineWidth());
}
