#pragma once
// One chip of the filter menu: a tag of the category, or one option of a filter group,
// with its place inside its row and whether it is chosen. A plain value; main thread.
#include "platform/ui/base/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

class TJTagModel {
public:
    // The chip's place inside its row, computed once.
    ui::Rect frame;
    bool selecteed = false;
    // Tags: the index in the tag list; options: the index within the group, 0 being the
    // group's option that sets no limit.
    std::int64_t indexTag = 0;
    // "tags" for a tag chip; the group's request key for an option chip.
    std::string titleTag;
    // The group's display name for an option chip; nothing for a tag.
    std::optional<std::string> titleKey;
    // The text on the chip.
    std::string title;

    // "titleKey = …, titleTag = …, indexTag = …, title = …, frame = {{x, y}, {w, h}}".
    std::string description() const;
};
