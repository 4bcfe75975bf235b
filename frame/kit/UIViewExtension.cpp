/*
 * Each setter reads the current frame or centre, replaces one part and writes the whole value
 * back. Width, height and size changes keep the origin, so the right or bottom edge moves; the
 * centre setters move the view through its centre instead.
 */
#include "frame/kit/UIViewExtension.h"

void UIViewExtension::setX(ui::View& view, double x)
{
    auto f = view.frame();
    f.origin.x = x;
    view.setFrame(f);
}

void UIViewExtension::setY(ui::View& view, double y)
{
    auto f = view.frame();
    f.origin.y = y;
    view.setFrame(f);
}

void UIViewExtension::setWidth(ui::View& view, double width)
{
    auto f = view.frame();
    f.size.width = width;
    view.setFrame(f);
}

void UIViewExtension::setHeight(ui::View& view, double height)
{
    auto f = view.frame();
    f.size.height = height;
    view.setFrame(f);
}

void UIViewExtension::setCenterX(ui::View& view, double x)
{
    view.setCenter({x, view.center().y});
}

void UIViewExtension::setCenterY(ui::View& view, double y)
{
    view.setCenter({view.center().x, y});
}

void UIViewExtension::setSize(ui::View& view, ui::Size size)
{
    auto f = view.frame();
    f.size = size;
    view.setFrame(f);
}
