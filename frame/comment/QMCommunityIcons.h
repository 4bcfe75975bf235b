#pragma once
// The small pictures of the community rows, the composer and the fold button
// ("general_cancel", "General_OK", "Found_Praise_N", "General_Open", ...), drawn in code
// for a bundle that lacks them, at twice the point scale. A bundle image of the same
// name wins. Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string_view>

class QMCommunityIcons {
public:
    static constexpr double kIconScale = 2;

    // The drawn picture for one of the community's image names; nothing for any other.
    static ui::Image::Ptr drawnIcon(std::string_view name);
    // The bundle image of that name, else the drawn one (nothing when neither exists).
    static ui::Image::Ptr imageNamed(std::string_view name);

    static constexpr const char* kReplyFrameImageName = "found_frame";
    static constexpr double kReplyFrameLeftCap = 25;
    static constexpr double kReplyFrameTopCap = 10;
    // "found_frame" made stretchable with its left and top caps.
    static ui::Image::Ptr replyFrameImage();
};
