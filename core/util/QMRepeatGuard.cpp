#include "core/util/QMRepeatGuard.h"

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
