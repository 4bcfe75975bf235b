#pragma once
// The settings one open earlier-reader screen draws with: book name, theme colours,
// text size and spacing, the text box of a page and the bullet-comment flags. The
// screen makes one when it opens and fills it; the page views read it and the
// paginator is given its numbers. A plain record with no behaviour and no defaults of
// its own. Main thread only.
#include "platform/ui/base/Color.h"
#include "platform/ui/base/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QMReaderSetter {
public:
    using Ptr = std::shared_ptr<QMReaderSetter>;
    static Ptr create() { return std::make_shared<QMReaderSetter>(); }

    std::string novelName;                // drawn at the top of every page
    std::optional<ui::Color> titleColor;  // the top line: book name, chapter title, percentage
    std::optional<ui::Color> lineColor;   // the side line beside the paragraphs
    std::optional<ui::Color> buttonColor; // the dot of a paragraph without comments
    std::uint64_t font = 0;               // the text's point size
    std::int64_t rowHeight = 0;           // line-spacing adjustment in points
    std::optional<ui::Color> wordColor;   // the text and the large chapter title
    std::optional<ui::Color> themeColor;  // the page background
    ui::Size textReadSize;                // the text box of a page
    bool isBarrageOpen = false;           // bullet comments are on
    bool isDanmuAtLeft = false;           // bullet comments and the side line run on the left
};
