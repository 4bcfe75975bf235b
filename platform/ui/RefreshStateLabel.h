#pragma once
// The state text of the pull-to-refresh and load-more controls, in one look.
#include "platform/ui/Label.h"

namespace ui {

inline std::shared_ptr<Label> makeRefreshStateLabel()
{
    auto label = Label::create();
    label->setFont(Font::systemFontOfSize(14));
    label->setTextColor(Color::hex(0x666666));
    label->setTextAlignment(text::TextAlignment::Center);
    return label;
}

} // namespace ui
