#pragma once
// The pictures of the spending sheets, drawn in code: the counter's minus in its two
// looks and its plus, the reward amounts' radio marks and the subscribe toggle in both
// states. Each drawn image carries its name, which is also the accessibility name of a
// button showing it. A bundle image of the same name wins. Stateless; main queue.
#include "platform/ui/base/Image.h"

#include <string_view>

class QMSpendIcons {
public:
    static constexpr const char* kReductionNormal = "read_reduction_N";  // minus at the minimum
    static constexpr const char* kReductionActive = "read_reduction_P";  // minus that can lower
    static constexpr const char* kAdd = "read_add";
    static constexpr const char* kAmountNormal = "read_award_N";
    static constexpr const char* kAmountSelected = "read_award_S";
    static constexpr const char* kToggleNormal = "read_subscribe_N";
    static constexpr const char* kToggleSelected = "read_subscribe_S";

    // The bundle image of that name, else the drawn one (nothing for another name).
    static ui::Image::Ptr imageNamed(std::string_view name);
};
