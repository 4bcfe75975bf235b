#pragma once
// The fixture most tests derive from: a fresh data root, a manual clock, a fresh main
// run loop and no observers left from an earlier test. Everything is put back when
// the test ends.
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test {

class FolvaneTest : public ::testing::Test {
public:
    // What each test starts with in place of the screen routes: a test binary whose
    // tests follow the reader into other subsystems' screens installs the app's real
    // routes here (its tests may then replace single entries with recorders).
    static void setScreenRoutesInstaller(void (*installer)());

protected:
    FolvaneTest();
    ~FolvaneTest() override;

    // Runs the main loop until `done` holds; fails the test after `timeout` real seconds.
    bool runUntil(const std::function<bool()>& done, double timeout = 10);
    size_t runUntilIdle();
    // Runs the main loop until no HTTP request of the process is under way (but those a
    // fake server holds back until the manual clock moves on) and nothing is ready to
    // run, for at most `timeout` real seconds: the requests a test leaves open come back
    // (and their completions run) before the objects they reach go.
    bool settleRequests(double timeout = 10);
    // Lets `seconds` pass on the manual clock in small steps, calling settleRequests() after each (all
    // the steps together wait at most `timeout` real seconds for requests): what a
    // screen does over that time happens, answers a fake server holds back until then
    // included, and no real second passes for it.
    void passTime(double seconds, double timeout = 10);
    // The same until `done` holds, for at most `seconds` of the clock; fails the test
    // when it never did.
    bool passTimeUntil(const std::function<bool()>& done, double seconds = 10, double timeout = 10);
    // Moves the manual clock on and runs what fell due.
    void advance(double seconds);

    std::shared_ptr<ns::ManualClock> clock;
    std::shared_ptr<ns::RunLoop> loop;

private:
    static void resetInterface();
    static void (*s_screenRoutesInstaller)();
    bool stepClock(const std::function<bool()>& done, double seconds, double timeout);
    TempSandbox m_sandbox;
};

} // namespace test
