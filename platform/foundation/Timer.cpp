#include "platform/foundation/Timer.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>

namespace ns {

// The platform refuses intervals below a tenth of a millisecond; so do we, which
// also keeps a zero-interval repeating timer from spinning.
constexpr TimeInterval kMinimumInterval = 0.0001;

Timer::Timer(TimeInterval interval, Repeats repeats, Block block)
    : m_interval(std::max(interval, kMinimumInterval))
    , m_repeats(repeats)
    , m_block(std::move(block))
{
}

std::shared_ptr<Timer> Timer::scheduledTimer(TimeInterval interval, Repeats repeats, Block block,
                                             std::shared_ptr<RunLoop> loop)
{
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block));
    timer->m_fireDate = ns::now() + timer->m_interval;
    (loop ? loop : RunLoop::current())->addTimer(timer);
    return timer;
}

void Timer::fire()
{
    Block block;
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid) return;
        loop = m_loop.lock();
        block = m_block;
        if (m_repeats == Repeats::No) {
            m_valid = false;
            m_block = nullptr;
        }
    }
    if (block) block(*this);
    // Fired by hand, perhaps from another thread: its loop looks at its timers again, as
    // for a post.
    if (loop) loop->wake();
}

void Timer::fireFromLoop(TimeInterval now)
{
    Block block;
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid || m_fireDate > now) return;
        block = m_block;
        if (m_repeats == Repeats::No) {
            m_valid = false;
            m_block = nullptr;
        } else {
            // Missed beats are not replayed: the next fire date is the first beat after now.
            TimeInterval behind = now - m_fireDate;
            TimeInterval beats = std::floor(behind / m_interval) + 1;
            m_fireDate = (m_fireDate <= distantPast / 2) ? now + m_interval : m_fireDate + beats * m_interval;
        }
    }
    if (block) block(*this);
}

void Timer::invalidate()
{
    Block dropped;
    {
        std::lock_guard lock(m_mutex);
        m_valid = false;
        dropped = std::move(m_block); // released outside the lock: it may own the timer's owner
        m_block = nullptr;
    }
}

bool Timer::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_valid;
}

TimeInterval Timer::fireDate() const
{
    std::lock_guard lock(m_mutex);
    return m_fireDate;
}

void Timer::setFireDate(TimeInterval date)
{
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(m_mutex);
        m_fireDate = date;
        loop = m_loop.lock();
    }
    if (loop) loop->wake();
}

} // namespace ns
