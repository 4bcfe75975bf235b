#pragma once
// The ten pictures of the five tab items ("tab_recommend_N" ... "tab_my_P"), drawn in
// code for a bundle that lacks them: a star, a bar chart, an open book, a compass and a
// person, each in the unselected title grey ("_N") and the selected title green ("_P"),
// 25 points square at twice the point scale (the tab bar shows its images at 25 points);
// and the own bar's white magnifier ("nav_search", 22 points).
// A bundle image of the same name wins. Stateless; main thread.
#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Image.h"

#include <string_view>

class TJTabBarIcons {
public:
    static constexpr double kIconSide = 25;
    static constexpr double kIconScale = 2;
    static constexpr const char* kSearchName = "nav_search";
    static constexpr double kSearchSide = 22;

    // The drawn picture for one of the ten tab image names or the magnifier; nothing for any other name.
    static ui::Image::Ptr tabBarIcon(std::string_view name);
    // The bundle image of that name, else the drawn one (nothing when neither exists).
    static ui::Image::Ptr imageNamed(std::string_view name);
};
