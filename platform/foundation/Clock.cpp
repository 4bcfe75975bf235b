/*
 * Keeps the installed clock and a count of its moves, each behind a mutex of its own. Every change
 * stores the new time or clock first, then raises the count and wakes the run loops, so whoever is
 * woken reads the new time.
 */
#include "platform/foundation/Clock.h"

#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ns {

namespace {
std::mutex g_clockMutex;
std::shared_ptr<Clock> g_clock;

std::mutex g_movesMutex;
std::condition_variable_any g_moved;
std::uint64_t g_moves = 0;

void noteMove()
{
    {
        // Counting under the mutex keeps a waiter from missing a move between testing the count
        // and going to sleep.
        std::lock_guard lock(g_movesMutex);
        ++g_moves;
    }
    g_moved.notify_all();
}

std::shared_ptr<Clock> systemClock()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}
} // namespace

TimeInterval SystemClock::now() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void ManualClock::advance(TimeInterval seconds)
{
    TimeInterval current = m_now.load();
    // A failed exchange reloads current, so concurrent advances add up: 5 and 3 from 100 give 108.
    while (!m_now.compare_exchange_weak(current, current + seconds)) {
    }
    noteMove();
    RunLoop::wakeAll();
}

void ManualClock::set(TimeInterval secondsSince1970)
{
    m_now.store(secondsSince1970);
    noteMove();
    RunLoop::wakeAll();
}

void setClock(std::shared_ptr<Clock> clock)
{
    {
        std::lock_guard lock(g_clockMutex);
        g_clock = std::move(clock);
    }
    noteMove();
    RunLoop::wakeAll();
}

std::uint64_t clockMoves()
{
    std::lock_guard lock(g_movesMutex);
    return g_moves;
}

bool waitForClockMove(std::stop_token stop, std::uint64_t seen)
{
    std::unique_lock lock(g_movesMutex);
    // Returns at once if the count already differs from seen; a stop request ends the wait with
    // false only while it is still equal.
    return g_moved.wait(lock, stop, [&] { return g_moves != seen; });
}

std::shared_ptr<Clock> clock()
{
    std::lock_guard lock(g_clockMutex);
    // The caller gets shared ownership, so a clock replaced meanwhile lives until its use ends.
    return g_clock ? g_clock : systemClock();
}

TimeInterval now()
{
    return clock()->now();
}

} // namespace ns
