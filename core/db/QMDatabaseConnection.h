#pragma once
// One open SQLite connection and the two things done with it: run a statement
// with its bound values, or run a query and hand its cursor to a block. Errors are
// printed with the statement's text (never its values) and reported as false.
// Reached only through QMDatabaseQueue, one block at a time.
#include "core/db/QMResultSet.h"
#include "core/db/QMSQLStatement.h"

#include <functional>
#include <memory>
#include <string>

namespace SQLite {
class Database;
class Statement;
}

// Binds `params` to the statement's "?" in order. Texts and blobs are bound in place:
// `params` must outlive the statement's steps.
void QMBindParams(SQLite::Statement& statement, const QMSQLParams& params);

class QMDatabaseConnection {
public:
    explicit QMDatabaseConnection(std::unique_ptr<SQLite::Database> database);
    ~QMDatabaseConnection();
    QMDatabaseConnection(const QMDatabaseConnection&) = delete;
    QMDatabaseConnection& operator=(const QMDatabaseConnection&) = delete;

    // Runs the statement to its end (rows it returns are skipped); true on success.
    bool executeUpdate(const QMSQLStatement& statement);
    // Runs the query; `block` steps through the rows with next(). False when the
    // statement could not be prepared or bound (the block then does not run).
    bool executeQuery(const QMSQLStatement& statement, const std::function<void(QMResultSet&)>& block);

    // The message of the last failure on this connection ("" when none yet).
    const std::string& lastErrorMessage() const { return m_lastError; }
    SQLite::Database& database() { return *m_database; }

private:
    void report(const std::string& sql, const std::string& message);

    std::unique_ptr<SQLite::Database> m_database;
    std::string m_lastError;
};
