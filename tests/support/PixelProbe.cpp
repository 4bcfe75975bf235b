#include "tests/support/PixelProbe.h"

#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace test {

PixelProbe::PixelProbe(ui::Image::Ptr image)
    : m_image(std::move(image))
{
}

PixelProbe PixelProbe::ofWindow(ui::Window& window)
{
    return PixelProbe(render::Renderer::captureWindow(window));
}

PixelProbe PixelProbe::ofView(ui::View& view)
{
    return PixelProbe(render::Renderer::capture(view));
}

ui::Size PixelProbe::size() const
{
    return m_image ? m_image->size() : ui::Size{};
}

ui::Color PixelProbe::colorAt(ui::Point point) const
{
    if (!m_image) return ui::Color::clear();
    const double scale = m_image->scale();
    return m_image->pixelAt(int(std::floor(point.x * scale)), int(std::floor(point.y * scale)));
}

bool PixelProbe::near(ui::Color a, ui::Color b, double tolerance)
{
    // Fully clear pixels have no colour of their own.
    if (a.alpha <= 0 && b.alpha <= 0) return true;
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

namespace {

struct PixelRange {
    int x0, y0, x1, y1; // half-open
};

PixelRange pixelRange(const ui::Image& image, std::optional<ui::Rect> area)
{
    PixelRange r{0, 0, image.pixelWidth(), image.pixelHeight()};
    if (!area) return r;
    const double s = image.scale();
    r.x0 = std::clamp(int(std::floor(area->origin.x * s)), 0, image.pixelWidth());
    r.y0 = std::clamp(int(std::floor(area->origin.y * s)), 0, image.pixelHeight());
    r.x1 = std::clamp(int(std::ceil(area->maxX() * s)), 0, image.pixelWidth());
    r.y1 = std::clamp(int(std::ceil(area->maxY() * s)), 0, image.pixelHeight());
    return r;
}

} // namespace

std::optional<ui::Rect> PixelProbe::boxWhere(const std::function<bool(ui::Color)>& match, std::optional<ui::Rect> area) const
{
    if (!m_image) return std::nullopt;
    const PixelRange r = pixelRange(*m_image, area);
    int minX = r.x1, minY = r.y1, maxX = -1, maxY = -1;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            if (!match(m_image->pixelAt(x, y))) continue;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    if (maxX < 0) return std::nullopt;
    const double s = m_image->scale();
    return ui::Rect{minX / s, minY / s, (maxX + 1 - minX) / s, (maxY + 1 - minY) / s};
}

std::optional<ui::Rect> PixelProbe::boxOf(ui::Color color, std::optional<ui::Rect> area, double tolerance) const
{
    return boxWhere([&](ui::Color c) { return near(c, color, tolerance); }, area);
}

std::optional<ui::Rect> PixelProbe::boxNotOf(ui::Color background, std::optional<ui::Rect> area, double tolerance) const
{
    return boxWhere([&](ui::Color c) { return !near(c, background, tolerance); }, area);
}

void PixelProbe::forEach(const std::function<void(ui::Color)>& visit, std::optional<ui::Rect> area) const
{
    if (!m_image) return;
    const PixelRange r = pixelRange(*m_image, area);
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) visit(m_image->pixelAt(x, y));
}

size_t PixelProbe::countWhere(const std::function<bool(ui::Color)>& match, std::optional<ui::Rect> area) const
{
    size_t count = 0;
    forEach([&](ui::Color c) { count += match(c) ? 1 : 0; }, area);
    return count;
}

std::string PixelProbe::describe(ui::Color c)
{
    auto byte = [](double v) { return std::to_string(int(std::lround(std::clamp(v, 0.0, 1.0) * 255))); };
    return byte(c.red) + "," + byte(c.green) + "," + byte(c.blue) + "," + byte(c.alpha);
}

bool PixelProbe::samePixels(const ui::Image& a, const ui::Image& b)
{
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) return false;
    return true;
}

std::string PixelProbe::coverMismatches(const PixelProbe& under, const PixelProbe& over, ui::Rect area, ui::Color color,
                                        double alpha, const std::function<bool(ui::Point)>& passOver)
{
    std::ostringstream out;
    int bad = 0;
    const double step = 1.0 / under.image()->scale();
    for (double y = area.minY() + step / 2; y < area.maxY(); y += step)
        for (double x = area.minX() + step / 2; x < area.maxX(); x += step) {
            if (passOver && passOver({x, y})) continue;
            const ui::Color below = under.colorAt({x, y});
            const ui::Color want{color.red * alpha + below.red * (1 - alpha), color.green * alpha + below.green * (1 - alpha),
                                 color.blue * alpha + below.blue * (1 - alpha), 1};
            const ui::Color got = over.colorAt({x, y});
            if (near(got, want, 3.0 / 255)) continue;
            if (++bad <= 3)
                out << " at (" << x << "," << y << ") " << describe(got) << " for " << describe(want) << " ("
                    << describe(below) << " beneath)";
        }
    return bad == 0 ? std::string() : std::to_string(bad) + " pixels:" + out.str();
}

} // namespace test
