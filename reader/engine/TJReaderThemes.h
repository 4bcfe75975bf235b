#pragma once
// The colours of the reading themes, 0 white, 1 parchment, 2 night, 3 green and 4 pink,
// as the reading screen and the earlier reader's screen both paint them.
#include "platform/ui/base/Color.h"

#include <cstdint>

struct TJReaderThemeColors {
    ui::Color themeColor;             // the page background
    ui::Color wordColor;              // the text
    ui::Color titleColor;             // the top line
    ui::Color buttonColor;            // the dot of a paragraph without comments
    ui::Color lineColor;              // the side line beside the paragraphs
    ui::Color largeButtonColor;       // the large buttons of the reading screen's menus
    ui::Color largeButtonTitileColor; // their titles
};

// The colours of `theme`; nothing for a number outside the five.
const TJReaderThemeColors* readerThemeColors(std::int64_t theme);
