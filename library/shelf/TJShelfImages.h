#pragma once
// The pictures of the shelf screens (marks, swipe-button icons, arrows, the empty shelf,
// the download button, and the common pictures they share with other subsystems' rows:
// TJCommonImages), drawn in code for a bundle that lacks them. A bundle image of the
// same name wins. Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string_view>

class TJShelfImages {
public:
    // The bundle image of that name, else the drawn one (nothing for a name the shelf
    // does not draw and the bundle lacks).
    static ui::Image::Ptr imageNamed(std::string_view name);
    // The drawn picture for one of the shelf's image names; nothing for any other name.
    static ui::Image::Ptr drawnImage(std::string_view name);
};
