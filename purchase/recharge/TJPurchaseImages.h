#pragma once
// The pictures of the recharge screens, drawn in code for a bundle that lacks them (a
// bundle image of the same name wins): the App Store row's icon "My_Appstore", and the
// gifts and the author mark over an avatar that the account's screens show too
// (TJCommonImages). Stateless; main thread.
#include "frame/kit/TJCommonImages.h"
#include "platform/ui/base/Image.h"

#include <string_view>

class TJPurchaseImages {
public:
    static constexpr const char* kAppStoreImageName = "My_Appstore";
    static constexpr const char* kGiftImageName = TJCommonImages::kGiftImageName;
    static constexpr const char* kGiftCenterImageName = TJCommonImages::kGiftCenterImageName;

    static ui::Image::Ptr imageNamed(std::string_view name);
    // The drawn picture of one of the names above; nothing for any other.
    static ui::Image::Ptr drawnImage(std::string_view name);
};
