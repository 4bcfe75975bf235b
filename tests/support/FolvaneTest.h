#pragma once
// The fixture most tests derive from: a fresh data root, a manual clock, a fresh main
// run loop and no observers left from an earlier test. Everything is put back when
// the test ends.
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/UIDriver.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test {

// From here on a completion dropped without running, or run twice (QMOnceFaults), at
// any moment fails the test that runs then, its fixture's end included: every test
// binary's main sets it before the first test.
void failTestsOnOnceFaults();
// From here on every whole picture a test takes of a window (a pixel probe, a screenshot)
// is also drawn frame by frame from what changed, as a host draws it, and a difference
// fails the test: a view changed what it draws without a word, and the real window would
// show it stale (render::WindowCanvas::checkFramesAgainstWholePictures). Every test
// binary's main sets it before the first test.
void failTestsOnStaleFrames();

// Closes the change journal and removes its file: the next use starts an empty one, as on
// a device that never sent a change.
void eraseChangeJournal();

class FolvaneTest : public ::testing::Test {
public:
    // What each test starts with in place of the screen routes: a test binary whose
    // tests follow the reader into other subsystems' screens installs the app's real
    // routes here (its tests may then replace single entries with recorders).
    static void setScreenRoutesInstaller(void (*installer)());

protected:
    FolvaneTest();
    ~FolvaneTest() override;

    // Runs the main loop until `done` holds, the clock standing still; fails the test
    // when it has not after `timeout` real seconds, a guard against a hang only.
    bool runUntil(const std::function<bool()>& done, double timeout = render::UIDriver::kHangGuard);
    size_t runUntilIdle();
    // Runs the main loop until nothing is under way (no HTTP request of the process but
    // those a fake server holds back until the manual clock moves on, no worker's job)
    // and nothing is ready to run: the requests a test leaves open come back (and their
    // completions run) before the objects they reach go. False only on a hang.
    bool settleRequests();
    // Lets `seconds` pass on the manual clock in small steps, the clock standing still
    // while anything is under way (see render::UIDriver::passTime): what a screen does
    // over that time happens, answers a fake server holds back until then included, and
    // no real second passes for it.
    void passTime(double seconds);
    // The same until `done` holds, for at most `seconds` of the clock; fails the test
    // when it never did.
    bool passTimeUntil(const std::function<bool()>& done, double seconds = 10);
    // Moves the manual clock on and runs what fell due.
    void advance(double seconds);

    std::shared_ptr<ns::ManualClock> clock;
    std::shared_ptr<ns::RunLoop> loop;

private:
    static void resetInterface();
    static void (*s_screenRoutesInstaller)();
    TempSandbox m_sandbox;
};

} // namespace test
