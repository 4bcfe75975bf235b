#pragma once
// Reads what a screen shows, in points: the colour at a point and the box that the
// pixels of a colour cover. Screen tests check places, sizes and colours with it
// instead of only that a screenshot was written. Holds one picture; any thread.
#include "platform/ui/Window.h"
#include "platform/ui/base/Color.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Image.h"

#include <functional>
#include <optional>
#include <string>

namespace test {

class PixelProbe {
public:
    explicit PixelProbe(ui::Image::Ptr image);
    // What the window shows now (laid out first), at the screen's scale.
    static PixelProbe ofWindow(ui::Window& window);
    // One view drawn alone, its bounds from the origin.
    static PixelProbe ofView(ui::View& view);

    const ui::Image::Ptr& image() const { return m_image; }
    bool valid() const { return m_image != nullptr; }
    ui::Size size() const;

    // The colour of the pixel under `point`; clear outside the picture.
    ui::Color colorAt(ui::Point point) const;
    // Whether two colours agree within `tolerance` on each channel (0..1), alpha included.
    static bool near(ui::Color a, ui::Color b, double tolerance = kTolerance);
    // The smallest box (points) holding every pixel within `area` (the whole picture when
    // empty) that matches; nothing when none does.
    std::optional<ui::Rect> boxWhere(const std::function<bool(ui::Color)>& match, std::optional<ui::Rect> area = {}) const;
    // The box the pixels of `color` cover.
    std::optional<ui::Rect> boxOf(ui::Color color, std::optional<ui::Rect> area = {}, double tolerance = kTolerance) const;
    // The box of everything that differs from `background` (the ink drawn on it).
    std::optional<ui::Rect> boxNotOf(ui::Color background, std::optional<ui::Rect> area = {},
                                     double tolerance = kTolerance) const;
    // Calls `visit` with each pixel's colour within `area` (the whole picture when empty).
    void forEach(const std::function<void(ui::Color)>& visit, std::optional<ui::Rect> area = {}) const;
    // How many pixels within `area` match.
    size_t countWhere(const std::function<bool(ui::Color)>& match, std::optional<ui::Rect> area = {}) const;

    // "r,g,b,a" in 0..255, for failure messages.
    static std::string describe(ui::Color color);
    // Whether two images have the same size and the same pixels, exactly.
    static bool samePixels(const ui::Image& a, const ui::Image& b);
    // Where `over` is not a cover of `color` at `alpha` blended over `under`, within `area`
    // (the points `passOver` takes, such as the cover's own words, left out): empty where
    // every pixel is, else how many are not and the first few described.
    static std::string coverMismatches(const PixelProbe& under, const PixelProbe& over, ui::Rect area, ui::Color color,
                                       double alpha, const std::function<bool(ui::Point)>& passOver = {});

    static constexpr double kTolerance = 0.06;

private:
    ui::Image::Ptr m_image;
};

} // namespace test
