/*
 * Checks how model classes describe their fields and how records are filled from JSON, by key and
 * from archives. One field list per class drives all of it: column names and types, JSON key paths
 * and archive keys. The routes differ in naming and in null handling: JSON uses the mapped keys
 * and skips nulls, while setting by key and archiving use the field names. The test records are
 * plain, derived and nested ones from the shared support header.
 */
#include "tests/core/db/DbTestSupport.h"

#include <gtest/gtest.h>

using namespace dbtest;
using json = nlohmann::json;

namespace {

// Keeps the order of fields(), which the test below compares as well as the names.
std::vector<std::string> names(const QMModelClass& cls)
{
    std::vector<std::string> result;
    for (const auto& f : cls.fields()) result.push_back(f.name());
    return result;
}

TEST(CoreModelTest, FieldListIsOwnFieldsThenBaseThenModelIdLast)
{
    // The first four belong to the derived class, base_a and base_n to its base; modelId closes
    // the list once, not once per class.
    EXPECT_EQ(names(TestDerivedRecord::modelClass()),
              (std::vector<std::string>{"own_text", "renamed", "deep", "own_n", "base_a", "base_n", "modelId"}));
    // Addresses are compared, so a class must be described by one lasting object, not by equal
    // copies.
    EXPECT_EQ(TestDerivedRecord::modelClass().superclass(), &TestBaseRecord::modelClass());
    EXPECT_TRUE(TestDerivedRecord::modelClass().isSubclassOf(CoreModel::modelClass()));
    EXPECT_FALSE(TestBaseRecord::modelClass().isSubclassOf(TestDerivedRecord::modelClass()));
    EXPECT_EQ(QMModelClass::named("TestDerivedRecord"), &TestDerivedRecord::modelClass());
    EXPECT_EQ(QMModelClass::named("NoSuchRecord"), nullptr);

    TestDerivedRecord record;
    EXPECT_EQ(&record.objectClass(), &TestDerivedRecord::modelClass());
    EXPECT_NE(record.objectClass().column("own_text"), nullptr);
    EXPECT_EQ(TestHolderRecord::modelClass().column("sender"), nullptr); // nested: no column
    EXPECT_EQ(TestHolderRecord::modelClass().column("extra"), nullptr);  // not stored
    // Only an exact field name finds a column, so text with SQL attached to a real name finds
    // none.
    EXPECT_EQ(record.objectClass().column("own_text; drop table x"), nullptr);
}

TEST(CoreModelTest, ColumnTypesFollowTheFieldKinds)
{
    const auto& cls = TestHolderRecord::modelClass();
    EXPECT_EQ(cls.field("title")->columnType(), "TEXT NOT NULL DEFAULT ''");
    EXPECT_EQ(cls.field("count")->columnType(), "INTEGER NOT NULL DEFAULT 0");
    EXPECT_EQ(cls.field("flag")->columnType(), "INTEGER NOT NULL DEFAULT 0");
    EXPECT_EQ(cls.field("ratio")->columnType(), "REAL NOT NULL DEFAULT 0.0");
    EXPECT_EQ(cls.field("bytes")->columnType(), "BLOB");
    EXPECT_EQ(cls.field("stamp")->columnType(), "DATE");
    // A nested record and a value that isn't stored have no column type, which is why column()
    // finds nothing for them.
    EXPECT_EQ(cls.field("sender")->columnType(), std::nullopt);
    EXPECT_EQ(cls.field("extra")->columnType(), std::nullopt);
    // Reading a text field through the integer accessor throws instead of converting.
    EXPECT_THROW(cls.field("title")->integer(TestHolderRecord()), std::logic_error);
}

TEST(CoreModelTest, JSONMappingReadsEveryValueNullSafely)
{
    TestDerivedRecord record;
    record.setValuesWithJSON(json::parse(R"J({
        "own_text": 12, "other_name": "kept", "outer": {"inner": "deep value"},
        "own_n": "42", "base_a": "(null)", "base_n": 7.9, "renamed": "not the key"})J"));
    // A number is turned into its text for a text field.
    EXPECT_EQ(record.own_text, "12");
    // The value comes from "other_name"; the JSON key "renamed" matches the field's name but is
    // ignored.
    EXPECT_EQ(record.renamed, "kept");
    EXPECT_EQ(record.deep, "deep value");
    EXPECT_EQ(record.own_n, 42);
    // The literal text "(null)" counts as a null text and becomes empty.
    EXPECT_EQ(record.base_a, "");
    // 7.9 loses its fraction and is not rounded to 8.
    EXPECT_EQ(record.base_n, 7);

    // Absent and null leave fields as they are by default...
    TestDerivedRecord fresh;
    fresh.own_n = 5;
    // With "outer" a text, the path to "inner" leads nowhere, so deep is treated as absent.
    fresh.setValuesWithJSON(json::parse(R"J({"own_text": null, "own_n": null, "outer": "not an object"})J"));
    EXPECT_EQ(fresh.own_text, std::nullopt);
    EXPECT_EQ(fresh.deep, std::nullopt);
    EXPECT_EQ(fresh.own_n, 5);

    // ...or make empty texts when asked.
    QMJSONOptions empty;
    empty.absentText = QMJSONOptions::Missing::EmptyText;
    TestDerivedRecord filled;
    filled.setValuesWithJSON(json::parse(R"J({"own_text": null})J"), empty);
    EXPECT_EQ(filled.own_text, std::nullopt); // null keeps: only absent becomes ""
    EXPECT_EQ(filled.deep, "");
    EXPECT_EQ(filled.base_a, "");
}

TEST(CoreModelTest, JSONMappingFillsNestedRecordsAndKeepsNotStoredValues)
{
    TestHolderRecord record;
    // Holds on to the sender the record was created with, to see below whether it was replaced or
    // filled in place.
    auto initial = record.sender;
    record.setValuesWithJSON(json::parse(R"J({"sender_info": {"name": "ann", "level": "3"}, "extra": [1, 2],
                                              "flag": "1", "ratio": "0.5", "count": true})J"));
    ASSERT_TRUE(record.sender);
    // The mapping puts a new nested record in place of the old one, so a pointer taken earlier no
    // longer shows the record's sender.
    EXPECT_NE(record.sender, initial);
    EXPECT_EQ(record.sender->name, "ann");
    EXPECT_EQ(record.sender->level, 3);
    EXPECT_EQ(record.extra, json::parse("[1, 2]"));
    EXPECT_TRUE(record.flag);
    EXPECT_DOUBLE_EQ(record.ratio, 0.5);
    // A JSON true becomes 1 in an integer field.
    EXPECT_EQ(record.count, 1);

    TestHolderRecord other;
    auto kept = other.sender;
    other.setValuesWithJSON(json::parse(R"J({"sender_info": "text instead of an object"})J"));
    // A value that is no object leaves even the same nested record in place, not a fresh empty
    // one.
    EXPECT_EQ(other.sender, kept);
}

TEST(CoreModelTest, SetValueForKeyUsesFieldNamesOnly)
{
    TestDerivedRecord record;
    EXPECT_TRUE(record.setValueForKey("renamed", "by name"));
    EXPECT_EQ(record.renamed, "by name");
    // The mapped JSON key is unknown here, and the false result is how a caller learns that.
    EXPECT_FALSE(record.setValueForKey("other_name", "json key is no field"));
    // Null empties the text on this route, whereas the JSON mapping leaves the field as it was.
    EXPECT_TRUE(record.setValueForKey("own_text", nullptr));
    EXPECT_EQ(record.own_text, "");
    EXPECT_TRUE(record.setValueForKey("own_n", 99));
    EXPECT_EQ(record.own_n, 99);
}

TEST(CoreModelTest, ArchiveKeepsEveryFieldUnderItsOwnName)
{
    TestHolderRecord record;
    record.sender->name = "ann";
    record.sender->modelId = 4;
    record.key = "k";
    // An archive must return this text as it stands, although the JSON mapping would turn it into
    // an empty one.
    record.title = "(null)";
    // Too large for 32 bits, so any narrowing on the way through the archive would show.
    record.count = 5'000'000'000;
    record.flag = true;
    record.ratio = 2.25;
    record.bytes = std::vector<std::uint8_t>{0, 1, 255};
    record.stamp = 1'700'000'000.5;
    record.extra = json::parse(R"J({"a": 1})J");
    record.modelId = 9;

    json archive = record.archiveObject();
    // The nested record is filed under its field name; "sender_info" is the key for server JSON
    // only.
    EXPECT_FALSE(archive.contains("sender_info"));
    EXPECT_TRUE(archive.contains("sender"));

    TestHolderRecord copy;
    copy.unarchiveObject(archive);
    // Comparing whole archives covers the fields that aren't checked one by one below, such as
    // bytes, stamp and the sender's modelId.
    EXPECT_EQ(copy.archiveObject(), archive);
    EXPECT_EQ(copy.title, "(null)");
    EXPECT_EQ(copy.count, 5'000'000'000);
    EXPECT_EQ(copy.sender->name, "ann");

    // An archive from an older version with fewer fields leaves the rest at their defaults.
    TestHolderRecord older;
    older.unarchiveObject(json::parse(R"J({"key": "only"})J"));
    EXPECT_EQ(older.key, "only");
    EXPECT_EQ(older.title, std::nullopt);
    EXPECT_EQ(older.count, 0);
}

} // namespace
