/*
 * Exercises the bookmark, category, level, message and search tables through their DAL classes,
 * against a database whose tables the fixture creates anew. The tests save records, read them back
 * through the DAL and often count raw rows too, because a DAL query can hide rows that are still
 * stored. Much of what is checked concerns repeats: which tables keep them, which row wins a
 * lookup, and how numbers continue. The message tests also follow the sender, which lives in a
 * table of its own and is tied to its message by modelId.
 */
#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMCategoryDAL.h"
#include "core/dal/QMLVDAL.h"
#include "core/dal/QMMessageDAL.h"
#include "core/dal/QMSearchDAL.h"
#include "core/db/TJCreateTable.h"
#include "tests/core/db/DbTestSupport.h"

#include <gtest/gtest.h>

using namespace dbtest;
using json = nlohmann::json;

namespace {

class SmallTablesTest : public DbTest {
protected:
    // The tables are made without a key column, so saving the same record again is not stopped by
    // the table. The tests on repeated bookmarks, levels and messages depend on this.
    SmallTablesTest()
    {
        for (const QMModelClass* cls : {&QMBookMark::modelClass(), &QMCategory::modelClass(), &QMLVModel::modelClass(),
                                        &QMMessageListModel::modelClass(), &QMSearch::modelClass()})
            TJCreateTable::createTableWithClass(*cls, std::nullopt);
    }

    // All six arguments are strings, so a swapped pair still compiles. The range goes to
    // offset_range and the mode to barrage_open; the chapter is the index as text.
    static QMBookMark mark(const std::string& book, const std::string& chapter, const std::string& range,
                           const std::string& mode, const std::string& time, const std::string& content = "text")
    {
        QMBookMark m;
        m.book_id = book;
        m.chapter_index = chapter;
        m.chapter_title = "第一章";
        m.mark_content = content;
        m.mark_time = time;
        m.offset_range = range;
        m.barrage_open = mode;
        return m;
    }
    static std::vector<std::string> contents(const QMBookMarkDAL::ModelList& marks)
    {
        std::vector<std::string> result;
        // The placeholder keeps a missing content apart from an empty one.
        for (const auto& m : marks) result.push_back(m->mark_content.value_or("<none>"));
        return result;
    }
};

TEST_F(SmallTablesTest, BookmarksAreListedDeletedAndKeepApostrophes)
{
    QMBookMarkDAL::updateTableWith(mark("b1", "3", "{0, 100}", "1", "1700000001", "it's Tom's 'page'"));
    QMBookMarkDAL::updateTableWith(mark("b1", "3", "{0, 100}", "0", "1700000002", "same page other mode"));
    QMBookMarkDAL::updateTableWith(mark("b1", "4", "{100, 100}", "1", "1700000003", "newer"));
    QMBookMarkDAL::updateTableWith(mark("b2", "1", "{0, 100}", "1", "1700000004", "other book"));
    // Every save adds a row, also of the same page.
    QMBookMarkDAL::updateTableWith(mark("b1", "4", "{100, 100}", "1", "1700000003", "newer"));
    EXPECT_EQ(countRows("book_mark"), 5);

    // The latest marks come first. The mode "0" mark of chapter 3 and the mark of b2 are left out.
    EXPECT_EQ(contents(QMBookMarkDAL::getAllMarkWith("b1", "1")),
              (std::vector<std::string>{"newer", "newer", "it's Tom's 'page'"}));
    EXPECT_EQ(contents(QMBookMarkDAL::getMarkWith("b1", "3", "0")), std::vector<std::string>{"same page other mode"});
    // The quotes in the book id must be matched as plain text. Pasted into the SQL, the condition
    // would be true for stored rows and the list would not be empty.
    EXPECT_TRUE(QMBookMarkDAL::getAllMarkWith("b1' or '1'='1", "1").empty());

    // Deleting a mark removes that page in both modes.
    QMBookMarkDAL::deleteMark(mark("b1", "3", "{0, 100}", "1", "0"));
    // The mark passed to the delete has time "0" and the content "text", unlike both stored rows,
    // so neither field takes part in the match.
    EXPECT_TRUE(QMBookMarkDAL::getMarkWith("b1", "3", "0").empty());
    EXPECT_TRUE(QMBookMarkDAL::getMarkWith("b1", "3", "1").empty());
    // Five rows less the two of chapter 3 leave both "newer" rows and the one of b2.
    EXPECT_EQ(countRows("book_mark"), 3);

    QMBookMarkDAL::deleteAllMark("b1");
    EXPECT_EQ(contents(QMBookMarkDAL::queryAllCoreModels()), std::vector<std::string>{"other book"});

    // A mark with a missing field is matched by what was stored for it.
    QMBookMark partial = mark("b3", "1", "{0, 1}", "1", "1");
    partial.offset_range.reset();
    QMBookMarkDAL::updateTableWith(partial);
    QMBookMarkDAL::deleteMark(partial);
    // Just the b2 row is left, so the delete found the mark stored without a range.
    EXPECT_EQ(countRows("book_mark"), 1);
}

TEST_F(SmallTablesTest, CategoriesAreLookedUpByIndexAndType)
{
    // Covers the conversions of the JSON constructor: the number 5 becomes the text "5", while
    // null, the text "null" and the absent icon all become empty text. The type name is not read
    // from the JSON and stays unset.
    QMCategory fromServer(json::parse(R"({"category_id": 5, "category_index": "12", "category_name": null,
                                          "category_type": "1", "category_type_name": "ignored", "category_num": "null"})"));
    EXPECT_EQ(fromServer.category_id, "5");
    EXPECT_EQ(fromServer.category_name, "");
    EXPECT_EQ(fromServer.category_icon, "");
    EXPECT_EQ(fromServer.category_num, "");
    EXPECT_EQ(fromServer.category_type_name, std::nullopt);

    auto first = std::make_shared<QMCategory>(json::parse(R"({"category_index": "12", "category_name": "玄幻", "category_type": "1"})"));
    // Set by hand, since the JSON constructor leaves this field alone.
    first->category_type_name = "男生";
    auto later = std::make_shared<QMCategory>(json::parse(R"({"category_index": "12", "category_name": "奇幻", "category_type": "2"})"));
    later->category_type_name = "女生";
    QMCategoryDAL::updateCoreModelArray({first, later});

    // Both categories have index "12", and the lookup returns the one saved later.
    EXPECT_EQ(QMCategoryDAL::getModelWithIndex("12")->category_name, "奇幻");
    EXPECT_EQ(QMCategoryDAL::queryCategotyNameWithCategoryIndex("12"), "奇幻");
    // The argument is matched against the category index, despite the method's name: the stored
    // types are "1" and "2", yet "12" finds the type name of the later row.
    EXPECT_EQ(QMCategoryDAL::queryCategotyTypeNameWithCategoryType("12"), "女生");
    EXPECT_EQ(QMCategoryDAL::queryCategotyNameWithCategoryIndex("99"), std::nullopt);
    EXPECT_EQ(QMCategoryDAL::getModelWithIndex("99"), nullptr);
    ASSERT_EQ(QMCategoryDAL::queryAllWithCategoryType("1").size(), 1u);
    EXPECT_EQ(QMCategoryDAL::queryAllWithCategoryType("1")[0]->category_name, "玄幻");

    // Replacing the table: empty, then store the new list.
    QMCategoryDAL::deleteTable();
    EXPECT_TRUE(QMCategoryDAL::queryAllCoreModels().empty());
}

TEST_F(SmallTablesTest, LevelsKeepTheirModelIdAndAreFoundByNumber)
{
    QMLVModel level(json::parse(R"({"lv_index": 3, "lv_name": "学徒", "reach_value": "300"})"));
    level.modelId = 42;
    QMLVDAL::updateTableWithModel(level);
    // Filled by setValuesWithJSON instead of the constructor, with the index as text and the value
    // as a number, the reverse of the first level. Its modelId is left at 0.
    QMLVModel mapped;
    mapped.setValuesWithJSON(json::parse(R"({"lv_index": "3", "lv_name": "学士", "reach_value": 400})"));
    QMLVDAL::updateTableWithModel(mapped);

    auto found = QMLVDAL::getModelWithLVIndex("3");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->lv_name, "学士");
    EXPECT_EQ(found->reach_value, "400");
    // The second save did not replace the first: both rows stand, with the modelId each record
    // carried. The lookup above picked the later one.
    EXPECT_EQ(column("select modelId from lv_table order by id"), (std::vector<std::string>{"42", "0"}));
    EXPECT_EQ(QMLVDAL::getModelWithLVIndex("4"), nullptr);
}

TEST_F(SmallTablesTest, MessagesAreStoredWithTheirSenders)
{
    // An empty table gives 0, so the first message stored below gets modelId 1.
    EXPECT_EQ(QMMessageDAL::getLargestModelIdFromLocal(), 0);

    // One complete message, one whose sender is not an object, and one without an id or a sender.
    const json page = json::parse(R"([
        {"message_id": "12", "message_content": "hi", "message_type": "1", "sendtime": "t12",
         "from_reader_info": {"reader_name": "ann", "reader_id": 7, "is_following": "1"}},
        {"message_id": 11, "message_content": "no sender", "from_reader_info": "not an object"},
        {"message_content": "no id"}])");
    // Read once before the loop. Reading it again inside would count the rows just added as well
    // as i, and leave gaps in the numbers.
    const std::int64_t base = QMMessageDAL::getLargestModelIdFromLocal();
    for (size_t i = 0; i < page.size(); ++i) {
        QMMessageListModel message(page[i]);
        message.modelId = base + 1 + static_cast<std::int64_t>(i);
        QMMessageDAL::updateTableWith(message);
    }
    EXPECT_EQ(QMMessageDAL::getLargestModelIdFromLocal(), 3);

    // Returns messages with an id up to and including the one given, highest first. The message
    // without an id is stored as 0 and so comes last.
    auto ten = QMMessageDAL::getTenDataFromSQLWithMessageId(12);
    ASSERT_EQ(ten.size(), 3u);
    EXPECT_EQ(ten[0]->message_id, 12);
    EXPECT_EQ(ten[0]->modelId, 1);
    EXPECT_EQ(ten[0]->readerModel->reader_name, "ann");
    EXPECT_EQ(ten[0]->readerModel->reader_id, "7");
    EXPECT_EQ(ten[0]->readerModel->is_following, "(null)"); // not one of the fields a message sets
    EXPECT_EQ(ten[1]->message_id, 11);
    EXPECT_EQ(ten[1]->readerModel->reader_name, "");
    EXPECT_EQ(ten[2]->message_id, 0);
    EXPECT_EQ(ten[2]->message_type, "");
    EXPECT_EQ(QMMessageDAL::getTenDataFromSQLWithMessageId(11).size(), 2u);

    // A message stored twice stands twice.
    QMMessageDAL::updateTableWith(*QMMessageDAL::getMessageWith(11));
    // Message 11 is read back and saved again, which makes four rows out of three.
    EXPECT_EQ(QMMessageDAL::getAllMessageFromTable().size(), 4u);

    // Deleting one message takes its sender along.
    QMMessageDAL::deleteOneMark(*QMMessageDAL::getMessageWith(12));
    EXPECT_EQ(QMMessageDAL::getMessageWith(12), nullptr);
    // Message 12 was stored with modelId 1, and its sender row carries the same number, which is
    // how the delete finds it.
    EXPECT_EQ(column({"select count(*) from QMBaseModel where modelId = ?", {1}}), std::vector<std::string>{"0"});

    QMMessageDAL::deleteAllMessages();
    EXPECT_EQ(countRows("message_table"), 0);
    EXPECT_EQ(countRows("QMBaseModel"), 0);
}

TEST_F(SmallTablesTest, AMessageWithoutASenderRowKeepsAnEmptySender)
{
    QMMessageListModel message(json::parse(R"({"message_id": 1, "from_reader_info": {"reader_name": "ann"}})"));
    message.modelId = 5;
    QMMessageDAL::updateTableWith(message);
    // Removes the sender row alone; the message row with modelId 5 stays.
    db()->deleteModelWithModelId(5, "QMBaseModel");
    auto back = QMMessageDAL::getMessageWith(1);
    ASSERT_TRUE(back && back->readerModel);
    // The name is unset here, not empty. A stored sender row without a name would give empty text,
    // as for message 11 in the test above.
    EXPECT_EQ(back->readerModel->reader_name, std::nullopt);
}

// A sender row as builds before this one stored it: the same columns in the same
// order, read back as they stand.
TEST_F(SmallTablesTest, ASenderStoredByAnEarlierBuildReadsBack)
{
    const std::vector<std::string> columns = {
        "id",          "account",     "avatar_thumb_url", "avatar_url",   "base_status", "email",   "exp_lv",
        "exp_value",   "gender",      "is_author",        "is_uploader",  "phone_num",   "reader_id", "reader_name",
        "vip_lv",      "vip_value",   "is_following",     "book_age",     "is_bind",     "category_prefer", "modelId"};
    // Compares the order as well as the names, so adding, removing or moving a sender field fails
    // here.
    ASSERT_EQ(db()->executeQueryColumnsInTable("QMBaseModel"), columns);

    QMMessageListModel message(json{{"message_id", 3}, {"message_content", "hi"}});
    message.modelId = 9;
    QMMessageDAL::updateTableWith(message);
    std::string assignments;
    // Skips the first column, id, and the last, modelId, which ties the row to its message. The
    // others get their own name as value, such as account = 'account-v', so a mix-up of two
    // columns shows.
    for (size_t i = 1; i + 1 < columns.size(); ++i)
        assignments += (i > 1 ? "," : "") + columns[i] + " = '" + columns[i] + "-v'";
    ASSERT_TRUE(db()->updateInDatabsaeWithSQL("update QMBaseModel set " + assignments + " where modelId = 9"));

    const auto back = QMMessageDAL::getMessageWith(3);
    ASSERT_TRUE(back && back->readerModel);
    for (size_t i = 1; i + 1 < columns.size(); ++i) {
        const QMField* field = QMBaseModel::modelClass().field(columns[i]);
        ASSERT_TRUE(field) << columns[i];
        EXPECT_EQ(field->text(*back->readerModel), columns[i] + "-v");
    }
}

TEST_F(SmallTablesTest, SearchHistoryKeepsTheNewestTwentyAndMovesRepeatsToTheTop)
{
    // The result is the next number to give out, not the largest in use: it is 1 while the type
    // has no keys.
    EXPECT_EQ(QMSearchDAL::largestSearchIdFromLocalWithType(QMSearch::kTypeHistory), 1);
    for (int i = 1; i <= 25; ++i) QMSearchDAL::updateSearchModelWithString("key " + std::to_string(i), 2);
    auto keys = QMSearchDAL::getAllKeyWithType(2);
    ASSERT_EQ(keys.size(), 20u);
    EXPECT_EQ(keys.front(), "key 25");
    // Keys 25 down to 6 make twenty; keys 1 to 5 fall outside the limit.
    EXPECT_EQ(keys.back(), "key 6");
    EXPECT_EQ(countRows("search_table"), 25); // everything is kept, only reading is limited

    QMSearchDAL::updateSearchModelWithString("key 3", 2);
    keys = QMSearchDAL::getAllKeyWithType(2);
    EXPECT_EQ(keys.front(), "key 3");
    // "key 3" had dropped out of the visible twenty but was still stored. Its repeat takes number
    // 26, after 25, and the row count stays the same because the old entry does not remain beside
    // it.
    EXPECT_EQ(countRows("search_table"), 25);
    EXPECT_EQ(column({"select search_id from search_table where search_key = ?", {"key 3"}}),
              std::vector<std::string>{"26"});

    // Other types keep repeats and read in table order.
    QMSearchDAL::updateSearchModelWithString("it's", 1);
    QMSearchDAL::updateSearchModelWithString("it's", 1);
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(1), (std::vector<std::string>{"it's", "it's"}));

    QMSearchDAL::deleteKeysWithType(2);
    EXPECT_TRUE(QMSearchDAL::getAllKeyWithType(2).empty());
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(1).size(), 2u);
}

TEST_F(SmallTablesTest, AListOfKeysContinuesTheNumberingOfItsType)
{
    // These three keys take the numbers 1 to 3 of type 3.
    for (int i = 0; i < 3; ++i) QMSearchDAL::updateSearchModelWithString("r" + std::to_string(i), 3);
    // A key of another type, saved in between, must not move the numbering of type 3, which goes
    // on at 4.
    QMSearchDAL::updateSearchModels({"x"}, 1);
    EXPECT_EQ(QMSearchDAL::largestSearchIdFromLocalWithType(3), 4);
    QMSearchDAL::updateSearchModels({"a", "b", "c"}, 3);
    EXPECT_EQ(column("select search_id from search_table where search_type = 3 and search_key in ('a','b','c') order by id"),
              (std::vector<std::string>{"4", "5", "6"}));
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(3), (std::vector<std::string>{"r0", "r1", "r2", "a", "b", "c"}));

    const auto before = countRows("search_table");
    // An empty list must leave the table as it is.
    QMSearchDAL::updateSearchModels({}, 3);
    EXPECT_EQ(countRows("search_table"), before);
}

} // namespace
