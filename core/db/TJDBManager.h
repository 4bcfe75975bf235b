#pragma once
// Signal-style database access: the statements and row mapping of QMDataBase on a
// connection of its own, each operation a cold signal that does its work when
// subscribed (on the subscriber's thread), sends one value and completes. It also
// reads and writes the message table of versions before "1.1.3", whose rows held
// the sender's fields themselves. The app does its database work through
// QMDataBase; this object is made only on request.
//
// Values a subscriber receives inside a database block (the cursor of
// queryWithSQL) are valid only during that next-block, which must not start
// another operation of this object.
#include "core/db/CoreModel.h"
#include "core/db/QMDatabaseQueue.h"
#include "core/db/QMSQLStatement.h"
#include "platform/signal/Signal.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TJDBManager : public std::enable_shared_from_this<TJDBManager> {
public:
    static constexpr const char* kErrorDomain = "TJDBManager";
    enum ErrorCode : std::int64_t { kNoColumns = 1, kUnstorableField = 2, kNotOpen = 3 };

    // The shared object, with a second connection to the database file.
    static std::shared_ptr<TJDBManager> shareInstance();
    static void resetShareInstance();

    explicit TJDBManager(std::shared_ptr<QMDatabaseQueue> queue);
    const std::shared_ptr<QMDatabaseQueue>& dataBaseQueue() const { return m_queue; }

    // The cursor itself, delivered inside the database block.
    sig::Signal<QMResultSet*> queryWithSQL(const QMSQLStatement& query);
    sig::Signal<std::vector<std::shared_ptr<CoreModel>>> queryListWithSQL(const QMSQLStatement& query,
                                                                          const QMModelClass& cls);
    // The record of the last row; an empty pointer when there is none.
    sig::Signal<std::shared_ptr<CoreModel>> queryWithSQL(const QMSQLStatement& query, const QMModelClass& cls);
    sig::Signal<bool> updateInDatabsaeWithSQL(const QMSQLStatement& statement);
    // In order, stopping at the first failure; true for an empty list.
    sig::Signal<bool> updateInDatabsaeWithSQLS(const QMSQLStatementList& statements);
    sig::Signal<bool> updateInTransactionWithSQL(const QMSQLStatement& statement);
    // In one transaction, stopping at the first failure; a failure rolls back all.
    sig::Signal<bool> updateInTransactionWithSQLS(const QMSQLStatementList& statements);
    // Writes the record (nested records first); ends with an error when the class
    // has a field that is neither storable nor nested.
    sig::Signal<bool> updateInDatabsaeWithItem(std::shared_ptr<const CoreModel> item, const std::string& tableName);
    // Every record (and its nested records) in one transaction, all or nothing.
    sig::Signal<bool> updateInTransactionWithArray(std::vector<std::shared_ptr<CoreModel>> items,
                                                   const std::string& tableName);
    // Column names; an error when the table has none (missing table).
    sig::Signal<std::vector<std::string>> executeQueryColumnsInTable(const std::string& tableName);
    // Empties the nested tables, then the table; false when any failed.
    sig::Signal<bool> deleteTableWith(const std::string& tableName, const QMModelClass& cls);
    sig::Signal<bool> deleteModelWithModelId(std::int64_t modelId, const std::string& tableName);

    static bool checkPropertyCode(QMFieldKind kind);
    // A record from the row; for the old message table the nested sender is read
    // from the same row, otherwise nested fields go to `nestedFields`.
    std::shared_ptr<CoreModel> convertResultSet(const QMResultSet& resultSet, const QMModelClass& cls,
                                                std::vector<const QMField*>& nestedFields);

private:
    // Whether records of `cls` keep their senders in their own rows.
    static bool usesOldMessageLayout(const QMModelClass& cls);
    std::vector<std::shared_ptr<CoreModel>> query(const QMSQLStatement& statement, const QMModelClass& cls);
    QMSQLStatementList statementsForItem(const CoreModel& item, const std::string& tableName);
    bool run(const QMSQLStatement& statement);

    std::shared_ptr<QMDatabaseQueue> m_queue;
};
