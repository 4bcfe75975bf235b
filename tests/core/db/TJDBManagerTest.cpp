/*
 * Runs the signal-returning database manager and checks its results through the fixture's own
 * connection, so a write counts only once a second connection sees it. The fixture creates the
 * tables, the tests build signals, and take() subscribes to them and collects what they send. Two
 * kinds of failure are told apart: a statement that fails sends the value false, while a field
 * that can't be stored or a table without columns ends the signal in an error. Later checks in a
 * test build on rows left by earlier ones, so their order matters.
 */
#include "core/TJUserDefaults.h"
#include "core/dal/QMMessageDAL.h"
#include "core/db/TJCreateTable.h"
#include "core/db/TJDBManager.h"
#include "tests/core/db/DbTestSupport.h"

#include <gtest/gtest.h>

using namespace dbtest;
using json = nlohmann::json;

namespace {

// The one value a signal sends, or its error.
template <class T>
struct SignalOutcome {
    // Empty means that nothing was sent, which differs from a sent false or a sent null pointer;
    // several tests rely on that difference.
    std::optional<T> value;
    std::optional<sig::Error> error;
    bool completed = false;
};

// Subscribing starts the work, so each call on the same signal runs it again. The callbacks hold
// references to the local outcome, so the signal has to deliver everything before subscribeNext
// returns. If several values came, the last would win.
template <class T>
SignalOutcome<T> take(const sig::Signal<T>& signal)
{
    SignalOutcome<T> outcome;
    signal.subscribeNext([&](const T& v) { outcome.value = v; }, [&](const sig::Error& e) { outcome.error = e; },
                         [&] { outcome.completed = true; });
    return outcome;
}

class TJDBManagerTest : public DbTest {
protected:
    TJDBManagerTest()
    {
        TJCreateTable::createTableWithClass(TestNestedRecord::modelClass(), std::nullopt);
        TJCreateTable::createTableWithClass(QMMessageListModel::modelClass(), std::nullopt);
    }
    std::shared_ptr<TJDBManager> manager() { return TJDBManager::shareInstance(); }

    static std::shared_ptr<QMMessageListModel> message(std::int64_t id, const std::string& sender)
    {
        // The sender's name goes in under from_reader_info and is read back later as
        // readerModel->reader_name.
        auto m = std::make_shared<QMMessageListModel>(
            json{{"message_id", id}, {"message_content", "c"}, {"from_reader_info", {{"reader_name", sender}}}});
        // Set by hand, so that modelId and message_id carry the same number.
        m->modelId = id;
        return m;
    }
};

TEST_F(TJDBManagerTest, WorksOnASecondConnectionOnlyWhenSubscribed)
{
    ASSERT_TRUE(manager()->dataBaseQueue());
    EXPECT_NE(manager()->dataBaseQueue(), db()->dataBaseQueue());

    auto insert = manager()->updateInDatabsaeWithSQL({"insert into TestNestedRecord (name) values (?)", {"a"}});
    EXPECT_EQ(countRows("TestNestedRecord"), 0); // nothing ran yet
    auto outcome = take(insert);
    EXPECT_EQ(outcome.value, true);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(countRows("TestNestedRecord"), 1); // seen by the app's own connection
    take(insert);
    EXPECT_EQ(countRows("TestNestedRecord"), 2); // each subscription runs the work again

    // The table doesn't exist, yet the failure arrives as the value false and not as an error.
    EXPECT_EQ(take(manager()->updateInDatabsaeWithSQL("insert into nowhere values (1)")).value, false);
}

TEST_F(TJDBManagerTest, StatementListsStopAtTheFirstFailure)
{
    // The failing statement stands between two good ones: row "a" shows whether earlier work is
    // kept, row "b" whether the list went on after the failure.
    const QMSQLStatementList statements = {{"insert into TestNestedRecord (name) values (?)", {"a"}},
                                           "insert into nowhere values (1)",
                                           {"insert into TestNestedRecord (name) values (?)", {"b"}}};
    EXPECT_EQ(take(manager()->updateInDatabsaeWithSQLS(statements)).value, false);
    // Without a transaction the "a" written before the failure stays, although the list as a whole
    // reports false.
    EXPECT_EQ(column("select name from TestNestedRecord"), std::vector<std::string>{"a"});

    EXPECT_EQ(take(manager()->updateInTransactionWithSQLS(statements)).value, false);
    // The one row is the "a" of the run before; the second "a" was undone with its transaction,
    // otherwise this would be 2.
    EXPECT_EQ(countRows("TestNestedRecord"), 1); // rolled back

    // An empty list has nothing that can fail and counts as a success.
    EXPECT_EQ(take(manager()->updateInDatabsaeWithSQLS({})).value, true);
    EXPECT_EQ(take(manager()->updateInTransactionWithSQL({"delete from TestNestedRecord"})).value, true);
    EXPECT_EQ(countRows("TestNestedRecord"), 0);
}

TEST_F(TJDBManagerTest, RecordsAndTheirSendersAreWrittenAndRead)
{
    EXPECT_EQ(take(manager()->updateInDatabsaeWithItem(message(1, "ann"), "message_table")).value, true);
    EXPECT_EQ(take(manager()->updateInTransactionWithArray({message(2, "bob"), message(3, "cy")}, "message_table")).value,
              true);
    // One message written alone and two as an array give three sender rows, kept apart from
    // message_table.
    EXPECT_EQ(countRows("QMBaseModel"), 3);

    auto list = take(manager()->queryListWithSQL("select * from message_table order by message_id",
                                                 QMMessageListModel::modelClass()));
    ASSERT_TRUE(list.value);
    ASSERT_EQ(list.value->size(), 3u);
    // Index 1 is message 2 because of the ordering. Its sender must have been fetched back from
    // the other table, as the list query itself names only message_table.
    EXPECT_EQ(std::dynamic_pointer_cast<QMMessageListModel>(list.value->at(1))->readerModel->reader_name, "bob");

    // With several matching rows the single-record query gives the last one: ids 1, 2, 3 in
    // ascending order yield 3.
    auto last = take(manager()->queryWithSQL("select * from message_table order by message_id",
                                             QMMessageListModel::modelClass()));
    // Both levels are checked before the double dereference below: that a value was sent, and that
    // the pointer in it isn't null.
    ASSERT_TRUE(last.value && *last.value);
    EXPECT_EQ(std::dynamic_pointer_cast<QMMessageListModel>(*last.value)->message_id, 3);
    auto none = take(manager()->queryWithSQL("select * from message_table where 0", QMMessageListModel::modelClass()));
    // No matching row still sends a value, a null pointer; an outcome with no value at all would
    // not compare equal.
    EXPECT_EQ(none.value, std::shared_ptr<CoreModel>());

    std::vector<std::int64_t> ids;
    // The cursor is read while it is delivered.
    manager()->queryWithSQL("select message_id from message_table order by message_id DESC")
        .subscribeNext([&](QMResultSet* const& rs) {
            while (rs->next()) ids.push_back(rs->longLongIntForColumn("message_id"));
        });
    EXPECT_EQ(ids, (std::vector<std::int64_t>{3, 2, 1}));

    // Removes a single sender row and leaves two for the next step to clear.
    EXPECT_EQ(take(manager()->deleteModelWithModelId(2, "QMBaseModel")).value, true);
    EXPECT_EQ(countRows("QMBaseModel"), 2);
    // Given the model class, the deletion also reaches the nested senders: the two left in
    // QMBaseModel go along with the messages.
    EXPECT_EQ(take(manager()->deleteTableWith("message_table", QMMessageListModel::modelClass())).value, true);
    EXPECT_EQ(countRows("message_table"), 0);
    EXPECT_EQ(countRows("QMBaseModel"), 0);
}

TEST_F(TJDBManagerTest, ARecordWithAFieldThatCannotBeStoredEndsInAnError)
{
    // The fixture doesn't create this table, so without this line the write could fail for want of
    // a table instead of for the field.
    TJCreateTable::createTableWithClass(TestHolderRecord::modelClass(), std::nullopt);
    auto outcome = take(manager()->updateInDatabsaeWithItem(std::make_shared<TestHolderRecord>(), kHolderTable));
    // No value at all, not even false, which sets this case apart from a failed statement.
    EXPECT_FALSE(outcome.value);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, TJDBManager::kUnstorableField);
    EXPECT_EQ(countRows(kHolderTable), 0);
}

TEST_F(TJDBManagerTest, ColumnsOfAMissingTableAreAnError)
{
    auto columns = take(manager()->executeQueryColumnsInTable("message_table"));
    ASSERT_TRUE(columns.value);
    // The row's own key comes first and modelId last, with the model's other columns between them.
    EXPECT_EQ(columns.value->front(), "id");
    EXPECT_EQ(columns.value->back(), "modelId");
    auto missing = take(manager()->executeQueryColumnsInTable("nowhere"));
    // An unknown table must not pass for one with an empty column list.
    EXPECT_FALSE(missing.value);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, TJDBManager::kNoColumns);
}

TEST_F(TJDBManagerTest, TheOldMessageTableKeepsSendersInItsOwnRows)
{
    // The layout of before "1.1.3": the sender's fields are columns of the message row.
    ASSERT_TRUE(db()->updateInDatabsaeWithSQL("drop table message_table"));
    std::string columns = "id integer primary key autoIncrement";
    for (const char* text : {"message_content", "message_type", "sendtime", "account", "reader_id", "reader_name"})
        columns += std::string(", ") + text + " TEXT NOT NULL DEFAULT ''";
    columns += ", message_id INTEGER NOT NULL DEFAULT 0, modelId INTEGER NOT NULL DEFAULT 0";
    // These columns allow null and have no default, unlike the ones above, so a row may leave them
    // out.
    for (const char* text : {"avatar_thumb_url", "avatar_url", "base_status", "email", "exp_lv", "exp_value", "gender",
                             "is_author", "is_uploader", "phone_num", "vip_lv", "vip_value", "is_following", "book_age",
                             "is_bind", "category_prefer"})
        columns += std::string(", ") + text + " TEXT";
    ASSERT_TRUE(db()->updateInDatabsaeWithSQL("create table message_table (" + columns + ")"));
    // The stored version has to be below 1.1.3, or the manager would treat the rebuilt table as
    // one whose senders live elsewhere.
    TJUserDefaults::shareInstance().tj_setValue(json("1.1.2"), TJUserDefaults::createVersionKey("message_table"));

    EXPECT_EQ(take(manager()->updateInDatabsaeWithItem(message(4, "old ann"), "message_table")).value, true);
    // The sender went into the message row itself, so the separate table stays empty.
    EXPECT_EQ(countRows("QMBaseModel"), 0);
    EXPECT_EQ(column("select reader_name from message_table"), std::vector<std::string>{"old ann"});

    auto list = take(manager()->queryListWithSQL("select * from message_table", QMMessageListModel::modelClass()));
    ASSERT_TRUE(list.value && list.value->size() == 1);
    auto read = std::dynamic_pointer_cast<QMMessageListModel>(list.value->front());
    EXPECT_EQ(read->message_id, 4);
    // Reading follows the old layout too: the nested record is rebuilt from the message row's own
    // columns.
    EXPECT_EQ(read->readerModel->reader_name, "old ann");
}

} // namespace
