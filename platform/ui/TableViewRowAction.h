#pragma once
// One button a swiped row reveals at its right end: a title and/or image over a
// background colour or image, a width (0: fitted to the title) and what a tap does.
// The image stands beside the title, or centred above it when a spacing is given.
// The table builds the button anew on every swipe from what its delegate returns. Plain value.
#include "platform/ui/IndexPath.h"
#include "platform/ui/base/Color.h"
#include "platform/ui/base/Font.h"
#include "platform/ui/base/Image.h"

#include <functional>
#include <optional>
#include <string>

namespace ui {

enum class TableViewRowActionStyle { Destructive, Normal };

struct TableViewRowAction {
    TableViewRowActionStyle style = TableViewRowActionStyle::Destructive;
    std::string title;
    Image::Ptr image;
    double width = 0;
    // Empty: red for destructive actions, grey otherwise.
    std::optional<Color> backgroundColor;
    Image::Ptr backgroundImage;
    // The title's font; empty: the system font at 15 points.
    std::optional<Font> titleFont;
    // Set: the image centred above the title with this gap between them.
    std::optional<double> imageAboveTitleSpacing;
    std::function<void(const IndexPath&)> handler;

    Color resolvedBackgroundColor() const
    {
        if (backgroundColor) return *backgroundColor;
        return style == TableViewRowActionStyle::Destructive ? Color::hex(0xFF3B30) : Color::hex(0xC7C7CC);
    }
};

} // namespace ui
