/*
 * Checks the data access classes that store records in tables: how model ids are given out, how
 * lists are written as one transaction, and how deletes and queries behave. The tests write mostly
 * through TestHolderDAL and then look at the rows with plain SQL helpers. Each holder carries a
 * sender, a nested record that must be saved, replaced and removed together with it.
 * TestUnmappedDAL covers the opposite case, a class tied to no table, whose calls must leave the
 * holder table alone.
 */
#include "core/db/TJCreateTable.h"
#include "tests/core/db/DbTestSupport.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

class CoreModelDALTest : public DbTest {
protected:
    // The second argument makes "key" the unique column, which is what lets a later save with the
    // same key replace the stored row.
    CoreModelDALTest() { TJCreateTable::createTableWithClass(TestHolderRecord::modelClass(), std::string("key")); }

    static std::shared_ptr<TestHolderRecord> holder(const std::string& key)
    {
        auto record = std::make_shared<TestHolderRecord>();
        record->key = key;
        record->sender->name = "sender of " + key;
        return record;
    }
    std::vector<std::int64_t> modelIds()
    {
        std::vector<std::int64_t> ids;
        // Sorting by the automatic row id lists the rows in the order they were inserted, whatever
        // their modelId.
        for (const auto& r : TestHolderDAL::queryListWithSql("select * from holder_table order by id")) ids.push_back(r->modelId);
        return ids;
    }
};

TEST_F(CoreModelDALTest, ResolvesClassAndTableThroughTheNameMap)
{
    EXPECT_EQ(TestHolderDAL::recordClass(), &TestHolderRecord::modelClass());
    EXPECT_EQ(TestHolderDAL::tableName(), kHolderTable);
    EXPECT_EQ(TestHolderDAL::table(), "\"holder_table\"");
}

TEST_F(CoreModelDALTest, EverySaveGetsTheNextModelId)
{
    // An empty table answers 1, which is the id that the first save then takes.
    EXPECT_EQ(TestHolderDAL::largestModelIdFromLocal(), 1);
    TestHolderRecord first = *holder("a");
    TestHolderDAL::updateCoreModel(first);
    EXPECT_EQ(first.modelId, 1);
    TestHolderRecord second = *holder("b");
    TestHolderDAL::updateCoreModel(second);
    EXPECT_EQ(second.modelId, 2);

    // Saving a stored key again replaces its row and gives it a new modelId.
    TestHolderDAL::updateCoreModel(first);
    EXPECT_EQ(first.modelId, 3);
    // The order shows a true replacement: "a" was inserted anew and now follows "b". An update in
    // place would have given 3, 2.
    EXPECT_EQ(modelIds(), (std::vector<std::int64_t>{2, 3}));
    // Its sender went with the new modelId.
    auto back = TestHolderDAL::queryWithSql({"select * from holder_table where key = ?", {"a"}});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sender->name, "sender of a");
}

TEST_F(CoreModelDALTest, AListGetsConsecutiveModelIdsInOneTransaction)
{
    TestHolderRecord seven = *holder("seven");
    seven.modelId = 7;
    // Writing through the database object keeps the chosen modelId 7, while the data access class
    // would assign its own. The list saved next must then continue at 8.
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(seven, kHolderTable));

    TestHolderDAL::ModelList list = {holder("x"), holder("y"), holder("z")};
    TestHolderDAL::updateCoreModelArray(list);
    EXPECT_EQ(list[0]->modelId, 8);
    EXPECT_EQ(list[1]->modelId, 9);
    EXPECT_EQ(list[2]->modelId, 10);
    EXPECT_EQ(modelIds(), (std::vector<std::int64_t>{7, 8, 9, 10}));

    // The same record twice keeps the modelId of its first place.
    auto twice = holder("twice");
    TestHolderDAL::updateCoreModelArray({holder("before"), twice, twice});
    // The highest id so far is 10, so "before" takes 11 and "twice" takes 12; its second mention
    // must not move it on to 13.
    EXPECT_EQ(twice->modelId, 12);

    // An empty list changes nothing.
    const auto count = countRows(kHolderTable);
    TestHolderDAL::updateCoreModelArray({});
    EXPECT_EQ(countRows(kHolderTable), count);
}

TEST_F(CoreModelDALTest, AListWithAFailingRowLeavesNothing)
{
    // A table that refuses one title.
    ASSERT_TRUE(db()->updateInDatabsaeWithSQL("drop table holder_table"));
    ASSERT_TRUE(db()->updateInDatabsaeWithSQL(
        "create table holder_table (id integer primary key autoIncrement, key TEXT NOT NULL DEFAULT '' unique, "
        "title TEXT NOT NULL DEFAULT '' CHECK (title <> 'bad'), count INTEGER NOT NULL DEFAULT 0, flag INTEGER NOT NULL "
        "DEFAULT 0, ratio REAL NOT NULL DEFAULT 0.0, bytes BLOB, stamp DATE, modelId INTEGER NOT NULL DEFAULT 0)"));
    auto bad = holder("b");
    bad->title = "bad";
    // The refused record stands between two good ones, so merely stopping at the failure would
    // leave "a" behind. Zero rows in both tables means that the senders were undone as well.
    TestHolderDAL::updateCoreModelArray({holder("a"), bad, holder("c")});
    EXPECT_EQ(countRows(kHolderTable), 0);
    EXPECT_EQ(countRows("TestNestedRecord"), 0);
}

TEST_F(CoreModelDALTest, DeleteEmptyDropAndQuery)
{
    TestHolderDAL::updateCoreModelArray({holder("a"), holder("b"), holder("c")});
    EXPECT_EQ(TestHolderDAL::queryAllCoreModels().size(), 3u);
    // When several rows match, the single-record query gives the last one: ordered by id the keys
    // are a, b, c, so the answer is "c".
    EXPECT_EQ(TestHolderDAL::queryWithSql("select * from holder_table order by id")->key, "c");

    TestHolderDAL::deleteTableWhere({"key = ?", {"b"}});
    EXPECT_EQ(countRows(kHolderTable), 2);

    std::vector<std::string> keys;
    // The callback form hands over the raw result set, so the callback must step with next()
    // before it reads a row. No key equals "zzz", so both remaining rows pass the filter.
    TestHolderDAL::queryWithSql({"select key from " + TestHolderDAL::table() + " where key <> ? order by key", {"zzz"}},
                                [&](QMResultSet& rs) {
                                    while (rs.next()) keys.push_back(*rs.stringForColumn("key"));
                                });
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "c"}));

    // The first statement is valid but must be undone because the second one fails. The titles
    // then stay NULL, which column() shows as "(null)", and distinct folds the two rows into one.
    TestHolderDAL::updateInTransactionWithSqls({{"update holder_table set title = ?", {"t"}}, "no such statement"});
    EXPECT_EQ(column("select distinct title from holder_table"), std::vector<std::string>{"(null)"});

    // Removes the rows and their senders but keeps the table; dropTable below removes the table
    // itself.
    TestHolderDAL::deleteTable();
    EXPECT_EQ(countRows(kHolderTable), 0);
    EXPECT_EQ(countRows("TestNestedRecord"), 0);

    TestHolderDAL::dropTable();
    EXPECT_FALSE(TJCreateTable::checkTableExistsed(kHolderTable));
}

TEST_F(CoreModelDALTest, ADataAccessClassWithoutAMapEntryAddressesNoTable)
{
    EXPECT_EQ(TestUnmappedDAL::recordClass(), nullptr);
    EXPECT_EQ(TestUnmappedDAL::tableName(), std::nullopt);
    TestHolderRecord record = *holder("a");
    // Without a map entry there is no table to write to, so both saves must pass without effect.
    TestUnmappedDAL::updateCoreModel(record);
    TestUnmappedDAL::updateCoreModelArray({holder("b")});
    EXPECT_EQ(countRows(kHolderTable), 0);
    EXPECT_TRUE(TestUnmappedDAL::queryAllCoreModels().empty());
    EXPECT_EQ(TestUnmappedDAL::queryWithSql("select * from holder_table"), nullptr);
    EXPECT_EQ(TestUnmappedDAL::largestModelIdFromLocal(), 1);
    TestUnmappedDAL::deleteTable();
    TestUnmappedDAL::dropTable();
    // The holder table still exists, so deleteTable and dropTable did not fall back on another
    // class's table.
    EXPECT_TRUE(TJCreateTable::checkTableExistsed(kHolderTable));
}

} // namespace
