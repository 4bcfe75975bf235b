#pragma once
// One finger on the screen, as a view sees it in its touch handlers: where it is and
// was (window coordinates), how many quick taps it belongs to, its phase, when it last
// changed and the view it started on. One touch at a time; the window makes them.
#include "platform/ui/base/Geometry.h"

#include <memory>

namespace ui {

class View;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    TouchPhase phase = TouchPhase::Began;
    Point locationInWindow;
    Point previousLocationInWindow;
    int tapCount = 1;
    double timestamp = 0; // ns::now() of the last change
    std::weak_ptr<View> view;

    // The location in `view`'s own coordinates (window coordinates when `view` is empty).
    Point locationInView(const std::shared_ptr<const View>& view) const;
    Point previousLocationInView(const std::shared_ptr<const View>& view) const;
};

} // namespace ui
