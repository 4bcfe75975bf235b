#include "platform/foundation/Clock.h"

#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <mutex>

namespace ns {

namespace {
std::mutex g_clockMutex;
std::shared_ptr<Clock> g_clock;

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
    while (!m_now.compare_exchange_weak(current, current + seconds)) {
    }
    RunLoop::wakeAll();
}

void ManualClock::set(TimeInterval secondsSince1970)
{
    m_now.store(secondsSince1970);
    RunLoop::wakeAll();
}

void setClock(std::shared_ptr<Clock> clock)
{
    {
        std::lock_guard lock(g_clockMutex);
        g_clock = std::move(clock);
    }
    RunLoop::wakeAll();
}

std::shared_ptr<Clock> clock()
{
    std::lock_guard lock(g_clockMutex);
    return g_clock ? g_clock : systemClock();
}

TimeInterval now()
{
    return clock()->now();
}

} // namespace ns
