#pragma once
// The one seam through which a screen opens a screen of another subsystem that sits
// above it: one entry per destination, each making the screen. The application
// delegate fills them at start-up; tests fill recording stand-ins. An entry not
// filled makes nothing, and the caller then opens nothing. Main queue only.
#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

struct QMScreenRoutes {
    using Screen = std::shared_ptr<ui::ViewController>;

    // The feedback form of a kind (2: the report form).
    std::function<Screen(long feedType)> feedback;

    static QMScreenRoutes& shared();
};
