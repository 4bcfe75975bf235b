/*
 * Holds one process-wide device description, created on first use.
 */
#include "platform/foundation/Device.h"

namespace ns {

Device& Device::current()
{
    static Device device;
    return device;
}

Device::Device() = default;

// Overwrites any screen set earlier, so a custom size must be given to setScreen() after this
// call.
void Device::setIdiom(UserInterfaceIdiom idiom)
{
    m_idiom = idiom;
    if (idiom == UserInterfaceIdiom::Pad)
        setScreen(768, 1024, 2);
    else
        setScreen(375, 667, 2);
}

void Device::setScreen(double width, double height, double scale)
{
    m_width = width;
    m_height = height;
    m_scale = scale;
}

} // namespace ns
