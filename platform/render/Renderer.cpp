#include "platform/render/Renderer.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

namespace render {

namespace {

// The part of user space the clip leaves visible.
ui::Rect visibleRect(ui::GraphicsContext& context)
{
    double x0, y0, x1, y1;
    cairo_clip_extents(context.native(), &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Where `view` and what it holds can draw, in its bounds coordinates: its bounds, and
// unless it clips, its visible subviews' as they are placed (through their transforms).
ui::Rect drawnExtent(const ui::View& view)
{
    ui::Rect extent = view.presentationBounds();
    if (view.clipsToBounds()) return extent;
    for (const auto& subview : view.subviews()) {
        if (!subview || subview->isHidden() || !(subview->presentationAlpha() > 0)) continue;
        const ui::Rect bounds = subview->presentationBounds();
        const ui::Point center = subview->presentationCenter();
        const ui::Rect inner = drawnExtent(*subview);
        const ui::Rect placed = subview->presentationTransform()
                                    .apply(inner.offsetBy(-bounds.origin.x - bounds.size.width / 2,
                                                          -bounds.origin.y - bounds.size.height / 2))
                                    .offsetBy(center.x, center.y);
        if (placed.isFinite()) extent = extent.unite(placed);
    }
    return extent;
}

// What opaque views drawn later hide in the window being drawn: views wholly under them
// (not drawn, nor what they hold), and views whose own background and content lie under
// them (their subviews, border and scroll indicator are still drawn). A screen under a
// full-screen overlay costs nothing, and a full-screen view under full-screen subviews
// is not filled for nothing. Set while drawWindow draws; nothing outside it.
struct Covered {
    std::unordered_set<const ui::View*> whole;
    std::unordered_set<const ui::View*> content;
};
thread_local const Covered* t_covered = nullptr;

// Sets what to leave out for as long as it lives (nothing: a picture of one view).
class CoveredScope {
public:
    explicit CoveredScope(const Covered* covered) : m_outer(t_covered)
    {
        t_covered = covered;
    }
    ~CoveredScope() { t_covered = m_outer; }
    CoveredScope(const CoveredScope&) = delete;
    CoveredScope& operator=(const CoveredScope&) = delete;

private:
    const Covered* m_outer;
};

bool axisAligned(const ui::AffineTransform& t)
{
    return t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0;
}

// What is left of `area` outside `cut`, added to `left`: up to four rectangles.
void subtract(const ui::Rect& area, const ui::Rect& cut, std::vector<ui::Rect>& left)
{
    const ui::Rect common = area.intersection(cut);
    if (common.isEmpty()) {
        left.push_back(area);
        return;
    }
    const auto add = [&](double x0, double y0, double x1, double y1) {
        if (x1 > x0 && y1 > y0) left.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    add(area.minX(), area.minY(), area.maxX(), common.minY());
    add(area.minX(), common.maxY(), area.maxX(), area.maxY());
    add(area.minX(), common.minY(), common.minX(), common.maxY());
    add(common.maxX(), common.minY(), area.maxX(), common.maxY());
}

// Finds what later opaque views hide. A view is hidden when all it can paint (its bounds
// and, unless it clips, its subviews', as placed on the screen) lies within the whole
// device pixels that opaque views drawn after it paint for sure, one or several
// together: each with an opaque background and square corners, fully opaque itself and
// in all its superviews (a cover inside a translucent group is blended with what lies
// under it), with no turn in its placement, standing still, and cut to what its
// clipping superviews leave of it. What moves is drawn as before.
class CoverFinder {
public:
    // `toDevice`: the screen's points to the canvas's pixels.
    explicit CoverFinder(const cairo_matrix_t& toDevice) : m_toDevice(toDevice) {}

    // The window's views in drawing order.
    void walk(const ui::View& window)
    {
        const Place top{ui::AffineTransform::identity(), std::nullopt, true, true, true};
        visit(window, top);
    }

    // Whether the covers drawn from `from` on hold all of `area` (the screen's points)
    // between them.
    bool covered(const ui::Rect& area, std::size_t from = 0) const
    {
        if (area.isEmpty() || !area.isFinite()) return false;
        std::vector<ui::Rect> left{area}, next;
        for (const auto& cover : m_covers) {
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

    Covered hidden() const
    {
        Covered hidden;
        for (std::size_t i = 0; i < m_views.size();) {
            const Entry& entry = m_views[i];
            if (!entry.still) {
                ++i;
                continue;
            }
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

private:
    // Where a view's bounds coordinates land on the screen, the clip its superviews
    // set (when it is a rectangle known for sure), whether all above it is opaque, and
    // whether all above it stands still (what moves may have moved on by the time it is
    // drawn, and is left to be drawn).
    struct Place {
        ui::AffineTransform toScreen;
        std::optional<ui::Rect> clip;
        bool opaque;
        bool exactClip;
        bool still;
    };
    struct Entry {
        const ui::View* view;
        ui::Rect own;    // its bounds on the screen, as its superviews' clips leave them
        ui::Rect extent; // all it and what it holds can draw, on the screen
        std::size_t end; // the first entry after what it holds
        bool still;
    };
    struct Cover {
        ui::Rect rect; // whole device pixels, in the screen's points
        std::size_t order;
    };

    // The view's extent on the screen (empty: it draws nothing).
    std::optional<ui::Rect> visit(const ui::View& view, const Place& above)
    {
        if (view.isHidden()) return std::nullopt;
        const double alpha = view.presentationAlpha();
        if (!(alpha > 0)) return std::nullopt;
        const ui::Rect bounds = view.presentationBounds();
        const ui::Point center = view.presentationCenter();
        if (!bounds.isFinite() || !std::isfinite(center.x) || !std::isfinite(center.y)) return std::nullopt;
        const ui::AffineTransform toScreen =
            ui::AffineTransform::translation(-bounds.origin.x - bounds.size.width / 2,
                                             -bounds.origin.y - bounds.size.height / 2)
                .concat(view.presentationTransform())
                .concat(ui::AffineTransform::translation(center.x, center.y))
                .concat(above.toScreen);
        const ui::Rect placed = toScreen.apply(bounds);
        const std::size_t index = m_views.size();
        const bool still = above.still && !view.hasAnimations();
        m_views.push_back({&view, above.clip ? placed.intersection(*above.clip) : placed, placed, 0, still});

        Place inner{toScreen, above.clip, above.opaque && alpha >= 1, above.exactClip, still};
        if (view.clipsToBounds()) {
            inner.clip = above.clip ? above.clip->intersection(placed) : placed;
            inner.exactClip = above.exactClip && axisAligned(toScreen) && view.cornerRadius() <= 0;
        }
        ui::Rect extent = placed;
        for (const auto& subview : view.subviews()) {
            if (!subview) continue;
            if (auto reach = visit(*subview, inner); reach && !view.clipsToBounds()) extent = extent.unite(*reach);
        }
        if (above.clip) extent = extent.intersection(*above.clip);
        m_views[index].extent = extent;
        m_views[index].end = m_views.size();

        const auto& background = view.backgroundColor();
        if (inner.opaque && still && background && background->alpha >= 1 && view.cornerRadius() <= 0 &&
            axisAligned(toScreen) && above.exactClip) {
            ui::Rect rect = above.clip ? placed.intersection(*above.clip) : placed;
            if (auto pixels = wholePixels(rect)) m_covers.push_back({*pixels, index});
        }
        return extent;
    }

    // The part of `rect` made of whole device pixels (a pixel only partly inside is
    // blended with what lies under it).
    std::optional<ui::Rect> wholePixels(const ui::Rect& rect) const
    {
        const cairo_matrix_t& m = m_toDevice;
        if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0) || rect.isEmpty()) return std::nullopt;
        const double x0 = std::ceil(rect.minX() * m.xx + m.x0), x1 = std::floor(rect.maxX() * m.xx + m.x0);
        const double y0 = std::ceil(rect.minY() * m.yy + m.y0), y1 = std::floor(rect.maxY() * m.yy + m.y0);
        if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
        return ui::Rect{(x0 - m.x0) / m.xx, (y0 - m.y0) / m.yy, (x1 - x0) / m.xx, (y1 - y0) / m.yy};
    }

    cairo_matrix_t m_toDevice;
    std::vector<Entry> m_views;
    std::vector<Cover> m_covers;
};

} // namespace

void Renderer::drawView(ui::View& view, ui::GraphicsContext& context)
{
    if (view.isHidden()) return;
    if (t_covered && t_covered->whole.count(&view)) return;
    double alpha = view.presentationAlpha();
    if (!(alpha > 0)) return;
    ui::Rect bounds = view.presentationBounds();
    ui::Point center = view.presentationCenter();
    if (!bounds.isFinite() || !std::isfinite(center.x) || !std::isfinite(center.y)) return;

    context.save();
    // Bounds coordinates -> superview: move the bounds' middle to the origin, apply the
    // transform about it, then move it to the centre.
    context.translateBy(center.x, center.y);
    ui::AffineTransform transform = view.presentationTransform();
    if (!transform.isIdentity()) context.concat(transform);
    context.translateBy(-bounds.origin.x - bounds.size.width / 2, -bounds.origin.y - bounds.size.height / 2);

    bool layer = alpha < 1;
    // A group's canvas is as large as the clip: a translucent toast then costs its own
    // size, not the window's, on every frame.
    if (layer) context.clipToRect(drawnExtent(view));
    if (layer) context.beginTransparencyLayer(alpha);
    drawContents(view, context);
    if (layer) context.endTransparencyLayer();
    context.restore();
}

void Renderer::drawContents(ui::View& view, ui::GraphicsContext& context)
{
    ui::Rect bounds = view.presentationBounds();
    double radius = std::max(0.0, view.cornerRadius());
    bool clips = view.clipsToBounds();
    bool onScreen = visibleRect(context).intersects(bounds);
    // A clipping view out of sight hides its whole subtree; any other view's subviews
    // may still reach into sight.
    if (clips && !onScreen) return;

    context.save();
    if (clips) context.clipToRoundedRect(bounds, radius);
    if (onScreen && !(t_covered && t_covered->content.count(&view))) {
        if (const auto& background = view.backgroundColor(); background && !background->isClear())
            context.fillRoundedRect(bounds, radius, *background);
        // The view's own drawing may leave the context as it likes; nothing leaks out.
        context.save();
        view.draw(context, bounds);
        context.restore();
    }
    for (const auto& subview : std::vector<ui::View::Ptr>(view.subviews()))
        if (subview) drawView(*subview, context);
    // A scroll view's indicator lies over its content.
    if (auto scroll = dynamic_cast<const ui::ScrollView*>(&view); scroll && onScreen)
        if (auto bar = scroll->verticalIndicatorRect())
            context.fillRoundedRect(*bar, bar->size.width / 2, scroll->verticalIndicatorColor());
    double width = view.borderWidth();
    if (width > 0 && std::isfinite(width) && onScreen) {
        ui::StrokeStyle style;
        style.width = width;
        style.color = view.borderColor();
        context.strokeRoundedRect(bounds.insetBy(width / 2, width / 2), std::max(0.0, radius - width / 2), style);
    }
    context.restore();
}

ui::Image::Ptr Renderer::capture(ui::View& view, double scale)
{
    ui::Rect bounds = view.presentationBounds();
    if (bounds.isEmpty() || !bounds.isFinite()) return nullptr;
    ui::ImageRenderer renderer(bounds.size, scale);
    renderer.context().translateBy(-bounds.origin.x, -bounds.origin.y);
    // The view whole, whatever covers it in its window.
    const CoveredScope scope(nullptr);
    drawContents(view, renderer.context());
    return renderer.finishImage();
}

void Renderer::drawWindow(ui::Window& window, ui::GraphicsContext& context)
{
    window.layoutIfNeeded();
    ns::Device& device = ns::Device::current();
    cairo_matrix_t toDevice;
    cairo_get_matrix(context.native(), &toDevice);
    CoverFinder covers(toDevice);
    covers.walk(window);
    const ui::Rect screen{0, 0, device.screenWidth(), device.screenHeight()};
    // What no view covers shows as the screen's black.
    if (!covers.covered(screen)) context.fillRect(screen, ui::Color::black());
    const Covered hidden = covers.hidden();
    const CoveredScope scope(&hidden);
    drawView(window, context);
}

ui::Image::Ptr Renderer::captureWindow(ui::Window& window, double scale)
{
    ns::Device& device = ns::Device::current();
    ui::ImageRenderer renderer({device.screenWidth(), device.screenHeight()}, scale);
    drawWindow(window, renderer.context());
    return renderer.finishImage();
}

bool Renderer::saveWindowPNG(ui::Window& window, const std::filesystem::path& path)
{
    auto image = captureWindow(window);
    if (!image) return false;
    auto png = image->pngData();
    if (!png) return false;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    return ns::writeFileAtomically(path, *png, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

bool Renderer::treeNeedsDisplay(const ui::View& view)
{
    if (view.needsDisplay()) return true;
    for (const auto& subview : view.subviews())
        if (subview && treeNeedsDisplay(*subview)) return true;
    return false;
}

void Renderer::clearNeedsDisplay(ui::View& view)
{
    view.clearNeedsDisplay();
    for (const auto& subview : view.subviews())
        if (subview) clearNeedsDisplay(*subview);
}

} // namespace render
