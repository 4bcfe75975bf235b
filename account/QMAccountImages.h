#pragma once
// The icons of the account forms (the bind screen's rows), drawn in code for a bundle
// that lacks them; a bundle image of the same name wins. Stateless; main queue only.
#include "platform/ui/base/Image.h"

#include <string_view>

class QMAccountImages {
public:
    static constexpr const char* kAccountIconName = "My_SignIn_Account";
    static constexpr const char* kPhoneIconName = "My_SignIn_Phone";
    static constexpr const char* kMailboxIconName = "My_SignIn_Mailbox";
    static constexpr const char* kCodeIconName = "My_SignIn_Code";
    static constexpr const char* kCipherIconName = "My_SignIn_Cipher";

    // The drawn icon, or nothing for a name this table does not draw.
    static ui::Image::Ptr drawnImage(std::string_view name);
    // The bundle image, else the drawn one.
    static ui::Image::Ptr imageNamed(std::string_view name);
};
