/*
 * Exercises the main-thread and background schedulers and the two signal operators that use them,
 * deliverOn and subscribeOn. Blocks meant for the main thread wait until the test pumps the loop:
 * runUntilIdle serves for work already queued, runUntil for when another thread still has to
 * answer. Delays follow the fixture's manual clock, so nothing here sleeps. The later tests show
 * which thread does the work, which one gets the result, and what a dispose at each stage
 * prevents.
 */
#include "platform/foundation/Dispatch.h"
#include "platform/signal/Scheduler.h"
#include "platform/signal/Signal.h"

#include "tests/platform/signal/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace sig;
using namespace sigtest;
using json = nlohmann::json;

namespace {

class SchedulerTest : public SignalFixture {};

} // namespace

TEST_F(SchedulerTest, MainThreadSchedulerRunsLaterOnTheMainLoop)
{
    bool ran = false;
    Scheduler::mainThread()->schedule([&] { ran = ns::RunLoop::isMainThread(); });
    EXPECT_FALSE(ran); // never inside the caller's call
    runUntilIdle();
    EXPECT_TRUE(ran);
}

TEST_F(SchedulerTest, BackgroundSchedulerRunsBlocksOneAfterAnotherInOrderOffMain)
{
    auto background = Scheduler::background();
    std::vector<int> order; // one thread runs them all: no lock needed
    std::atomic<bool> offMain = true;
    bool done = false;
    for (int i = 0; i < 100; ++i)
        background->schedule([&, i] {
            // A load followed by a store, not one atomic step. No update is lost, because only
            // these blocks write the flag and they run one after another.
            offMain = offMain && !ns::RunLoop::isMainThread() && background->isCurrent();
            order.push_back(i);
        });
    // Scheduled last, so once `done` is set on main the hundred blocks before it have finished.
    // This is also what lets the main thread read `order` without a lock.
    background->schedule([&] { ns::dispatchAsyncMain([&] { done = true; }); });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(offMain);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
}

TEST_F(SchedulerTest, ABlockDisposedBeforeItsTurnNeverRunsAndIsLetGo)
{
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    bool ran = false;
    // Moved in so that the scheduled block is the only owner. The weak pointer then shows that
    // dispose drops the block at once, before the loop gets to it.
    Disposable scheduled = Scheduler::mainThread()->schedule([&ran, held = std::move(held)] { ran = true; });
    scheduled.dispose();
    EXPECT_TRUE(watch.expired());
    runUntilIdle();
    EXPECT_FALSE(ran);
}

TEST_F(SchedulerTest, AfterDelayFollowsTheManualClock)
{
    int fired = 0, cancelled = 0;
    Scheduler::mainThread()->afterDelay(0.1, [&] { ++fired; });
    Disposable stopped = Scheduler::mainThread()->afterDelay(0.1, [&] { ++cancelled; });
    runUntilIdle();
    EXPECT_EQ(fired, 0);
    // Half of the 0.1 delay, so nothing is due yet. The second 0.05 below brings the clock to 0.1,
    // and by then the other block has been disposed.
    clock->advance(0.05);
    runUntilIdle();
    EXPECT_EQ(fired, 0);
    stopped.dispose();
    clock->advance(0.05);
    runUntilIdle();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
}

TEST_F(SchedulerTest, DeliverOnMainBringsBackgroundSendsToTheMainThreadInOrder)
{
    auto signal = Signal<int>::create([](const std::shared_ptr<Subscriber<int>>& s) {
        // The values are sent from a global queue, so without deliverOn the recorder would note
        // deliveries off the main thread.
        ns::DispatchQueue::global()->async([s] {
            for (int i = 1; i <= 5; ++i) s->sendNext(i);
            s->sendCompleted();
        });
        return Disposable();
    });
    Recorder<int> recorder;
    recorder.subscribe(signal.deliverOn(Scheduler::mainThread()));
    // Waiting for the end is enough to have all five values, since the completion passes through
    // the same scheduler behind them.
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(recorder.completions(), 1);
    EXPECT_TRUE(recorder.allOnMain());
}

TEST_F(SchedulerTest, DisposingDropsEventsStillWaitingForTheScheduler)
{
    Recorder<int> recorder;
    // just sends its value and completion during subscribe, so both are already waiting for the
    // main loop when the dispose comes, and it must still drop them.
    Disposable subscription = recorder.subscribe(Signal<int>::just(1).deliverOn(Scheduler::mainThread()));
    subscription.dispose();
    runUntilIdle();
    EXPECT_TRUE(recorder.values().empty());
    EXPECT_FALSE(recorder.ended());
}

TEST_F(SchedulerTest, SubscribeOnStartsTheWorkOnTheScheduler)
{
    std::atomic<bool> workOnBackground = false;
    auto signal = Signal<int>::create([&](const std::shared_ptr<Subscriber<int>>& s) {
        // Written on the background thread while the main thread waits in runUntil, hence the
        // atomic.
        workOnBackground = Scheduler::background()->isCurrent();
        s->sendNext(1);
        s->sendCompleted();
        return Disposable();
    });
    Recorder<int> recorder;
    // subscribeOn decides where the creation block runs and deliverOn where the events arrive. The
    // two thread checks at the end cover one operator each.
    recorder.subscribe(signal.subscribeOn(Scheduler::background()).deliverOn(Scheduler::mainThread()));
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_TRUE(workOnBackground);
    EXPECT_EQ(recorder.values(), std::vector<int>{1});
    EXPECT_TRUE(recorder.allOnMain());
}

TEST_F(SchedulerTest, SubscribeOnDisposedBeforeItStartsNeverStartsTheWork)
{
    int started = 0;
    auto signal = Signal<int>::create([&](const std::shared_ptr<Subscriber<int>>&) {
        ++started;
        return Disposable();
    });
    // subscribeOn only queues the subscription, so a dispose before the loop runs leaves the
    // creation block uncalled.
    Disposable subscription = signal.subscribeOn(Scheduler::mainThread()).subscribeNext([](int) {});
    subscription.dispose();
    runUntilIdle();
    EXPECT_EQ(started, 0);

    // Started, then disposed: the work beneath is cancelled.
    Pending<int> request;
    Disposable running = request.signal().subscribeOn(Scheduler::mainThread()).subscribeNext([](int) {});
    // The subscription reaches `request` only when the loop runs. The count of 1 confirms that,
    // and makes sure cancelled(0) has an entry to look at.
    runUntilIdle();
    ASSERT_EQ(request.count(), 1u);
    running.dispose();
    EXPECT_EQ(request.cancelled(0), 1);
}

// The shape of the per-volume catalogue step: the answer arrives on main, the merge
// runs on the background scheduler, the result goes on on main; volumes one after
// another.
TEST_F(SchedulerTest, MergeOnBackgroundThenContinueOnMain)
{
    // Filled only by the map block on the background scheduler. The main thread reads it after the
    // third result has arrived, when no merge is running any more.
    std::vector<std::string> merged;
    std::atomic<bool> mergedOffMain = true;
    std::vector<int> continued;
    bool allOnMain = true;
    // Held in a std::function and captured by reference so that the lambda can call itself. It has
    // to outlive every round, which it does because the test waits for the third result before
    // leaving.
    std::function<void(int)> step = [&](int volume) {
        // Ends the chain: volumes 0, 1 and 2 run, and the call with 3 subscribes to nothing.
        if (volume == 3) return;
        Signal<int>::just(volume)
            .deliverOn(Scheduler::background())
            .map([&](const int& v) {
                mergedOffMain = mergedOffMain && Scheduler::background()->isCurrent();
                merged.push_back("volume " + std::to_string(v)); // one volume at a time
                return v;
            })
            .deliverOn(Scheduler::mainThread())
            .subscribeNext([&](const int& v) {
                allOnMain = allOnMain && ns::RunLoop::isMainThread();
                continued.push_back(v);
                // The next volume starts only from the result of the one before, so no two merges
                // overlap and `merged` needs no lock.
                step(v + 1);
            });
    };
    step(0);
    ASSERT_TRUE(runUntil([&] { return continued.size() == 3; }));
    EXPECT_TRUE(mergedOffMain);
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(merged, (std::vector<std::string>{"volume 0", "volume 1", "volume 2"}));
    EXPECT_EQ(continued, (std::vector<int>{0, 1, 2}));
}
