#include "server/ThreadsOnDemand.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Tasks that each hold their thread until the test lets them all go, as a connection
// held open by its client holds a server's thread.
struct TasksHeldOnThreads {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int finished = 0;
    bool released = false;

    std::function<void()> task()
    {
        return [this] {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
            ++finished;
            changed.notify_all();
        };
    }
    // Real time only as a guard against a hang: the tasks start as soon as they run.
    bool waitUntil(const int& count, int atLeast)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return count >= atLeast; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

TEST(ThreadsOnDemandTest, EveryTaskRunsAtOnceHoweverManyAreHeld)
{
    // A first burst leaves its threads waiting for work; a second, larger than they are
    // and than httplib's own pool of eight, must start every task all the same.
    std::array<TasksHeldOnThreads, 2> bursts;
    server::ThreadsOnDemand queue;
    for (int i = 0; i < 4; ++i) queue.enqueue(bursts[0].task());
    ASSERT_TRUE(bursts[0].waitUntil(bursts[0].started, 4));
    bursts[0].release();
    ASSERT_TRUE(bursts[0].waitUntil(bursts[0].finished, 4));
    for (int i = 0; i < 12; ++i) queue.enqueue(bursts[1].task());
    EXPECT_TRUE(bursts[1].waitUntil(bursts[1].started, 12)) << "only " << bursts[1].started << " of 12 tasks ran";
    bursts[1].release();
    queue.shutdown();
    EXPECT_EQ(bursts[1].finished, 12);
}

TEST(ThreadsOnDemandTest, PastItsBoundATaskWaitsForAThreadThatFinishes)
{
    constexpr int bound = static_cast<int>(server::ThreadsOnDemand::kMostThreads);
    TasksHeldOnThreads held;
    server::ThreadsOnDemand queue;
    for (int i = 0; i < bound + 5; ++i) queue.enqueue(held.task());
    EXPECT_EQ(queue.threadsStarted(), server::ThreadsOnDemand::kMostThreads);
    ASSERT_TRUE(held.waitUntil(held.started, bound));
    held.release();
    EXPECT_TRUE(held.waitUntil(held.finished, bound + 5)) << "only " << held.finished << " tasks ran";
    queue.shutdown();
}

TEST(ThreadsOnDemandTest, AThreadThatFinishedTakesTheNextTaskAndShutdownRunsWhatIsQueued)
{
    // Declared before the queue: a task may still be leaving its hold when the queue ends.
    std::array<TasksHeldOnThreads, 5> holds;
    std::atomic<int> ran = 0;
    server::ThreadsOnDemand queue;
    // One task at a time, each waited for, then a burst queued just before the end: every
    // one runs, whether a waiting thread or a new one takes it.
    for (TasksHeldOnThreads& one : holds) {
        queue.enqueue(one.task());
        ASSERT_TRUE(one.waitUntil(one.started, 1));
        one.release();
        queue.enqueue([&ran] { ++ran; });
    }
    for (int i = 0; i < 20; ++i) queue.enqueue([&ran] { ++ran; });
    queue.shutdown();
    EXPECT_EQ(ran.load(), 25);
}

} // namespace
