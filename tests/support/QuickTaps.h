#pragma once
// A hurried finger: `count` taps at the middle of `where` (window coordinates), 30 ms of
// the clock apart, the later ones of one quick series. True when every tap was given.
#include "platform/render/UIDriver.h"

namespace test {

inline bool quickTaps(render::UIDriver& driver, ui::Rect where, int count = 3)
{
    for (int tap = 0; tap < count; ++tap) {
        if (tap > 0) driver.wait(0.03);
        if (!driver.tapAt({where.midX(), where.midY()})) return false;
    }
    return true;
}

} // namespace test
