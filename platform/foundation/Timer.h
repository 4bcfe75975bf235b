#pragma once
// A timer on a run loop: one-shot or repeating, with a fire date that can be moved
// (to the distant past to fire at once, to the distant future to pause). A repeating
// timer that falls behind fires once and then keeps its rhythm, like the platform's.
// The loop keeps a scheduled timer alive until it is invalidated; the owner keeps
// the handle as a member so the timer ends with it.
#include "platform/foundation/Clock.h"

#include <functional>
#include <memory>
#include <mutex>

namespace ns {

class RunLoop;

enum class Repeats { No, Yes };

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    static constexpr TimeInterval distantPast = -62135596800.0;  // year 1
    static constexpr TimeInterval distantFuture = 64092211200.0; // year 4001

    // A timer first due `interval` seconds from now, added to `loop` (this thread's
    // loop when none is given).
    static std::shared_ptr<Timer> scheduledTimer(TimeInterval interval, Repeats repeats, Block block,
                                                 std::shared_ptr<RunLoop> loop = nullptr);

    // Runs the block now; a one-shot timer is then invalid.
    void fire();
    void invalidate();
    bool isValid() const;
    TimeInterval fireDate() const;
    void setFireDate(TimeInterval date);
    TimeInterval timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats == Repeats::Yes; }

    Timer(TimeInterval interval, Repeats repeats, Block block);

private:
    friend class RunLoop;
    // Called by the loop when due: moves the fire date on (or invalidates) and runs the block.
    void fireFromLoop(TimeInterval now);

    mutable std::mutex m_mutex;
    TimeInterval m_interval;
    Repeats m_repeats;
    Block m_block;
    TimeInterval m_fireDate = 0;
    bool m_valid = true;
    std::weak_ptr<RunLoop> m_loop;
};

} // namespace ns
