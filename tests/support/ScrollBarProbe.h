#pragma once
// Whether a picture shows a vertical scroll bar along the right edge of a place (window
// points): the column where a scroll view draws its bar is compared with a column just
// left of it, point by point down the place. A bar is a run of points where the two
// differ; rows, pictures and text reach both columns alike. Any thread.
#include "platform/ui/ScrollView.h"
#include "platform/ui/base/Geometry.h"
#include "tests/support/PixelProbe.h"

#include <cmath>
#include <cstddef>

namespace test {

// How many points down `place` the bar's column differs from its neighbour.
inline size_t scrollBarPoints(const PixelProbe& shot, ui::Rect place)
{
    const double barX = place.maxX() - ui::ScrollView::kIndicatorMargin - ui::ScrollView::kIndicatorWidth / 2;
    const double besideX = place.maxX() - ui::ScrollView::kIndicatorMargin - ui::ScrollView::kIndicatorWidth - 5;
    size_t points = 0;
    for (double y = std::ceil(place.minY()) + 0.5; y < place.maxY(); y += 1)
        if (!PixelProbe::near(shot.colorAt({barX, y}), shot.colorAt({besideX, y}), 0.02)) ++points;
    return points;
}

// A bar is at least this long: anything shorter is a row's edge or a glyph.
inline constexpr size_t kLeastScrollBarPoints = size_t(ui::ScrollView::kIndicatorShortest / 2);

} // namespace test
