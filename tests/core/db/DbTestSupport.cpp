/*
 * Defines the record classes and the fixture on which the database tests run. The records describe
 * their fields to the model layer, covering the field kinds, a nested record, inheritance and a
 * class that gains fields. The fixture installs a table-name map extended with these records
 * before a test body runs, and drops the shared instances afterwards. Its readers query the
 * database directly, so tests can compare stored rows with what the model layer returns.
 */
#include "tests/core/db/DbTestSupport.h"

#include "core/db/TJDBManager.h"
#include "platform/foundation/Bundle.h"

namespace dbtest {

const QMModelClass& TestNestedRecord::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<TestNestedRecord>(
        "TestNestedRecord", CoreModel::modelClass(), [](QMFieldListBuilder<TestNestedRecord>& f) {
            f.text("name", &TestNestedRecord::name).integer("level", &TestNestedRecord::level);
        });
    return cls;
}

const QMModelClass& TestHolderRecord::modelClass()
{
    // The static reference makes the definition run once, on first use; later calls return the
    // same class description.
    static const QMModelClass& cls = QMModelClass::define<TestHolderRecord>(
        "TestHolderRecord", CoreModel::modelClass(), [](QMFieldListBuilder<TestHolderRecord>& f) {
            // The nested record has a second name, "sender_info", beside its field name. The last
            // field, extra, is declared as not stored.
            f.nested("sender", &TestHolderRecord::sender, "sender_info")
                .text("key", &TestHolderRecord::key)
                .text("title", &TestHolderRecord::title)
                .integer("count", &TestHolderRecord::count)
                .boolean("flag", &TestHolderRecord::flag)
                .real("ratio", &TestHolderRecord::ratio)
                .blob("bytes", &TestHolderRecord::bytes)
                .date("stamp", &TestHolderRecord::stamp)
                .notStored("extra", &TestHolderRecord::extra);
        });
    return cls;
}

const QMModelClass& TestBaseRecord::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<TestBaseRecord>(
        "TestBaseRecord", CoreModel::modelClass(), [](QMFieldListBuilder<TestBaseRecord>& f) {
            f.text("base_a", &TestBaseRecord::base_a).integer("base_n", &TestBaseRecord::base_n);
        });
    return cls;
}

const QMModelClass& TestDerivedRecord::modelClass()
{
    // Names TestBaseRecord as its parent, where the other records name CoreModel directly. Two
    // fields have a second name: a plain one, and the dotted "outer.inner".
    static const QMModelClass& cls = QMModelClass::define<TestDerivedRecord>(
        "TestDerivedRecord", TestBaseRecord::modelClass(), [](QMFieldListBuilder<TestDerivedRecord>& f) {
            f.text("own_text", &TestDerivedRecord::own_text)
                .text("renamed", &TestDerivedRecord::renamed, "other_name")
                .text("deep", &TestDerivedRecord::deep, "outer.inner")
                .integer("own_n", &TestDerivedRecord::own_n);
        });
    return cls;
}

const QMModelClass& TestGrowV1::modelClass()
{
    static const QMModelClass& cls =
        QMModelClass::define<TestGrowV1>("TestGrowV1", CoreModel::modelClass(), [](QMFieldListBuilder<TestGrowV1>& f) {
            f.text("key", &TestGrowV1::key).text("a", &TestGrowV1::a);
        });
    return cls;
}

const QMModelClass& TestGrowV2::modelClass()
{
    static const QMModelClass& cls =
        QMModelClass::define<TestGrowV2>("TestGrowV2", CoreModel::modelClass(), [](QMFieldListBuilder<TestGrowV2>& f) {
            // Begins with the two fields of TestGrowV1 and adds b and n. The map gives both
            // classes the same table, so one table can be met first by the smaller class and then
            // by the larger.
            f.text("key", &TestGrowV2::key)
                .text("a", &TestGrowV2::a)
                .text("b", &TestGrowV2::b)
                .integer("n", &TestGrowV2::n);
        });
    return cls;
}

nlohmann::json testMap()
{
    // Starts from the bundle's own map so that the app's classes keep their table names; without
    // that resource it starts from an empty object.
    nlohmann::json map = ns::Bundle::main().plistResource(TJTableClass::kResourceName).value_or(nlohmann::json::object());
    map["classToTable"]["TestHolderRecord"] = kHolderTable;
    map["classToTable"]["TestGrowV1"] = kGrowTable;
    map["classToTable"]["TestGrowV2"] = kGrowTable;
    // This section leads from a DAL name to a record class name, not to a table name.
    map["classDalToTable"]["TestHolderDAL"] = "TestHolderRecord";
    return map;
}

DbTest::DbTest()
{
    // A base constructor runs first, so the map is in place before a derived fixture creates its
    // tables.
    TJTableClass::resetShareInstance(testMap());
}

DbTest::~DbTest()
{
    // These instances are shared by the whole process and would otherwise carry this test's state
    // into the next one.
    TJDBManager::resetShareInstance();
    TJTableClass::resetShareInstance();
}

std::vector<std::string> DbTest::tablesInOrder()
{
    // Leaves out SQLite's internal tables; the rowid order stands for the order of creation.
    return column("select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by rowid");
}

std::int64_t DbTest::countRows(const std::string& table)
{
    // Stays -1 if the query yields no row, which keeps that case apart from an empty table, 0.
    std::int64_t count = -1;
    db()->queryWithSQL("select count(*) as c from " + QMQuoteIdentifier(table), [&](QMResultSet& rs) {
        if (rs.next()) count = rs.longLongIntForColumn("c");
    });
    return count;
}

std::vector<std::string> DbTest::column(const QMSQLStatement& sql)
{
    std::vector<std::string> values;
    db()->queryWithSQL(sql, [&](QMResultSet& rs) {
        while (rs.next()) values.push_back(rs.stringForColumn(rs.columnName(0)).value_or("<NULL>"));
    });
    return values;
}

} // namespace dbtest
