#include "platform/render/Renderer.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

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

} // namespace

void Renderer::drawView(ui::View& view, ui::GraphicsContext& context)
{
    if (view.isHidden()) return;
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
    if (onScreen) {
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
    drawContents(view, renderer.context());
    return renderer.finishImage();
}

void Renderer::drawWindow(ui::Window& window, ui::GraphicsContext& context)
{
    window.layoutIfNeeded();
    ns::Device& device = ns::Device::current();
    // What no view covers shows as the screen's black.
    context.fillRect({0, 0, device.screenWidth(), device.screenHeight()}, ui::Color::black());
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
