#pragma once
// What the window knows of a view's taps besides the view itself: how often a list has
// handed the view out again for other content (a later tap of a multi-tap series then
// finds it showing something else), and the holds that keep a control busy while the
// request its tap started is under way (touches on it, or on anything inside it, reach
// nothing meanwhile). Main queue only; a hold may be let go on any thread.
#include "platform/foundation/MainQueueChecker.h"
#include <memory>

namespace ui {

class View;

class TapIntent {
public:
    // The lists: `view` was taken from the reuse pool for other content.
    static void noteReused(const View& view);
    // How often `view` and the views around it have been reused.
    static unsigned reuseCountAlong(const View& view);

    // Each tap on `view` or inside it is an intent of its own, however quick: a page that
    // turns by taps turns once per tap.
    static void setEachTapStandsAlone(const View& view);
    // Whether `view` or a view around it takes each tap on its own.
    static bool eachTapStandsAloneAlong(const View& view);

    // Keeps `view` busy while the returned hold (or a copy) lives.
    static std::shared_ptr<void> busyHold(const View& view);
    // Whether `view` or a view around it is busy.
    static bool isBusyAlong(const View& view);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TapIntent"};
};

} // namespace ui
