#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Timer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace ns {

namespace {

std::mutex g_mainMutex;
std::shared_ptr<RunLoop> g_main;
std::thread::id g_mainThread;

thread_local std::shared_ptr<RunLoop> t_current;

std::mutex g_registryMutex;
std::vector<std::weak_ptr<RunLoop>> g_registry;

void registerLoop(const std::shared_ptr<RunLoop>& loop)
{
    std::lock_guard lock(g_registryMutex);
    std::erase_if(g_registry, [](const auto& weak) { return weak.expired(); });
    g_registry.push_back(loop);
}

double realNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::shared_ptr<RunLoop> RunLoop::create()
{
    auto loop = std::shared_ptr<RunLoop>(new RunLoop());
    registerLoop(loop);
    return loop;
}

RunLoop::~RunLoop() = default;

std::shared_ptr<RunLoop> RunLoop::main()
{
    std::lock_guard lock(g_mainMutex);
    if (!g_main) {
        g_main = create();
        g_mainThread = std::this_thread::get_id();
    }
    return g_main;
}

void RunLoop::resetMain()
{
    std::shared_ptr<RunLoop> old;
    {
        std::lock_guard lock(g_mainMutex);
        old = std::move(g_main);
        g_main = create();
        g_mainThread = std::this_thread::get_id();
    }
    if (old) {
        std::deque<Task> tasks;
        std::vector<std::shared_ptr<Timer>> timers;
        {
            std::lock_guard lock(old->m_mutex);
            tasks.swap(old->m_tasks);
            timers.swap(old->m_timers);
        }
        for (auto& timer : timers) timer->invalidate();
        // `tasks` and `timers` are released here, outside every lock.
    }
}

bool RunLoop::isMainThread()
{
    main();
    std::lock_guard lock(g_mainMutex);
    return std::this_thread::get_id() == g_mainThread;
}

std::shared_ptr<RunLoop> RunLoop::current()
{
    if (isMainThread()) return main();
    if (!t_current) t_current = create();
    return t_current;
}

void RunLoop::bindToCurrentThread()
{
    std::lock_guard lock(g_mainMutex);
    if (g_main.get() == this) g_mainThread = std::this_thread::get_id();
}

void RunLoop::wakeAll()
{
    std::vector<std::shared_ptr<RunLoop>> loops;
    {
        std::lock_guard lock(g_registryMutex);
        for (auto& weak : g_registry)
            if (auto loop = weak.lock()) loops.push_back(std::move(loop));
    }
    for (auto& loop : loops) loop->wake();
}

void RunLoop::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_cv.notify_all();
    wakeWaiter();
}

void RunLoop::wakeWaiter()
{
    std::shared_ptr<RunLoopWaiter> waiter;
    {
        std::lock_guard lock(m_mutex);
        waiter = m_waiter;
    }
    // Outside the lock: the waiter may take locks of its own that its wait holds.
    if (waiter) waiter->wake();
}

void RunLoop::setWaiter(std::shared_ptr<RunLoopWaiter> waiter)
{
    std::lock_guard lock(m_mutex);
    m_waiter = std::move(waiter);
}

size_t RunLoop::waitsBegun() const
{
    std::lock_guard lock(m_mutex);
    return m_waitsBegun;
}

void RunLoop::post(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_cv.notify_all();
    wakeWaiter();
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer)
{
    {
        std::lock_guard timerLock(timer->m_mutex);
        timer->m_loop = weak_from_this();
    }
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_timers.begin(), m_timers.end(), timer) == m_timers.end()) m_timers.push_back(timer);
    }
    // The loop's wait was bounded by the timers it knew: it looks at them again.
    wake();
}

bool RunLoop::runOneReady()
{
    Task task;
    std::shared_ptr<Timer> due;
    // What is taken here counts as under way until it has run: it was ready work up to
    // this moment, and whatever it hands to another loop is there once it has run.
    struct Busy {
        RunLoop& loop;
        bool taken = false;
        ~Busy()
        {
            if (!taken) return;
            std::lock_guard lock(loop.m_mutex);
            loop.m_busy = false;
        }
    } busy{*this};
    {
        std::lock_guard lock(m_mutex);
        // Posted work goes first, but never for ever: after a run of tasks the due timers
        // get their turn, so tasks that keep posting themselves cannot starve a timer.
        if (m_tasks.empty() || m_tasksInARow >= kMostTasksBeforeTimers) {
            std::erase_if(m_timers, [](const auto& t) { return !t->isValid(); });
            const TimeInterval now = ns::now();
            TimeInterval earliest = 0;
            for (auto& timer : m_timers) {
                TimeInterval date = timer->fireDate();
                if (date <= now && (!due || date < earliest)) {
                    due = timer;
                    earliest = date;
                }
            }
            m_tasksInARow = 0;
        }
        if (!due && !m_tasks.empty()) {
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            ++m_tasksInARow;
        }
        busy.taken = m_busy = task || due;
    }
    if (task) {
        task();
        return true;
    }
    if (due) {
        due->fireFromLoop(ns::now());
        return true;
    }
    return false;
}

void RunLoop::waitForWork(TimeInterval realDeadline)
{
    auto clock = ns::clock();
    std::unique_lock lock(m_mutex);
    if (!m_tasks.empty() || m_stopped) return;
    if (m_woken) {
        m_woken = false;
        return;
    }
    TimeInterval wait = realDeadline - realNow();
    if (!clock->isManual()) {
        // With the real clock, the next timer bounds the wait too.
        const TimeInterval now = clock->now();
        for (auto& timer : m_timers) {
            if (timer->isValid()) wait = std::min(wait, timer->fireDate() - now);
        }
    }
    if (wait <= 0) return;
    wait = std::min(wait, 3600.0);
    if (auto waiter = m_waiter) {
        // Work that comes after the lock is let go wakes the waiter (post, addTimer, wake
        // and stop tell it after they change the loop), so none is slept through.
        lock.unlock();
        waiter->wait(wait);
        lock.lock();
        m_woken = false;
        return;
    }
    ++m_waitsBegun;
    m_cv.wait_for(lock, std::chrono::duration<double>(wait),
                  [&] { return !m_tasks.empty() || m_stopped || m_woken; });
    m_woken = false;
}

void RunLoop::run()
{
    bindToCurrentThread();
    {
        std::lock_guard lock(m_mutex);
        m_stopped = false;
    }
    for (;;) {
        while (runOneReady()) {
            std::lock_guard lock(m_mutex);
            if (m_stopped) break;
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped) return;
        }
        waitForWork(realNow() + 3600);
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_cv.notify_all();
    wakeWaiter();
}

bool RunLoop::runUntil(const std::function<bool()>& done, TimeInterval timeout)
{
    bindToCurrentThread();
    const TimeInterval deadline = realNow() + timeout;
    for (;;) {
        if (done()) return true;
        bool ran = runOneReady();
        if (ran) continue;
        if (done()) return true;
        if (realNow() >= deadline) return false;
        // A condition may also change on another thread without posting here: look
        // again every few milliseconds.
        waitForWork(std::min(deadline, realNow() + 0.005));
    }
}

size_t RunLoop::runUntilIdle()
{
    bindToCurrentThread();
    // A task that posts itself again would keep the loop busy for ever; a test that
    // does that gets a bounded run instead of a hang.
    constexpr size_t kLimit = 1'000'000;
    size_t count = 0;
    while (count < kLimit && runOneReady()) ++count;
    return count;
}

bool RunLoop::hasPendingWork() const
{
    std::lock_guard lock(m_mutex);
    return hasPendingWorkLocked();
}

bool RunLoop::hasPendingWorkLocked() const
{
    if (!m_tasks.empty()) return true;
    const TimeInterval now = ns::now();
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const auto& t) { return t->isValid() && t->fireDate() <= now; });
}

bool RunLoop::busyElsewhere()
{
    std::vector<std::shared_ptr<RunLoop>> loops;
    {
        std::lock_guard lock(g_registryMutex);
        for (auto& weak : g_registry)
            if (auto loop = weak.lock()) loops.push_back(std::move(loop));
    }
    const auto mainLoop = main();
    for (const auto& loop : loops) {
        if (loop == mainLoop) continue;
        // A loop no thread runs (one made for a worker that asked for its own) holds its
        // work for ever: it is under way nowhere.
        std::lock_guard lock(loop->m_mutex);
        if (loop->m_threaded && (loop->m_busy || loop->hasPendingWorkLocked())) return true;
    }
    return false;
}

size_t RunLoop::timerCount() const
{
    std::lock_guard lock(m_mutex);
    return size_t(std::count_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->isValid(); }));
}

RunLoopThread::RunLoopThread(std::string name)
    : m_loop(RunLoop::create())
{
    const auto setThreaded = [](RunLoop& loop, bool threaded) {
        std::lock_guard lock(loop.m_mutex);
        loop.m_threaded = threaded;
    };
    setThreaded(*m_loop, true);
    m_thread = std::thread([loop = m_loop, name = std::move(name), setThreaded] {
        if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        t_current = loop;
        loop->run();
        setThreaded(*loop, false);
        t_current.reset();
    });
}

RunLoopThread::~RunLoopThread()
{
    // run() clears a stop that came before it, so a thread that has not reached run()
    // yet would miss a plain stop and never end: the stop also goes in as work.
    m_loop->post([loop = std::weak_ptr<RunLoop>(m_loop)] {
        if (auto running = loop.lock()) running->stop();
    });
    m_loop->stop();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void assertMainQueue([[maybe_unused]] const char* owner)
{
#ifndef NDEBUG
    if (RunLoop::isMainThread()) return;
    std::fprintf(stderr, "%s: main queue only, called on another thread\n", owner);
    std::abort();
#endif
}

} // namespace ns
