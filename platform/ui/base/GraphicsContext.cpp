#include "platform/ui/base/GraphicsContext.h"

#include "platform/foundation/Device.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace ui {

namespace {

cairo_matrix_t toCairo(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

bool finiteRect(const Rect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// Rect with positive width and height.
Rect standardized(const Rect& r)
{
    return {r.minX(), r.minY(), r.width(), r.height()};
}

// Where the whole picture (its pixels as user space) is drawn unturned and smaller than
// its pixels on one axis or both: the picture as filtered down once to the device pixels
// it covers on the axes it shrinks on (kept by the image), with the user space scaled to
// match, so that Cairo only places it (or stretches it, which costs little) instead of
// filtering every pixel again on every frame. Null where the picture is drawn otherwise,
// the user space left as it was.
cairo_surface_t* downscaledForDrawing(cairo_t* cr, const Image& image)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return nullptr;
    const int pw = image.pixelWidth(), ph = image.pixelHeight();
    const double width = pw * m.xx, height = ph * m.yy;
    const bool narrower = width < pw - 0.5, lower = height < ph - 0.5;
    if (!narrower && !lower) return nullptr;
    const int w = narrower ? static_cast<int>(std::lround(width)) : pw;
    const int h = lower ? static_cast<int>(std::lround(height)) : ph;
    cairo_surface_t* kept = image.downscaledSurface(w, h);
    if (kept) cairo_scale(cr, double(pw) / w, double(ph) / h);
    return kept;
}

} // namespace

GraphicsContext::GraphicsContext(cairo_t* cr, double screenScale)
    : m_cr(cairo_reference(cr)), m_scale(screenScale > 0 && std::isfinite(screenScale) ? screenScale : 1)
{
}

GraphicsContext::~GraphicsContext()
{
    cairo_destroy(m_cr);
}

void GraphicsContext::save() { cairo_save(m_cr); }
void GraphicsContext::restore() { cairo_restore(m_cr); }
void GraphicsContext::translateBy(double dx, double dy) { cairo_translate(m_cr, dx, dy); }
void GraphicsContext::scaleBy(double sx, double sy)
{
    // A zero scale would leave Cairo in an error state for good; draw nothing instead.
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) {
        cairo_rectangle(m_cr, 0, 0, 0, 0);
        cairo_clip(m_cr);
        return;
    }
    cairo_scale(m_cr, sx, sy);
}
void GraphicsContext::rotateBy(double radians) { cairo_rotate(m_cr, radians); }

void GraphicsContext::concat(const AffineTransform& t)
{
    double det = t.a * t.d - t.b * t.c;
    if (det == 0 || !std::isfinite(det) || !std::isfinite(t.tx) || !std::isfinite(t.ty)) {
        // A degenerate transform flattens everything: nothing is visible.
        cairo_rectangle(m_cr, 0, 0, 0, 0);
        cairo_clip(m_cr);
        return;
    }
    cairo_matrix_t m = toCairo(t);
    cairo_transform(m_cr, &m);
}

AffineTransform GraphicsContext::currentTransform() const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void GraphicsContext::beginTransparencyLayer(double alpha)
{
    cairo_push_group(m_cr);
    // Remember the alpha in the group's own save level.
    m_layerAlpha.push_back(std::clamp(std::isfinite(alpha) ? alpha : 1.0, 0.0, 1.0));
}

void GraphicsContext::endTransparencyLayer()
{
    if (m_layerAlpha.empty()) return;
    double alpha = m_layerAlpha.back();
    m_layerAlpha.pop_back();
    cairo_pop_group_to_source(m_cr);
    cairo_paint_with_alpha(m_cr, alpha);
    // Leave no image source behind for the next shape.
    cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
}

void GraphicsContext::clipToRect(const Rect& r)
{
    if (!finiteRect(r)) return;
    Rect s = standardized(r);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, s.origin.x, s.origin.y, s.size.width, s.size.height);
    cairo_clip(m_cr);
}

void GraphicsContext::clipToRoundedRect(const Rect& r, double radius)
{
    if (!finiteRect(r)) return;
    roundedRectPath(r, radius);
    cairo_clip(m_cr);
}

void GraphicsContext::roundedRectPath(const Rect& r, double radius)
{
    Rect s = standardized(r);
    double x = s.origin.x, y = s.origin.y, w = s.size.width, h = s.size.height;
    double rad = std::isfinite(radius) ? std::clamp(radius, 0.0, std::min(w, h) / 2) : 0;
    cairo_new_path(m_cr);
    if (rad <= 0) {
        cairo_rectangle(m_cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, x + w - rad, y + rad, rad, -M_PI / 2, 0);
    cairo_arc(m_cr, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
    cairo_arc(m_cr, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
    cairo_arc(m_cr, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(m_cr);
}

void GraphicsContext::setColor(Color c)
{
    cairo_set_source_rgba(m_cr, c.red, c.green, c.blue, c.alpha);
}

void GraphicsContext::applyStroke(const StrokeStyle& s)
{
    setColor(s.color);
    cairo_set_line_width(m_cr, std::isfinite(s.width) && s.width > 0 ? s.width : 0);
    switch (s.cap) {
    case LineCap::Butt: cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT); break;
    case LineCap::Round: cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND); break;
    case LineCap::Square: cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_SQUARE); break;
    }
    switch (s.join) {
    case LineJoin::Miter: cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER); break;
    case LineJoin::Round: cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND); break;
    case LineJoin::Bevel: cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_BEVEL); break;
    }
    // Cairo refuses negative dashes and an all-zero pattern; treat those as solid.
    bool usable = !s.dash.empty();
    double total = 0;
    for (double d : s.dash) {
        if (!(d >= 0) || !std::isfinite(d)) usable = false;
        else total += d;
    }
    if (usable && total > 0)
        cairo_set_dash(m_cr, s.dash.data(), static_cast<int>(s.dash.size()), s.dashPhase);
    else
        cairo_set_dash(m_cr, nullptr, 0, 0);
}

void GraphicsContext::fillRect(const Rect& r, Color c)
{
    if (!finiteRect(r) || c.isClear()) return;
    Rect s = standardized(r);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, s.origin.x, s.origin.y, s.size.width, s.size.height);
    setColor(c);
    cairo_fill(m_cr);
}

void GraphicsContext::fillRoundedRect(const Rect& r, double radius, Color c)
{
    if (!finiteRect(r) || c.isClear()) return;
    roundedRectPath(r, radius);
    setColor(c);
    cairo_fill(m_cr);
}

void GraphicsContext::fillEllipse(const Rect& r, Color c)
{
    if (!finiteRect(r) || c.isClear() || r.isEmpty()) return;
    Rect s = standardized(r);
    cairo_new_path(m_cr);
    cairo_save(m_cr);
    cairo_translate(m_cr, s.midX(), s.midY());
    cairo_scale(m_cr, s.size.width / 2, s.size.height / 2);
    cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(m_cr);
    setColor(c);
    cairo_fill(m_cr);
}

void GraphicsContext::fillPolygon(const std::vector<Point>& points, Color c)
{
    if (points.size() < 3 || c.isClear()) return;
    cairo_new_path(m_cr);
    for (const auto& p : points) cairo_line_to(m_cr, p.x, p.y);
    cairo_close_path(m_cr);
    setColor(c);
    cairo_fill(m_cr);
}

void GraphicsContext::strokeRect(const Rect& r, const StrokeStyle& s)
{
    if (!finiteRect(r)) return;
    Rect q = standardized(r);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, q.origin.x, q.origin.y, q.size.width, q.size.height);
    applyStroke(s);
    cairo_stroke(m_cr);
}

void GraphicsContext::strokeRoundedRect(const Rect& r, double radius, const StrokeStyle& s)
{
    if (!finiteRect(r)) return;
    roundedRectPath(r, radius);
    applyStroke(s);
    cairo_stroke(m_cr);
}

void GraphicsContext::strokeEllipse(const Rect& r, const StrokeStyle& s)
{
    if (!finiteRect(r) || r.isEmpty()) return;
    Rect q = standardized(r);
    cairo_new_path(m_cr);
    cairo_save(m_cr);
    cairo_translate(m_cr, q.midX(), q.midY());
    cairo_scale(m_cr, q.size.width / 2, q.size.height / 2);
    cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(m_cr);
    cairo_restore(m_cr); // the pen is set in the unscaled space, so the width stays even
    applyStroke(s);
    cairo_stroke(m_cr);
}

void GraphicsContext::strokeLine(Point from, Point to, const StrokeStyle& s)
{
    strokePolyline({from, to}, s, false);
}

void GraphicsContext::strokePolyline(const std::vector<Point>& points, const StrokeStyle& s, bool closed)
{
    if (points.size() < 2) return;
    cairo_new_path(m_cr);
    for (const auto& p : points) cairo_line_to(m_cr, p.x, p.y);
    if (closed) cairo_close_path(m_cr);
    applyStroke(s);
    cairo_stroke(m_cr);
}

void GraphicsContext::strokeHairline(Point from, Point to, Color c)
{
    // Work in device pixels: one pixel wide, centred on a pixel row or column.
    double x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
    cairo_user_to_device(m_cr, &x0, &y0);
    cairo_user_to_device(m_cr, &x1, &y1);
    auto centre = [](double v) { return std::floor(v) + 0.5; };
    if (std::abs(y0 - y1) < 1e-9) {
        y0 = y1 = centre(y0);
    } else if (std::abs(x0 - x1) < 1e-9) {
        x0 = x1 = centre(x0);
    }
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    cairo_move_to(m_cr, x0, y0);
    cairo_line_to(m_cr, x1, y1);
    cairo_set_line_width(m_cr, 1);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_dash(m_cr, nullptr, 0, 0);
    setColor(c);
    cairo_stroke(m_cr);
    cairo_restore(m_cr);
}

void GraphicsContext::drawImage(const Image& image, const Rect& r, double alpha)
{
    if (!finiteRect(r) || r.isEmpty() || !(alpha > 0)) return;
    alpha = std::min(alpha, 1.0);
    Rect dst = standardized(r);
    const double scale = image.scale();
    const double pw = image.pixelWidth(), ph = image.pixelHeight();

    // One patch: source pixels [sx, sx+sw) x [sy, sy+sh) into the destination rect.
    auto patch = [&](double sx, double sy, double sw, double sh, double dx, double dy, double dw, double dh) {
        if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
        cairo_save(m_cr);
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, dx, dy, dw, dh);
        cairo_clip(m_cr);
        cairo_translate(m_cr, dx, dy);
        cairo_scale(m_cr, dw / sw, dh / sh);
        // A part of the picture is drawn from a sub-surface, so the filter never
        // blends in the pixels of the neighbouring part.
        bool whole = sx == 0 && sy == 0 && sw == pw && sh == ph;
        cairo_surface_t* source = whole ? downscaledForDrawing(m_cr, image) : nullptr;
        if (!source)
            source = whole ? cairo_surface_reference(image.surface())
                           : cairo_surface_create_for_rectangle(image.surface(), sx, sy, sw, sh);
        cairo_set_source_surface(m_cr, source, 0, 0);
        cairo_surface_destroy(source);
        cairo_pattern_t* pattern = cairo_get_source(m_cr);
        // Pad rather than fade to clear at the picture's edges when scaled up.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        if (alpha < 1)
            cairo_paint_with_alpha(m_cr, alpha);
        else
            cairo_paint(m_cr);
        cairo_restore(m_cr);
    };

    if (!image.isStretchable()) {
        patch(0, 0, pw, ph, dst.origin.x, dst.origin.y, dst.size.width, dst.size.height);
        return;
    }

    // Caps in points, kept at their size unless the destination is smaller than both
    // caps together, in which case they shrink in proportion.
    EdgeInsets caps = image.capInsets();
    Size size = image.size();
    double left = std::min(caps.left, size.width), right = std::min(caps.right, size.width - left);
    double top = std::min(caps.top, size.height), bottom = std::min(caps.bottom, size.height - top);
    double fx = (left + right > dst.size.width) ? dst.size.width / (left + right) : 1;
    double fy = (top + bottom > dst.size.height) ? dst.size.height / (top + bottom) : 1;
    double dl = left * fx, dr = right * fx, dt = top * fy, db = bottom * fy;

    // Source parts in whole pixels.
    double pl = std::round(left * scale), pr = std::round(right * scale);
    double pt = std::round(top * scale), pb = std::round(bottom * scale);
    double sxs[3] = {0, pl, pw - pr};
    double sws[3] = {pl, pw - pl - pr, pr};
    double sys[3] = {0, pt, ph - pb};
    double shs[3] = {pt, ph - pt - pb, pb};
    double dxs[3] = {dst.origin.x, dst.origin.x + dl, dst.maxX() - dr};
    double dws[3] = {dl, dst.size.width - dl - dr, dr};
    double dys[3] = {dst.origin.y, dst.origin.y + dt, dst.maxY() - db};
    double dhs[3] = {dt, dst.size.height - dt - db, db};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // A middle with no pixels of its own (caps cover the picture) stretches the
            // pixel row or column where the caps meet.
            double sx = sxs[col], sw = sws[col], sy = sys[row], sh = shs[row];
            if (col == 1 && sw <= 0) sx = std::clamp(pl - 1, 0.0, pw - 1), sw = 1;
            if (row == 1 && sh <= 0) sy = std::clamp(pt - 1, 0.0, ph - 1), sh = 1;
            patch(sx, sy, sw, sh, dxs[col], dys[row], dws[col], dhs[row]);
        }
}

// ---- ImageRenderer ----

namespace {

// The pixels of large canvases, given back when their picture is let go and taken by the
// next canvas of the same size. A fresh window-sized buffer costs the first touch of each
// of its thousand-odd pages, faulted in one at a time, which on a busy or virtual machine
// is most of a frame; pixels already touched cost one clear. Any thread may give back (a
// picture may die anywhere).
class PixelPool {
public:
    // Never destroyed: a picture may be let go while the program ends.
    static PixelPool& shared()
    {
        static auto* pool = new PixelPool;
        return *pool;
    }

    // A clear ARGB32 surface of w x h pixels (a failed surface when there is no memory).
    cairo_surface_t* surface(int w, int h)
    {
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
        const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
        if (stride <= 0 || bytes < kLeast) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        auto* pixels = new Pixels{take(bytes), bytes};
        if (!pixels->data) {
            delete pixels;
            return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        }
        cairo_surface_t* s = cairo_image_surface_create_for_data(pixels->data, CAIRO_FORMAT_ARGB32, w, h, stride);
        if (cairo_surface_set_user_data(s, &s_key, pixels, &PixelPool::giveBack) != CAIRO_STATUS_SUCCESS) {
            // An error surface keeps no user data: the pixels go back now.
            giveBack(pixels);
        }
        return s;
    }

private:
    static constexpr std::size_t kLeast = std::size_t(1) << 20; // smaller canvases come fresh
    static constexpr std::size_t kMostKept = 2;
    static constexpr std::size_t kMostKeptBytes = std::size_t(64) << 20;
    struct Pixels {
        unsigned char* data;
        std::size_t bytes;
    };
    static inline cairo_user_data_key_t s_key{};

    unsigned char* take(std::size_t bytes)
    {
        unsigned char* data = nullptr;
        {
            std::lock_guard lock(m_mutex);
            const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const Pixels& p) { return p.bytes == bytes; });
            if (kept != m_kept.end()) {
                data = kept->data;
                m_keptBytes -= bytes;
                m_kept.erase(kept);
            }
        }
        if (!data) return static_cast<unsigned char*>(std::calloc(bytes, 1));
        std::memset(data, 0, bytes);
        return data;
    }

    static void giveBack(void* given)
    {
        std::unique_ptr<Pixels> pixels(static_cast<Pixels*>(given));
        PixelPool& pool = shared();
        std::lock_guard lock(pool.m_mutex);
        // The newest stays; the oldest makes room for it.
        pool.m_kept.push_back(*pixels);
        pool.m_keptBytes += pixels->bytes;
        while (pool.m_kept.size() > kMostKept || (pool.m_keptBytes > kMostKeptBytes && pool.m_kept.size() > 1)) {
            pool.m_keptBytes -= pool.m_kept.front().bytes;
            std::free(pool.m_kept.front().data);
            pool.m_kept.erase(pool.m_kept.begin());
        }
    }

    std::mutex m_mutex;
    std::vector<Pixels> m_kept;
    std::size_t m_keptBytes = 0;
};

} // namespace

struct ImageRenderer::State {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ~State()
    {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
};

ImageRenderer::ImageRenderer(Size size, double scale)
    : m_state(std::make_unique<State>()), m_scale(scale > 0 && std::isfinite(scale) ? scale : ns::Device::current().scale())
{
    double pw = std::ceil(size.width * m_scale), ph = std::ceil(size.height * m_scale);
    bool allowed = pw >= 1 && ph >= 1 && pw <= Image::kMaxSide && ph <= Image::kMaxSide && pw * ph <= Image::kMaxPixels;
    // A refused size still gives a working context (on a one-pixel canvas) so drawing
    // code needs no special case; image() then gives nothing.
    int w = allowed ? static_cast<int>(pw) : 1, h = allowed ? static_cast<int>(ph) : 1;
    m_state->surface = PixelPool::shared().surface(w, h);
    m_state->cr = cairo_create(m_state->surface);
    if (allowed) cairo_scale(m_state->cr, m_scale, m_scale);
    m_empty = !allowed;
    m_context = std::make_unique<GraphicsContext>(m_state->cr, m_scale);
}

ImageRenderer::~ImageRenderer() = default;

Image::Ptr ImageRenderer::image()
{
    if (m_empty || cairo_surface_status(m_state->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(m_state->surface);
    // Copy, so later drawing does not change an image already handed out.
    int w = cairo_image_surface_get_width(m_state->surface), h = cairo_image_surface_get_height(m_state->surface);
    cairo_surface_t* copy = PixelPool::shared().surface(w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_state->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = Image::fromSurface(copy, m_scale);
    cairo_surface_destroy(copy);
    return image;
}

Image::Ptr ImageRenderer::finishImage()
{
    if (m_empty || cairo_surface_status(m_state->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(m_state->surface);
    auto image = Image::fromSurface(m_state->surface, m_scale);
    // A window-sized copy costs a fresh buffer and a pass over every pixel per frame.
    auto done = std::make_unique<State>();
    done->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    done->cr = cairo_create(done->surface);
    m_context = std::make_unique<GraphicsContext>(done->cr, m_scale);
    m_state = std::move(done);
    m_empty = true;
    return image;
}

Image::Ptr ImageRenderer::render(Size size, double scale, const std::function<void(GraphicsContext&)>& draw)
{
    ImageRenderer renderer(size, scale);
    if (draw) draw(renderer.context());
    return renderer.finishImage();
}

Image::Ptr DrawnPictures::image(std::string_view name)
{
    kMainQueue.check();
    if (auto found = m_drawn.find(name); found != m_drawn.end()) return found->second;
    const auto picture = m_table.find(name);
    if (picture == m_table.end()) return nullptr;
    auto image = ImageRenderer::render(picture->second.size, 2, picture->second.paint);
    m_drawn.emplace(std::string(name), image);
    return image;
}

} // namespace ui
