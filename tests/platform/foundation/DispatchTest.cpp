/*
 * Checks how work moves between threads: serial, global and main dispatch queues, delayed blocks,
 * and an operation queue that can be suspended and cancelled. In the dispatch tests the main
 * thread turns the run loop until a flag set by the work shows that it is done, with a time limit
 * so that a lost block fails the test instead of hanging it. The operation queue test needs no
 * loop and blocks until the queue is empty.
 */
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

#include "tests/support/FolvaneTest.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace ns;

namespace {

using DispatchTest = test::FolvaneTest;

TEST_F(DispatchTest, SerialQueueRunsInOrderOffTheMainThreadAndHandsBack)
{
    auto queue = DispatchQueue::serial("com.catalogue.queue");
    std::vector<int> seen;
    std::atomic<bool> offMain = true;
    bool handedBack = false;
    for (int i = 0; i < 50; ++i)
        queue->async([&, i] {
            offMain = offMain && !RunLoop::isMainThread() && queue->isCurrent();
            seen.push_back(i); // one thread: no lock needed
        });
    // Queued last, so once it has handed back, all fifty blocks before it have run and the main
    // thread can read seen without a lock. The flag is a plain bool because it is written and read
    // on the main thread.
    queue->async([&] { dispatchAsyncMain([&] { handedBack = RunLoop::isMainThread(); }); });
    EXPECT_TRUE(loop->runUntil([&] { return handedBack; }, test::kHangGuardSeconds));
    EXPECT_TRUE(offMain);
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[size_t(i)], i);
}

TEST_F(DispatchTest, GlobalQueueRunsConcurrently)
{
    // Two tasks that each wait for the other can only finish on two threads.
    std::promise<void> a, b;
    std::atomic<int> finished = 0;
    // On a single thread this block would wait for b forever and the other would never start, so
    // finished would stay at 0 until the time limit.
    DispatchQueue::global()->async([&] { a.set_value(); b.get_future().wait(); ++finished; });
    DispatchQueue::global()->async([&] { b.set_value(); a.get_future().wait(); ++finished; });
    EXPECT_TRUE(loop->runUntil([&] { return finished == 2; }, test::kHangGuardSeconds));
}

TEST_F(DispatchTest, SyncToMainRunsInlineOnMainAndWaitsFromElsewhere)
{
    int value = 0;
    dispatchSyncMain([&] { value = 1; });
    EXPECT_EQ(value, 1);

    std::atomic<bool> workerDone = false;
    std::thread worker([&] {
        dispatchSyncMain([&] { value = 2; }); // blocks until main runs it
        workerDone = true;
    });
    // The loop must turn before the join: the worker is blocked until the main thread runs its
    // block, so joining first would leave each waiting for the other.
    EXPECT_TRUE(loop->runUntil([&] { return workerDone.load(); }, test::kHangGuardSeconds));
    worker.join();
    EXPECT_EQ(value, 2);
}

TEST_F(DispatchTest, AfterFollowsTheClock)
{
    int fired = 0;
    DispatchQueue::main()->after(0.5, [&] { ++fired; });
    loop->runUntilIdle();
    // An idle loop does not move the clock, so the block is not due until advance has covered the
    // full 0.5.
    EXPECT_EQ(fired, 0);
    clock->advance(0.5);
    loop->runUntilIdle();
    EXPECT_EQ(fired, 1);

    std::atomic<bool> onSerial = false;
    auto queue = DispatchQueue::serial("later");
    queue->after(1, [&] { onSerial = queue->isCurrent(); });
    clock->advance(1);
    // The block runs on the queue's own thread, so the test waits for its flag; an idle main loop
    // would not prove that it had run.
    EXPECT_TRUE(loop->runUntil([&] { return onSerial.load(); }, test::kHangGuardSeconds));
}

TEST(OperationQueueTest, RunsOneAtATimeAndCanBeSuspendedResumedAndCancelled)
{
    OperationQueue queue("com.download.queue");
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running = 0, maxRunning = 0;

    queue.setSuspended(true);
    for (int i = 0; i < 5; ++i)
        queue.addOperationWithBlock([&, i](Operation&) {
            int now = ++running;
            maxRunning = std::max(maxRunning.load(), now);
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --running;
        });
    // Counted while suspended, so none of the five can have started and the number is exact.
    EXPECT_EQ(queue.operationCount(), 5u);
    EXPECT_TRUE(queue.isSuspended());

    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(maxRunning, 1);
    EXPECT_EQ(queue.operationCount(), 0u);

    // Cancel: the running operation sees the flag, the queued ones never run.
    std::promise<void> started;
    std::atomic<bool> sawCancel = false, queuedRan = false;
    auto blocker = std::make_shared<BlockOperation>([&](Operation& self) {
        started.set_value();
        while (!self.isCancelled()) std::this_thread::yield();
        sawCancel = true;
    });
    auto queued = std::make_shared<BlockOperation>([&](Operation&) { queuedRan = true; });
    queue.addOperation(blocker);
    queue.addOperation(queued);
    // Cancelling before the blocker has started could keep it from running at all, and sawCancel
    // would stay false. Its block ends only when it sees the flag, since cancelling does not stop
    // running code.
    started.get_future().wait();
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(queuedRan);
    EXPECT_TRUE(queued->isCancelled());
    EXPECT_TRUE(blocker->isFinished());
}

} // namespace
