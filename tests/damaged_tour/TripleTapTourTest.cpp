// The demo tour with a hurried finger: at a tap step, three taps 30 ms apart instead of
// one. What follows the tap until the next tap, typing, swipe or drag must be what the
// single tap brings: the same requests, and the same screen with the same sheet or page
// over it. The table below takes the tour's sending controls (votes, follows, a letter,
// a review, a claim, a move, shelving); `./run taps` walks every tap step of the tour,
// one per process (FOLVANE_TAPS_ROW names the step's line).
#include "tests/damaged_tour/DamagedTour.h"

#include "platform/foundation/Device.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempSandbox.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <typeinfo>

namespace test {

namespace {

// The tour's own script, one step a line.
std::vector<std::string> tapTourLines()
{
    std::ifstream in(sourceDir() / "resources" / "demo" / "tour.script");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The step's command, after a device's prefix; none for a step of the other device,
// which the walk passes over (a tap there is no tap, and what answers meanwhile belongs
// to the step before it).
std::string tapTourCommand(std::string step)
{
    const std::string here = ns::Device::current().isPad() ? "tablet:" : "phone:";
    for (const char* device : {"phone:", "tablet:"}) {
        if (!step.starts_with(device)) continue;
        if (device != here) return {};
        step = step.substr(here.size());
    }
    step.erase(0, step.find_first_not_of(" \t"));
    return step.substr(0, step.find_first_of(" \t"));
}

bool isTapStep(const std::string& step)
{
    const auto command = tapTourCommand(step);
    return command == "tap" || command == "tap-name" || command == "tap-at";
}

// A step that moves the finger or types: it ends the window of the tap before it.
bool isFingerStep(const std::string& step)
{
    const auto command = tapTourCommand(step);
    return isTapStep(step) || command == "type" || command == "return" || command == "swipe" || command == "drag";
}

// The screen as a person sees it: the screen on top (presented over the root, then the
// one a navigation or tab frame shows), and each sheet, alert or panel the window holds
// over it with the pages it shows.
std::string screenSeen(const ui::Window& window)
{
    std::string seen;
    for (auto controller = window.rootViewController(); controller;) {
        const auto& shown = *controller;
        seen += std::string(typeid(shown).name()) + " > ";
        if (auto presented = controller->presentedViewController()) controller = presented;
        else controller = controller->childViewControllerForStatusBar();
    }
    for (const auto& overlay : window.subviews()) {
        if (!overlay || overlay == window.rootView() || overlay->isHidden() || overlay->alpha() < 0.01) continue;
        seen += "\n" + overlay->className() + " [";
        for (const auto& part : overlay->subviews())
            if (part && !part->isHidden() && part->alpha() >= 0.01) seen += " " + part->className();
        seen += " ]";
    }
    return seen;
}

// What one tap brought until the next finger step.
struct TapWindow {
    std::string step;
    std::vector<std::string> requests; // sorted
    std::string screen;
};

// The sending controls of the tour, by their steps.
const char* const kSendingSteps[] = {
    "tap 投推荐票",          // the reader's and the book page's ticket sheets
    "tap-name attentionBtn", // follows on a homepage and in the fans list
    "tap 发送",              // a letter's reply
    "tap 发表",              // a review
    "tap 放入书架",          // shelving from a book's page
    "tap-name task_button_2_0", "tap-name task_button_1_2", // task claims
    "tap 收藏夹",            // the shelf a book moves to
};

class TripleTapTour : public DamagedTourTest {
protected:
    // Walks the tour up to the window of its last tap in `rows` (line numbers), tapping
    // three times at each of `rows` (or, with `triple` false, once and then waiting as
    // long as the later taps take); what each row's tap brought.
    std::map<int, TapWindow> walkTaps(const std::set<int>& rows, bool triple, std::string& failedStep)
    {
        // Each walk starts on a fresh device, as the tour does.
        const TempSandbox device;
        const auto lines = tapTourLines();
        std::string steps;
        const int last = rows.empty() ? 0 : *rows.rbegin();
        for (int number = 1; number <= static_cast<int>(lines.size()); ++number) {
            if (number > last && isFingerStep(lines[static_cast<size_t>(number - 1)])) break;
            steps += lines[static_cast<size_t>(number - 1)] + "\n";
        }
        std::map<int, TapWindow> windows;
        int open = 0; // the row whose window is open
        // Where the step's own tap went down, seen by a recogniser of the window that
        // takes no touch.
        std::optional<ui::Point> finger;
        auto watch = std::make_shared<ui::GestureRecognizer>();
        watch->shouldReceiveTouch = [&finger](ui::GestureRecognizer&, const ui::Touch& touch) {
            if (touch.phase == ui::TouchPhase::Began) finger = touch.locationInWindow;
            return false;
        };
        ScriptWalk walk;
        walk.steps = steps;
        walk.perform = [&](const std::string& step, int number, render::UIDriver& driver, render::ScriptRunner& runner) {
            auto window = driver.window();
            if (open && isFingerStep(step)) {
                windows[open].screen = screenSeen(*window);
                open = 0;
            }
            if (!rows.count(number)) return render::ScriptRunner::Result{};
            if (watch->view() != window) window->addGestureRecognizer(watch);
            finger.reset();
            auto result = runner.run(step, "tour:" + std::to_string(number));
            result.step = step;
            for (int later = 0; later < 2 && result.succeeded && finger; ++later) {
                driver.wait(0.03);
                if (triple) driver.tapAt(*finger);
                else driver.wait(0.05);
            }
            windows[number].step = step;
            open = number;
            return result;
        };
        walk.stepDone = [&](int, const std::vector<std::string>& answered, const ui::Window& window) {
            if (!open) return;
            auto& requests = windows[open].requests;
            requests.insert(requests.end(), answered.begin(), answered.end());
            std::sort(requests.begin(), requests.end());
            windows[open].screen = screenSeen(window);
        };
        const TourOutcome outcome = runScript(walk);
        failedStep = outcome.failedStep;
        return windows;
    }

    // Walks once with single taps and once with triple taps at `rows`, and compares.
    void expectTheSingleTapsOutcome(const std::set<int>& rows)
    {
        ASSERT_FALSE(rows.empty());
        std::string failed;
        const auto single = walkTaps(rows, false, failed);
        if (failed.starts_with("no demo library")) GTEST_SKIP() << failed;
        const std::string singleFailed = failed;
        // The tour walks whole in-process as in the app: a row the single taps do not
        // reach is a section this walk cannot take, and its rows would go untested.
        EXPECT_TRUE(singleFailed.empty()) << "the tour failed with single taps: " << singleFailed;
        for (int row : rows) EXPECT_TRUE(single.count(row)) << "line " << row << " was not reached with single taps";
        if (HasFailure()) return;
        const auto tripled = walkTaps(rows, true, failed);
        EXPECT_EQ(failed, singleFailed) << "three taps made a step of the tour fail";
        // The first row that differs is the fault; the rows after it walk on from there.
        for (int row : rows) {
            const auto once = single.find(row), thrice = tripled.find(row);
            ASSERT_NE(thrice, tripled.end()) << "line " << row << " was not reached with three taps";
            EXPECT_EQ(thrice->second.requests, once->second.requests)
                << "line " << row << " (" << once->second.step << "): three taps asked otherwise";
            EXPECT_EQ(thrice->second.screen, once->second.screen)
                << "line " << row << " (" << once->second.step << "): three taps left another screen";
            if (HasFailure()) break;
        }
    }
};

} // namespace

TEST_F(TripleTapTour, TheSendingControlsActOnceOnWhatTheFingerTouched)
{
    const auto lines = tapTourLines();
    ASSERT_FALSE(lines.empty()) << "no tour script";
    std::set<int> rows;
    for (size_t i = 0; i < lines.size(); ++i)
        for (const char* step : kSendingSteps)
            if (lines[i] == step) rows.insert(static_cast<int>(i + 1));
    EXPECT_GE(rows.size(), 8u) << "the tour no longer reaches its sending controls";
    expectTheSingleTapsOutcome(rows);
}

// One tap step of the tour (FOLVANE_TAPS_ROW: its line, or a range of lines);
// FOLVANE_TAPS_LIST=FILE writes the lines of every tap step, one a line; both on the
// device FOLVANE_TAPS_DEVICE names (phone unless it says tablet).
TEST_F(TripleTapTour, OneStepOfTheWholeWalk)
{
    // FOLVANE_TAPS_DEVICE=tablet walks the tour as a tablet runs it (its own steps).
    if (const char* device = std::getenv("FOLVANE_TAPS_DEVICE"); device && std::string(device) == "tablet")
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    const auto lines = tapTourLines();
    if (const char* file = std::getenv("FOLVANE_TAPS_LIST")) {
        std::ofstream out(file);
        for (size_t i = 0; i < lines.size(); ++i)
            if (isTapStep(lines[i])) out << i + 1 << "\n";
        return;
    }
    const char* row = std::getenv("FOLVANE_TAPS_ROW");
    if (!row || !*row) GTEST_SKIP() << "set FOLVANE_TAPS_ROW (./run taps walks every tap step)";
    // "LINE", or "FIRST-LAST": every tap step of those lines in one walk, a quicker look
    // whose rows after the first that differs go unjudged.
    const std::string text = row;
    const auto dash = text.find('-');
    const int first = std::atoi(text.c_str());
    const int last = dash == std::string::npos ? first : std::atoi(text.c_str() + dash + 1);
    std::set<int> rows;
    for (int line = std::max(first, 1); line <= std::min(last, static_cast<int>(lines.size())); ++line)
        if (isTapStep(lines[static_cast<size_t>(line - 1)])) rows.insert(line);
    ASSERT_TRUE(!rows.empty() && (dash != std::string::npos || rows.count(first))) << "not a tap step: " << row;
    expectTheSingleTapsOutcome(rows);
}

} // namespace test
