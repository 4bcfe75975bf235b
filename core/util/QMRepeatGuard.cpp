/*
 * Keeps a set of started intents that refuses repeats, and a map of paces that spaces out
 * reactions; settling erases the entry, so the next call starts afresh.
 */
#include "core/util/QMRepeatGuard.h"

#include <algorithm>

bool QMRepeatGuard::tryStart(const std::string& intent)
{
    return m_run.insert(intent).second;
}

bool QMRepeatGuard::hasRun(const std::string& intent) const
{
    return m_run.count(intent) > 0;
}

void QMRepeatGuard::settle(const std::string& intent)
{
    m_run.erase(intent);
}

void QMRepeatGuard::settleAll()
{
    m_run.clear();
}

double QMReactionPace::delayFor(const std::string& kind, double now)
{
    const auto found = m_paces.find(kind);
    if (found == m_paces.end()) {
        m_paces[kind] = Pace{now, kFirstWait};
        return 0;
    }
    Pace& pace = found->second;
    // After a first run at 100, a call at 101 gives max(101, 100 + 2) = 102, a delay of 1; another
    // at 101 gives 102 + 4 = 106, a delay of 5.
    const double runAt = std::max(now, pace.lastRun + pace.wait);
    pace.lastRun = runAt;
    pace.wait = std::min(pace.wait * 2, kLongestWait);
    return runAt - now;
}

void QMReactionPace::settleAll()
{
    m_paces.clear();
}

void QMReactionPace::settle(const std::string& kind)
{
    m_paces.erase(kind);
}
