/*
 * Hooks SQLite's statement trace on the shared connection for the object's lifetime and stores
 * each statement's text under a mutex, for count to search and reset to clear.
 */
#include "tests/support/StatementCounter.h"

#include "core/db/QMDataBase.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace test {

namespace {

void traceWith(int (*callback)(unsigned, void*, void*, void*), void* context)
{
    const auto& queue = QMDataBase::shareInstance()->dataBaseQueue();
    if (!queue) return;
    queue->inDatabase([&](QMDatabaseConnection& db) {
        // A zero mask with a null callback turns tracing off. The destructor needs this, since
        // SQLite holds a raw pointer to the counter.
        sqlite3_trace_v2(db.database().getHandle(), callback ? SQLITE_TRACE_STMT : 0, callback, context);
    });
}

} // namespace

StatementCounter::StatementCounter()
{
    traceWith(&StatementCounter::traced, this);
}

StatementCounter::~StatementCounter()
{
    traceWith(nullptr, nullptr);
}

int StatementCounter::count(std::string_view part) const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& statement : m_statements) n += statement.find(part) != std::string::npos;
    return n;
}

void StatementCounter::reset()
{
    std::lock_guard lock(m_mutex);
    m_statements.clear();
}

int StatementCounter::traced(unsigned event, void* self, void* statement, void*)
{
    if (event != SQLITE_TRACE_STMT) return 0;
    auto* counter = static_cast<StatementCounter*>(self);
    // This is the text as prepared, with placeholders instead of bound values, so count cannot
    // find a value passed by binding.
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    std::lock_guard lock(counter->m_mutex);
    counter->m_statements.emplace_back(sql ? sql : "");
    return 0;
}

} // namespace test
