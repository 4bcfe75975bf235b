#pragma once
// Creates and extends tables from record field lists. A table begins with
// "id integer primary key autoIncrement" followed by one column per storable
// field in field-list order; a nested record gets a table of its own class,
// created first. An existing table only gains the columns of fields it lacks
// (never removed, renamed or retyped; the unique mark only at creation). The
// bundle version that created a table is kept in the plist store and compared
// numerically. Runs on the main thread at start-up (the plist store is
// main-queue only).
#include "core/db/QMField.h"
#include "platform/foundation/MainQueueChecker.h"

#include <optional>
#include <string>
#include <string_view>

class QMModelClass;

class TJCreateTable {
public:
    // The message table created before this version kept its senders inside its
    // own rows; such a table is dropped and made again.
    static constexpr std::string_view kMessageTableLayoutVersion = "1.1.3";
    // The data-access class whose record class the rule above is about.
    static constexpr std::string_view kMessageDALClassName = "QMMessageDAL";

    static void createTableWithClass(const QMModelClass& cls, const std::optional<std::string>& uniqueProperty);
    static bool checkTableExistsed(std::string_view tableName);
    static void checkTableAddCount(std::string_view tableName, const QMModelClass& cls);
    static std::optional<std::string> switchPropertyToSql(const QMField& field);
    // -1 when the table has no recorded creation version; otherwise the recorded
    // version compared with `version` as numbers, field by field.
    static int compareTable(std::string_view tableName, std::string_view version);
    // Records the current bundle version when none is recorded.
    static void saveTableVersion(std::string_view tableName);
    // The recorded creation version, if any.
    static std::optional<std::string> tableVersion(std::string_view tableName);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJCreateTable"};
};
