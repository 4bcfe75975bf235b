#pragma once
// The geometry of a reader page: top offset, bottom reserve with and without bullet
// comments, the text box and the margins on the side of the paragraph counts. Worked
// out afresh by current() from the screen size, the device kind and two stored flags
// (bullet comments on, counts on the left), so a changed setting shows the next time
// a page is laid out. The page engine, the page cells and the reading screen's
// strips share these numbers. Plain value; main thread (reads the device and the
// user defaults).
#include "platform/ui/base/Geometry.h"

struct TJPageGeometry {
    bool isPad = false;
    double screenWidth = 0;
    double screenHeight = 0;
    bool countsOnLeft = false;
    // The table's y: the page's top on screen.
    double top = 0;
    // Kept free below the page (the strip or the bullet-comment overlay).
    double bottomReserve = 0;
    double textBoxWidth = 0;
    double textBoxHeight = 0;
    // The margins on the side of the paragraph counts and on the other side.
    double countSideMargin = 0;
    double otherSideMargin = 0;
    // Where the text box starts: the count side's margin when the counts stand left.
    double textBoxX = 0;

    static TJPageGeometry current();
};
