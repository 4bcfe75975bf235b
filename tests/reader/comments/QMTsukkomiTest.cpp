// The paragraph comment record from the server's dictionaries: id, count and flag
// readings of good and bad values, the always-present author, refilling, and the
// mapper's form used for the reader's own post.
#include "core/model/QMTsukkomi.h"
#include "reader/comments/TJSimplifyTsukkomi.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// A sound record that tests change one key at a time; each call builds a new one. Numbers and
// flags come both as JSON numbers and as texts (5 and "1", 1 and "0"), because both forms have to
// be read.
json fullComment()
{
    return {{"tsukkomi_id", "701"},
            {"book_id", "101"},
            {"book_name", "书"},
            {"chapter_id", "10010100001"},
            {"chapter_title", "第一章"},
            {"paragraph_index", 3},
            {"tsukkomi_content", "好看"},
            {"reader_info", {{"reader_id", "909"}, {"reader_name", "读者"}, {"avatar_thumb_url", "http://a/9.png"}, {"gender", "1"}}},
            {"rank", "2"},
            {"like_amount", 5},
            {"unlike_amount", "1"},
            {"ctime", "2026-01-01 10:00:00"},
            {"is_like", 1},
            {"is_unlike", "0"}};
}

// A record built without a dictionary has absent texts, while one filled from a dictionary has
// empty texts for missing keys. The later tests rely on that difference.
TEST(QMTsukkomiTest, EmptyRecordHasNullTextsAndNoReader)
{
    QMTsukkomi record;
    EXPECT_FALSE(record.tsukkomi_id.has_value());
    EXPECT_FALSE(record.tsukkomi_content.has_value());
    EXPECT_EQ(record.paragraph_index, 0);
    EXPECT_EQ(record.like_amount, 0);
    EXPECT_FALSE(record.is_like);
    EXPECT_EQ(record.reader, nullptr);
}

TEST(QMTsukkomiTest, FillsEveryFieldFromAFullDictionary)
{
    QMTsukkomi record(fullComment());
    EXPECT_EQ(record.tsukkomi_id, "701");
    EXPECT_EQ(record.book_id, "101");
    EXPECT_EQ(record.book_name, "书");
    EXPECT_EQ(record.chapter_id, "10010100001");
    EXPECT_EQ(record.chapter_title, "第一章");
    EXPECT_EQ(record.paragraph_index, 3);
    EXPECT_EQ(record.tsukkomi_content, "好看");
    EXPECT_EQ(record.rank, "2");
    EXPECT_EQ(record.like_amount, 5);
    // The dictionary holds the text "1" here, and the number 5 for the likes above.
    EXPECT_EQ(record.unlike_amount, 1);
    EXPECT_EQ(record.ctime, "2026-01-01 10:00:00");
    EXPECT_TRUE(record.is_like);
    EXPECT_FALSE(record.is_unlike);
    ASSERT_NE(record.reader, nullptr);
    EXPECT_EQ(record.reader->reader_id, "909");
    EXPECT_EQ(record.reader->reader_name, "读者");
}

// `name` labels a failure, and `expected` must come out for all three count fields.
struct IntegerCase {
    const char* name;
    json value; // discarded: the key is left out
    std::int64_t expected;
};

TEST(QMTsukkomiTest, CountsAreWholeNumbersAndAnythingElseReadsAsZero)
{
    // A count is taken whole or not at all, with no partial parse: "1000" gives 1000, but "1e3"
    // gives 0 and not 1, "  +12abc" gives 0 and not 12, and 7.9 gives 0 and not 7. The two huge
    // values read as 0 rather than being clamped or wrapped.
    const std::vector<IntegerCase> cases = {
        {"number", 3, 3},
        {"text", "3", 3},
        {"thousand", "1000", 1000},
        {"exponent", "1e3", 0},
        {"text with spaces and sign", "  +12abc", 0},
        {"signed text", "+5", 0},
        {"negative text", "-4", 0},
        {"fraction", 7.9, 0},
        {"whole fraction text", "5.0", 0},
        {"no digits", "abc", 0},
        {"empty text", "", 0},
        {"null", nullptr, 0},
        {"missing", json(json::value_t::discarded), 0},
        {"object", json::object(), 0},
        {"array", json::array({1}), 0},
        {"huge", "99999999999999999999999", 0},
        {"huge float", 1e300, 0},
    };
    for (const auto& c : cases) {
        json dict = json::object();
        // The discarded value is only a marker for a missing key and must not be stored in the
        // dictionary.
        if (!c.value.is_discarded()) {
            dict["paragraph_index"] = c.value;
            dict["like_amount"] = c.value;
            dict["unlike_amount"] = c.value;
        }
        // The constructor and the mapper must read counts alike. A bad count does not make the
        // mapper refuse the comment, so its result is checked for null first.
        for (const auto& record : {std::make_shared<QMTsukkomi>(dict), QMTsukkomi::modelWithJSON(dict)}) {
            ASSERT_NE(record, nullptr) << c.name;
            EXPECT_EQ(record->paragraph_index, c.expected) << c.name;
            EXPECT_EQ(record->like_amount, c.expected) << c.name;
            EXPECT_EQ(record->unlike_amount, c.expected) << c.name;
        }
    }
}

// One input value with the reading expected for both flags.
struct FlagCase {
    json value;
    bool expected;
};

TEST(QMTsukkomiTest, FlagsAreReadAsBools)
{
    // A number is set when it is not zero; a text when, past spaces, a sign and zeros, it
    // goes on with a digit 1 to 9 or with Y or T; nothing (a null, an empty text, a list)
    // is unset.
    const std::vector<FlagCase> cases = {
        {1, true},          {"1", true},     {0, false},      {"0", false},   {true, true},   {"01", true},
        {"true", true},     {"Yes", true},   {" 2", true},    {2, true},      {"-1", true},   {"1.0", true},
        {"no", false},      {"00", false},   {"", false},     {false, false}, {nullptr, false}, {json::object(), false},
    };
    for (const auto& c : cases) {
        const json dict{{"is_like", c.value}, {"is_unlike", c.value}};
        for (const auto& record : {std::make_shared<QMTsukkomi>(dict), QMTsukkomi::modelWithJSON(dict)}) {
            ASSERT_NE(record, nullptr) << c.value.dump();
            EXPECT_EQ(record->is_like, c.expected) << c.value.dump();
            EXPECT_EQ(record->is_unlike, c.expected) << c.value.dump();
        }
    }
    // A missing key leaves the flag unset.
    EXPECT_FALSE(QMTsukkomi(json::object()).is_like);
}

// Each id against its kind: a comment whose id is not of it is refused by the list
// check and the mapper, and read as no id by the filler; a sound one is taken.
TEST(QMTsukkomiTest, IdsAreReadByTheirKinds)
{
    // `where` is the key to change and `taken` says whether the value is a sound id.
    // 9223372036854775808 is one more than a signed 64-bit integer holds and is refused;
    // 4294967296 is 2^32, so ids wider than 32 bits must be taken. A leading zero or a sign spoils
    // an id even when the rest is digits.
    const struct {
        const char* where;
        json value;
        bool taken;
    } cases[] = {
        {"tsukkomi_id", "90002", true},       {"tsukkomi_id", 90002, true},        {"tsukkomi_id", "+90002", false},
        {"tsukkomi_id", "090002", false},     {"tsukkomi_id", "90002.0", false},   {"tsukkomi_id", "0x1", false},
        {"tsukkomi_id", "a/b", false},        {"tsukkomi_id", "9223372036854775808", false}, {"book_id", "101", true},
        {"book_id", "../../x", false},        {"book_id", "0", false},             {"chapter_id", "4294967296", true},
        {"chapter_id", "010010100001", false}, {"chapter_id", "c1", false},        {"reader_id", "90002", true},
        {"reader_id", "+90002", false},       {"reader_id", "5/../../x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.value.dump());
        json dict = fullComment();
        const std::string key = c.where;
        // The author's id sits one level down, inside the reader's own dictionary; the others are
        // top-level keys.
        if (key == "reader_id")
            dict["reader_info"]["reader_id"] = c.value;
        else
            dict[key] = c.value;
        // The list check and the mapper have to agree on each id, the author's included.
        EXPECT_EQ(QMTsukkomi::valuesOfTheirKinds(dict), c.taken);
        EXPECT_EQ(QMTsukkomi::modelWithJSON(dict) != nullptr, c.taken);
        const QMTsukkomi filled(dict);
        const std::optional<std::string>& read = key == "tsukkomi_id" ? filled.tsukkomi_id
                                                 : key == "book_id"   ? filled.book_id
                                                 : key == "chapter_id" ? filled.chapter_id
                                                                       : filled.reader->reader_id;
        // An id sent as a number is held as its text, so 90002 is expected as "90002".
        const std::string expected = c.value.is_string() ? c.value.get<std::string>() : c.value.dump();
        // The filler does not refuse the comment: a bad id becomes the empty text, which is not
        // the same as an absent one.
        EXPECT_EQ(read, c.taken ? expected : std::string());
    }
    // No id at all is no bad id: what to do with such a comment is its reader's call.
    EXPECT_TRUE(QMTsukkomi::valuesOfTheirKinds(json{{"tsukkomi_id", ""}, {"book_id", nullptr}, {"chapter_id", "null"}}));
    EXPECT_TRUE(QMTsukkomi::valuesOfTheirKinds(json::object()));
}

// A value not of its field's kind: a record filled again keeps what it held, a fresh
// one leaves the field out (the empty text, 0, false), and the mapper's form leaves a
// text absent. Names hold no control character and no more than a name's length.
TEST(QMTsukkomiTest, AValueNotOfItsKindKeepsTheHeldValueOrIsLeftOut)
{
    // One letter with 1000 combining accents: it shows as a single character but takes 1 + 2 *
    // 1000 = 2001 bytes, so a limit that counted only visible characters would let it through.
    std::string overLong = "a";
    for (int i = 0; i < 1000; ++i) overLong += "\u0301";
    // The first name is given its length of 17 (five characters of 3 bytes, the zero byte and
    // "x"), because a plain literal would end at the zero. "a\x01" and "b" are separate literals
    // since the hex escape would otherwise take in the "b". "\xc2\x85" is the UTF-8 form of
    // U+0085, a control character outside ASCII.
    const std::vector<json> notNames = {std::string("唐诗三百首\0x", 17), "a\x01" "b", "\x1b[31m红", "尾\x7f",
                                        "a\xc2\x85" "b", overLong, 5, true, json::array(), json::object()};
    const std::vector<json> notTexts = {json::array({"a"}), json::object({{"a", 1}})};
    // Full-width digits are not accepted as digits, and a negative count is refused as a number as
    // well as in text.
    const std::vector<json> notCounts = {"1e3", "+5", "-4", -4, 7.9, "5.0", "abc", "１２", true, json::object(),
                                         json::array({1}), "99999999999999999999999", 1e300};
    // These values say neither yes nor no. A 0 is a sound value and is not listed: it clears a
    // flag, as the end of this test shows.
    const std::vector<json> notFlags = {"", "(null)", json::object(), json::array()};
    const std::vector<json> notIds = {"+701", "0701", "0x1", "a/b", "9223372036854775808", 0, -1, 1.5, json::array()};
    // Each row pairs a key with the values that are bad for it. `bad` is a reference, so the lists
    // above must outlive the table.
    const struct {
        const char* key;
        const std::vector<json>& bad;
    } rows[] = {
        {"book_name", notNames},       {"chapter_title", notNames}, {"tsukkomi_content", notTexts},
        {"ctime", notTexts},           {"rank", notTexts},          {"paragraph_index", notCounts},
        {"like_amount", notCounts},    {"unlike_amount", notCounts}, {"is_like", notFlags},
        {"is_unlike", notFlags},       {"tsukkomi_id", notIds},     {"book_id", notIds},
    };
    json held = fullComment();
    // Both flags are set in the held record. With the "0" of the full comment, a kept flag could
    // not be told from one dropped to false.
    held["is_unlike"] = "1";
    const QMTsukkomi sound(held);
    // Each field as text, so that one table covers texts, counts and flags.
    const auto fieldOf = [](const QMTsukkomi& r, const std::string& key) -> std::optional<std::string> {
        if (key == "paragraph_index") return std::to_string(r.paragraph_index);
        if (key == "like_amount") return std::to_string(r.like_amount);
        if (key == "unlike_amount") return std::to_string(r.unlike_amount);
        if (key == "is_like") return r.is_like ? "1" : "0";
        if (key == "is_unlike") return r.is_unlike ? "1" : "0";
        if (key == "book_name") return r.book_name;
        if (key == "chapter_title") return r.chapter_title;
        if (key == "tsukkomi_content") return r.tsukkomi_content;
        if (key == "ctime") return r.ctime;
        if (key == "rank") return r.rank;
        if (key == "tsukkomi_id") return r.tsukkomi_id;
        // What is left is "book_id"; a row with a new key needs its own line above, or it would be
        // compared by the book id.
        return r.book_id;
    };
    for (const auto& row : rows) {
        const bool number = std::string(row.key).find("_amount") != std::string::npos ||
                            std::string(row.key) == "paragraph_index";
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the key begins with "is_".
        const bool flag = std::string(row.key).rfind("is_", 0) == 0;
        // What a record holds when the field is left out, in the text form that fieldOf gives.
        const std::string none = number || flag ? "0" : "";
        for (const json& bad : row.bad) {
            // The value is cut to 60 bytes so that the overlong name does not flood a failure
            // message.
            SCOPED_TRACE(std::string(row.key) + " = " + bad.dump().substr(0, 60));
            json damaged = held;
            damaged[row.key] = bad;

            // Each case refills a fresh copy, so one bad value cannot affect the next. With "1e3"
            // as the like amount, the refilled record keeps 5, while the new record and the mapped
            // one below read 0.
            QMTsukkomi refilled = sound;
            refilled.setUpProperty(damaged);
            EXPECT_EQ(fieldOf(refilled, row.key), fieldOf(sound, row.key));
            EXPECT_EQ(refilled.tsukkomi_content, "好看") << "the rest of the answer is still taken";

            EXPECT_EQ(fieldOf(QMTsukkomi(damaged), row.key), none);

            const auto mapped = QMTsukkomi::modelWithJSON(damaged);
            // Only the id rows end this way. There is no mapped record to look into, so the loop
            // moves on.
            if (std::string(row.key).ends_with("_id")) {
                EXPECT_EQ(mapped, nullptr) << "a comment keyed by a damaged id is refused";
                continue;
            }
            ASSERT_NE(mapped, nullptr);
            // The mapper leaves a damaged text absent, where the filler above gives the empty
            // text. Counts and flags have no absent state and read as 0 and false.
            if (number || flag)
                EXPECT_EQ(fieldOf(*mapped, row.key), none);
            else
                EXPECT_FALSE(fieldOf(*mapped, row.key).has_value());
        }
    }
    // The sound values of the same kinds are taken, tabs and line ends in a name too.
    json sound2 = held;
    // Tab, carriage return and line feed are the control characters shown to be allowed in a name.
    sound2["book_name"] = "上\t下\r\n尾";
    sound2["chapter_title"] = "Ä";
    sound2["paragraph_index"] = "12";
    // A sound 0 must replace the held true; only a value of the wrong kind leaves the old flag in
    // place.
    sound2["is_like"] = 0;
    QMTsukkomi refilled = sound;
    refilled.setUpProperty(sound2);
    EXPECT_EQ(refilled.book_name, "上\t下\r\n尾");
    EXPECT_EQ(refilled.chapter_title, "Ä");
    EXPECT_EQ(refilled.paragraph_index, 12);
    EXPECT_FALSE(refilled.is_like);
}

TEST(QMTsukkomiTest, TextFieldsAreNullSafe)
{
    // The number 1024 becomes text. The words "null" and "(null)", a real null and the missing
    // rank all read as the empty text.
    QMTsukkomi record(json{{"tsukkomi_id", 1024}, {"book_id", "null"}, {"chapter_id", "(null)"}, {"ctime", nullptr},
                           {"tsukkomi_content", "吐槽 😀"}});
    EXPECT_EQ(record.tsukkomi_id, "1024");
    EXPECT_EQ(record.book_id, "");
    EXPECT_EQ(record.chapter_id, "");
    EXPECT_EQ(record.ctime, "");
    EXPECT_EQ(record.rank, "");
    EXPECT_EQ(record.tsukkomi_content, "吐槽 😀");
}

TEST(QMTsukkomiTest, ReaderIsAlwaysMadeAndBadInputGivesAnEmptyRecord)
{
    // Covers a missing author, an author of the wrong kind and input that is no dictionary at all.
    // The filling constructor takes them all, while the mapper returns null for a list or a null.
    for (const json& dict : {json::object(), json{{"reader_info", nullptr}}, json{{"reader_info", "r1"}},
                             json{{"reader_info", json::array()}}, json(nullptr), json("text"), json::array({1, 2}),
                             json(42)}) {
        QMTsukkomi record(dict);
        // Code that reads the author of a filled record can count on a reader object, with empty
        // texts when nothing was sent.
        ASSERT_NE(record.reader, nullptr) << dict.dump();
        EXPECT_EQ(record.reader->reader_id, "") << dict.dump();
        EXPECT_EQ(record.reader->reader_name, "") << dict.dump();
        EXPECT_EQ(record.reader->avatar_thumb_url, "") << dict.dump();
        EXPECT_EQ(record.tsukkomi_id, "") << dict.dump();
        EXPECT_EQ(record.like_amount, 0) << dict.dump();
    }
}

TEST(QMTsukkomiTest, FillingAgainReplacesEveryFieldTheAuthorIncluded)
{
    auto record = QMTsukkomi::initWithDict(fullComment());
    // Holding the old author keeps it alive, so the new one cannot get the same address and its
    // values can be checked after the refill.
    const auto firstReader = record->reader;
    // A missing key is not the same as a bad value: fields left out here go back to empty, 0 or
    // false, whereas a value of the wrong kind would keep what was held.
    record->setUpProperty(json{{"tsukkomi_id", "702"}, {"reader_info", {{"reader_id", "902"}}}});
    EXPECT_EQ(record->tsukkomi_id, "702");
    EXPECT_EQ(record->book_id, "");
    EXPECT_EQ(record->paragraph_index, 0);
    EXPECT_EQ(record->like_amount, 0);
    EXPECT_FALSE(record->is_like);
    ASSERT_NE(record->reader, nullptr);
    // The refill makes a new reader instead of changing the old one, so whoever still holds the
    // old author sees no change.
    EXPECT_NE(record->reader, firstReader);
    EXPECT_EQ(record->reader->reader_id, "902");
    EXPECT_EQ(firstReader->reader_id, "909"); // the old author is untouched
}

TEST(QMTsukkomiTest, MapperFormRenamesOnlyTheReader)
{
    // The reader is the one field whose key differs from its name; the full comment's other values
    // are found under the fields' own names.
    EXPECT_EQ(QMTsukkomi::modelCustomPropertyMapper(), (std::map<std::string, std::string>{{"reader", "reader_info"}}));

    auto record = QMTsukkomi::modelWithJSON(fullComment());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->tsukkomi_id, "701");
    EXPECT_EQ(record->paragraph_index, 3);
    ASSERT_NE(record->reader, nullptr);
    EXPECT_EQ(record->reader->reader_id, "909");

    // The mapper makes no author when none was sent and leaves a null id absent. The filling
    // constructor would give an empty reader and an empty id here.
    auto bare = QMTsukkomi::modelWithJSON(json{{"tsukkomi_id", nullptr}, {"like_amount", json::array()}});
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->tsukkomi_id.has_value());
    EXPECT_EQ(bare->like_amount, 0);
    EXPECT_EQ(bare->reader, nullptr);

    // Input that is not a dictionary gives no record at all, so callers have to check for null.
    EXPECT_EQ(QMTsukkomi::modelWithJSON(json::array()), nullptr);
    EXPECT_EQ(QMTsukkomi::modelWithJSON(json(nullptr)), nullptr);
}

TEST(TJSimplifyTsukkomiTest, ShortRecordFromListItemsAndFromAFullComment)
{
    // The short list items use one-letter keys. The id comes as the number 17 and is held as text,
    // and the chapter id stays absent because the item has none.
    auto item = TJSimplifyTsukkomi::modelWithJSON(json{{"I", 17}, {"C", "短评"}, {"A", "http://a/1.png"}, {"G", "1"}});
    EXPECT_EQ(item->tsukkomi_id, "17");
    EXPECT_EQ(item->tsukkomi_content, "短评");
    EXPECT_EQ(item->avatar_thumb_url, "http://a/1.png");
    EXPECT_EQ(item->gender, 1);
    EXPECT_FALSE(item->chapter_id.has_value());

    auto bad = TJSimplifyTsukkomi::modelWithJSON(json{{"G", nullptr}, {"C", nullptr}});
    EXPECT_EQ(bad->gender, 0);
    EXPECT_EQ(bad->tsukkomi_content, "");
    // Unlike the full comment's mapper, this one returns a record even for input that is no
    // dictionary.
    EXPECT_EQ(TJSimplifyTsukkomi::modelWithJSON(json("x"))->tsukkomi_id, "");
    // Each value by its kind: an id that is no plain id, a gender none of the genders, a
    // content that is a list read as none.
    auto damaged = TJSimplifyTsukkomi::modelWithJSON(
        json{{"I", "../17"}, {"C", json::array({"x"})}, {"A", json::object()}, {"G", "5"}});
    EXPECT_EQ(damaged->tsukkomi_id, "");
    EXPECT_EQ(damaged->tsukkomi_content, "");
    EXPECT_EQ(damaged->avatar_thumb_url, "");
    EXPECT_EQ(damaged->gender, 0);
    // 2 is a gender the reader takes, while the "5" above falls back to 0.
    EXPECT_EQ(TJSimplifyTsukkomi::modelWithJSON(json{{"G", 2}})->gender, 2);

    // The picture and gender are taken from the comment's author, with the text "1" turned into
    // the number 1. The chapter id is not carried over, although the full comment has one.
    auto fromLong = TJSimplifyTsukkomi::tsukkomiWithLongModel(QMTsukkomi(fullComment()));
    EXPECT_EQ(fromLong->tsukkomi_id, "701");
    EXPECT_EQ(fromLong->tsukkomi_content, "好看");
    EXPECT_EQ(fromLong->avatar_thumb_url, "http://a/9.png");
    EXPECT_EQ(fromLong->gender, 1);
    EXPECT_FALSE(fromLong->chapter_id.has_value());

    // A comment built without a dictionary has no author: the short record is still made.
    auto withoutReader = TJSimplifyTsukkomi::tsukkomiWithLongModel(QMTsukkomi());
    EXPECT_EQ(withoutReader->gender, 0);
    // With no author to read from, the picture is absent rather than empty.
    EXPECT_FALSE(withoutReader->avatar_thumb_url.has_value());
}

} // namespace
