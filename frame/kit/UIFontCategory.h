#pragma once
// The app's fonts: the default interface font and the reader's text fonts by type and
// script. Stateless; any thread.
#include "platform/ui/base/Font.h"

struct UIFontCategory {
    static constexpr const char* kDefaultFontName = "FZLanTingHei-EL-GBK";

    // "FZLanTingHei-EL-GBK" at `size` points: every label and button that sets a font.
    static ui::Font defaultFontWithSize(double size);
    // 0 the default font, 1 the system Chinese sans-serif, 2 a Song font; traditional
    // script picks the matching face; any other type gives the default font.
    static ui::Font readerTextFontSize(double size, int fontType, bool isTraditional);
};
