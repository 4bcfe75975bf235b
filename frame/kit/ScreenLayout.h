#pragma once
#include "platform/foundation/Device.h"

// What every layout reads of the device: the screen's size in points, whether it is a
// tablet, the margin rows keep from the screen's sides (wider on a tablet), and the
// height of the navigation bar with the status bar above the screens.
namespace layout {

constexpr double kNavigationBarHeight = 64;

inline double screenWidth() { return ns::Device::current().screenWidth(); }
inline double screenHeight() { return ns::Device::current().screenHeight(); }
inline bool isPad() { return ns::Device::current().isPad(); }
inline double sideMargin() { return isPad() ? 25 : 15; }
inline double phoneOrPad(double phone, double pad) { return isPad() ? pad : phone; }

} // namespace layout
