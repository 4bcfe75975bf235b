#pragma once
// The app's one database: "person.db" in the caches folder, one connection behind
// one database queue (QMDatabaseQueue), and the statement and record operations
// every data-access class is built on. Values always travel as bound parameters;
// table and column names come from field lists and the table-name map. Any
// thread: each operation runs its statements as one block of the queue and waits
// for it. Operations are never started from inside another operation's block.
//
// When the file cannot be opened the object holds no queue: queries give no rows
// and no record, updates report false and nothing is created.
#include "core/db/CoreModel.h"
#include "core/db/QMDatabaseQueue.h"
#include "core/db/QMResultSet.h"
#include "core/db/QMSQLStatement.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMDataBase;

// The shared database at one moment: which object it was and how many rows it had
// written. Two equal marks mean nothing was written between them, so what a query
// read at the first is still what it would read at the second: the answer of a costly
// query is kept for as long as the mark stays the same. Main thread or any, cheap (no
// statement runs).
class QMDataBaseMark {
public:
    static QMDataBaseMark now();
    bool operator==(const QMDataBaseMark& other) const;

private:
    std::weak_ptr<QMDataBase> m_database;
    std::uint64_t m_changes = 0;
    bool m_taken = false;
};

class QMDataBase {
public:
    static constexpr std::string_view kDataBaseFileName = "person.db";

    // The one database object; the first call opens the file under the current
    // data root.
    static std::shared_ptr<QMDataBase> shareInstance();
    // Drops the shared object (its connection closes when the last holder lets go);
    // the next shareInstance() opens the file under the data root of that moment.
    static void resetShareInstance();
    static std::filesystem::path dataBasePath();

    // A database on `queue` (nullptr: a database that is not open).
    explicit QMDataBase(std::shared_ptr<QMDatabaseQueue> queue);

    const std::shared_ptr<QMDatabaseQueue>& dataBaseQueue() const { return m_queue; }
    bool isOpen() const { return m_queue != nullptr; }
    // Rows this database has written through its connection since it was opened
    // (inserts, updates and deletes, rolled back or not; 0 when not open). The app writes
    // its database through this object only: while the count stands still, what a query
    // read is still so (see QMDataBaseMark).
    std::uint64_t changeCount();

    // Creates or extends the ten record tables (and the message senders' table)
    // in their fixed order. Once per process, at start-up, on the main thread.
    void creatTable();

    // The table's column names in table order ("PRAGMA table_info").
    std::vector<std::string> executeQueryColumnsInTable(std::string_view tableName);

    // --- queries -----------------------------------------------------------
    // One record per row, in row order; nested records looked up by modelId.
    std::vector<std::shared_ptr<CoreModel>> queryListWithSQL(const QMSQLStatement& query, const QMModelClass& cls);
    // The record of the LAST row, or none.
    std::shared_ptr<CoreModel> queryWithSQL(const QMSQLStatement& query, const QMModelClass& cls);
    // The stored row that `record` (read from an answer) rewrites: the row of its
    // class's table whose row key (QMModelClass::rowKey) holds the record's values;
    // none when the class has no row key or table, a key field holds nothing, no such
    // row is stored, or the calling thread is inside one of the queue's blocks.
    std::shared_ptr<CoreModel> heldRecord(const CoreModel& record);
    // Runs the query and hands its cursor to `resultBlock` inside the queue's
    // block; without a block the query does not run. The block must not start
    // another database operation.
    void queryWithSQL(const QMSQLStatement& query, const std::function<void(QMResultSet&)>& resultBlock);
    // A fresh record of `cls` from the cursor's row; every nested field of the
    // class is added to `nestedFields` once.
    static std::shared_ptr<CoreModel> convertResultSet(const QMResultSet& resultSet, const QMModelClass& cls,
                                                       std::vector<const QMField*>& nestedFields);
    // Whether a field of this kind has a column.
    static bool checkPropertyCode(QMFieldKind kind);

    // --- statements --------------------------------------------------------
    bool updateInDatabsaeWithSQL(const QMSQLStatement& statement);
    // One after another in one block, each committed on its own; a failure does
    // not stop the others. True when all succeeded.
    bool updateInDatabsaeWithSQLS(const QMSQLStatementList& statements);
    // Inside a transaction; true when it ran and committed.
    bool updateInTransactionWithSQL(const QMSQLStatement& statement);
    // All inside one transaction: every statement runs, and if any failed the whole
    // transaction is rolled back. True when committed.
    bool updateInTransactionWithSQLS(const QMSQLStatementList& statements);
    // Runs `block` inside one transaction; rolled back when it sets `rollback`.
    bool inTransaction(const std::function<void(QMDatabaseConnection&, bool& rollback)>& block);

    // --- records -----------------------------------------------------------
    // Writes the record with "REPLACE INTO" into `tableName`; each nested record
    // first gets the holder's modelId and is written into its class's table. A
    // missing text is stored as "(null)". True when every write succeeded.
    bool updateInDatabsaeWithItem(const CoreModel& item, std::string_view tableName);
    // The "REPLACE INTO" statements of the record (nested records first, each
    // given the holder's modelId), tables from the name map; not run.
    QMSQLStatementList sqlForUpdateCoreModel(const CoreModel& item);
    // Rewrites the columns of the rows matching `where` (SQL with "?" and its
    // values) from the record; nested records are rewritten first by modelId.
    bool updateSqlFromItem(const CoreModel& item, const QMSQLStatement& where, std::string_view tableName);
    // updateInDatabsaeWithItem for each record, in order, each on its own.
    void updateInTransactionWithArray(const std::vector<std::shared_ptr<CoreModel>>& items,
                                      std::string_view tableName);
    // Empties the table and, when that succeeded, the tables of the class's
    // nested fields (wholly).
    bool deleteTableWith(std::string_view tableName, const QMModelClass& cls);
    bool deleteModelWithModelId(std::int64_t modelId, std::string_view tableName);

    // The column list, the "?" list and the values of one record's own row.
    struct RowValues {
        std::string columns;
        std::string placeholders;
        QMSQLParams params;
    };
    static RowValues rowValues(const CoreModel& item);
    // "REPLACE INTO" of the record's own row only, nothing when it has no column.
    static std::optional<QMSQLStatement> replaceStatement(const CoreModel& item, std::string_view tableName);

private:
    void lookUpNested(const std::vector<std::shared_ptr<CoreModel>>& records,
                      const std::vector<const QMField*>& nestedFields);

    std::shared_ptr<QMDatabaseQueue> m_queue;
};
