#pragma once
// The pictures of the account area, drawn in code for a bundle that lacks them (a bundle
// image of the same name wins): the personal centre's menu icons, the task guide, the
// header's background, gender placeholders and buttons, and the account forms' icons.
// Pictures that others draw already (the gender, VIP, author and gift centre badges, the
// category card's placeholder) come from their tables. Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string_view>

class TJAccountImages {
public:
    // The account forms' row icons (the bind screen's fields).
    static constexpr const char* kAccountIconName = "My_SignIn_Account";
    static constexpr const char* kPhoneIconName = "My_SignIn_Phone";
    static constexpr const char* kMailboxIconName = "My_SignIn_Mailbox";
    static constexpr const char* kCodeIconName = "My_SignIn_Code";
    static constexpr const char* kCipherIconName = "My_SignIn_Cipher";

    // The bundle's picture, else one drawn here, else one of the shared badges.
    static ui::Image::Ptr imageNamed(std::string_view name);
    // The picture drawn here for one of this table's names; nothing for any other.
    static ui::Image::Ptr drawnImage(std::string_view name);
};
