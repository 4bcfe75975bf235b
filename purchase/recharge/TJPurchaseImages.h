#pragma once
// The pictures of the recharge screens, drawn in code for a bundle that lacks them (a
// bundle image of the same name wins): the App Store row's icon "My_Appstore", the
// tiles' gift "My_Gift", the gift centre's "My_GiftCenter" and the author mark over an
// avatar "Found_UP_L". Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string_view>

class TJPurchaseImages {
public:
    static constexpr const char* kAppStoreImageName = "My_Appstore";
    static constexpr const char* kGiftImageName = "My_Gift";
    static constexpr const char* kGiftCenterImageName = "My_GiftCenter";
    static constexpr const char* kAuthorMarkImageName = "Found_UP_L";

    static ui::Image::Ptr imageNamed(std::string_view name);
    // The drawn picture of one of the names above; nothing for any other.
    static ui::Image::Ptr drawnImage(std::string_view name);
};
