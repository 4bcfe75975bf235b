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
protected:
    FolvaneTest();
    ~FolvaneTest() override;

    // Runs the main loop until `done` holds; fails the test after `timeout` real seconds.
    bool runUntil(const std::function<bool()>& done, double timeout = 10);
    size_t runUntilIdle();
    // Moves the manual clock on and runs what fell due.
    void advance(double seconds);

    std::shared_ptr<ns::ManualClock> clock;
    std::shared_ptr<ns::RunLoop> loop;

private:
    static void resetInterface();
    TempSandbox m_sandbox;
};

} // namespace test
