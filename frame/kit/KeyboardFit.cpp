/*
 * Sets a form's scroll view to the height left between the bars and the keyboard, then refits its
 * content.
 */
#include "frame/kit/KeyboardFit.h"

#include "platform/foundation/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollContent.h"
#include "platform/ui/View.h"

#include <algorithm>

void fitScrollViewAboveKeyboard(const ns::Notification& notification, const std::shared_ptr<ui::ScrollView>& scroll,
                                double barsHeight)
{
    if (!scroll) return;
    const ui::Rect end = ui::Keyboard::endFrame(notification.userInfo).value_or(ui::Rect{});
    const auto& device = ns::Device::current();
    const double h = device.screenHeight();
    // On a screen 667 high with bars of 64 this is 603; a keyboard of 216 leaves 387, and one that
    // ends at y = 667 takes nothing off.
    double height = h - barsHeight;
    // A keyboard whose end frame does not start at the bottom of the screen covers the form.
    if (!end.isEmpty() && end.origin.y < h) height -= end.size.height;
    ui::Rect frame = scroll->frame();
    frame.size.height = std::max(0.0, height);
    ui::View::animate(ui::Keyboard::kAnimationDuration, [scroll, frame] { scroll->setFrame(frame); });
    ui::fitContentToViews(*scroll);
}
