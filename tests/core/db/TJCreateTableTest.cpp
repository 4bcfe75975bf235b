/*
 * Checks how tables are made from record classes and kept up to date between starts. The table
 * name comes from a shared map, the columns from the class's fields, and the version that made
 * each table is kept in the user defaults, outside the database. Creating a table again adds
 * missing columns, except that the message table is dropped and made anew when its recorded
 * version is too old or absent. The later tests cover the name map with its fallbacks and the full
 * set of tables made at start-up.
 */
#include "core/TJUserDefaults.h"
#include "core/dal/QMMessageDAL.h"
#include "core/db/TJCreateTable.h"
#include "tests/core/db/DbTestSupport.h"

#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

class TJCreateTableTest : public DbTest {
protected:
    // SQLite keeps the text of the create statement, so comparing it shows the types, defaults and
    // unique marks that a list of columns would not.
    std::string createSql(const std::string& table)
    {
        auto sql = column({"select sql from sqlite_master where type = 'table' and name = ?", {table}});
        return sql.empty() ? std::string() : sql[0];
    }
    std::optional<std::string> recorded(const std::string& table) { return TJCreateTable::tableVersion(table); }
    // Writes the user default directly, because saveTableVersion leaves an existing entry alone
    // and so could not set an older version.
    void record(const std::string& table, const std::string& version)
    {
        TJUserDefaults::shareInstance().tj_setValue(nlohmann::json(version), TJUserDefaults::createVersionKey(table));
    }
};

TEST_F(TJCreateTableTest, CreatesTheNestedTableFirstThenTheColumnsInFieldOrder)
{
    EXPECT_FALSE(TJCreateTable::checkTableExistsed(kHolderTable));
    // The sender field gets a table of its own, made before the holder's. Neither sender nor extra
    // becomes a column of holder_table, while id is put in front and modelId at the end.
    TJCreateTable::createTableWithClass(TestHolderRecord::modelClass(), std::string("key"));

    EXPECT_EQ(tablesInOrder(), (std::vector<std::string>{"TestNestedRecord", kHolderTable}));
    EXPECT_TRUE(TJCreateTable::checkTableExistsed(kHolderTable));
    EXPECT_EQ(db()->executeQueryColumnsInTable(kHolderTable),
              (std::vector<std::string>{"id", "key", "title", "count", "flag", "ratio", "bytes", "stamp", "modelId"}));
    EXPECT_EQ(db()->executeQueryColumnsInTable("TestNestedRecord"),
              (std::vector<std::string>{"id", "name", "level", "modelId"}));
    // Text and numbers are NOT NULL with a default, while bytes and stamp may be NULL. Only the
    // column named in the call is marked unique.
    EXPECT_EQ(createSql(kHolderTable),
              "CREATE TABLE \"holder_table\" (id integer primary key autoIncrement, \"key\" TEXT NOT NULL DEFAULT '' "
              "unique, \"title\" TEXT NOT NULL DEFAULT '', \"count\" INTEGER NOT NULL DEFAULT 0, \"flag\" INTEGER NOT "
              "NULL DEFAULT 0, \"ratio\" REAL NOT NULL DEFAULT 0.0, \"bytes\" BLOB, \"stamp\" DATE, \"modelId\" "
              "INTEGER NOT NULL DEFAULT 0)");
    EXPECT_EQ(recorded(kHolderTable), ns::Bundle::main().version());
    EXPECT_EQ(recorded("TestNestedRecord"), ns::Bundle::main().version());
}

TEST_F(TJCreateTableTest, ASecondRunChangesNothing)
{
    TJCreateTable::createTableWithClass(TestHolderRecord::modelClass(), std::string("key"));
    const std::string before = createSql(kHolderTable);
    const std::string nestedBefore = createSql("TestNestedRecord");
    const std::string version = ns::Bundle::main().version();
    // A different version makes a second recording visible: it would read 9.9.9. The bundle object
    // is shared, so the old version is put back before the checks.
    ns::Bundle::main().setVersion("9.9.9");
    TJCreateTable::createTableWithClass(TestHolderRecord::modelClass(), std::string("key"));
    ns::Bundle::main().setVersion(version);
    EXPECT_EQ(createSql(kHolderTable), before);
    EXPECT_EQ(createSql("TestNestedRecord"), nestedBefore);
    EXPECT_EQ(recorded(kHolderTable), version);
}

TEST_F(TJCreateTableTest, AClassThatGainedFieldsGrowsItsTableAndKeepsItsRows)
{
    // Both versions of the class map to grow_table, so the second call finds the table of the
    // first.
    TJCreateTable::createTableWithClass(TestGrowV1::modelClass(), std::string("key"));
    TestGrowV1 old;
    old.key = "k";
    old.a = "kept";
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(old, kGrowTable));

    TJCreateTable::createTableWithClass(TestGrowV2::modelClass(), std::string("key"));
    // SQLite adds new columns at the end, so b and n come after modelId. The order no longer
    // follows the fields, and rows have to be read by column name.
    EXPECT_EQ(db()->executeQueryColumnsInTable(kGrowTable),
              (std::vector<std::string>{"id", "key", "a", "modelId", "b", "n"}));
    auto back = std::dynamic_pointer_cast<TestGrowV2>(db()->queryWithSQL("select * from grow_table", TestGrowV2::modelClass()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->a, "kept");
    EXPECT_EQ(back->b, ""); // the column's default
    EXPECT_EQ(back->n, 0);

    // The unique mark stays on the column that had it.
    TestGrowV2 twice;
    twice.key = "k";
    twice.b = "new";
    // Key "k" replaces the old row, and then the one just written. Had the unique mark been lost
    // while the table grew, there would be three rows.
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(twice, kGrowTable));
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(twice, kGrowTable));
    EXPECT_EQ(countRows(kGrowTable), 1);

    // A class that lost fields leaves their columns in place.
    TJCreateTable::createTableWithClass(TestGrowV1::modelClass(), std::string("key"));
    // The six are id, key, a, modelId, b and n. The older class names only its own columns when it
    // writes, so b takes its default.
    EXPECT_EQ(db()->executeQueryColumnsInTable(kGrowTable).size(), 6u);
    TestGrowV1 other;
    other.key = "other";
    EXPECT_TRUE(db()->updateInDatabsaeWithItem(other, kGrowTable));
    EXPECT_EQ(column("select b from grow_table where key = 'other'"), std::vector<std::string>{""});
}

TEST_F(TJCreateTableTest, VersionsCompareAsNumbers)
{
    // No table "t" is needed, as the comparison reads only the recorded version. The result is the
    // sign of the recorded version against the given one, and no record counts as older.
    EXPECT_EQ(TJCreateTable::compareTable("t", "1.1.3"), -1); // nothing recorded
    const std::pair<const char*, int> cases[] = {{"1.1.2", -1}, {"1.1.3", 0}, {"1.1.10", 1}, {"1.3.0", 1}};
    for (const auto& [version, expected] : cases) {
        record("t", version);
        EXPECT_EQ(TJCreateTable::compareTable("t", "1.1.3"), expected) << version;
    }
    // Recording never overwrites.
    TJCreateTable::saveTableVersion("t");
    EXPECT_EQ(recorded("t"), "1.3.0");
}

// The message table follows a rule of its own: it may be dropped on creation, depending on its
// recorded version.
class MessageTableRuleTest : public TJCreateTableTest {
protected:
    void createMessages() { TJCreateTable::createTableWithClass(QMMessageListModel::modelClass(), std::nullopt); }
    void storeOneMessage()
    {
        // The from_reader_info object becomes the nested sender, which is stored as a row in
        // QMBaseModel.
        QMMessageListModel message(nlohmann::json::parse(R"({"message_id": 1, "from_reader_info": {"reader_name": "a"}})"));
        message.modelId = 1;
        QMMessageDAL::updateTableWith(message);
    }
};

TEST_F(MessageTableRuleTest, ATableFromBeforeTheSenderTableIsDroppedAtEveryStart)
{
    createMessages();
    // Dropping the table does not change this entry, since recording never overwrites. The table
    // is therefore dropped again at the next start, as the second pass of the loop shows.
    record("message_table", "1.1.2");
    for (int start = 0; start < 2; ++start) {
        storeOneMessage();
        ASSERT_EQ(countRows("message_table"), 1);
        createMessages();
        EXPECT_EQ(countRows("message_table"), 0) << start;
        EXPECT_EQ(recorded("message_table"), "1.1.2");
    }
    // Only the message table goes; the senders' table is left.
    EXPECT_EQ(countRows("QMBaseModel"), 2);
}

TEST_F(MessageTableRuleTest, ANewerVersionKeepsTheTableEvenWhereTextOrderWouldNot)
{
    createMessages();
    // As text, 1.1.10 sorts below the 1.1.2 that is dropped in the test before; as numbers, 10 is
    // above 2 and the table stays.
    record("message_table", "1.1.10");
    storeOneMessage();
    createMessages();
    EXPECT_EQ(countRows("message_table"), 1);
}

TEST_F(MessageTableRuleTest, ATableWithoutARecordedVersionIsMadeAgainOnce)
{
    createMessages();
    // Clears the entry. Unlike an old version, an absent one is filled in when the table is made
    // again, so the next start keeps the rows.
    TJUserDefaults::shareInstance().tj_setValue(std::nullopt, TJUserDefaults::createVersionKey("message_table"));
    storeOneMessage();
    createMessages();
    EXPECT_EQ(countRows("message_table"), 0);
    EXPECT_EQ(recorded("message_table"), ns::Bundle::main().version());
    storeOneMessage();
    createMessages();
    EXPECT_EQ(countRows("message_table"), 1);
}

TEST_F(TJCreateTableTest, TheNameMapFallsBackToClassNames)
{
    TJTableClass bundle(testMap());
    EXPECT_EQ(bundle.tableNameFromClass("QMBook"), "book_list");
    EXPECT_EQ(bundle.tableNameFromClass("QMBaseModel"), "QMBaseModel");
    EXPECT_EQ(bundle.classNameFromClassDal("QMMessageDAL"), "QMMessageListModel");
    EXPECT_EQ(bundle.classFromClassDal("QMMessageDAL"), &QMMessageListModel::modelClass());
    EXPECT_EQ(bundle.classFromTableName("message_table"), &QMMessageListModel::modelClass());
    EXPECT_EQ(bundle.classFromTableName("TestNestedRecord"), &TestNestedRecord::modelClass());
    EXPECT_EQ(bundle.classNameFromClassDal("NoSuchDAL"), std::nullopt);
    EXPECT_EQ(bundle.classFromClassDal("NoSuchDAL"), nullptr);

    // The required entries of the shipped map.
    TJTableClass shipped(ns::Bundle::main().plistResource(TJTableClass::kResourceName).value_or(nlohmann::json()));
    // A changed name here would make the app open a different table and leave the rows stored
    // under the old one unread. QMDivision and QMSearch are not listed, as they may lack an entry.
    const std::pair<const char*, const char*> tables[] = {
        {"QMUserBase", "userbase_table"}, {"QMBook", "book_list"},          {"BookShelf", "book_shelf"},
        {"QMEveryChapter", "book_chapter"}, {"QMBookMark", "book_mark"},   {"QMCategory", "category_table"},
        {"QMLVModel", "lv_table"},        {"QMMessageListModel", "message_table"}};
    for (const auto& [cls, table] : tables) EXPECT_EQ(shipped.tableNameFromClass(cls), table);
    const std::pair<const char*, const char*> dals[] = {
        {"QMUserBaseDAL", "QMUserBase"}, {"QMBookDAL", "QMBook"},       {"QMBookShelfDAL", "BookShelf"},
        {"QMDivisionDAL", "QMDivision"}, {"QMChapterDAL", "QMEveryChapter"}, {"QMBookMarkDAL", "QMBookMark"},
        {"QMCategoryDAL", "QMCategory"}, {"QMLVDAL", "QMLVModel"},      {"QMMessageDAL", "QMMessageListModel"},
        {"QMSearchDAL", "QMSearch"}};
    for (const auto& [dal, cls] : dals) EXPECT_EQ(shipped.classNameFromClassDal(dal), cls);

    // A map without an entry for a class: the table takes the class name.
    nlohmann::json map = testMap();
    map["classToTable"].erase("TestHolderRecord");
    // Creating a table asks the shared map, so this one has to be replaced; the maps above were
    // local objects.
    TJTableClass::resetShareInstance(map);
    TJCreateTable::createTableWithClass(TestHolderRecord::modelClass(), std::nullopt);
    EXPECT_TRUE(TJCreateTable::checkTableExistsed("TestHolderRecord"));
    EXPECT_FALSE(TJCreateTable::checkTableExistsed(kHolderTable));

    // No map at all: every lookup falls back, the data-access lookup finds nothing.
    TJTableClass empty(nlohmann::json("not a dictionary"));
    // A value that is no dictionary must act as an empty map and not throw.
    EXPECT_EQ(empty.tableNameFromClass("QMDivision"), "QMDivision");
    EXPECT_EQ(empty.classFromClassDal("QMMessageDAL"), nullptr);
}

} // namespace

namespace {

TEST_F(TJCreateTableTest, StartUpCreatesTheTablesInTheirOrderAndRecordsTheirVersions)
{
    // Drops the test entries that the fixture added, so the names come from the bundle alone.
    TJTableClass::resetShareInstance(); // the shipped map only
    db()->creatTable();
    const std::vector<std::string> expected = {"userbase_table", "book_list",      "book_shelf",  "division_table",
                                               "book_chapter",   "book_mark",      "category_table", "lv_table",
                                               "QMBaseModel",    "message_table",  "search_table"};
    // QMBaseModel stands just before message_table because a nested table is made before its
    // holder's.
    EXPECT_EQ(tablesInOrder(), expected);
    for (const auto& table : expected) EXPECT_EQ(recorded(table), ns::Bundle::main().version()) << table;
    EXPECT_NE(createSql("book_list").find("\"book_id\" TEXT NOT NULL DEFAULT '' unique"), std::string::npos);
    EXPECT_NE(createSql("division_table").find("\"division_id\" TEXT NOT NULL DEFAULT '' unique"), std::string::npos);
    EXPECT_NE(createSql("book_chapter").find("\"chapter_id\" TEXT NOT NULL DEFAULT '' unique"), std::string::npos);
    // Without a unique column, writes to the shelf append rows and do not replace them.
    EXPECT_EQ(createSql("book_shelf").find("unique"), std::string::npos);

    // A second start finds everything in place.
    std::vector<std::string> before;
    // A column added by the second start would change the stored create text.
    for (const auto& table : expected) before.push_back(createSql(table));
    db()->creatTable();
    std::vector<std::string> after;
    for (const auto& table : expected) after.push_back(createSql(table));
    EXPECT_EQ(after, before);
    EXPECT_EQ(tablesInOrder(), expected);
}

TEST_F(TJCreateTableTest, WithoutAMapEntryTheDivisionTableTakesTheClassName)
{
    nlohmann::json map = ns::Bundle::main().plistResource(TJTableClass::kResourceName).value_or(nlohmann::json());
    // Both classes lose their entry, so both tables must take the class name, and division_table
    // must not be made beside QMDivision.
    map["classToTable"].erase("QMDivision");
    map["classToTable"].erase("QMSearch");
    TJTableClass::resetShareInstance(map);
    db()->creatTable();
    EXPECT_TRUE(TJCreateTable::checkTableExistsed("QMDivision"));
    EXPECT_TRUE(TJCreateTable::checkTableExistsed("QMSearch"));
    EXPECT_FALSE(TJCreateTable::checkTableExistsed("division_table"));
}

} // namespace
