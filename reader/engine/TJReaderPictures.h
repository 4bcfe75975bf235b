#pragma once
// The pictures of the reading screen that are not menu icons, drawn in code for a bundle
// that lacks them: the bullet-comment overlay's close button, the two placeholder
// avatars of a flying comment, the one-time reading guide and the cloud of the
// reading-record card. Each drawn picture carries its name, so a button showing it is
// found by that name. A bundle image of the same name wins. Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <array>
#include <functional>
#include <string_view>

class TJReaderPictures {
public:
    static constexpr const char* kCloseImageName = "Read_Close";
    static constexpr const char* kBoyAvatarImageName = "gender_boy_22";
    static constexpr const char* kGirlAvatarImageName = "gender_girl_22";
    static constexpr const char* kGuideImageName = "Guide_Read";
    static constexpr const char* kCloudImageName = "Read_Cloud";
    static constexpr std::array<const char*, 5> kNames = {kCloseImageName, kBoyAvatarImageName, kGirlAvatarImageName, kGuideImageName,
                                                         kCloudImageName};

    // The drawn picture for one of the names above; nothing for any other name.
    static ui::Image::Ptr drawnImage(std::string_view name);
    // The bundle image of that name, else the drawn one (nothing when neither exists).
    static ui::Image::Ptr imageNamed(std::string_view name);
};
