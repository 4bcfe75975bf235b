#pragma once
// The pictures of the reader's menus, drawn in code for a bundle that lacks them: the
// menu bars' buttons, the brightness icons, the chooser's check mark and the more-menu's
// row icons. Each drawn image carries its name, so a button showing it is found by that
// name. A bundle image of the same name wins. Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string_view>

class QMMenuIcons {
public:
    // The drawn picture for one of the menu image names; nothing for any other name.
    static ui::Image::Ptr drawnIcon(std::string_view name);
    // The bundle image of that name, else the drawn one (nothing when neither exists).
    static ui::Image::Ptr imageNamed(std::string_view name);
};
