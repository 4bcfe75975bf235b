#pragma once
// A run loop: a queue of posted work and a set of timers, run by one thread. The main
// run loop is the one the app (or a test) runs on its main thread; every UI call,
// request completion and notification of the app happens there. Other threads may
// have loops of their own (RunLoopThread). post() and addTimer() are safe from any
// thread, and so are moving and firing a timer: each wakes the loop's wait. The run
// operations belong to the loop's thread. Posted work runs first, but a due timer waits
// behind a bounded number of tasks.
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueueChecker.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ns {

class Timer;

// What a loop's thread does while the loop has nothing ready. Without one the loop sleeps
// on its own condition until work comes or its next timer is due; a window host puts one
// in place that sleeps on the display instead, so that the display's events wake the loop
// as its work does.
class RunLoopWaiter {
public:
    virtual ~RunLoopWaiter() = default;
    // The loop's thread, nothing ready: returns when woken, when the waiter has work of
    // its own, or after `seconds` (the time to the loop's next due timer, or the caller's
    // bound when none is due sooner; always above 0).
    virtual void wait(TimeInterval seconds) = 0;
    // Any thread: the loop has work (a post, a timer added or moved, a stop): a wait under
    // way, or the next one, returns soon.
    virtual void wake() = 0;
};

class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    using Task = std::function<void()>;

    // The main loop, made on first use; the thread that first asks for it (or runs it)
    // is the main thread.
    static std::shared_ptr<RunLoop> main();
    // This thread's loop: the main loop on the main thread, else one made for the thread.
    static std::shared_ptr<RunLoop> current();
    // Tests: replaces the main loop with a fresh one bound to the calling thread;
    // work and timers of the old loop are dropped.
    static void resetMain();
    static bool isMainThread();
    // Wakes every loop, so that each looks at its timers again (the clock moved).
    static void wakeAll();

    static std::shared_ptr<RunLoop> create();
    ~RunLoop();

    void post(Task task);
    void addTimer(const std::shared_ptr<Timer>& timer);

    // Runs until stop() is called.
    void run();
    void stop();
    // Runs until `done` holds (true) or `timeout` seconds of real time pass (false).
    bool runUntil(const std::function<bool()>& done, TimeInterval timeout = 10);
    // Runs posted work and due timers until nothing more is ready now. Returns the
    // number of tasks and timer fires it ran.
    size_t runUntilIdle();

    // The loop's thread: `waiter` sleeps for the loop while nothing is ready, until it is
    // replaced (nothing: the loop's own sleep again).
    void setWaiter(std::shared_ptr<RunLoopWaiter> waiter);
    // How many times the loop's own wait (no waiter set) has begun to sleep, ever (any
    // thread): a wait begun after work was handed over is one that work must wake.
    size_t waitsBegun() const;

    bool hasPendingWork() const;
    size_t timerCount() const;
    // Whether a loop other than the main one, run by a thread (a RunLoopThread), has
    // work ready or under way: a timer that fell due as a manual clock moved, say, whose
    // block has yet to hand its result to the main loop. Any thread.
    static bool busyElsewhere();

private:
    RunLoop() = default;
    friend class Timer;
    friend class RunLoopThread;
    bool runOneReady();  // one task or one due timer; false when nothing is ready
    void waitForWork(TimeInterval realDeadline);
    bool hasPendingWorkLocked() const;
    void wake();
    // Tells the waiter, if there is one, that work came.
    void wakeWaiter();
    void bindToCurrentThread();

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Task> m_tasks;
    std::vector<std::shared_ptr<Timer>> m_timers;
    bool m_stopped = false;
    bool m_woken = false;
    // Run by a RunLoopThread; and running a task or a timer's block now (see
    // busyElsewhere).
    bool m_threaded = false;
    bool m_busy = false;
    std::shared_ptr<RunLoopWaiter> m_waiter;
    size_t m_waitsBegun = 0;
    // Tasks run one after another since the due timers were last looked at.
    static constexpr size_t kMostTasksBeforeTimers = 16;
    size_t m_tasksInARow = 0;
};

// A thread that runs a run loop of its own until the object goes away.
class RunLoopThread {
public:
    explicit RunLoopThread(std::string name = {});
    ~RunLoopThread();
    RunLoopThread(const RunLoopThread&) = delete;
    RunLoopThread& operator=(const RunLoopThread&) = delete;

    const std::shared_ptr<RunLoop>& runLoop() const { return m_loop; }

private:
    std::shared_ptr<RunLoop> m_loop;
    std::thread m_thread;
};

} // namespace ns
