#include "platform/render/Renderer.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/render/WindowCanvas.h"
#include "platform/ui/Covers.h"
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

// What opaque views drawn later hide in the window being drawn (ui::Covers): a screen
// under a full-screen overlay costs nothing, and a full-screen view under full-screen
// subviews is not filled for nothing. Set while drawWindow draws; nothing outside it.
thread_local const ui::Covers::Hidden* t_covered = nullptr;

// Sets what to leave out for as long as it lives (nothing: a picture of one view).
class CoveredScope {
public:
    explicit CoveredScope(const ui::Covers::Hidden* covered) : m_outer(t_covered)
    {
        t_covered = covered;
    }
    ~CoveredScope() { t_covered = m_outer; }
    CoveredScope(const CoveredScope&) = delete;
    CoveredScope& operator=(const CoveredScope&) = delete;

private:
    const ui::Covers::Hidden* m_outer;
};

} // namespace

void Renderer::drawView(ui::View& view, ui::GraphicsContext& context)
{
    kMainQueue.check();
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
    if (layer) context.clipToRect(view.drawnExtent());
    if (layer) context.beginTransparencyLayer(alpha);
    drawContents(view, context);
    if (layer) context.endTransparencyLayer();
    context.restore();
}

void Renderer::drawContents(ui::View& view, ui::GraphicsContext& context)
{
    kMainQueue.check();
    ui::Rect bounds = view.presentationBounds();
    double radius = std::max(0.0, view.cornerRadius());
    bool clips = view.clipsToBounds();
    // What a view draws itself may reach a little past its bounds (a hairline on its edge).
    const ui::Rect visible = visibleRect(context);
    const bool onScreen = visible.intersects(bounds.insetBy(-ui::View::kInkOverflow, -ui::View::kInkOverflow));
    // A clipping view out of sight hides its whole subtree; any other view's subviews
    // may still reach into sight.
    if (clips && !visible.intersects(bounds)) return;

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
    kMainQueue.check();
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
    kMainQueue.check();
    window.layoutIfNeeded();
    ns::Device& device = ns::Device::current();
    cairo_matrix_t toDevice;
    cairo_get_matrix(context.native(), &toDevice);
    ui::Covers covers({toDevice.xx, toDevice.yy, toDevice.x0, toDevice.y0, toDevice.xy != 0 || toDevice.yx != 0});
    covers.walk(window);
    const ui::Rect screen{0, 0, device.screenWidth(), device.screenHeight()};
    // What no view covers shows as the screen's black.
    if (!covers.covered(screen)) context.fillRect(screen, ui::Color::black());
    const ui::Covers::Hidden hidden = covers.hidden();
    const CoveredScope scope(&hidden);
    drawView(window, context);
}

ui::Image::Ptr Renderer::captureWindow(ui::Window& window, double scale)
{
    kMainQueue.check();
    ns::Device& device = ns::Device::current();
    ui::ImageRenderer renderer({device.screenWidth(), device.screenHeight()}, scale);
    drawWindow(window, renderer.context());
    auto image = renderer.finishImage();
    if (image && (scale <= 0 || scale == device.scale()))
        if (auto held = window.weak_from_this().lock())
            WindowCanvas::checkFrameOf(std::static_pointer_cast<ui::Window>(held), *image);
    return image;
}

bool Renderer::saveWindowPNG(ui::Window& window, const std::filesystem::path& path)
{
    kMainQueue.check();
    auto image = captureWindow(window);
    if (!image) return false;
    auto png = image->pngData();
    if (!png) return false;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    return ns::writeFileAtomically(path, *png, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

} // namespace render
