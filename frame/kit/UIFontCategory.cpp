/*
 * Turns a point size, and for reader text also a font type and script, into a font looked up by
 * name; the script flag matters only for types 0 to 2.
 */
#include "frame/kit/UIFontCategory.h"

ui::Font UIFontCategory::defaultFontWithSize(double size)
{
    return ui::Font::fontWithName(kDefaultFontName, size);
}

ui::Font UIFontCategory::readerTextFontSize(double size, int fontType, bool isTraditional)
{
    switch (fontType) {
    case 0: return ui::Font::fontWithName(isTraditional ? "FZLanTingHeiT-EL-GB" : kDefaultFontName, size);
    case 1: return ui::Font::fontWithName(isTraditional ? "Heiti TC" : "Heiti SC", size);
    case 2: return ui::Font::fontWithName(isTraditional ? "FZShuSong-Z01T" : "FZShuSong-Z01S", size);
    default: return ui::Font::fontWithName(kDefaultFontName, size);
    }
}
