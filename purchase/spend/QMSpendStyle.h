#pragma once
// Looks shared by the spending sheets and their pages. Main queue only.
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/base/Image.h"

namespace spendstyle {

inline bool isPad()
{
    return ns::Device::current().isPad();
}

// 15 points on a phone, 25 on a tablet.
inline double sideMargin()
{
    return isPad() ? 25 : 15;
}

inline double screenWidth()
{
    return ns::Device::current().screenWidth();
}

inline double screenHeight()
{
    return ns::Device::current().screenHeight();
}

// A capsule of `height` points: white title of `fontSize`, green background image,
// dark green while pressed.
inline void makeGreenCapsule(ui::Button& button, double fontSize = 13)
{
    const ui::Size size = button.frame().size;
    button.setTitleColor(ui::Color::white());
    button.titleLabel()->setFont(UIFontCategory::defaultFontWithSize(fontSize));
    button.setBackgroundImage(ui::Image::solidColor(DefaultColor::defaultGreenColor(), size, 2));
    button.setBackgroundImage(ui::Image::solidColor(DefaultColor::defaultButtonHighLightedColor(), size, 2),
                              ui::ControlStateHighlighted);
    button.setCornerRadius(size.height / 2);
    button.setClipsToBounds(true);
}

} // namespace spendstyle
