/*
 * Brings the tables in line with the field lists of the record classes. createTableWithClass asks
 * sqlite_master whether the table exists, then either builds it and records the bundle version, or
 * passes it to checkTableAddCount for the columns it lacks. Both routes call createTableWithClass
 * again for nested records, so a whole tree of classes is handled from its root.
 */
#include "core/db/TJCreateTable.h"

#include "core/TJUserDefaults.h"
#include "core/db/QMDataBase.h"
#include "core/db/QMVersion.h"
#include "core/db/TJTableClass.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Bundle.h"

#include <algorithm>

void TJCreateTable::createTableWithClass(const QMModelClass& cls, const std::optional<std::string>& uniqueProperty)
{
    kMainQueue.check();
    const std::string table = TJTableClass::shareInstance()->tableNameFromClass(cls);
    auto db = QMDataBase::shareInstance();

    if (checkTableExistsed(table)) {
        const auto messageClass = TJTableClass::shareInstance()->classNameFromClassDal(kMessageDALClassName);
        if (messageClass && *messageClass == cls.name() && compareTable(table, kMessageTableLayoutVersion) == -1) {
            // The message data-access class's own table is this one.
            db->updateInDatabsaeWithSQL("drop table " + QMQuoteIdentifier(table));
            // Without the table the next pass creates it; a failed drop must not loop.
            if (!checkTableExistsed(table)) createTableWithClass(cls, uniqueProperty);
            return;
        }
        checkTableAddCount(table, cls);
        return;
    }

    std::string columns;
    for (const QMField& field : cls.fields()) {
        if (field.kind() == QMFieldKind::Nested) {
            // A nested record adds no column here. The unique property is not passed down, so it
            // applies to the outer table alone.
            createTableWithClass(field.nestedClass(), std::nullopt);
            continue;
        }
        auto type = switchPropertyToSql(field);
        if (!type) continue;
        columns += " " + QMQuoteIdentifier(field.name()) + " " + *type;
        if (uniqueProperty && field.name() == *uniqueProperty) columns += " unique";
        columns += ",";
    }
    // A class with nothing but nested or unstorable fields gets no table and no recorded version.
    if (columns.empty()) return;
    // Each field ended with a comma, so fields a and b leave a trailing one that would break the
    // SQL before the closing bracket.
    columns.pop_back();
    if (db->updateInDatabsaeWithSQL("CREATE TABLE IF NOT EXISTS " + QMQuoteIdentifier(table) +
                                    " (id integer primary key autoIncrement," + columns + ")"))
        saveTableVersion(table);
}

bool TJCreateTable::checkTableExistsed(std::string_view tableName)
{
    kMainQueue.check();
    // If the query never reaches its callback, count stays 0 and the table is reported as absent.
    std::int64_t count = 0;
    QMDataBase::shareInstance()->queryWithSQL(
        QMSQLStatement("SELECT COUNT(*) tableCount FROM sqlite_master WHERE type = 'table' AND name = ?",
                       {std::string(tableName)}),
        [&](QMResultSet& rs) {
            while (rs.next()) count = rs.longLongIntForColumn("tableCount");
        });
    return count == 1;
}

void TJCreateTable::checkTableAddCount(std::string_view tableName, const QMModelClass& cls)
{
    kMainQueue.check();
    auto db = QMDataBase::shareInstance();
    std::vector<std::string> columns = db->executeQueryColumnsInTable(tableName);
    std::erase(columns, std::string("id"));
    for (const QMField& field : cls.fields()) {
        if (std::find(columns.begin(), columns.end(), field.name()) != columns.end()) continue;
        // Creation writes no column for a nested field, so the search above normally misses it and
        // the nested class's table is checked on each pass too.
        if (field.kind() == QMFieldKind::Nested) {
            createTableWithClass(field.nestedClass(), std::nullopt);
        } else if (auto type = switchPropertyToSql(field)) {
            // A failure is left for the next start.
            db->updateInDatabsaeWithSQL("ALTER TABLE " + QMQuoteIdentifier(tableName) + " ADD COLUMN " +
                                        QMQuoteIdentifier(field.name()) + " " + *type);
        }
    }
}

std::optional<std::string> TJCreateTable::switchPropertyToSql(const QMField& field)
{
    kMainQueue.check();
    return field.columnType();
}

std::optional<std::string> TJCreateTable::tableVersion(std::string_view tableName)
{
    kMainQueue.check();
    auto value = TJUserDefaults::shareInstance().tj_valueForKey(TJUserDefaults::createVersionKey(tableName));
    if (!value || value->is_null()) return std::nullopt;
    return QMSafeString(*value);
}

int TJCreateTable::compareTable(std::string_view tableName, std::string_view version)
{
    kMainQueue.check();
    auto recorded = tableVersion(tableName);
    if (!recorded) return -1;
    // A recorded "1.1.10" against "1.1.3" gives 1, because 10 is above 3 in the third field; a
    // plain text comparison would give the opposite.
    return QMCompareVersions(*recorded, version);
}

void TJCreateTable::saveTableVersion(std::string_view tableName)
{
    kMainQueue.check();
    const std::string key = TJUserDefaults::createVersionKey(tableName);
    if (TJUserDefaults::shareInstance().tj_valueForKey(key)) return;
    TJUserDefaults::shareInstance().tj_setValue(nlohmann::json(ns::Bundle::main().version()), key);
}
