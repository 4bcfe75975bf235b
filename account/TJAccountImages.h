#pragma once
// The pictures of the personal centre, its header and its settings, drawn in code for a
// bundle that lacks them (a bundle image of the same name wins): the menu icons, the
// task guide, the header's background, gender placeholders and buttons. Badges that
// other screens draw already (gender, VIP, author, the gift centre) come from their
// tables. Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string_view>

class TJAccountImages {
public:
    // The bundle's picture, else one drawn here, else one of the shared badges.
    static ui::Image::Ptr imageNamed(std::string_view name);
    // The picture drawn here for one of this table's names; nothing for any other.
    static ui::Image::Ptr drawnImage(std::string_view name);
};
