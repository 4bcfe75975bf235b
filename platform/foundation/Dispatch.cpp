/*
 * Runs tasks either on the main run loop or on threads that wait on a shared list. async() is the
 * one way in: sync() wraps it with a promise, and after() calls it when a timer fires. A
 * process-wide counter follows the tasks of the threaded queues from queueing until they have run
 * and their captures are gone; main queue tasks are not counted.
 */
#include "platform/foundation/Dispatch.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace ns {

namespace {

std::atomic<size_t> g_backgroundTasks{0};

class MainQueue final : public DispatchQueue {
public:
    MainQueue() : DispatchQueue("com.apple.main-thread") {}
    // Always posts, even from the main thread, so the task never runs inside the call.
    void async(Task task) override { RunLoop::main()->post(std::move(task)); }
    bool isCurrent() const override { return RunLoop::isMainThread(); }
};

// Threads that take tasks from one shared list: one thread for a serial queue, a few
// for the global queue. The threads end when the queue goes away; work still queued
// then is dropped.
class ThreadedQueue final : public DispatchQueue {
public:
    ThreadedQueue(std::string label, unsigned threads)
        : DispatchQueue(std::move(label))
        , m_state(std::make_shared<State>())
    {
        // Each thread captures the shared state and a copy of the label, not the queue itself,
        // because a detached thread goes on after the queue is destroyed.
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([state = m_state, name = this->label()] { work(*state, name); });
    }

    ~ThreadedQueue() override
    {
        std::deque<Task> dropped;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->stopping = true;
            // Swapping the list out lets the dropped tasks' captures be destroyed after the mutex
            // is released, since their destructors may run arbitrary code.
            dropped.swap(m_state->tasks);
        }
        m_state->cv.notify_all();
        for (auto& thread : m_threads) {
            // The last owner may let go from inside one of our own tasks.
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
        // Only tasks that never started are subtracted here; with three queued and one running,
        // this takes off 3 and the worker takes off the last when it finishes.
        g_backgroundTasks -= dropped.size();
    }

    void async(Task task) override
    {
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->stopping) return;
            m_state->tasks.push_back(std::move(task));
            // Counted while the lock is still held, so no worker can finish the task and lower the
            // unsigned counter before it was raised.
            ++g_backgroundTasks;
        }
        m_state->cv.notify_one();
    }

    bool isCurrent() const override
    {
        for (auto& thread : m_threads)
            if (thread.get_id() == std::this_thread::get_id()) return true;
        return false;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<Task> tasks;
        bool stopping = false;
    };

    static void work(State& state, const std::string& name)
    {
        // Linux limits a thread name to 15 characters plus the terminator and refuses a longer
        // one, hence the cut.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        for (;;) {
            Task task;
            {
                std::unique_lock lock(state.mutex);
                state.cv.wait(lock, [&] { return state.stopping || !state.tasks.empty(); });
                // Stopping is tested before the list, so a worker leaves without taking another
                // task. The lock ends with this block, which lets tasks queue more work while they
                // run.
                if (state.stopping) return;
                task = std::move(state.tasks.front());
                state.tasks.pop_front();
            }
            task();
            // The task's captures go before it counts as done.
            task = nullptr;
            --g_backgroundTasks;
        }
    }

    std::shared_ptr<State> m_state;
    std::vector<std::thread> m_threads;
};

} // namespace

size_t DispatchQueue::backgroundTaskCount()
{
    return g_backgroundTasks.load();
}

std::shared_ptr<DispatchQueue> DispatchQueue::main()
{
    static const auto queue = std::make_shared<MainQueue>();
    return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global()
{
    // Between 2 and 8 threads: 16 cores give 8, and an unknown core count, reported as 0, gives 2.
    static const auto queue =
        std::make_shared<ThreadedQueue>("folvane.global", std::max(2u, std::min(8u, std::thread::hardware_concurrency())));
    return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::serial(std::string label)
{
    return std::make_shared<ThreadedQueue>(std::move(label), 1);
}

void DispatchQueue::sync(Task task)
{
    // Waiting for a serial queue from its own thread would never end, so the task runs in place,
    // ahead of those already queued.
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void DispatchQueue::after(TimeInterval delay, Task task)
{
    // The timer holds the queue alive until it fires on the main run loop, then hands the task to
    // async(), so it still runs on its own queue. A delayed task enters the background count only
    // at that point. Moving the task out is fine because the timer fires once.
    auto fire = [self = shared_from_this(), task = std::move(task)](Timer&) mutable { self->async(std::move(task)); };
    Timer::scheduledTimer(delay, Repeats::No, std::move(fire), RunLoop::main());
}

void dispatchAsyncMain(DispatchQueue::Task task)
{
    DispatchQueue::main()->async(std::move(task));
}

void dispatchSyncMain(DispatchQueue::Task task)
{
    DispatchQueue::main()->sync(std::move(task));
}

} // namespace ns
