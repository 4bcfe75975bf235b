#pragma once
// The pictures of the recharge screens, drawn in code for a bundle that lacks them (a
// bundle image of the same name wins): the App Store row's icon "My_Appstore".
// Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string_view>

class TJPurchaseImages {
public:
    static ui::Image::Ptr imageNamed(std::string_view name);
    static ui::Image::Ptr drawnImage(std::string_view name);
};
