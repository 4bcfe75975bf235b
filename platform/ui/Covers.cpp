/*
 * Walks a window's view tree once in drawing order, noting for every drawn view where it lands on
 * the screen and which opaque rectangles it surely paints. Later questions cut those rectangles
 * out of an area and see whether something is left. A view's index in the list is also its place
 * in the drawing order, so comparing indexes tells what is painted over what. The walk must come
 * first, since the other calls read the lists it fills.
 */
#include "platform/ui/Covers.h"

#include "platform/ui/View.h"

#include <cmath>

namespace ui {

namespace {

// A mirrored or half-turned placement is refused too, because both scales must be positive.
bool axisAligned(const AffineTransform& t)
{
    return t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0;
}

// What is left of `area` outside `cut`, added to `left`: up to four rectangles.
void subtract(const Rect& area, const Rect& cut, std::vector<Rect>& left)
{
    const Rect common = area.intersection(cut);
    if (common.isEmpty()) {
        left.push_back(area);
        return;
    }
    const auto add = [&](double x0, double y0, double x1, double y1) {
        if (x1 > x0 && y1 > y0) left.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    // The top and bottom strips take the full width and the side strips only the common height, so
    // the pieces never overlap. Cutting (4,4)-(6,6) from (0,0)-(10,10) leaves (0,0)-(10,4),
    // (0,6)-(10,10), (0,4)-(4,6) and (6,4)-(10,6).
    add(area.minX(), area.minY(), area.maxX(), common.minY());
    add(area.minX(), common.maxY(), area.maxX(), area.maxY());
    add(area.minX(), common.minY(), common.minX(), common.maxY());
    add(common.maxX(), common.minY(), area.maxX(), common.maxY());
}

} // namespace

void Covers::walk(const View& window)
{
    kMainQueue.check();
    const Place top{AffineTransform::identity(), std::nullopt, true, true, true};
    visit(window, top);
}

bool Covers::covered(const Rect& area, std::size_t from) const
{
    kMainQueue.check();
    if (area.isEmpty() || !area.isFinite()) return false;
    std::vector<Rect> left{area}, next;
    for (const auto& cover : m_covers) {
        // Skipped rather than ending the loop: a view's cover is added after those of its
        // subviews, so the list is not sorted by order.
        if (cover.order < from) continue;
        next.clear();
        for (const auto& piece : left) subtract(piece, cover.rect, next);
        left.swap(next);
        if (left.empty()) return true;
        // Cut into too many pieces to follow: taken as showing.
        if (left.size() > 64) return false;
    }
    return false;
}

Covers::Hidden Covers::hidden() const
{
    kMainQueue.check();
    Hidden hidden;
    for (std::size_t i = 0; i < m_views.size();) {
        const Entry& entry = m_views[i];
        if (!entry.still) {
            ++i;
            continue;
        }
        // Covers inside the view's own subtree do not count here, as they are part of what would
        // be left out. For entry 2 with end 5, covers from 5 on can hide the whole, those from 3
        // on only its content.
        if (covered(entry.extent, entry.end)) {
            hidden.whole.insert(entry.view);
            i = entry.end; // what it holds goes with it
            continue;
        }
        // Its own background and content are drawn before all that follows it,
        // its subviews included.
        if (covered(entry.own, i + 1)) hidden.content.insert(entry.view);
        ++i;
    }
    return hidden;
}

std::optional<std::size_t> Covers::endOf(const View& view) const
{
    kMainQueue.check();
    // Made at the first question: a picture drawn whole asks none.
    if (m_index.empty())
        for (std::size_t i = 0; i < m_views.size(); ++i) m_index.emplace(m_views[i].view, i);
    const auto found = m_index.find(&view);
    if (found == m_index.end()) return std::nullopt;
    return m_views[found->second].end;
}

std::optional<Rect> Covers::visit(const View& view, const Place& above)
{
    if (view.isHidden()) return std::nullopt;
    const double alpha = view.presentationAlpha();
    if (!(alpha > 0)) return std::nullopt;
    const Rect bounds = view.presentationBounds();
    const Point center = view.presentationCenter();
    if (!bounds.isFinite() || !std::isfinite(center.x) || !std::isfinite(center.y)) return std::nullopt;
    // Centres the bounds on the origin so that the view's transform acts about its middle, then
    // places it by its superviews.
    const AffineTransform toScreen = AffineTransform::translation(-bounds.origin.x - bounds.size.width / 2,
                                                                  -bounds.origin.y - bounds.size.height / 2)
                                         .concat(view.presentationTransform())
                                         .concat(AffineTransform::translation(center.x, center.y))
                                         .concat(above.toScreen);
    const Rect placed = toScreen.apply(bounds);
    const std::size_t index = m_views.size();
    const bool still = above.still && !view.hasAnimations();
    m_views.push_back({&view, above.clip ? placed.intersection(*above.clip) : placed, placed, 0, still});

    Place inner{toScreen, above.clip, above.opaque && alpha >= 1, above.exactClip, still};
    if (view.clipsToBounds()) {
        inner.clip = above.clip ? above.clip->intersection(placed) : placed;
        // A turned or rounded clip is known only by its bounding rectangle, which is larger than
        // what it lets through. That will do for extents, but no cover may be claimed under it.
        inner.exactClip = above.exactClip && axisAligned(toScreen) && view.cornerRadius() <= 0;
    }
    Rect extent = placed;
    for (const auto& subview : view.subviews()) {
        if (!subview) continue;
        if (auto reach = visit(*subview, inner); reach && !view.clipsToBounds()) extent = extent.unite(*reach);
    }
    if (above.clip) extent = extent.intersection(*above.clip);
    // Written through the index, because visiting the subviews may have moved the entries in
    // memory.
    m_views[index].extent = extent;
    m_views[index].end = m_views.size();

    const auto& background = view.backgroundColor();
    if (inner.opaque && still && background && background->alpha >= 1 && view.cornerRadius() <= 0 &&
        axisAligned(toScreen) && above.exactClip) {
        const Rect rect = above.clip ? placed.intersection(*above.clip) : placed;
        if (auto pixels = wholePixels(rect)) m_covers.push_back({*pixels, index});
    }
    return extent;
}

std::optional<Rect> Covers::wholePixels(const Rect& rect) const
{
    const PixelGrid& m = m_grid;
    if (m.turned || !(m.xx > 0) || !(m.yy > 0) || rect.isEmpty()) return std::nullopt;
    // Edges round inwards. With a scale of 2 and no offset, 0.3 to 10.3 becomes pixels 1 to 20,
    // which is 0.5 to 10 in points.
    const double x0 = std::ceil(rect.minX() * m.xx + m.x0), x1 = std::floor(rect.maxX() * m.xx + m.x0);
    const double y0 = std::ceil(rect.minY() * m.yy + m.y0), y1 = std::floor(rect.maxY() * m.yy + m.y0);
    if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
    return Rect{(x0 - m.x0) / m.xx, (y0 - m.y0) / m.yy, (x1 - x0) / m.xx, (y1 - y0) / m.yy};
}

} // namespace ui
