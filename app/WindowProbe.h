#pragma once
// What the windowed app shows, told to a program that drives it through the display
// (the check through a real X display, FOLVANE_WINDOW_PROBE=DIR): that program sends
// keys and taps as a keyboard and a mouse do, and asks here where a control is and what
// the box being typed into holds. A question is a file DIR/ask (written whole, then
// renamed into place) holding one line:
//   find TEXT       the visible view showing TEXT, when a tap at its middle reaches it: "x y width height windowWidth windowHeight" in points, or "none"
//   find-name NAME  the same for the view with that accessibility name
//   seen TEXT       what shows TEXT when `find` answers none: each such view, where it shows and what a tap at its middle reaches (a line for a failure's message)
//   seen-name NAME  the same by the accessibility name
//   text            the text of the last text field or text view that was first responder
//   box             "yes" when a text field or text view is first responder now, else "no"
//   caret           where that box says its caret stands: "INDEX x y width height x y width height windowWidth windowHeight",
//                   its UTF-16 index, its bar and the area the box sets its text in, in points
//   rest SECONDS    "ok", then no look for questions for that long: the window stands still for a measure of what it costs
//   display         whether the display shows the window: "shown", "minimized" or "covered" (by other windows, wholly)
// and the answer comes as DIR/answer the same way, from the main loop (so while the
// window works off a backlog of events the answer waits for the turn). Main queue only.
//
// A road (FOLVANE_WINDOW_PROBE_ROAD=FILE, a script of UI steps as the demo tour writes
// them) is walked before the window opens, as a script is walked headless: its waits
// move the app's clock rather than sleeping, so the driving program finds the app on a
// screen deep in the tour within seconds. The clock then runs on in real time from
// where the road left it.
#include "platform/foundation/MainQueueChecker.h"
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class Timer;
}
namespace ui {
class Responder;
class Window;
} // namespace ui

class WindowProbe {
public:
    WindowProbe(std::shared_ptr<ui::Window> window, std::filesystem::path folder);
    ~WindowProbe();
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;

    // The answer to one question (see above).
    std::string answer(const std::string& question) const;

    // The road asked for, when a driving program asked for one.
    static std::optional<std::filesystem::path> road();
    // Before the launch when a road is to be walked: the app's timers run on its clock.
    static void startRoadClock();
    // Walks `road` in `window` (startRoadClock first), then lets the clock run on in real
    // time: what failed on the way, or empty.
    static std::string walkRoad(const std::shared_ptr<ui::Window>& window, const std::filesystem::path& road);

private:
    void look();

    std::shared_ptr<ui::Window> m_window;
    std::filesystem::path m_folder;
    std::shared_ptr<ns::Timer> m_timer;
    // The box typing reached last, kept so that its text can be read after it goes.
    std::shared_ptr<ui::Responder> m_box;
    static constexpr ns::MainQueueChecker kMainQueue{"WindowProbe"};
};
