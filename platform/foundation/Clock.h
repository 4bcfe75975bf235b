#pragma once
// The one source of "now" for run loops, timers and dates. The app reads the system
// clock; a test installs a ManualClock and moves time by hand, so due timers fire
// and nothing sleeps.
#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>

namespace ns {

using TimeInterval = double; // seconds

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimeInterval now() const = 0; // seconds since 1970
    virtual bool isManual() const { return false; }
};

class SystemClock final : public Clock {
public:
    TimeInterval now() const override;
};

class ManualClock final : public Clock {
public:
    // 2023-11-14 22:13:20 UTC: a fixed, unremarkable moment.
    explicit ManualClock(TimeInterval start = 1'700'000'000.0) : m_now(start) {}
    TimeInterval now() const override { return m_now.load(); }
    bool isManual() const override { return true; }
    // Moves time forward and wakes every run loop so that due timers fire.
    void advance(TimeInterval seconds);
    void set(TimeInterval secondsSince1970);

private:
    std::atomic<TimeInterval> m_now;
};

// How many times a clock was moved (advance, set) or installed so far, and a wait until
// that count passes `seen` (false when `stop` was asked first): for a thread that follows
// a manual clock without polling it. The system clock runs on without being counted.
std::uint64_t clockMoves();
bool waitForClockMove(std::stop_token stop, std::uint64_t seen);

// Installs the clock every run loop and timer reads; nullptr restores the system clock.
void setClock(std::shared_ptr<Clock> clock);
std::shared_ptr<Clock> clock();
TimeInterval now();

} // namespace ns
