/*
 * Runs the database wrapper against a real SQLite file: opening it and replacing a bad one,
 * writing records with bound values, reading them back as objects, nested records, transactions,
 * change marks and use from several threads. The fixture first makes holder_table with key as its
 * unique column, which makes the nested record's table as well. Tests then write through the
 * shared instance and check the result through record queries or plain column reads. A test that
 * resets the shared instance has to fetch it again, since a pointer taken earlier still refers to
 * the old one.
 */
#include "core/db/TJCreateTable.h"
#include "tests/core/db/DbTestSupport.h"

#include "platform/foundation/Sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace dbtest;
namespace fs = std::filesystem;

namespace {

class QMDataBaseTest : public DbTest {
protected:
    // Runs after the DbTest constructor, so the table-name map already holds the test entries when
    // the table name is looked up. Without the entry the table would be named after the class and
    // every query on holder_table would fail.
    QMDataBaseTest()
    {
        TJCreateTable::createTableWithClass(TestHolderRecord::modelClass(), std::string("key"));
    }

    // The record's constructor also makes an unnamed sender, so each write of a holder puts a row
    // in TestNestedRecord too.
    std::shared_ptr<TestHolderRecord> holder(const std::string& key, const std::string& title)
    {
        auto record = std::make_shared<TestHolderRecord>();
        record->key = key;
        record->title = title;
        return record;
    }
    // A replaced row is deleted and inserted again with a new id, so this order is that of the
    // last write, not of the first. A record of another class would show up as a null entry,
    // because the cast is dynamic.
    std::vector<std::shared_ptr<TestHolderRecord>> all()
    {
        std::vector<std::shared_ptr<TestHolderRecord>> result;
        for (auto& r : db()->queryListWithSQL("select * from holder_table order by id", TestHolderRecord::modelClass()))
            result.push_back(std::dynamic_pointer_cast<TestHolderRecord>(r));
        return result;
    }
};

// The database holds personal data such as messages and reading records, so the mode is compared
// whole: the mask drops the file type bits, and any group or other permission left over fails the
// test.
TEST_F(QMDataBaseTest, FileIsCreatedOwnerOnlyInTheCachesFolder)
{
    const fs::path path = ns::Sandbox::cachesDirectory() / "person.db";
    EXPECT_EQ(QMDataBase::dataBasePath(), path);
    ASSERT_TRUE(db()->isOpen());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST_F(QMDataBaseTest, AFileThatIsNoDatabaseIsMovedAsideAndANewOneMade)
{
    // The open instance has to go first, or db() would hand it back and never look at the file
    // written below.
    QMDataBase::resetShareInstance();
    const fs::path path = QMDataBase::dataBasePath();
    fs::remove(path);
    ASSERT_TRUE(ns::writeFileAtomically(path, std::string(4096, 'x')));
    // SQLite takes a file of this name as the rollback journal of person.db, so one left in place
    // could be matched with the new database.
    ASSERT_TRUE(ns::writeFileAtomically(path.string() + "-journal", "stale journal"));

    auto fresh = db();
    ASSERT_TRUE(fresh->isOpen());
    ASSERT_TRUE(fresh->dataBaseQueue()->movedAsidePath());
    const fs::path aside = *fresh->dataBaseQueue()->movedAsidePath();
    EXPECT_EQ(aside.filename(), "person.db.corrupt-1700000000");
    EXPECT_EQ(ns::readFile(aside), std::string(4096, 'x'));           // kept, not wiped
    // A journal left beside the bad file is not applied to the new one.
    EXPECT_NE(ns::readFile(path.string() + "-journal"), "stale journal");

    // The new file works.
    TJCreateTable::createTableWithClass(TestHolderRecord::modelClass(), std::string("key"));
    EXPECT_TRUE(fresh->updateInDatabsaeWithItem(*holder("a", "t"), kHolderTable));
    EXPECT_EQ(countRows(kHolderTable), 1);

    // A second bad file in the same second gets a name of its own.
    QMDataBase::resetShareInstance();
    // Gives up the test's own reference as well; otherwise the old instance would still hold the
    // file open while it is overwritten.
    fresh.reset();
    ASSERT_TRUE(ns::writeFileAtomically(path, std::string(4096, 'y')));
    ASSERT_TRUE(db()->dataBaseQueue()->movedAsidePath());
    EXPECT_EQ(db()->dataBaseQueue()->movedAsidePath()->filename(), "person.db.corrupt-1700000000-1");
    // The first file set aside must still hold its x bytes: the second move took a free name
    // instead of overwriting it.
    EXPECT_EQ(ns::readFile(aside), std::string(4096, 'x'));
}

TEST_F(QMDataBaseTest, ADatabaseThatIsNotOpenDoesNothing)
{
    // Built on null, this object has nothing to run a statement on, and the shared instance stays
    // open beside it. Callers get the ordinary failure values: false from writes, an empty list, a
    // null record.
    QMDataBase closed(nullptr);
    EXPECT_FALSE(closed.isOpen());
    EXPECT_FALSE(closed.updateInDatabsaeWithSQL("delete from holder_table"));
    EXPECT_FALSE(closed.updateInTransactionWithSQLS({"delete from holder_table"}));
    EXPECT_FALSE(closed.updateInDatabsaeWithItem(*holder("a", "b"), kHolderTable));
    EXPECT_TRUE(closed.queryListWithSQL("select * from holder_table", TestHolderRecord::modelClass()).empty());
    EXPECT_EQ(closed.queryWithSQL("select * from holder_table", TestHolderRecord::modelClass()), nullptr);
    EXPECT_TRUE(closed.executeQueryColumnsInTable(kHolderTable).empty());
}

TEST_F(QMDataBaseTest, RecordsReadBackWithEveryKindOfValue)
{
    // The edges of 32 bits, one step past them, and values near the ends of 64 bits. Narrowed to
    // 32 bits anywhere on the way, 2147483648 would come back as -2147483648.
    const std::int64_t values[] = {2147483647, -2147483648LL, 2147483648LL, -9'000'000'000'000'000'000LL,
                                   INT64_MAX};
    for (std::int64_t value : values) {
        // The key differs for each value, so the unique column replaces nothing and five rows
        // remain at the end. The title would break or end the statement if it were written into
        // the SQL text.
        auto record = holder("k" + std::to_string(value), "it's Bob's \"book\"; drop table holder_table; --");
        record->count = value;
        record->flag = true;
        record->ratio = -0.125;
        // A zero byte would cut short a copy made as a C string, 39 is the ASCII single quote and
        // 255 never occurs in UTF-8, so the blob has to travel as bytes with a length.
        record->bytes = std::vector<std::uint8_t>{0, 39, 255};
        record->stamp = 12.5;
        record->modelId = value;
        ASSERT_TRUE(db()->updateInDatabsaeWithItem(*record, kHolderTable));

        auto back = std::dynamic_pointer_cast<TestHolderRecord>(db()->queryWithSQL(
            {"select * from holder_table where key = ?", {*record->key}}, TestHolderRecord::modelClass()));
        ASSERT_TRUE(back) << value;
        EXPECT_EQ(back->count, value);
        EXPECT_EQ(back->modelId, value);
        EXPECT_EQ(back->title, record->title);
        EXPECT_TRUE(back->flag);
        EXPECT_DOUBLE_EQ(back->ratio, -0.125);
        EXPECT_EQ(back->bytes, record->bytes);
        EXPECT_EQ(back->stamp, 12.5);
    }
    EXPECT_EQ(countRows(kHolderTable), 5);
}

TEST_F(QMDataBaseTest, AMissingTextIsStoredAndReadBackAsNullText)
{
    auto record = holder("k", "t");
    // The title column is NOT NULL, so a missing text cannot be stored as NULL and goes in as the
    // text "(null)". After a round trip it is an ordinary value, no longer nullopt. The bytes
    // column has no such limit and keeps the difference.
    record->title.reset();
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(*record, kHolderTable));
    EXPECT_EQ(column("select title from holder_table"), std::vector<std::string>{"(null)"});
    EXPECT_EQ(all().at(0)->title, "(null)");
    EXPECT_EQ(all().at(0)->bytes, std::nullopt); // a missing blob is NULL
}

TEST_F(QMDataBaseTest, UniqueColumnReplacesTheRowOtherTablesAppend)
{
    // Both writes are REPLACE statements. The second meets the key "same", so SQLite deletes the
    // first row and inserts the new one.
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(*holder("same", "first"), kHolderTable));
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(*holder("same", "second"), kHolderTable));
    ASSERT_EQ(all().size(), 1u);
    EXPECT_EQ(all()[0]->title, "second");

    // The nested table has no unique column: each write adds a sender row.
    EXPECT_EQ(countRows("TestNestedRecord"), 2);
}

TEST_F(QMDataBaseTest, QueryWithSQLGivesTheLastRow)
{
    // A query for a single record goes through all rows and keeps the last, so "order by id" gives
    // "c", not "a". Callers that want one certain row need a condition or an order that puts it
    // last.
    for (const char* key : {"a", "b", "c"}) ASSERT_TRUE(db()->updateInDatabsaeWithItem(*holder(key, key), kHolderTable));
    auto last = std::dynamic_pointer_cast<TestHolderRecord>(
        db()->queryWithSQL("select * from holder_table order by id", TestHolderRecord::modelClass()));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->key, "c");
    EXPECT_EQ(db()->queryWithSQL("select * from holder_table where key = 'none'", TestHolderRecord::modelClass()),
              nullptr);
    // A result column the class has no field for is ignored; a field without a column is empty.
    auto partial = std::dynamic_pointer_cast<TestHolderRecord>(
        db()->queryWithSQL("select key, 5 as unknown from holder_table", TestHolderRecord::modelClass()));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->title, std::nullopt);
    EXPECT_EQ(partial->count, 0);
}

TEST_F(QMDataBaseTest, NestedRecordsAreWrittenReadAndDeletedByModelId)
{
    // The holder's table has no sender column; the two rows are tied only by an equal modelId.
    // Writing therefore sets the sender's modelId to the holder's, in the caller's object too: 99
    // becomes 7.
    auto record = holder("k", "t");
    record->modelId = 7;
    record->sender->name = "ann";
    record->sender->modelId = 99; // replaced by the holder's
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(*record, kHolderTable));
    EXPECT_EQ(record->sender->modelId, 7);
    EXPECT_EQ(column("select modelId from TestNestedRecord"), std::vector<std::string>{"7"});

    auto back = all().at(0);
    ASSERT_TRUE(back->sender);
    EXPECT_EQ(back->sender->name, "ann");

    // Without a sender row the record keeps what its constructor made.
    ASSERT_TRUE(db()->deleteModelWithModelId(7, "TestNestedRecord"));
    back = all().at(0);
    ASSERT_TRUE(back->sender);
    EXPECT_EQ(back->sender->name, std::nullopt);

    // Emptying the holder's table empties the nested table wholly.
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(*record, kHolderTable));
    // Rows are deleted but the tables stay, which is why both can still be counted below.
    ASSERT_TRUE(db()->deleteTableWith(kHolderTable, TestHolderRecord::modelClass()));
    EXPECT_EQ(countRows(kHolderTable), 0);
    EXPECT_EQ(countRows("TestNestedRecord"), 0);

    // When the first delete fails, the nested table is left alone.
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(*record, kHolderTable));
    EXPECT_FALSE(db()->deleteTableWith("no_such_table", TestHolderRecord::modelClass()));
    EXPECT_EQ(countRows("TestNestedRecord"), 1);
}

TEST_F(QMDataBaseTest, StatementsForARecordPutNestedRowsFirst)
{
    // Building the statements runs nothing. They can be joined with others and run in one
    // transaction, so that a holder is never stored without its sender.
    auto record = holder("k", "t");
    record->modelId = 3;
    QMSQLStatementList statements = db()->sqlForUpdateCoreModel(*record);
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0].sql, R"(REPLACE INTO "TestNestedRecord" ("name","level","modelId") VALUES (?,?,?))");
    // Values stand in the order of the columns: the missing name as "(null)", level 0, and 3 taken
    // over from the holder.
    EXPECT_EQ(statements[0].params, (QMSQLParams{"(null)", 0, 3}));
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(statements[1].sql.rfind(R"(REPLACE INTO "holder_table" ("key","title","count")", 0), 0u);
    EXPECT_TRUE(db()->updateInTransactionWithSQLS(statements));
    EXPECT_EQ(all().at(0)->modelId, 3);
}

TEST_F(QMDataBaseTest, UpdateSqlFromItemRewritesMatchingRows)
{
    auto record = holder("k", "old");
    record->modelId = 2;
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(*record, kHolderTable));
    record->title = "new 'quoted'";
    record->sender->name = "renamed";
    // The condition carries its own bound value and picks only the holder's row. The sender's new
    // name has to reach its own table in the same call.
    EXPECT_TRUE(db()->updateSqlFromItem(*record, {"key = ?", {"k"}}, kHolderTable));
    auto back = all().at(0);
    EXPECT_EQ(back->title, "new 'quoted'");
    EXPECT_EQ(back->sender->name, "renamed");
    EXPECT_FALSE(db()->updateSqlFromItem(*record, {"key = ?", {"k"}}, "no_such_table"));
}

TEST_F(QMDataBaseTest, StatementListsInATransactionAreAllOrNothing)
{
    // A bad statement between two good ones: the first shows whether work is undone, the third
    // whether the list goes on after a failure.
    const QMSQLStatementList statements = {
        {"insert into holder_table (key, title) values (?, ?)", {"a", "x"}},
        {"insert into no_such_table values (1)"},
        {"insert into holder_table (key, title) values (?, ?)", {"b", "y"}},
    };
    EXPECT_FALSE(db()->updateInTransactionWithSQLS(statements));
    EXPECT_EQ(countRows(kHolderTable), 0);

    // Outside a transaction each statement stands on its own.
    EXPECT_FALSE(db()->updateInDatabsaeWithSQLS(statements));
    // Rows "a" and "b" are both in, so the list ran on past the failure. False here means that
    // some statement failed, not that nothing was written.
    EXPECT_EQ(countRows(kHolderTable), 2);

    EXPECT_TRUE(db()->updateInTransactionWithSQLS({}));
    bool ran = false;
    // The delete itself succeeds, so ran is true; setting rollback undoes it and makes the call
    // return false. Both rows are still there.
    EXPECT_FALSE(db()->inTransaction([&](QMDatabaseConnection& c, bool& rollback) {
        ran = c.executeUpdate("delete from holder_table");
        rollback = true;
    }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(countRows(kHolderTable), 2);
}

TEST_F(QMDataBaseTest, AMarkStaysTheSameUntilARowIsWrittenOrTheDatabaseIsOpenedAgain)
{
    const QMDataBaseMark start = QMDataBaseMark::now();
    EXPECT_EQ(QMDataBaseMark::now(), start);
    // Reads and a write that changes no row leave it.
    EXPECT_EQ(countRows(kHolderTable), 0);
    // The table is empty, so the delete succeeds with 0 rows changed.
    EXPECT_TRUE(db()->updateInDatabsaeWithSQL("delete from holder_table"));
    EXPECT_EQ(QMDataBaseMark::now(), start);
    EXPECT_NE(QMDataBaseMark(), start) << "a mark never taken matches none";

    EXPECT_TRUE(db()->updateInDatabsaeWithItem(*holder("a", "x"), kHolderTable));
    const QMDataBaseMark written = QMDataBaseMark::now();
    EXPECT_NE(written, start);
    // A transaction rolled back may have changed rows meanwhile: it counts as a change.
    EXPECT_FALSE(db()->inTransaction([](QMDatabaseConnection& c, bool& rollback) {
        // The row is back after the rollback, yet the mark differs. Equal marks mean nothing was
        // written; different marks only mean that something may have been.
        c.executeUpdate("delete from holder_table");
        rollback = true;
    }));
    EXPECT_NE(QMDataBaseMark::now(), written);

    // The database opened again counts its writes from 0: never the same as a mark of
    // the one before.
    const QMDataBaseMark before = QMDataBaseMark::now();
    // A count alone could climb to the same number after reopening, so a mark must also tell one
    // opening from another.
    QMDataBase::resetShareInstance();
    EXPECT_NE(QMDataBaseMark::now(), before);
}

TEST_F(QMDataBaseTest, ValuesAreBoundNeverSpliced)
{
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(*holder("a", "t"), kHolderTable));
    // A value that would end the statement if written into it matches nothing.
    EXPECT_TRUE(db()->updateInDatabsaeWithSQL({"delete from holder_table where key = ?", {"x' or '1'='1"}}));
    // Written between quotes, the value would read key = 'x' or '1'='1', true for every row, and
    // leave 0. Bound, it is compared whole with "a", and the delete succeeds without a match.
    EXPECT_EQ(countRows(kHolderTable), 1);
    // A wrong number of values is refused.
    EXPECT_FALSE(db()->updateInDatabsaeWithSQL({"delete from holder_table where key = ?", {}}));
    // This statement has no condition, so running it and dropping the extra value would empty the
    // table. The count of 1 below shows it was refused before it ran.
    EXPECT_FALSE(db()->updateInDatabsaeWithSQL({"delete from holder_table", {"extra"}}));
    EXPECT_EQ(countRows(kHolderTable), 1);
}

TEST_F(QMDataBaseTest, ABlockInsideABlockIsRefusedNotDeadlocked)
{
    // The inner write is called while the outer block still occupies the queue; waiting for its
    // turn would mean waiting for itself. The exception leaves through the outer call, which has
    // to release the queue, and the row survives because the inner delete never ran.
    ASSERT_TRUE(db()->updateInDatabsaeWithItem(*holder("a", "t"), kHolderTable));
    EXPECT_THROW(db()->queryWithSQL("select * from holder_table",
                                    [&](QMResultSet&) { db()->updateInDatabsaeWithSQL("delete from holder_table"); }),
                 std::logic_error);
    // The queue is usable afterwards.
    EXPECT_EQ(countRows(kHolderTable), 1);
}

TEST_F(QMDataBaseTest, BlocksFromManyThreadsAreSerialised)
{
    // Each transaction inserts a key of its own, such as "2-17" with count 17, then raises it to
    // 18. Results are not checked inside the threads; a lost write shows in the totals, 4 * 50 =
    // 200.
    constexpr int kThreads = 4, kWrites = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            auto database = db();
            for (int i = 0; i < kWrites; ++i) {
                database->updateInTransactionWithSQLS({
                    {"insert into holder_table (key, count) values (?, ?)", {std::to_string(t) + "-" + std::to_string(i), i}},
                    {"update holder_table set count = count + 1 where key = ?", {std::to_string(t) + "-" + std::to_string(i)}},
                });
            }
        });
    }
    // All writers must have ended before the rows are counted.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(countRows(kHolderTable), kThreads * kWrites);
    // Each insert was followed by its own update, nothing lost in between.
    EXPECT_EQ(column("select count(*) from holder_table where count = "
                     "cast(substr(key, instr(key, '-') + 1) as integer) + 1"),
              std::vector<std::string>{std::to_string(kThreads * kWrites)});
}

} // namespace
