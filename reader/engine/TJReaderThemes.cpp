/*
 * Resolves a reading theme's number to its set of colours through one constant table. The row's
 * position is the theme number, so rows must keep their order and new ones go at the end.
 */
#include "reader/engine/TJReaderThemes.h"

#include "frame/kit/DefaultColor.h"

#include <iterator>

namespace {

constexpr ui::Color themeRgb(int r, int g, int b)
{
    return DefaultColor::rgb255(r, g, b);
}

} // namespace

const TJReaderThemeColors* readerThemeColors(std::int64_t theme)
{
    static const TJReaderThemeColors kThemes[] = {
        {themeRgb(255, 255, 255), themeRgb(0, 0, 0), DefaultColor::defaultTextColor(), themeRgb(215, 215, 215),
         DefaultColor::defaultLineColor(), DefaultColor::defaultGreenColor(), themeRgb(255, 255, 255)},
        {themeRgb(251, 240, 217), themeRgb(95, 75, 50), themeRgb(189, 174, 150), themeRgb(215, 202, 178), themeRgb(231, 219, 195),
         DefaultColor::defaultGreenColor(), themeRgb(255, 255, 255)},
        {themeRgb(44, 44, 44), themeRgb(148, 148, 148), themeRgb(100, 100, 100), themeRgb(80, 80, 80), themeRgb(65, 65, 65), themeRgb(85, 85, 85),
         themeRgb(153, 153, 153)},
        {themeRgb(211, 228, 211), themeRgb(69, 81, 70), themeRgb(145, 159, 145), themeRgb(178, 193, 178), themeRgb(192, 208, 192),
         DefaultColor::defaultGreenColor(), themeRgb(255, 255, 255)},
        {themeRgb(253, 223, 231), themeRgb(93, 26, 46), themeRgb(173, 124, 138), themeRgb(232, 197, 206), themeRgb(237, 203, 212),
         DefaultColor::defaultGreenColor(), themeRgb(255, 255, 255)},
    };
    // Both ends are checked before indexing: with five rows, 4 gives the last one, while -1 and 5
    // give null, which callers must handle.
    if (theme < 0 || theme >= static_cast<std::int64_t>(std::size(kThemes))) return nullptr;
    // Points into static storage: valid until the program ends, and not the caller's to free.
    return &kThemes[theme];
}
