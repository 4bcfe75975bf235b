// The walk over every stored record: for each table the app makes, its record class's
// field list, and for each field that reads a server value by kind, a held row and a
// later answer about the same row that gives that field a value not of its kind. The
// record read from that answer must keep the held value, whatever its reader (a fresh
// record, as the catalogue, the shelf and the metadata read theirs), and take a sound new
// one in its place.
#include "core/db/QMDataBase.h"
#include "core/db/TJTableClass.h"
#include "core/util/QMValueKinds.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

#include <set>

using nlohmann::json;

namespace {

// Two sound values of `rule`'s kind, other than "" and 0 and other than each other: the
// one held, and one a later answer brings in its place.
struct SoundValues {
    json held;
    json renewed;
};

SoundValues soundValuesOfKind(const QMValueRule& rule)
{
    switch (rule.kind) {
    case QMValueKind::PlainId: return {"3000000007", "3000000008"};
    case QMValueKind::Count: return {"5", "6"};
    case QMValueKind::Flag: return {std::string(rule.flagValues.back()), std::string(rule.flagValues.front())};
    case QMValueKind::IntegerFlag:
    case QMValueKind::BoolFlag: return {"1", "0"};
    case QMValueKind::Money: return {"9", "10"};
    case QMValueKind::Token: return {"tok123456", "tok654321"};
    case QMValueKind::Account: return {"acc1", "acc2"};
    case QMValueKind::ShortName: return {"第1卷", "第2卷"};
    case QMValueKind::Email: return {"a@b.cn", "c@d.cn"};
    case QMValueKind::Address: return {"https://x.cn/p.png", "https://x.cn/q.png"};
    case QMValueKind::Text: return {"文字", "新的文字"};
    case QMValueKind::FreeText: return {"自由", "又自由"};
    case QMValueKind::PlainIdList: return {"1,2", "3,4"};
    case QMValueKind::List: return {"[1]", "[2]"};
    case QMValueKind::Object: return {R"({"a":1})", R"({"b":2})"};
    }
    return {nullptr, nullptr};
}

// Values a damaged answer may carry; each field is walked with those not of its kind.
std::vector<json> damagedValues()
{
    return {"第1卷\x1b[31m", std::string("a\0b", 3), "\xc2\x9b", "\xff\xfe", std::string(100000, 'x'), "a b", "-1",
            "NaN", "1e308", "9223372036854775808", "../../x", -1, 1.5, 1e308, true, json::array({1}),
            json::object({{"a", 1}})};
}

void setAtPath(json& dict, const std::string& path, const json& value)
{
    json* place = &dict;
    std::size_t start = 0;
    for (std::size_t dot = path.find('.'); dot != std::string::npos; start = dot + 1, dot = path.find('.', start)) {
        json& next = (*place)[path.substr(start, dot - start)];
        if (!next.is_object()) next = json::object();
        place = &next;
    }
    (*place)[path.substr(start)] = value;
}

std::string fieldText(const QMField& field, const CoreModel& record)
{
    switch (field.kind()) {
    case QMFieldKind::Text: return field.text(record).value_or("(none)");
    case QMFieldKind::Integer: return std::to_string(field.integer(record));
    case QMFieldKind::Bool: return field.boolean(record) ? "true" : "false";
    default: return "";
    }
}

bool walked(const QMField& field)
{
    const bool scalar = field.kind() == QMFieldKind::Text || field.kind() == QMFieldKind::Integer ||
                        field.kind() == QMFieldKind::Bool;
    return scalar && field.valueRule() && !field.jsonReader() && !field.isRowKey();
}

class HeldValuesWalkTest : public test::FolvaneTest {
protected:
    // The record classes of the tables the app makes, from the database itself.
    std::vector<const QMModelClass*> storedClasses()
    {
        std::vector<std::string> tables;
        QMDataBase::shareInstance()->queryWithSQL("select name from sqlite_master where type = 'table'",
                                                  [&](QMResultSet& rs) {
                                                      while (rs.next()) tables.push_back(rs.stringForColumn("name").value_or(""));
                                                  });
        std::vector<const QMModelClass*> classes;
        for (const std::string& table : tables)
            if (const QMModelClass* cls = TJTableClass::shareInstance()->classFromTableName(table))
                if (std::find(classes.begin(), classes.end(), cls) == classes.end()) classes.push_back(cls);
        return classes;
    }

    // A record of `cls` with a sound value in every field read by kind, stored as the
    // only row of its table.
    std::shared_ptr<CoreModel> storeHeld(const QMModelClass& cls)
    {
        auto held = cls.makeRecord();
        for (const QMField& field : cls.fields())
            if (field.valueRule() && field.kind() != QMFieldKind::NotStored)
                held->setValueForKey(field.name(), soundValuesOfKind(*field.valueRule()).held);
        const std::string table = TJTableClass::shareInstance()->tableNameFromClass(cls);
        auto db = QMDataBase::shareInstance();
        EXPECT_TRUE(db->updateInDatabsaeWithSQL("delete from " + QMQuoteIdentifier(table)));
        held->modelId = 1;
        EXPECT_TRUE(db->updateInDatabsaeWithSQLS(db->sqlForUpdateCoreModel(*held))) << cls.name();
        return held;
    }
};

TEST_F(HeldValuesWalkTest, EveryStoredFieldKeepsItsHeldValueAgainstAValueNotOfItsKind)
{
    QMDataBase::shareInstance()->creatTable();
    const std::vector<const QMModelClass*> classes = storedClasses();
    ASSERT_GE(classes.size(), 8u) << "the walk found too few tables";
    QMJSONOptions afresh;
    afresh.absentText = QMJSONOptions::Missing::EmptyText;
    afresh.nullText = QMJSONOptions::Missing::EmptyText;
    std::size_t walks = 0;
    for (const QMModelClass* cls : classes) {
        SCOPED_TRACE(cls->name());
        // Without a row key a later answer names no stored row to keep values from.
        EXPECT_FALSE(cls->rowKey().empty()) << cls->name() << " has no row key";
        for (const QMField& field : cls->fields()) {
            if (!walked(field)) continue;
            const auto held = storeHeld(*cls);
            const json sound = held->dictionaryObject();
            // The sound answer reads back as held: the walk compares what it should.
            auto again = cls->makeRecord();
            again->setValuesWithJSON(sound, afresh);
            ASSERT_EQ(fieldText(field, *again), fieldText(field, *held)) << cls->name() << "." << field.name();
            // The field as read from `answer` about the held row: by a record read afresh,
            // and on its own, as the per-field readers read theirs.
            const auto readFrom = [&](const json& answer) {
                auto read = cls->makeRecord();
                read->setValuesWithJSON(answer, afresh);
                auto alone = cls->makeRecord();
                for (const QMField* key : cls->rowKey()) alone->setFieldWithDict(key->name(), answer);
                alone->setFieldWithDict(field.name(), answer);
                return std::vector<std::pair<const char*, std::string>>{{"", fieldText(field, *read)},
                                                                        {" read alone", fieldText(field, *alone)}};
            };
            // A sound new value is taken: a reader that kept every held value would pass
            // the damaged values below.
            const json renewed = soundValuesOfKind(*field.valueRule()).renewed;
            auto taken = cls->makeRecord();
            taken->setValueForKey(field.name(), renewed);
            ASSERT_NE(fieldText(field, *taken), fieldText(field, *held))
                << cls->name() << "." << field.name() << ": the walk's new value reads as the held one";
            json renewing = sound;
            setAtPath(renewing, field.jsonKey(), renewed);
            for (const auto& [how, text] : readFrom(renewing))
                EXPECT_EQ(text, fieldText(field, *taken))
                    << cls->name() << "." << field.name() << how << " kept its held value against the sound "
                    << renewed.dump();
            for (const json& damaged : damagedValues()) {
                if (QMNoneOrOfKind(*field.valueRule(), &damaged)) continue;
                json answer = sound;
                setAtPath(answer, field.jsonKey(), damaged);
                for (const auto& [how, text] : readFrom(answer))
                    EXPECT_EQ(text, fieldText(field, *held)) << cls->name() << "." << field.name() << how
                                                             << " lost its held value to " << damaged.dump().substr(0, 40);
                ++walks;
            }
        }
    }
    EXPECT_GT(walks, 100u);
}

} // namespace
