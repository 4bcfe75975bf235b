#pragma once
// Looks shared by the spending sheets and their pages. Main queue only.
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/base/Image.h"

#include <memory>

namespace spendstyle {

inline constexpr ns::MainQueueChecker kSpendStyleQueue{"QMSpendStyle"};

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

// Slides a sheet below the screen in `duration` and takes it out of its superview at
// the end, unless it was shown again while it slid (its isHide() is false again): then
// it stays on screen.
template <typename Sheet>
void slideSheetAway(const std::shared_ptr<Sheet>& sheet, double duration)
{
    kSpendStyleQueue.check();
    std::weak_ptr<Sheet> weak = sheet;
    ui::View::animate(
        duration,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            ui::Rect hidden = self->frame();
            hidden.origin.y = screenHeight();
            self->setFrame(hidden);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (self && self->isHide()) self->removeFromSuperview();
        });
}

// A capsule of `height` points: white title of `fontSize`, green background image,
// dark green while pressed.
inline void makeGreenCapsule(ui::Button& button, double fontSize = 13)
{
    kSpendStyleQueue.check();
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
