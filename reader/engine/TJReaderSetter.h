#pragma once
// The reading screen's display settings and the colours of its current theme, held
// in memory only. The screen makes one, fills it from the stored settings and its
// theme table and shares the same object with the page engine and every page cell,
// so a change the screen makes is seen wherever the holder is read next. It has no
// behaviour and no defaults of its own: every field is zero, false or empty until
// the screen fills it, and it stores nothing. Main thread only.
#include "platform/ui/base/Color.h"

#include <cstdint>
#include <memory>
#include <optional>

class TJReaderSetter {
public:
    using Ptr = std::shared_ptr<TJReaderSetter>;
    static Ptr create() { return std::make_shared<TJReaderSetter>(); }

    // Theme colours.
    std::optional<ui::Color> titleColor;             // chapter title and the strips' text
    std::optional<ui::Color> lineColor;              // the paragraph-end guide line
    std::optional<ui::Color> buttonColor;            // markers of paragraphs without comments
    std::optional<ui::Color> largeButtonColor;       // markers of paragraphs with comments
    std::optional<ui::Color> largeButtonTitileColor; // the count on such a marker

    std::uint64_t font = 0;     // text size in points (chapter title at 1.5 times)
    std::uint64_t fontType = 0; // typeface index of the reader fonts
    bool isFanTi = false;       // traditional-glyph variant of the typeface
    std::int64_t rowHeight = 0; // extra line spacing in points

    std::optional<ui::Color> wordColor;  // page text, title and message
    std::optional<ui::Color> themeColor; // page, cell and table background

    bool isBarrageOpen = false; // bullet comments on
    bool isDanmuAtLeft = false; // counts and bullet comments on the left
};
