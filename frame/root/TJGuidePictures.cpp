#include "frame/root/TJGuidePictures.h"

#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

std::vector<std::string> TJGuidePictures::imageNamesForDevice(bool isPad, double width, double height)
{
    std::string prefix;
    if (isPad) {
        prefix = "iPad_768x1024";
    } else if (width == 320 && height == 480) {
        prefix = "iPhone_320x480";
    } else if (width == 320 && height == 568) {
        prefix = "iPhone_320x568";
    } else if (width == 375 && height == 667) {
        prefix = "iPhone_375x667";
    } else if (width == 414 && height == 736) {
        prefix = "iPhone_414x736";
    } else {
        // Any other phone: the set whose height is nearest, so the guide can still end.
        if (height <= 524) prefix = "iPhone_320x480";
        else if (height <= 617) prefix = "iPhone_320x568";
        else if (height <= 701) prefix = "iPhone_375x667";
        else prefix = "iPhone_414x736";
    }
    std::vector<std::string> names;
    for (int i = 1; i <= kPictureCount; ++i) names.push_back(prefix + "_" + std::to_string(i));
    return names;
}

ui::Image::Ptr TJGuidePictures::imageNamed(const std::string& name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    // "<kind>_<w>x<h>_<n>"
    int w = 0, h = 0, n = 0;
    char kind[16] = {};
    if (std::sscanf(name.c_str(), "%15[a-zA-Z]_%dx%d_%d", kind, &w, &h, &n) != 4) return nullptr;
    if (n < 1 || n > kPictureCount || w <= 0 || h <= 0 || w > 2048 || h > 2048) return nullptr;
    const double scale = ns::Device::current().scale() > 0 ? ns::Device::current().scale() : 1;
    auto image = drawPicture(n - 1, ui::Size{static_cast<double>(w), static_cast<double>(h)}, std::min(scale, 2.0));
    return image ? image->withName(name) : nullptr;
}

ui::Image::Ptr TJGuidePictures::drawPicture(int index, ui::Size size, double scale)
{
    const int pw = static_cast<int>(std::lround(size.width * scale));
    const int ph = static_cast<int>(std::lround(size.height * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    const double w = size.width, h = size.height;

    // A soft vertical wash, a different hue per page.
    static const double tops[kPictureCount][3] = {
        {0.40, 0.70, 0.26}, {0.24, 0.27, 0.30}, {0.93, 0.60, 0.25}, {0.30, 0.55, 0.80}};
    const auto& top = tops[((index % kPictureCount) + kPictureCount) % kPictureCount];
    cairo_pattern_t* wash = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(wash, 0, top[0], top[1], top[2]);
    cairo_pattern_add_color_stop_rgb(wash, 1, 0.97, 0.97, 0.97);
    cairo_set_source(cr, wash);
    cairo_paint(cr);
    cairo_pattern_destroy(wash);

    // An open book: two pages and a spine, with text lines.
    const double bw = w * 0.6, bh = bw * 0.62, bx = (w - bw) / 2, by = h * 0.3;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, bx, by, bw / 2 - 3, bh);
    cairo_rectangle(cr, bx + bw / 2 + 3, by, bw / 2 - 3, bh);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_set_line_width(cr, 2);
    for (int line = 1; line <= 6; ++line) {
        const double y = by + bh * line / 8.0;
        cairo_move_to(cr, bx + 10, y);
        cairo_line_to(cr, bx + bw / 2 - 13, y);
        cairo_move_to(cr, bx + bw / 2 + 13, y);
        cairo_line_to(cr, bx + bw - 10, y);
    }
    cairo_stroke(cr);

    // The page's number as that many filled circles under the book.
    const double r = w * 0.025;
    for (int i = 0; i <= index; ++i) {
        cairo_arc(cr, w / 2 + (i - index / 2.0) * r * 3, by + bh + h * 0.12, r, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, top[0], top[1], top[2]);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto image = ui::Image::fromSurface(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}
