/*
 * Turns record objects into SQL and result rows back into records, guided by the field list of
 * each record class. Every statement runs as a block on one database queue, and a database without
 * a queue does nothing and reports failure or no rows. Reading takes two steps: the cursor is
 * drained into records inside one block, then nested records are fetched by modelId in further
 * blocks. Writing goes the other way: the holder's modelId is pushed down into its nested records,
 * and their rows are written before the holder's own. One object is shared by the process, created
 * on first use and replaceable by a reset.
 */
#include "core/db/QMDataBase.h"

#include "core/db/TJCreateTable.h"
#include "core/db/TJTableClass.h"
#include "core/model/BookShelf.h"
#include "core/model/QMBook.h"
#include "core/model/QMBookMark.h"
#include "core/model/QMCategory.h"
#include "core/model/QMDivision.h"
#include "core/model/QMEveryChapter.h"
#include "core/model/QMLVModel.h"
#include "core/model/QMMessageListModel.h"
#include "core/model/QMSearch.h"
#include "core/model/QMUserBase.h"
#include "platform/foundation/Sandbox.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <mutex>

namespace {


// The mutex guards the pointer only, not the work done through the object it points to.
struct Shared {
    std::mutex mutex;
    std::shared_ptr<QMDataBase> instance;
};

// A function-local static is built on first use, so the holder is ready even for a caller that
// runs during static initialization.
Shared& shared()
{
    static Shared s;
    return s;
}

std::string nestedTableName(const QMField& field)
{
    return TJTableClass::shareInstance()->tableNameFromClass(field.nestedClass());
}

} // namespace

// The returned pointer shares ownership, so a caller may go on using its object after a reset has
// dropped the shared one.
std::shared_ptr<QMDataBase> QMDataBase::shareInstance()
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    // The file is opened under the lock, so two threads making the first call cannot open it
    // twice. An object whose queue is null is kept as well: opening is not tried again until
    // resetShareInstance has run.
    if (!s.instance) s.instance = std::make_shared<QMDataBase>(QMDatabaseQueue::databaseQueueWithPath(dataBasePath()));
    return s.instance;
}

void QMDataBase::resetShareInstance()
{
    // Declared before the lock so that it is destroyed after it: if this was the last holder, the
    // object goes away with the mutex already released.
    std::shared_ptr<QMDataBase> old;
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    old.swap(s.instance);
}

std::filesystem::path QMDataBase::dataBasePath()
{
    return ns::Sandbox::cachesDirectory() / kDataBaseFileName;
}

QMDataBase::QMDataBase(std::shared_ptr<QMDatabaseQueue> queue)
    : m_queue(std::move(queue))
{
}

std::vector<std::string> QMDataBase::executeQueryColumnsInTable(std::string_view tableName)
{
    std::vector<std::string> columns;
    queryWithSQL("PRAGMA table_info (" + QMQuoteIdentifier(tableName) + ");", [&](QMResultSet& rs) {
        while (rs.next())
            if (auto name = rs.stringForColumn("name")) columns.push_back(*name);
    });
    return columns;
}

// --- queries ---------------------------------------------------------------

bool QMDataBase::checkPropertyCode(QMFieldKind kind)
{
    switch (kind) {
    case QMFieldKind::Text:
    case QMFieldKind::Integer:
    case QMFieldKind::Bool:
    case QMFieldKind::Real:
    case QMFieldKind::Blob:
    case QMFieldKind::Date: return true;
    case QMFieldKind::Nested:
    case QMFieldKind::NotStored: return false;
    }
    return false;
}

// Runs while the cursor is open, so it only notes nested fields and starts no query for them. The
// caller passes the same list for all rows of a query and hands it to lookUpNested once the cursor
// is done.
std::shared_ptr<CoreModel> QMDataBase::convertResultSet(const QMResultSet& rs, const QMModelClass& cls,
                                                        std::vector<const QMField*>& nestedFields)
{
    auto record = cls.makeRecord();
    for (const QMField& field : cls.fields()) {
        const std::string& name = field.name();
        switch (field.kind()) {
        case QMFieldKind::Text: field.text(*record) = rs.stringForColumn(name); break;
        case QMFieldKind::Integer: field.integer(*record) = rs.longLongIntForColumn(name); break;
        case QMFieldKind::Bool: field.boolean(*record) = rs.boolForColumn(name); break;
        case QMFieldKind::Real: field.real(*record) = rs.doubleForColumn(name); break;
        case QMFieldKind::Blob: field.blob(*record) = rs.dataForColumn(name); break;
        case QMFieldKind::Date: field.date(*record) = rs.dateForColumn(name); break;
        case QMFieldKind::Nested: {
            bool known = false;
            // Fields are compared by name, so the second and later rows add nothing to the list.
            for (const QMField* f : nestedFields) known = known || f->name() == name;
            if (!known) nestedFields.push_back(&field);
            break;
        }
        case QMFieldKind::NotStored: break;
        }
    }
    return record;
}

// Must be called outside a queue block, since each lookup is a database operation of its own. It
// costs one query per record and nested field: 10 records with 2 nested fields make 20. The lookup
// goes through queryWithSQL, so nested fields of the nested class are filled in the same way.
void QMDataBase::lookUpNested(const std::vector<std::shared_ptr<CoreModel>>& records,
                              const std::vector<const QMField*>& nestedFields)
{
    for (const auto& record : records) {
        for (const QMField* field : nestedFields) {
            const QMModelClass& nestedClass = field->nestedClass();
            QMSQLStatement query("select * from " + QMQuoteIdentifier(nestedTableName(*field)) +
                                     " where modelId = ? limit 1",
                                 {record->modelId});
            // Without a matching row the field stays as makeRecord left it.
            if (auto nested = queryWithSQL(query, nestedClass)) field->setNested(*record, std::move(nested));
        }
    }
}

// Builds "select * from <table> where <key> = ? and ..." from the row key and gives up as soon as
// one key field holds no value. If several rows match, the last one is returned.
std::shared_ptr<CoreModel> QMDataBase::heldRecord(const CoreModel& record)
{
    const QMModelClass& cls = record.objectClass();
    const std::vector<const QMField*> key = cls.rowKey();
    // The steps below start database operations, which must not happen inside a running block, so
    // such a caller gets no record.
    if (key.empty() || !m_queue || m_queue->inBlockOnThisThread()) return nullptr;
    const std::string table = TJTableClass::shareInstance()->tableNameFromClass(cls);
    // A class made known to the map but whose table this database never made holds nothing.
    if (executeQueryColumnsInTable(table).empty()) return nullptr;
    QMSQLStatement query("select * from " + QMQuoteIdentifier(table) + " where ", {});
    for (const QMField* field : key) {
        // Each key field adds one value, so an empty parameter list marks the first condition,
        // which takes no "and".
        if (!query.params.empty()) query.sql += " and ";
        query.sql += QMQuoteIdentifier(field->name()) + " = ?";
        if (field->kind() == QMFieldKind::Text) {
            const auto& text = field->text(record);
            // An empty text or an integer 0 counts as no key, so a record that was never given its
            // key matches no row.
            if (!text || text->empty()) return nullptr;
            query.params.emplace_back(*text);
        } else if (field->kind() == QMFieldKind::Integer) {
            // 0 is the unset value for an integer key.
            if (field->integer(record) == 0) return nullptr;
            query.params.emplace_back(field->integer(record));
        } else {
            // Only text and integer fields can serve as a key here.
            return nullptr;
        }
    }
    return queryWithSQL(query, cls);
}

std::vector<std::shared_ptr<CoreModel>> QMDataBase::queryListWithSQL(const QMSQLStatement& query,
                                                                     const QMModelClass& cls)
{
    std::vector<std::shared_ptr<CoreModel>> records;
    std::vector<const QMField*> nestedFields;
    // The block ends before lookUpNested starts, because the lookups need the queue for
    // themselves.
    queryWithSQL(query, [&](QMResultSet& rs) {
        while (rs.next()) records.push_back(convertResultSet(rs, cls, nestedFields));
    });
    lookUpNested(records, nestedFields);
    return records;
}

// Walks all rows and keeps the last, so a query meant to give one particular row needs a limit or
// an order that puts it last. Nested records are looked up for the kept row only.
std::shared_ptr<CoreModel> QMDataBase::queryWithSQL(const QMSQLStatement& query, const QMModelClass& cls)
{
    std::shared_ptr<CoreModel> last;
    std::vector<const QMField*> nestedFields;
    queryWithSQL(query, [&](QMResultSet& rs) {
        while (rs.next()) last = convertResultSet(rs, cls, nestedFields);
    });
    if (last) lookUpNested({last}, nestedFields);
    return last;
}

void QMDataBase::queryWithSQL(const QMSQLStatement& query, const std::function<void(QMResultSet&)>& resultBlock)
{
    if (!m_queue || !resultBlock) return;
    m_queue->inDatabase([&](QMDatabaseConnection& db) { db.executeQuery(query, resultBlock); });
}

// The mark holds the database weakly, so keeping one does not keep the connection open.
QMDataBaseMark QMDataBaseMark::now()
{
    QMDataBaseMark mark;
    const auto database = QMDataBase::shareInstance();
    mark.m_database = database;
    mark.m_changes = database->changeCount();
    mark.m_taken = true;
    return mark;
}

// A mark that was never taken equals nothing, itself included. Comparing the control blocks tells
// an object from a later one, even if the later one has the same address and count.
bool QMDataBaseMark::operator==(const QMDataBaseMark& other) const
{
    // The same object by its control block, which lives on while a mark holds it.
    return m_taken && other.m_taken && !m_database.owner_before(other.m_database)
           && !other.m_database.owner_before(m_database) && m_changes == other.m_changes;
}

std::uint64_t QMDataBase::changeCount()
{
    if (!m_queue) return 0;
    sqlite3_int64 count = 0;
    // SQLite keeps this total per connection from its opening. It is read inside a block so that
    // it falls between two operations and not in the middle of one.
    m_queue->inDatabase([&](QMDatabaseConnection& db) { count = sqlite3_total_changes64(db.database().getHandle()); });
    return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

// --- statements ------------------------------------------------------------

bool QMDataBase::updateInDatabsaeWithSQL(const QMSQLStatement& statement)
{
    if (!m_queue) return false;
    bool ok = false;
    m_queue->inDatabase([&](QMDatabaseConnection& db) { ok = db.executeUpdate(statement); });
    return ok;
}

bool QMDataBase::updateInDatabsaeWithSQLS(const QMSQLStatementList& statements)
{
    if (!m_queue) return false;
    bool all = true;
    m_queue->inDatabase([&](QMDatabaseConnection& db) {
        // The update stands left of "&&" so that it runs even after an earlier one failed; the
        // other way round, the first failure would skip the rest.
        for (const auto& statement : statements) all = db.executeUpdate(statement) && all;
    });
    return all;
}

bool QMDataBase::updateInTransactionWithSQL(const QMSQLStatement& statement)
{
    // The statement's own failure does not undo anything else: there is nothing else.
    bool ok = false;
    bool committed = inTransaction([&](QMDatabaseConnection& db, bool&) { ok = db.executeUpdate(statement); });
    // The commit alone does not prove success: a failed statement leaves rollback unset, so its
    // own result is needed too.
    return committed && ok;
}

bool QMDataBase::updateInTransactionWithSQLS(const QMSQLStatementList& statements)
{
    return inTransaction([&](QMDatabaseConnection& db, bool& rollback) {
        bool all = true;
        for (const auto& statement : statements) all = db.executeUpdate(statement) && all;
        // With three statements of which the second fails, the third still runs, then all three
        // are undone and the result is false.
        rollback = !all;
    });
}

bool QMDataBase::inTransaction(const std::function<void(QMDatabaseConnection&, bool& rollback)>& block)
{
    if (!m_queue) return false;
    return m_queue->inTransaction(block);
}

// --- records ---------------------------------------------------------------

QMDataBase::RowValues QMDataBase::rowValues(const CoreModel& item)
{
    RowValues row;
    for (const QMField& field : item.objectClass().fields()) {
        // Every kind that gets past this test has already added a column and a "?" below, so its
        // case must add exactly one value.
        if (!field.isStorable()) continue;
        if (!row.columns.empty()) {
            row.columns += ',';
            row.placeholders += ',';
        }
        row.columns += QMQuoteIdentifier(field.name());
        row.placeholders += '?';
        switch (field.kind()) {
        case QMFieldKind::Text: {
            const auto& text = field.text(item);
            row.params.emplace_back(QMStoredText(text));
            break;
        }
        case QMFieldKind::Integer: row.params.emplace_back(field.integer(item)); break;
        case QMFieldKind::Bool: row.params.emplace_back(field.boolean(item)); break;
        case QMFieldKind::Real: row.params.emplace_back(field.real(item)); break;
        case QMFieldKind::Blob: {
            const auto& blob = field.blob(item);
            // A missing blob or date still adds an empty value, which keeps the later values at
            // their places.
            row.params.push_back(blob ? QMSQLValue(*blob) : QMSQLValue());
            break;
        }
        case QMFieldKind::Date: {
            const auto& date = field.date(item);
            row.params.push_back(date ? QMSQLValue(*date) : QMSQLValue());
            break;
        }
        case QMFieldKind::Nested:
        case QMFieldKind::NotStored: break;
        }
    }
    return row;
}

// REPLACE deletes any row that collides on a unique or primary key before inserting, so the stored
// row is swapped whole, not merged with the new values.
std::optional<QMSQLStatement> QMDataBase::replaceStatement(const CoreModel& item, std::string_view tableName)
{
    RowValues row = rowValues(item);
    if (row.params.empty()) return std::nullopt;
    return QMSQLStatement("REPLACE INTO " + QMQuoteIdentifier(tableName) + " (" + row.columns + ") VALUES (" +
                              row.placeholders + ")",
                          std::move(row.params));
}

// Each row is written in its own transaction, nested ones first, so a failure part way leaves the
// rows already written. The nested records are changed in memory too: they take over the holder's
// modelId, which is how lookUpNested finds them later.
bool QMDataBase::updateInDatabsaeWithItem(const CoreModel& item, std::string_view tableName)
{
    bool ok = true;
    for (const QMField& field : item.objectClass().fields()) {
        if (field.kind() != QMFieldKind::Nested) continue;
        if (auto nested = field.nested(item)) {
            nested->modelId = item.modelId;
            ok = updateInDatabsaeWithItem(*nested, nestedTableName(field)) && ok;
        }
    }
    if (auto statement = replaceStatement(item, tableName)) ok = updateInTransactionWithSQL(*statement) && ok;
    return ok;
}

// Goes depth first, so the holder's own statement comes last in its list. A holder with modelId 7
// and one nested record gives two statements, both for modelId 7. Set the holder's modelId before
// the call, because its value is copied into the statements here.
QMSQLStatementList QMDataBase::sqlForUpdateCoreModel(const CoreModel& item)
{
    QMSQLStatementList statements;
    for (const QMField& field : item.objectClass().fields()) {
        if (field.kind() != QMFieldKind::Nested) continue;
        if (auto nested = field.nested(item)) {
            nested->modelId = item.modelId;
            QMSQLStatementList inner = sqlForUpdateCoreModel(*nested);
            statements.insert(statements.end(), inner.begin(), inner.end());
        }
    }
    // The table follows from the class here, while updateInDatabsaeWithItem takes it from its
    // caller.
    const std::string table = TJTableClass::shareInstance()->tableNameFromClass(item.objectClass());
    if (auto statement = replaceStatement(item, table)) statements.push_back(std::move(*statement));
    return statements;
}

// The result speaks for the record's own row. Nested rows are changed with "update" as well, so
// one that is not stored yet is not added.
bool QMDataBase::updateSqlFromItem(const CoreModel& item, const QMSQLStatement& where, std::string_view tableName)
{
    for (const QMField& field : item.objectClass().fields()) {
        if (field.kind() != QMFieldKind::Nested) continue;
        if (auto nested = field.nested(item)) {
            nested->modelId = item.modelId;
            updateSqlFromItem(*nested, QMSQLStatement("modelId = ?", {item.modelId}), nestedTableName(field));
        }
    }
    RowValues row = rowValues(item);
    if (row.params.empty()) return false;
    std::string assignments;
    // Must visit the same fields in the same order as rowValues, or values would land in the wrong
    // columns.
    for (const QMField& field : item.objectClass().fields()) {
        if (!field.isStorable()) continue;
        if (!assignments.empty()) assignments += ',';
        assignments += QMQuoteIdentifier(field.name()) + " = ?";
    }
    QMSQLParams params = std::move(row.params);
    // The values of `where` go last because its "?" marks follow those of the set list: with 3
    // columns and one condition value, the first three fill the columns and the fourth the
    // condition.
    params.insert(params.end(), where.params.begin(), where.params.end());
    return updateInDatabsaeWithSQL(QMSQLStatement(
        "update " + QMQuoteIdentifier(tableName) + " set " + assignments + " where " + where.sql, std::move(params)));
}

void QMDataBase::updateInTransactionWithArray(const std::vector<std::shared_ptr<CoreModel>>& items,
                                              std::string_view tableName)
{
    for (const auto& item : items)
        if (item) updateInDatabsaeWithItem(*item, tableName);
}

// Each delete commits on its own. If the main table cannot be emptied, the nested tables are left
// alone; a failed nested delete does not stop the next one or bring back rows already gone.
bool QMDataBase::deleteTableWith(std::string_view tableName, const QMModelClass& cls)
{
    if (!updateInDatabsaeWithSQL("delete from " + QMQuoteIdentifier(tableName))) return false;
    bool ok = true;
    for (const QMField& field : cls.fields())
        if (field.kind() == QMFieldKind::Nested)
            ok = updateInDatabsaeWithSQL("delete from " + QMQuoteIdentifier(nestedTableName(field))) && ok;
    return ok;
}

// Touches the named table only; nested rows stored under the same modelId stay in their own
// tables.
bool QMDataBase::deleteModelWithModelId(std::int64_t modelId, std::string_view tableName)
{
    return updateInTransactionWithSQL(
        QMSQLStatement("delete from " + QMQuoteIdentifier(tableName) + " where modelId = ?", {modelId}));
}

// --- schema ----------------------------------------------------------------

void QMDataBase::creatTable()
{
    // The order is part of the stored format: the tables are created in it.
    const std::pair<const QMModelClass*, std::optional<std::string>> tables[] = {
        {&QMUserBase::modelClass(), std::nullopt},
        {&QMBook::modelClass(), std::string("book_id")},
        {&BookShelf::modelClass(), std::nullopt},
        {&QMDivision::modelClass(), std::string("division_id")},
        {&QMEveryChapter::modelClass(), std::string("chapter_id")},
        {&QMBookMark::modelClass(), std::nullopt},
        {&QMCategory::modelClass(), std::nullopt},
        {&QMLVModel::modelClass(), std::nullopt},
        {&QMMessageListModel::modelClass(), std::nullopt},
        {&QMSearch::modelClass(), std::nullopt},
    };
    // The second value names the property passed on as unique; the classes listed with nullopt
    // have none.
    for (const auto& [cls, unique] : tables) TJCreateTable::createTableWithClass(*cls, unique);
}
