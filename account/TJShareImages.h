#pragma once
// The pictures of sharing: the app's icon that an app-link share carries as its
// thumbnail, drawn in code for a bundle that lacks it. A bundle image of the same name
// wins. Stateless; main queue only.
#include "platform/ui/base/Image.h"

#include <string_view>

class TJShareImages {
public:
    static constexpr const char* kAppIconName = "Folivor_Icon";
    // The bundle image, else the drawn one; nothing for a name sharing does not draw.
    static ui::Image::Ptr imageNamed(std::string_view name);
};
