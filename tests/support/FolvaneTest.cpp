#include "tests/support/FolvaneTest.h"

#include "core/db/QMDataBase.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HTTPTask.h"
#include "platform/signal/Scheduler.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/FakeBookServer.h"

#include <algorithm>
#include <chrono>

namespace test {

void (*FolvaneTest::s_screenRoutesInstaller)() = nullptr;

void FolvaneTest::setScreenRoutesInstaller(void (*installer)()) { s_screenRoutesInstaller = installer; }

FolvaneTest::FolvaneTest()
    : clock(std::make_shared<ns::ManualClock>())
{
    ns::RunLoop::resetMain();
    loop = ns::RunLoop::main();
    ns::setClock(clock);
    QMDataBase::resetShareInstance();
    resetInterface();
    if (s_screenRoutesInstaller) s_screenRoutesInstaller();
}

FolvaneTest::~FolvaneTest()
{
    resetInterface();
    // A merge step cancelled by flag ends before the next test's data root.
    sig::Scheduler::drainBackground();
    QMDataBase::resetShareInstance();
    ns::RunLoop::resetMain();
    ns::NotificationCenter::defaultCenter().removeAllObservers();
    ns::setClock(nullptr);
}

// The keyboard, the animator, the key window and the image cache are process-wide,
// like the platform's.
void FolvaneTest::resetInterface()
{
    ui::Keyboard::shared().reset();
    ui::Animator::shared().reset();
    ui::AlertController::dismissAll();
    ui::Application::shared().reset();
    ui::Window::resetKeyWindow();
    ui::ImageLoader::setShared(nullptr);
}

bool FolvaneTest::runUntil(const std::function<bool()>& done, double timeout)
{
    bool held = loop->runUntil(done, timeout);
    EXPECT_TRUE(held) << "the condition did not hold within " << timeout << " s";
    return held;
}

size_t FolvaneTest::runUntilIdle()
{
    return loop->runUntilIdle();
}

bool FolvaneTest::settleRequests(double timeout)
{
    return loop->runUntil(
        [this] {
            return net::HTTPTask::openCount() <= FakeBookServer::answersHeldByClock() && !loop->hasPendingWork();
        },
        timeout);
}

void FolvaneTest::passTime(double seconds, double timeout)
{
    stepClock([] { return false; }, seconds, timeout);
}

bool FolvaneTest::passTimeUntil(const std::function<bool()>& done, double seconds, double timeout)
{
    const bool held = stepClock(done, seconds, timeout);
    EXPECT_TRUE(held) << "the condition did not hold within " << seconds << " s of the clock";
    return held;
}

bool FolvaneTest::stepClock(const std::function<bool()>& done, double seconds, double timeout)
{
    constexpr double kStep = 0.05;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    const auto settleInTime = [&] {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left > 0)
            settleRequests(left);
        else
            loop->runUntilIdle();
    };
    settleInTime();
    if (done()) return true;
    while (seconds > 0) {
        const double step = std::min(seconds, kStep);
        clock->advance(step);
        settleInTime();
        if (done()) return true;
        seconds -= step;
    }
    return false;
}

void FolvaneTest::advance(double seconds)
{
    clock->advance(seconds);
    loop->runUntilIdle();
}

} // namespace test
