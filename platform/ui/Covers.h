#pragma once
// What opaque views drawn later hide in a window: views wholly under them (not drawn,
// nor what they hold), and views whose own background and content lie under them (their
// subviews, border and scroll indicator are still drawn). A view is hidden when all it
// can paint (its bounds and, unless it clips, its subviews', as placed on the screen)
// lies within the whole device pixels that opaque views drawn after it paint for sure,
// one or several together: each with an opaque background and square corners, fully
// opaque itself and in all its superviews (a cover inside a translucent group is blended
// with what lies under it), with no turn in its placement, standing still, and cut to
// what its clipping superviews leave of it. What moves is never a cover. The renderer
// leaves out what is hidden; the window asks whether a view is in sight by the same
// covers. Reads presentation values at ui::presentationTime(). Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Geometry.h"

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ui {

class View;

class Covers {
public:
    // Where the screen's points fall on the device's pixels: x' = x * xx + x0, y' = y * yy + y0.
    struct PixelGrid {
        double xx = 1, yy = 1, x0 = 0, y0 = 0;
        bool turned = false; // a grid that turns or shears: no pixel is whole for sure
    };
    explicit Covers(const PixelGrid& grid) : m_grid(grid) {}

    // The window's views in drawing order.
    void walk(const View& window);

    // Whether the covers drawn from `from` on hold all of `area` (the screen's points)
    // between them.
    bool covered(const Rect& area, std::size_t from = 0) const;

    // What the renderer leaves out.
    struct Hidden {
        std::unordered_set<const View*> whole;
        std::unordered_set<const View*> content;
    };
    Hidden hidden() const;

    // The place in the drawing order after `view` and all it holds: covers from there on
    // lie over it. Nothing for a view the walk did not reach (not drawn).
    std::optional<std::size_t> endOf(const View& view) const;

private:
    // Where a view's bounds coordinates land on the screen, the clip its superviews
    // set (when it is a rectangle known for sure), whether all above it is opaque, and
    // whether all above it stands still (what moves may have moved on by the time it is
    // drawn, and is left to be drawn).
    struct Place {
        AffineTransform toScreen;
        std::optional<Rect> clip;
        bool opaque;
        bool exactClip;
        bool still;
    };
    struct Entry {
        const View* view;
        Rect own;        // its bounds on the screen, as its superviews' clips leave them
        Rect extent;     // all it and what it holds can draw, on the screen
        std::size_t end; // the first entry after what it holds
        bool still;
    };
    struct Cover {
        Rect rect; // whole device pixels, in the screen's points
        std::size_t order;
    };

    // The view's extent on the screen (empty: it draws nothing).
    std::optional<Rect> visit(const View& view, const Place& above);
    // The part of `rect` made of whole device pixels (a pixel only partly inside is
    // blended with what lies under it).
    std::optional<Rect> wholePixels(const Rect& rect) const;

    PixelGrid m_grid;
    std::vector<Entry> m_views;
    std::vector<Cover> m_covers;
    mutable std::unordered_map<const View*, std::size_t> m_index;
    static constexpr ns::MainQueueChecker kMainQueue{"Covers"};
};

} // namespace ui
