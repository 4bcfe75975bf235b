#pragma once
// Runs a script of UI steps through a UIDriver: one step a line, blank lines and lines
// starting with "#" skipped:
//   tap TEXT | tap-name NAME | tap-at X Y | type TEXT | return
//   swipe left|right|up|down | drag X1 Y1 X2 Y2 | wait SECONDS | expect TEXT
//   expect-not TEXT | shot FILE
// `drag` moves a finger from one point (in points) to another, as over a list that a
// swipe across the middle of the screen would miss. The points of `tap-at` and `drag`
// are the phone's (375 x 667): on a window of another size they are scaled to it, so
// one script walks the same road on a phone and on a tablet. A step written after
// "phone:" or "tablet:" runs only on that device (where the two screens differ).
// The whole script is read first, so a malformed line fails before any step runs. The
// first failing step stops the run; the result names its line number and text. `shot`
// writes a PNG into the shots folder; FILE is a plain name (".png" added when missing),
// never a path. `expect`, `expect-not` and the taps give a screen that is still loading
// a short while (the expect timeout) before failing. With the screen check on, each shot
// is also looked over whole (UIDriver::wholeScreenProblems): the run goes on to its end
// and then fails, naming every shot and view found wrong. Uses the driver; main queue
// only.
#include "platform/render/UIDriver.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace render {

class ScriptRunner {
public:
    struct Result {
        bool succeeded = true;
        // The failing step: its line number (1-based, 0 when the script could not be
        // read) and its text, and what went wrong in full ("tour.script:7: expect 确定:
        // no visible view shows ...").
        int line = 0;
        std::string step;
        std::string message;
        // The screenshots written, in order.
        std::vector<std::filesystem::path> shots;
        // With the screen check on: what it found, one line each, naming the shot.
        std::vector<std::string> screenProblems;
    };

    static constexpr double kDefaultExpectTimeout = 2;
    // The longest `wait` a script may ask for.
    static constexpr double kMaximumWait = 600;

    ScriptRunner(UIDriver& driver, std::filesystem::path shotsDirectory);

    void setExpectTimeout(double seconds) { m_expectTimeout = seconds; }
    double expectTimeout() const { return m_expectTimeout; }
    // Looks each shot over whole (off by default).
    void setCheckScreens(bool check) { m_checkScreens = check; }
    const std::filesystem::path& shotsDirectory() const { return m_shots; }

    Result runFile(const std::filesystem::path& path);
    // `name` stands for the script in messages.
    Result run(std::string_view script, const std::string& name = "script");

    // The file a `shot` name becomes, or nothing when the name is not a plain file name.
    std::optional<std::filesystem::path> shotPath(const std::string& name) const;

private:
    struct Step {
        int line = 0;
        std::string text;    // the line as written, trimmed
        std::string command; // the first word
        std::string argument;
        // "phone" or "tablet" for a step of one device only; empty for every device.
        std::string device;
    };
    // A point of the phone's screen on the window (see above).
    ui::Point onWindow(double x, double y) const;
    // The failure of `step`, or nothing when it is well formed.
    std::optional<std::string> check(const Step& step) const;
    DriverResult perform(const Step& step, Result& result);

    UIDriver& m_driver;
    std::filesystem::path m_shots;
    double m_expectTimeout = kDefaultExpectTimeout;
    bool m_checkScreens = false;
};

} // namespace render
