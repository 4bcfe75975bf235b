/*
 * Reads and writes records through the database queue and delivers the results as signals whose
 * work starts on subscription. Reads convert rows inside the queue block, then load nested records
 * from their own tables by modelId. Writes turn a record into statements, nested records first,
 * and run them singly or in one transaction. The message table can have an older layout with
 * nested fields in its own rows, and usesOldMessageLayout switches both directions. The signals
 * capture shared_from_this(), so a shared_ptr must own the manager.
 */
#include "core/db/TJDBManager.h"

#include "core/db/QMDataBase.h"
#include "core/db/TJCreateTable.h"
#include "core/db/TJTableClass.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr std::string_view kMessageTable = "message_table";

struct ManagerShared {
    std::mutex mutex;
    std::shared_ptr<TJDBManager> instance;
};

// The function-local static is built at first use, so it is ready even when called during the
// static initialisation of another source file.
ManagerShared& managerShared()
{
    static ManagerShared s;
    return s;
}

sig::Error makeError(std::int64_t code, std::string message)
{
    return sig::Error{TJDBManager::kErrorDomain, code, std::move(message), nullptr};
}

// A signal that computes one value when subscribed, then completes.
template <class T, class F>
sig::Signal<T> deferred(F work)
{
    return sig::Signal<T>::create([work = std::move(work)](const typename sig::Signal<T>::SubscriberPtr& subscriber) {
        subscriber->sendNext(work());
        subscriber->sendCompleted();
        return sig::Disposable();
    });
}

} // namespace

std::shared_ptr<TJDBManager> TJDBManager::shareInstance()
{
    ManagerShared& s = managerShared();
    std::lock_guard lock(s.mutex);
    if (!s.instance)
        s.instance = std::make_shared<TJDBManager>(QMDatabaseQueue::databaseQueueWithPath(QMDataBase::dataBasePath()));
    return s.instance;
}

void TJDBManager::resetShareInstance()
{
    // Declared before the lock, so it is destroyed after the unlock: if this was the last
    // reference, the manager is torn down outside the mutex. Signals that captured the old manager
    // keep it alive.
    std::shared_ptr<TJDBManager> old;
    ManagerShared& s = managerShared();
    std::lock_guard lock(s.mutex);
    old.swap(s.instance);
}

// The queue may be null: updates then give false, record queries give no records, and the raw
// query and the column list send an error.
TJDBManager::TJDBManager(std::shared_ptr<QMDatabaseQueue> queue)
    : m_queue(std::move(queue))
{
}

bool TJDBManager::checkPropertyCode(QMFieldKind kind)
{
    return QMDataBase::checkPropertyCode(kind);
}

bool TJDBManager::usesOldMessageLayout(const QMModelClass& cls)
{
    // The name is tested first, so the version lookup with its main-queue check runs for the
    // message table alone. A table with no recorded version also counts as old, since compareTable
    // gives -1 for it.
    return TJTableClass::shareInstance()->tableNameFromClass(cls) == kMessageTable &&
           TJCreateTable::compareTable(kMessageTable, TJCreateTable::kMessageTableLayoutVersion) == -1;
}

// Nested fields take one of two routes: in the old layout they are filled from this same row,
// otherwise they are added to nestedFields for query() to load later.
std::shared_ptr<CoreModel> TJDBManager::convertResultSet(const QMResultSet& rs, const QMModelClass& cls,
                                                         std::vector<const QMField*>& nestedFields)
{
    std::vector<const QMField*> nested;
    auto record = QMDataBase::convertResultSet(rs, cls, nested);
    const bool oldLayout = !nested.empty() && usesOldMessageLayout(cls);
    for (const QMField* field : nested) {
        if (!oldLayout) {
            // Each row reports the same field pointers. Keeping one of each stops query() from
            // loading a nested record again for every row.
            if (std::find(nestedFields.begin(), nestedFields.end(), field) == nestedFields.end())
                nestedFields.push_back(field);
            continue;
        }
        // Only text fields are read back from the row; the others keep what makeRecord gave them.
        auto inner = field->nestedClass().makeRecord();
        for (const QMField& innerField : inner->objectClass().fields())
            if (innerField.kind() == QMFieldKind::Text) innerField.text(*inner) = rs.stringForColumn(innerField.name());
        field->setNested(*record, std::move(inner));
    }
    return record;
}

bool TJDBManager::run(const QMSQLStatement& statement)
{
    if (!m_queue) return false;
    bool ok = false;
    m_queue->inDatabase([&](QMDatabaseConnection& db) { ok = db.executeUpdate(statement); });
    return ok;
}

std::vector<std::shared_ptr<CoreModel>> TJDBManager::query(const QMSQLStatement& statement, const QMModelClass& cls)
{
    std::vector<std::shared_ptr<CoreModel>> records;
    if (!m_queue) return records;
    std::vector<const QMField*> nestedFields;
    m_queue->inDatabase([&](QMDatabaseConnection& db) {
        db.executeQuery(statement, [&](QMResultSet& rs) {
            while (rs.next()) records.push_back(convertResultSet(rs, cls, nestedFields));
        });
    });
    // Nested records are loaded after the block above has ended, because query() enters the queue
    // again. Each record costs one query per nested field: 20 records with 2 nested fields make 40
    // more, plus those for deeper levels.
    for (const auto& record : records) {
        for (const QMField* field : nestedFields) {
            const std::string table = TJTableClass::shareInstance()->tableNameFromClass(field->nestedClass());
            auto found = query({"select * from " + QMQuoteIdentifier(table) + " where modelId = ? limit 1",
                                {record->modelId}},
                               field->nestedClass());
            // Without a matching row the nested field stays as the conversion left it.
            if (!found.empty()) field->setNested(*record, found.back());
        }
    }
    return records;
}

QMSQLStatementList TJDBManager::statementsForItem(const CoreModel& item, const std::string& tableName)
{
    QMSQLStatementList statements;
    if (usesOldMessageLayout(item.objectClass())) {
        // The senders' fields stand in the message row itself.
        QMDataBase::RowValues row = QMDataBase::rowValues(item);
        // The columns already in the row, beginning with the record's own, so that no column is
        // named twice in the REPLACE.
        std::vector<std::string> names;
        for (const QMField& field : item.objectClass().fields())
            if (field.isStorable()) names.push_back(field.name());
        for (const QMField& field : item.objectClass().fields()) {
            if (field.kind() != QMFieldKind::Nested) continue;
            auto nested = field.nested(item);
            if (!nested) continue;
            QMDataBase::RowValues inner = QMDataBase::rowValues(*nested);
            size_t index = 0;
            for (const QMField& innerField : nested->objectClass().fields()) {
                if (!innerField.isStorable()) continue;
                // The index advances over storable fields only, and before the duplicate test, to
                // stay in step with inner.params. With inner fields a, b and c where b is already
                // taken, c still gets value 2.
                const QMSQLValue& value = inner.params[index++];
                if (std::find(names.begin(), names.end(), innerField.name()) != names.end()) continue;
                names.push_back(innerField.name());
                // Column, placeholder and value must be added together, or the counts in the
                // statement no longer match.
                row.columns += "," + QMQuoteIdentifier(innerField.name());
                row.placeholders += ",?";
                row.params.push_back(value);
            }
        }
        if (!row.params.empty())
            statements.emplace_back("REPLACE INTO " + QMQuoteIdentifier(tableName) + " (" + row.columns +
                                        ") VALUES (" + row.placeholders + ")",
                                    std::move(row.params));
        return statements;
    }
    for (const QMField& field : item.objectClass().fields()) {
        if (field.kind() != QMFieldKind::Nested) continue;
        if (auto nested = field.nested(item)) {
            // This is the link query() follows when it selects the nested row by modelId. It
            // changes the nested record itself, although item is const.
            nested->modelId = item.modelId;
            QMSQLStatementList inner =
                statementsForItem(*nested, TJTableClass::shareInstance()->tableNameFromClass(field.nestedClass()));
            // Nested statements go in before the owner's, so the owner's row is written last.
            statements.insert(statements.end(), inner.begin(), inner.end());
        }
    }
    if (auto statement = QMDataBase::replaceStatement(item, tableName)) statements.push_back(std::move(*statement));
    return statements;
}

sig::Signal<QMResultSet*> TJDBManager::queryWithSQL(const QMSQLStatement& query)
{
    return sig::Signal<QMResultSet*>::create(
        [self = shared_from_this(), query](const sig::Signal<QMResultSet*>::SubscriberPtr& subscriber) {
            if (!self->m_queue) {
                subscriber->sendError(makeError(kNotOpen, "the database is not open"));
                return sig::Disposable();
            }
            self->m_queue->inDatabase([&](QMDatabaseConnection& db) {
                // The subscriber runs inside the queue block and must call next() itself. The
                // pointer is valid only during sendNext and must not be kept.
                db.executeQuery(query, [&](QMResultSet& rs) { subscriber->sendNext(&rs); });
            });
            subscriber->sendCompleted();
            return sig::Disposable();
        });
}

sig::Signal<std::vector<std::shared_ptr<CoreModel>>> TJDBManager::queryListWithSQL(const QMSQLStatement& query,
                                                                                   const QMModelClass& cls)
{
    // cls is captured by reference, so the class description must outlive the signal. The same
    // holds for the other signals here that take a class.
    return deferred<std::vector<std::shared_ptr<CoreModel>>>(
        [self = shared_from_this(), query, &cls] { return self->TJDBManager::query(query, cls); });
}

sig::Signal<std::shared_ptr<CoreModel>> TJDBManager::queryWithSQL(const QMSQLStatement& query, const QMModelClass& cls)
{
    return deferred<std::shared_ptr<CoreModel>>([self = shared_from_this(), query, &cls] {
        auto records = self->TJDBManager::query(query, cls);
        // With several rows the last one wins, though all of them are converted; with none the
        // value is a null pointer.
        return records.empty() ? std::shared_ptr<CoreModel>() : records.back();
    });
}

sig::Signal<bool> TJDBManager::updateInDatabsaeWithSQL(const QMSQLStatement& statement)
{
    return deferred<bool>([self = shared_from_this(), statement] { return self->run(statement); });
}

sig::Signal<bool> TJDBManager::updateInDatabsaeWithSQLS(const QMSQLStatementList& statements)
{
    return deferred<bool>([self = shared_from_this(), statements] {
        if (!self->m_queue) return false;
        bool ok = true;
        self->m_queue->inDatabase([&](QMDatabaseConnection& db) {
            // Stops at the first failure without undoing anything: if the second of three fails,
            // the first stays applied and the third never runs. An empty list gives true.
            for (const auto& statement : statements)
                if (!(ok = db.executeUpdate(statement))) break;
        });
        return ok;
    });
}

sig::Signal<bool> TJDBManager::updateInTransactionWithSQL(const QMSQLStatement& statement)
{
    return updateInTransactionWithSQLS({statement});
}

sig::Signal<bool> TJDBManager::updateInTransactionWithSQLS(const QMSQLStatementList& statements)
{
    return deferred<bool>([self = shared_from_this(), statements] {
        if (!self->m_queue) return false;
        return self->m_queue->inTransaction([&](QMDatabaseConnection& db, bool& rollback) {
            for (const auto& statement : statements)
                if (!db.executeUpdate(statement)) {
                    // Asks inTransaction to undo the statements that already ran; the remaining
                    // ones are skipped.
                    rollback = true;
                    break;
                }
        });
    });
}

sig::Signal<bool> TJDBManager::updateInDatabsaeWithItem(std::shared_ptr<const CoreModel> item,
                                                       const std::string& tableName)
{
    return sig::Signal<bool>::create([self = shared_from_this(), item = std::move(item), tableName](
                                         const sig::Signal<bool>::SubscriberPtr& subscriber) {
        if (!item) {
            subscriber->sendNext(false);
            subscriber->sendCompleted();
            return sig::Disposable();
        }
        // Checked before any statement runs, so this error leaves the database untouched. Only the
        // record's own fields are tested, not those of nested records.
        for (const QMField& field : item->objectClass().fields()) {
            if (field.kind() == QMFieldKind::NotStored) {
                subscriber->sendError(makeError(kUnstorableField, "field \"" + field.name() + "\" cannot be stored"));
                return sig::Disposable();
            }
        }
        bool ok = true;
        // run() stands before ok so that later statements still execute after a failure; the other
        // way round, && would skip them. Each statement enters the queue separately, with no
        // shared transaction.
        for (const auto& statement : self->statementsForItem(*item, tableName)) ok = self->run(statement) && ok;
        subscriber->sendNext(ok);
        subscriber->sendCompleted();
        return sig::Disposable();
    });
}

sig::Signal<bool> TJDBManager::updateInTransactionWithArray(std::vector<std::shared_ptr<CoreModel>> items,
                                                           const std::string& tableName)
{
    return sig::Signal<bool>::create([self = shared_from_this(), items = std::move(items), tableName](
                                         const sig::Signal<bool>::SubscriberPtr& subscriber) {
        QMSQLStatementList statements;
        for (const auto& item : items) {
            // Null items are skipped and do not affect the result, whereas
            // updateInDatabsaeWithItem answers false for one.
            if (!item) continue;
            QMSQLStatementList one = self->statementsForItem(*item, tableName);
            statements.insert(statements.end(), one.begin(), one.end());
        }
        // All items share one transaction, so one failing statement rolls back the whole array.
        // The inner signal has no path that sends an error, so only its value and completion are
        // passed on.
        self->updateInTransactionWithSQLS(statements).subscribeNext(
            [subscriber](const bool& ok) { subscriber->sendNext(ok); }, [subscriber] { subscriber->sendCompleted(); });
        return sig::Disposable();
    });
}

sig::Signal<std::vector<std::string>> TJDBManager::executeQueryColumnsInTable(const std::string& tableName)
{
    using Columns = std::vector<std::string>;
    return sig::Signal<Columns>::create(
        [self = shared_from_this(), tableName](const sig::Signal<Columns>::SubscriberPtr& subscriber) {
            Columns columns;
            if (self->m_queue) {
                self->m_queue->inDatabase([&](QMDatabaseConnection& db) {
                    db.executeQuery("PRAGMA table_info (" + QMQuoteIdentifier(tableName) + ");", [&](QMResultSet& rs) {
                        while (rs.next())
                            if (auto name = rs.stringForColumn("name")) columns.push_back(*name);
                    });
                });
            }
            // table_info yields no rows for an unknown table rather than failing, so an empty list
            // stands for a missing table; a missing queue ends here as well.
            if (columns.empty()) {
                subscriber->sendError(makeError(kNoColumns, "no columns in \"" + tableName + "\""));
            } else {
                subscriber->sendNext(columns);
                subscriber->sendCompleted();
            }
            return sig::Disposable();
        });
}

sig::Signal<bool> TJDBManager::deleteTableWith(const std::string& tableName, const QMModelClass& cls)
{
    return deferred<bool>([self = shared_from_this(), tableName, &cls] {
        bool ok = true;
        for (const QMField& field : cls.fields()) {
            if (field.kind() != QMFieldKind::Nested) continue;
            const std::string nested = TJTableClass::shareInstance()->tableNameFromClass(field.nestedClass());
            // Empties the whole nested table, not just the rows linked to this one, and goes one
            // level deep. The tables themselves remain, and a failure does not stop the later
            // deletes.
            ok = self->run("delete from " + QMQuoteIdentifier(nested)) && ok;
        }
        return self->run("delete from " + QMQuoteIdentifier(tableName)) && ok;
    });
}

sig::Signal<bool> TJDBManager::deleteModelWithModelId(std::int64_t modelId, const std::string& tableName)
{
    // Removes rows from this table alone; rows of nested records with the same modelId stay in
    // theirs.
    return updateInDatabsaeWithSQL({"delete from " + QMQuoteIdentifier(tableName) + " where modelId = ?", {modelId}});
}
