#pragma once
// A colour as red, green, blue and alpha from 0 to 1 (sRGB). Plain value.
#include <cstdint>

namespace ui {

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;

    static constexpr Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // 0xRRGGBB, as the palette writes colours.
    static constexpr Color hex(std::uint32_t rgb, double a = 1)
    {
        return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a};
    }
    static constexpr Color white(double w = 1, double a = 1) { return {w, w, w, a}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }
    constexpr bool isClear() const { return alpha <= 0; }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

} // namespace ui
