#include "platform/render/WindowCanvas.h"

#include "platform/foundation/Device.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/ui/base/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <vector>

namespace render {

namespace {

// The canvases that take their windows' frames (a host's), by window.
std::map<const ui::Window*, WindowCanvas*>& takers()
{
    static auto* canvases = new std::map<const ui::Window*, WindowCanvas*>();
    return *canvases;
}

// The frames check of the tests: the report, and a canvas for each window checked.
struct FrameCheck {
    std::function<void(const std::string&)> report;
    std::map<const ui::Window*, std::pair<std::weak_ptr<ui::Window>, std::unique_ptr<WindowCanvas>>> canvases;
};
FrameCheck& frameCheck()
{
    static auto* check = new FrameCheck();
    return *check;
}

// The canvas's size for the screen at `scale`.
int pixels(double points, double scale)
{
    return static_cast<int>(std::ceil(points * scale - 1e-6));
}

// Two pixels that differ by at most a step or two in each channel: an antialiased edge
// blended in another order, not a stale picture.
bool nearlyTheSame(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        if (difference > 2 || difference < -2) return false;
    }
    return true;
}

// The views showing in `area` (the window's points), for a report: the deepest first.
void viewsIn(const ui::View& view, const ui::Rect& area, std::vector<std::string>& found)
{
    if (view.isHidden() || !(view.alpha() > 0)) return;
    for (const auto& subview : view.subviews())
        if (subview) viewsIn(*subview, area, found);
    if (found.size() >= 8) return;
    const ui::Rect shown = view.superview() ? view.convertRectToView(view.bounds(), nullptr) : view.bounds();
    if (!shown.intersects(area)) return;
    std::string name = view.className();
    if (const auto text = view.displayedText(); !text.empty()) name += " \"" + text.substr(0, 40) + "\"";
    else if (const auto named = view.accessibilityName(); !named.empty()) name += " (" + named + ")";
    found.push_back(name);
}

} // namespace

WindowCanvas::WindowCanvas(const std::shared_ptr<ui::Window>& window)
    : m_window(window), m_windowKey(window.get())
{
    kMainQueue.check();
    takers()[m_windowKey] = this;
}

WindowCanvas::~WindowCanvas()
{
    if (auto found = takers().find(m_windowKey); found != takers().end() && found->second == this) takers().erase(found);
    m_context.reset();
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
}

bool WindowCanvas::frameDue() const
{
    kMainQueue.check();
    const auto window = m_window.lock();
    return window && (window->hasDamage() || !m_surface);
}

std::optional<WindowCanvas::Area> WindowCanvas::drawFrame(double scale)
{
    kMainQueue.check();
    const auto window = m_window.lock();
    if (!window || !(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    // One time for what the frame finds changed and what it draws.
    const ui::FrameTime frame;
    window->setPixelScale(scale);
    std::vector<ui::Rect> damage = window->takeDamage();
    auto& device = ns::Device::current();
    const int width = pixels(device.screenWidth(), scale), height = pixels(device.screenHeight(), scale);
    if (width <= 0 || height <= 0 || width > ui::Image::kMaxSide || height > ui::Image::kMaxSide) return std::nullopt;
    if (!m_surface || width != m_width || height != m_height || scale != m_scale) {
        makeSurface(width, height, scale);
        damage = {{0, 0, device.screenWidth(), device.screenHeight()}};
    }
    if (damage.empty()) return std::nullopt;
    // Whole pixels about each changed part: the clip then cuts no pixel, and each is drawn
    // as a whole picture draws it.
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    int left = width, top = height, right = 0, bottom = 0;
    for (const auto& rect : damage) {
        const int x0 = std::clamp(static_cast<int>(std::floor(rect.minX() * scale)), 0, width);
        const int y0 = std::clamp(static_cast<int>(std::floor(rect.minY() * scale)), 0, height);
        const int x1 = std::clamp(static_cast<int>(std::ceil(rect.maxX() * scale)), 0, width);
        const int y1 = std::clamp(static_cast<int>(std::ceil(rect.maxY() * scale)), 0, height);
        if (x1 <= x0 || y1 <= y0) continue;
        cairo_rectangle(m_cr, x0, y0, x1 - x0, y1 - y0);
        left = std::min(left, x0), top = std::min(top, y0), right = std::max(right, x1), bottom = std::max(bottom, y1);
    }
    if (right <= left || bottom <= top) {
        cairo_restore(m_cr);
        return std::nullopt;
    }
    cairo_clip(m_cr);
    cairo_scale(m_cr, scale, scale);
    Renderer::drawWindow(*window, *m_context);
    cairo_restore(m_cr);
    cairo_surface_flush(m_surface);
    return Area{left, top, right - left, bottom - top};
}

void WindowCanvas::startFrom(ui::Window& window, const ui::Image& whole)
{
    const ui::FrameTime frame;
    window.setPixelScale(whole.scale());
    (void)window.takeDamage();
    makeSurface(whole.pixelWidth(), whole.pixelHeight(), whole.scale());
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, whole.surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

void WindowCanvas::makeSurface(int width, int height, double scale)
{
    m_context.reset();
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_cr = cairo_create(m_surface);
    cairo_scale(m_cr, scale, scale);
    m_context = std::make_unique<ui::GraphicsContext>(m_cr, scale);
    m_width = width, m_height = height, m_scale = scale;
}

ui::Image::Ptr WindowCanvas::picture() const
{
    kMainQueue.check();
    if (!m_surface) return nullptr;
    cairo_surface_flush(m_surface);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = ui::Image::fromSurface(copy, m_scale);
    cairo_surface_destroy(copy);
    return image;
}

void WindowCanvas::checkFramesAgainstWholePictures(std::function<void(const std::string&)> report)
{
    kMainQueue.check();
    frameCheck().report = std::move(report);
    frameCheck().canvases.clear();
}

void WindowCanvas::checkFrameOf(const std::shared_ptr<ui::Window>& window, const ui::Image& whole)
{
    kMainQueue.check();
    auto& check = frameCheck();
    if (!check.report || !window) return;
    std::erase_if(check.canvases, [](const auto& entry) { return entry.second.first.expired(); });
    auto found = check.canvases.find(window.get());
    // A host draws this window: its frames are the host's to take.
    if (auto taker = takers().find(window.get());
        taker != takers().end() && (found == check.canvases.end() || taker->second != found->second.second.get())) {
        if (found != check.canvases.end()) check.canvases.erase(found);
        return;
    }
    if (found == check.canvases.end() || found->second.first.lock() != window)
        found = check.canvases.insert_or_assign(window.get(), std::make_pair(window, std::make_unique<WindowCanvas>(window)))
                    .first;
    WindowCanvas& canvas = *found->second.second;
    // The first picture is the canvas's first frame as it stands (a frame drawn whole is the
    // same drawing): only the frames after it are the check's.
    if (!canvas.m_surface) return canvas.startFrom(*window, whole);
    canvas.drawFrame(whole.scale());
    if (!canvas.m_surface || canvas.m_width != whole.pixelWidth() || canvas.m_height != whole.pixelHeight()) return;
    cairo_surface_flush(canvas.m_surface);
    const auto* framePixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(canvas.m_surface));
    const auto* wholePixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(whole.surface()));
    const int frameStride = cairo_image_surface_get_stride(canvas.m_surface) / 4;
    const int wholeStride = cairo_image_surface_get_stride(whole.surface()) / 4;
    int left = canvas.m_width, top = canvas.m_height, right = -1, bottom = -1;
    for (int y = 0; y < canvas.m_height; ++y) {
        const auto* a = framePixels + static_cast<std::ptrdiff_t>(y) * frameStride;
        const auto* b = wholePixels + static_cast<std::ptrdiff_t>(y) * wholeStride;
        for (int x = 0; x < canvas.m_width; ++x) {
            if (a[x] == b[x] || nearlyTheSame(a[x], b[x])) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return;
    const double scale = whole.scale();
    const ui::Rect area{left / scale, top / scale, (right + 1 - left) / scale, (bottom + 1 - top) / scale};
    std::vector<std::string> views;
    viewsIn(*window, area, views);
    std::ostringstream message;
    message << "WindowCanvas: a frame drawn from what changed differs from the whole picture in (" << area.minX() << ", "
            << area.minY() << ", " << area.width() << " x " << area.height()
            << ") pt: a view there changed what it draws without asking to be drawn again (View::setNeedsDisplay). "
               "Views there:";
    for (const auto& view : views) message << " [" << view << "]";
    // Told once: the canvas starts again from the whole picture.
    check.canvases.erase(found);
    check.report(message.str());
}

} // namespace render
