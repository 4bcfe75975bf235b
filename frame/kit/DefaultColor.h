#pragma once
// The app's fixed palette of eleven named colours (opaque, components n/255), plus a
// reader of a colour's components. Stateless; any thread.
#include "platform/ui/base/Color.h"

#include <functional>

struct DefaultColor {
    static constexpr ui::Color rgb255(int r, int g, int b) { return ui::Color::rgba(r / 255.0, g / 255.0, b / 255.0, 1); }

    static constexpr ui::Color defaultBackgroundColor() { return rgb255(247, 247, 247); }
    static constexpr ui::Color defaultLineColor() { return rgb255(230, 230, 230); }
    static constexpr ui::Color defaultTextColor() { return rgb255(130, 130, 130); }
    static constexpr ui::Color defaultBoarderColor() { return rgb255(200, 200, 200); }
    static constexpr ui::Color defaultRedColor() { return rgb255(255, 59, 48); }
    static constexpr ui::Color defaultButtonHighLightedColor() { return rgb255(52, 116, 21); }
    static constexpr ui::Color defaultNavigationBarColor() { return rgb255(62, 69, 77); }
    static constexpr ui::Color defaultNavigationBarDarkColor() { return rgb255(50, 55, 62); }
    static constexpr ui::Color defaultGreenColor() { return rgb255(103, 178, 66); }
    static constexpr ui::Color defaultDrawLineColor() { return rgb255(210, 210, 210); }
    static constexpr ui::Color defaultRewardLineColor() { return rgb255(43, 48, 54); }

    // Runs `callback` once with the colour's red, green, blue and alpha.
    static void convertColorToRGB(const ui::Color& color, const std::function<void(double, double, double, double)>& callback);
};
