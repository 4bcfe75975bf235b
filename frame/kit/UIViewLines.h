#pragma once
// Edge lines and gap bands added to any view as tagged subviews (one per edge, found
// again by tag), plus the app's hairline width and screen-scaled sizes. Main thread.
#include "platform/ui/View.h"

class UIViewLines {
public:
    UIViewLines() = delete;

    enum Tag : int { kTopLine = 5000, kBottomLine = 5001, kLeftLine = 5002, kRightLine = 5003,
                     kBottomArea = 5004, kTopArea = 5005 };
    enum Direction : int { Top = 0, Bottom = 1, Left = 2, Right = 3 };

    // A 0.5-pt line on one edge; an edge already lined gets the frame and colour again.
    // Directions other than 0-3 draw nothing.
    static void setLineWithDirection(const ui::View::Ptr& view, int direction, ui::Color lineColor);
    static void setLineWithDirection(const ui::View::Ptr& view, int direction);
    static void addBottomLine(const ui::View::Ptr& view);
    // 10-pt bands in the background colour at the top / bottom edge (one each).
    static void addSeparateAreaAtTop(const ui::View::Ptr& view);
    static void addSeparateAreaAtBottom(const ui::View::Ptr& view);
    // A 0.5-pt line in `color` between two points of the view, drawn by an overlay that
    // covers the view and lets touches through.
    static void setAnylinesWithColor(const ui::View::Ptr& view, ui::Color color, ui::Point startPoint, ui::Point endPoint);

    // 1 pt on screens at most 480 points high or of scale 1, 1/3 pt above scale 2,
    // else 0.5 pt; read from the device at each call.
    static double hairlineWidth();
    // `base` times screen height/568 on a phone taller than 568 points, times
    // height/1024 on a tablet taller than 1024 points, else `base`.
    static double screenScaledSize(double base);
};
