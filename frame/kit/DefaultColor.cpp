#include "frame/kit/DefaultColor.h"

void DefaultColor::convertColorToRGB(const ui::Color& color, const std::function<void(double, double, double, double)>& callback)
{
    // Our colour is a plain value in one colour space, so every colour has all four
    // components and the callback always runs.
    if (callback) callback(color.red, color.green, color.blue, color.alpha);
}
