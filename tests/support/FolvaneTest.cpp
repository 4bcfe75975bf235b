#include "tests/support/FolvaneTest.h"

#include "tests/support/HangGuard.h"

#include "core/db/QMDataBase.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMLoginTokenTrial.h"
#include "core/util/QMOnce.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/render/WindowCanvas.h"
#include "platform/signal/Scheduler.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"


#include <filesystem>

namespace test {

static_assert(kHangGuardSeconds == render::UIDriver::kHangGuard, "one guard against a hang for every real wait");

void (*FolvaneTest::s_screenRoutesInstaller)() = nullptr;

void FolvaneTest::setScreenRoutesInstaller(void (*installer)()) { s_screenRoutesInstaller = installer; }

FolvaneTest::FolvaneTest()
    : clock(std::make_shared<ns::ManualClock>())
{
    ns::RunLoop::resetMain();
    loop = ns::RunLoop::main();
    ns::setClock(clock);
    // Each test starts with no read of a token's trial nor expiry waiting from another.
    QMLoginTokenTrial::forget();
    QMDataBase::resetShareInstance();
    resetInterface();
    if (s_screenRoutesInstaller) s_screenRoutesInstaller();
}

FolvaneTest::~FolvaneTest()
{
    // A read still held for a login token's trial, or an expiry still waiting for other
    // requests, is a request whose caller was never told how it ended.
    EXPECT_TRUE(QMLoginTokenTrial::idle()) << "a read or an expiry still waits for a login token's trial";
    // What the test leaves is let go here, while it still runs: a completion dropped
    // with it fails this test (see failTestsOnOnceFaults), not the next one.
    QMLoginTokenTrial::forget();
    resetInterface();
    // A merge step cancelled by flag ends before the next test's data root.
    sig::Scheduler::drainBackground();
    QMDataBase::resetShareInstance();
    QMChangeJournal::forgetThisRun();
    ns::RunLoop::resetMain();
    ns::NotificationCenter::defaultCenter().removeAllObservers();
    ns::setClock(nullptr);
    loop.reset();
}

void failTestsOnStaleFrames()
{
    render::WindowCanvas::checkFramesAgainstWholePictures([](const std::string& report) { ADD_FAILURE() << report; });
}

void eraseChangeJournal()
{
    QMChangeJournal::forgetThisRun();
    std::error_code ec;
    std::filesystem::remove_all(QMChangeJournal::filePath().parent_path(), ec);
}

void failTestsOnOnceFaults()
{
    // Outside a test (between two, in a suite's set-up) gtest fails the whole binary.
    QMOnceFaults::setHandler([](QMOnceFaults::Fault fault, const QMSourcePlace& where) {
        ADD_FAILURE_AT(where.file_name(), int(where.line())) << QMOnceFaults::describe(fault, where);
    });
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

bool FolvaneTest::settleRequests()
{
    return render::UIDriver::settle();
}

void FolvaneTest::passTime(double seconds)
{
    render::UIDriver::passTime([] { return false; }, seconds);
}

bool FolvaneTest::passTimeUntil(const std::function<bool()>& done, double seconds)
{
    const bool held = render::UIDriver::passTime(done, seconds);
    EXPECT_TRUE(held) << "the condition did not hold within " << seconds << " s of the clock";
    return held;
}

void FolvaneTest::advance(double seconds)
{
    clock->advance(seconds);
    loop->runUntilIdle();
}

} // namespace test
