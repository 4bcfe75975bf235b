/*
 * Prepares SQL on the one connection it owns, binds the values and steps the statement. Both run
 * methods compare the number of placeholders with the number of values before they bind. A
 * failure, thrown by SQLiteCpp or returned as a result code, goes through one reporting method
 * that keeps its message, and the caller gets false.
 */
#include "core/db/QMDatabaseConnection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cstdio>
#include <variant>

void QMBindParams(SQLite::Statement& statement, const QMSQLParams& params)
{
    // SQLite numbers placeholders from 1, so the first value goes to index 1 and the second to 2.
    int index = 1;
    for (const QMSQLValue& value : params) {
        // `v` refers into `params` itself, so the pointers bound without a copy stay good after
        // the visit returns.
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>) {
                    // Binding an index without a value binds SQL NULL.
                    statement.bind(index);
                } else if constexpr (std::is_same_v<V, QMSQLValue::Blob>) {
                    statement.bindNoCopy(index, v.data(), static_cast<int>(v.size()));
                } else if constexpr (std::is_same_v<V, std::string>) {
                    statement.bindNoCopy(index, v);
                } else {
                    statement.bind(index, v);
                }
            },
            value.storage());
        ++index;
    }
}

QMDatabaseConnection::QMDatabaseConnection(std::unique_ptr<SQLite::Database> database)
    : m_database(std::move(database))
{
}

QMDatabaseConnection::~QMDatabaseConnection() = default;

void QMDatabaseConnection::report(const std::string& sql, const std::string& message)
{
    m_lastError = message;
    std::fprintf(stderr, "QMDataBase: %s in \"%s\"\n", message.c_str(), sql.c_str());
}

bool QMDatabaseConnection::executeUpdate(const QMSQLStatement& statement)
{
    try {
        SQLite::Statement query(*m_database, statement.sql);
        // SQLite treats an unbound placeholder as NULL, so two placeholders with one value would
        // otherwise run without an error.
        if (query.getBindParameterCount() != static_cast<int>(statement.params.size())) {
            report(statement.sql, "wrong number of bound values");
            return false;
        }
        QMBindParams(query, statement.params);
        while (true) {
            // This returns the result code instead of throwing; the catch below serves preparing
            // and binding.
            const int rc = query.tryExecuteStep();
            if (rc == SQLITE_ROW) continue;
            if (rc == SQLITE_DONE) return true;
            report(statement.sql, query.getErrorMsg());
            return false;
        }
    } catch (const std::exception& error) {
        report(statement.sql, error.what());
        return false;
    }
}

bool QMDatabaseConnection::executeQuery(const QMSQLStatement& statement,
                                        const std::function<void(QMResultSet&)>& block)
{
    std::unique_ptr<SQLite::Statement> query;
    try {
        query = std::make_unique<SQLite::Statement>(*m_database, statement.sql);
        if (query->getBindParameterCount() != static_cast<int>(statement.params.size())) {
            report(statement.sql, "wrong number of bound values");
            return false;
        }
        QMBindParams(*query, statement.params);
    } catch (const std::exception& error) {
        report(statement.sql, error.what());
        return false;
    }
    // Outside the try, so an exception from the block reaches the caller unreported. The statement
    // ends with this call, so the cursor must not be kept.
    QMResultSet results(*query);
    if (block) block(results);
    return true;
}
