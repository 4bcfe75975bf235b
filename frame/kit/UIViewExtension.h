#pragma once
// Reads and writes one component of a view's frame or centre (x, y, centre x/y, width,
// height, size), keeping the others. Stateless; main thread.
#include "platform/ui/View.h"

class UIViewExtension {
public:
    UIViewExtension() = delete;

    static double x(const ui::View& view) { return view.frame().origin.x; }
    static double y(const ui::View& view) { return view.frame().origin.y; }
    static double width(const ui::View& view) { return view.frame().size.width; }
    static double height(const ui::View& view) { return view.frame().size.height; }
    static double centerX(const ui::View& view) { return view.center().x; }
    static double centerY(const ui::View& view) { return view.center().y; }
    static ui::Size size(const ui::View& view) { return view.frame().size; }

    static void setX(ui::View& view, double x);
    static void setY(ui::View& view, double y);
    static void setWidth(ui::View& view, double width);
    static void setHeight(ui::View& view, double height);
    static void setCenterX(ui::View& view, double x);
    static void setCenterY(ui::View& view, double y);
    static void setSize(ui::View& view, ui::Size size);
};
