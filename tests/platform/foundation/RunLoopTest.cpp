#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include "tests/support/FolvaneTest.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace ns;

namespace {

using RunLoopTest = test::FolvaneTest;

TEST_F(RunLoopTest, PostedWorkRunsInOrderOnTheLoopThread)
{
    std::vector<int> order;
    loop->post([&] { order.push_back(1); });
    std::thread other([&] { loop->post([&] { order.push_back(2); }); });
    other.join();
    loop->post([&] {
        order.push_back(3);
        loop->post([&] { order.push_back(4); }); // work posted by work runs in the same drain
    });
    EXPECT_EQ(loop->runUntilIdle(), 4u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(RunLoop::isMainThread());
}

TEST_F(RunLoopTest, RunUntilWaitsForWorkFromAnotherThreadAndHonoursTheDeadline)
{
    std::atomic<bool> done = false;
    std::thread worker([&] { loop->post([&] { done = true; }); });
    EXPECT_TRUE(loop->runUntil([&] { return done.load(); }, test::kHangGuardSeconds));
    worker.join();

    // Nothing will ever make this true: the real-time deadline ends the run.
    EXPECT_FALSE(loop->runUntil([] { return false; }, 0.05));
}

TEST_F(RunLoopTest, TimersFollowTheManualClock)
{
    int oneShot = 0, repeating = 0;
    auto once = Timer::scheduledTimer(2, Repeats::No, [&](Timer&) { ++oneShot; });
    auto every = Timer::scheduledTimer(1, Repeats::Yes, [&](Timer&) { ++repeating; });

    loop->runUntilIdle();
    EXPECT_EQ(oneShot + repeating, 0);

    clock->advance(1);
    loop->runUntilIdle();
    EXPECT_EQ(repeating, 1);
    EXPECT_EQ(oneShot, 0);

    clock->advance(1);
    loop->runUntilIdle();
    EXPECT_EQ(repeating, 2);
    EXPECT_EQ(oneShot, 1);
    EXPECT_FALSE(once->isValid());

    // A loop that fell behind fires a repeating timer once, then keeps its rhythm.
    clock->advance(5.5);
    loop->runUntilIdle();
    EXPECT_EQ(repeating, 3);
    clock->advance(0.5);
    loop->runUntilIdle();
    EXPECT_EQ(repeating, 4);

    every->invalidate();
    clock->advance(10);
    loop->runUntilIdle();
    EXPECT_EQ(repeating, 4);
    EXPECT_EQ(loop->timerCount(), 0u);
}

TEST_F(RunLoopTest, FireDateMovesToTheDistantPastAndFuture)
{
    int ticks = 0;
    auto timer = Timer::scheduledTimer(1, Repeats::Yes, [&](Timer&) { ++ticks; });

    timer->setFireDate(Timer::distantFuture); // paused
    clock->advance(100);
    loop->runUntilIdle();
    EXPECT_EQ(ticks, 0);

    timer->setFireDate(Timer::distantPast); // at once, then every second from now
    loop->runUntilIdle();
    EXPECT_EQ(ticks, 1);
    EXPECT_DOUBLE_EQ(timer->fireDate(), clock->now() + 1);
    clock->advance(1);
    loop->runUntilIdle();
    EXPECT_EQ(ticks, 2);
    timer->invalidate();
}

TEST_F(RunLoopTest, FireByHandAndInvalidateFromTheBlock)
{
    int ticks = 0;
    auto timer = Timer::scheduledTimer(1, Repeats::Yes, [&](Timer& t) {
        if (++ticks == 2) t.invalidate();
    });
    timer->fire();
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(timer->isValid());
    clock->advance(1);
    loop->runUntilIdle();
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, ResetDropsTheOldLoopsWork)
{
    bool ran = false;
    loop->post([&] { ran = true; });
    auto timer = Timer::scheduledTimer(1, Repeats::No, [&](Timer&) { ran = true; });
    RunLoop::resetMain();
    clock->advance(2);
    RunLoop::main()->runUntilIdle();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, TimerOnAThreadOfItsOwn)
{
    RunLoopThread thread("tick");
    std::atomic<int> ticks = 0;
    std::atomic<bool> onThatThread = true;
    auto loopOfThread = thread.runLoop();
    auto timer = Timer::scheduledTimer(1, Repeats::Yes, [&](Timer&) {
        onThatThread = onThatThread && RunLoop::current() == loopOfThread && !RunLoop::isMainThread();
        // The tick hands its UI work to the main queue.
        dispatchAsyncMain([&] { ++ticks; });
    }, loopOfThread);
    clock->advance(1);
    EXPECT_TRUE(loop->runUntil([&] { return ticks == 1; }, test::kHangGuardSeconds));
    clock->advance(1);
    EXPECT_TRUE(loop->runUntil([&] { return ticks == 2; }, test::kHangGuardSeconds));
    EXPECT_TRUE(onThatThread);
    timer->invalidate();
}

// Sleeps for the loop in place of its own sleep: records what it is asked to wait, runs
// `onWait` (on the loop's thread), then waits until woken or the hang guard passes.
class RecordingWaiter : public RunLoopWaiter {
public:
    void wait(TimeInterval seconds) override
    {
        waits.push_back(seconds);
        if (onWait) onWait();
        std::unique_lock lock(m_mutex);
        if (!m_cv.wait_for(lock, test::kHangGuard, [&] { return m_woken; })) sleptThrough = true;
        m_woken = false;
    }
    void wake() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_woken = true;
        }
        m_cv.notify_all();
    }

    std::vector<TimeInterval> waits;
    std::function<void()> onWait;
    bool sleptThrough = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
};

// A loop with a waiter hands it its sleep: the time to its next due timer (with the real
// clock; the run's own bound of an hour when nothing is due sooner), never a sleep while
// work is ready; and work posted from another thread, or the loop's stop, wakes it.
TEST_F(RunLoopTest, AWaiterSleepsUntilTheNextTimerOrTheWorkThatComes)
{
    ns::setClock(std::make_shared<ns::SystemClock>());
    struct Case {
        const char* what;
        TimeInterval timer; // 0: none
        bool paused;
        TimeInterval asked;
    };
    const Case cases[] = {
        {"nothing due", 0, false, 3600},
        {"a timer in 1000 s", 1000, false, 1000},
        {"a timer paused", 10, true, 3600},
    };
    for (const auto& c : cases) {
        auto waiter = std::make_shared<RecordingWaiter>();
        loop->setWaiter(waiter);
        std::shared_ptr<Timer> timer;
        if (c.timer > 0) timer = Timer::scheduledTimer(c.timer, Repeats::No, [](Timer&) {});
        if (c.paused) timer->setFireDate(Timer::distantFuture);
        waiter->onWait = [&] { loop->stop(); };
        loop->run();
        ASSERT_EQ(waiter->waits.size(), 1u) << c.what;
        // Only the moments between the timer's making and the wait lie between the two.
        EXPECT_LE(waiter->waits[0], c.asked) << c.what;
        EXPECT_GT(waiter->waits[0], c.asked - 60) << c.what;
        EXPECT_FALSE(waiter->sleptThrough) << c.what << ": the stop woke it";
        if (timer) timer->invalidate();
    }
    ns::setClock(clock);

    // Work from another thread, while the waiter sleeps or just before: it runs.
    auto waiter = std::make_shared<RecordingWaiter>();
    loop->setWaiter(waiter);
    bool ran = false;
    std::thread poster;
    waiter->onWait = [&] {
        if (!poster.joinable()) poster = std::thread([&] { loop->post([&] { ran = true; loop->stop(); }); });
    };
    loop->run();
    poster.join();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(waiter->sleptThrough) << "the post woke the waiter";

    // Work ready before the loop runs is run with no sleep.
    waiter->waits.clear();
    loop->post([&] { loop->stop(); });
    loop->run();
    EXPECT_TRUE(waiter->waits.empty());
    loop->setWaiter(nullptr);
}

// A thread whose loop has not started running yet still ends when it goes away (many
// times over, so the stop lands before run() at least once).
TEST_F(RunLoopTest, AThreadMadeAndDroppedAtOnceEnds)
{
    auto ended = std::make_shared<std::atomic<int>>(0);
    std::promise<void> allEnded;
    auto allEndedSeen = allEnded.get_future();
    std::thread maker([ended, done = std::move(allEnded)]() mutable {
        for (int i = 0; i < 200; ++i) {
            { RunLoopThread thread; }
            ++*ended;
        }
        done.set_value();
    });
    // The limit catches a hang, not a slow machine: minutes.
    if (allEndedSeen.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        maker.detach();
        FAIL() << "a dropped thread never ended: " << ended->load() << " of 200 ended";
    }
    maker.join();
    EXPECT_EQ(ended->load(), 200);
}

// "Main queue only" is checked: the main thread passes, another thread stops the
// program with the class's name.
TEST(MainQueueAssertionTest, OnlyACallFromAnotherThreadStopsNamingTheClass)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ns::assertMainQueue("QMWebInstance");
    EXPECT_DEATH(std::thread([] { ns::assertMainQueue("QMWebInstance"); }).join(),
                 "QMWebInstance: main queue only, called on another thread");
}

} // namespace

namespace {

// Waits until `done` holds (true), or gives up at the hang guard (false).
bool waitUntil(const std::function<bool()>& done)
{
    const auto guard = std::chrono::steady_clock::now() + test::kHangGuard;
    while (!done() && std::chrono::steady_clock::now() < guard) std::this_thread::yield();
    return done();
}

bool waitFor(const std::atomic<bool>& done)
{
    return waitUntil([&] { return done.load(); });
}

// Waits until a thread's loop has run everything it was handed and has begun its own
// wait: on the manual clock only work handed to it wakes it (its wait is bounded by an
// hour of real time, not by its timers).
void letTheLoopFallAsleep(RunLoop& threadLoop)
{
    std::atomic<bool> ran = false;
    std::atomic<size_t> waitsBefore = 0;
    threadLoop.post([&] {
        waitsBefore = threadLoop.waitsBegun();
        ran = true;
    });
    ASSERT_TRUE(waitUntil([&] { return ran && threadLoop.waitsBegun() > waitsBefore; }))
        << "the loop never fell asleep";
}

} // namespace

// A loop run by a thread of its own, asleep with nothing to do, wakes for a timer added or
// moved from another thread as it does for a post: a timer due now fires.
TEST_F(RunLoopTest, ATimerAddedOrMovedFromAnotherThreadWakesTheLoopsOwnWait)
{
    enum class How { Added, Moved, AddedThenMoved };
    const struct {
        const char* what;
        How how;
    } cases[] = {
        {"a timer added due now", How::Added},
        {"a paused timer moved to now", How::Moved},
        {"a timer added paused, then moved to now", How::AddedThenMoved},
    };
    for (const auto& c : cases) {
        RunLoopThread thread("wake");
        auto threadLoop = thread.runLoop();
        std::atomic<bool> fired = false;
        std::shared_ptr<Timer> timer;
        if (c.how == How::Moved) {
            timer = Timer::scheduledTimer(1, Repeats::No, [&](Timer&) { fired = true; }, threadLoop);
            timer->setFireDate(Timer::distantFuture);
        }
        letTheLoopFallAsleep(*threadLoop);
        switch (c.how) {
        case How::Added:
            // Due now on the manual clock (a scheduled timer waits at least a moment).
            timer = std::make_shared<Timer>(1, Repeats::No, [&](Timer&) { fired = true; });
            timer->setFireDate(ns::now());
            threadLoop->addTimer(timer);
            break;
        case How::Moved: timer->setFireDate(ns::now()); break;
        case How::AddedThenMoved:
            timer = Timer::scheduledTimer(1, Repeats::No, [&](Timer&) { fired = true; }, threadLoop);
            timer->setFireDate(Timer::distantFuture);
            letTheLoopFallAsleep(*threadLoop);
            timer->setFireDate(ns::now());
            break;
        }
        EXPECT_TRUE(waitFor(fired)) << c.what << ": the loop slept through it";
        timer->invalidate();
    }
}

// A due timer gets its turn while tasks keep posting themselves: it waits behind a bounded
// number of them, not until they stop.
TEST_F(RunLoopTest, ADueTimerRunsWhileTasksKeepComing)
{
    RunLoopThread thread("busy");
    auto threadLoop = thread.runLoop();
    constexpr TimeInterval kDueIn = 0.02;
    const TimeInterval due = clock->now() + kDueIn;
    std::atomic<bool> fired = false, quit = false;
    std::atomic<long> tasksSinceDue = 0, tasksBeforeFire = -1;
    auto timer = Timer::scheduledTimer(kDueIn, Repeats::No, [&](Timer&) {
        tasksBeforeFire = tasksSinceDue.load();
        fired = true;
    }, threadLoop);
    std::function<void()> again;
    again = [&] {
        if (quit) return;
        if (ns::now() >= due) ++tasksSinceDue;
        threadLoop->post(again);
    };
    threadLoop->post(again);
    clock->advance(kDueIn);
    // The tasks never stop by themselves; the guard catches a timer that never gets its turn.
    waitFor(fired);
    quit = true;
    // Twice: the task under way when the tasks were told to stop may post one more.
    letTheLoopFallAsleep(*threadLoop);
    letTheLoopFallAsleep(*threadLoop);
    EXPECT_TRUE(fired) << "the due timer waited behind " << tasksSinceDue.load() << " tasks and never ran";
    if (fired) {
        EXPECT_LE(tasksBeforeFire.load(), 64) << "tasks run while the timer was due";
    }
    timer->invalidate();
}
