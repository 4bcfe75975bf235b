// Every record that takes server values reads each field by its kind: a value not of
// the field's kind leaves the field as a fresh record holds it (or as stored), and an
// item whose value for a field that keys a row, names a file or unlocks is not of its
// kind is refused whole. The sound value of each kind is still taken.
#include "core/model/BookShelf.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMCarousel.h"
#include "core/model/QMCategory.h"
#include "core/model/QMDivision.h"
#include "core/model/QMEveryChapter.h"
#include "core/model/QMLVModel.h"
#include "core/model/QMMessageListModel.h"
#include "core/model/QMPushPayload.h"
#include "core/model/QMReView.h"
#include "core/model/QMTsukkomi.h"
#include "core/model/QMUserBase.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Reads one item into a fresh record of its class by the record's own reader.
using Reader = std::function<std::shared_ptr<CoreModel>(const json& item)>;

struct Record {
    const char* name;
    Reader read;
    const QMModelClass& (*cls)();
    // Whether the item is taken; by default the record's own check.
    std::function<bool(const json& item)> taken = {};
};

bool isTaken(const Record& record, const CoreModel& read, const json& item)
{
    return record.taken ? record.taken(item) : read.valuesOfTheirKinds(item);
}

const Record kBook{"book", [](const json& d) { return std::make_shared<QMBook>(d); }, &QMBook::modelClass};
const Record kShelfItem{"shelf item", [](const json& d) { return QMBook::modelWithShelfItem(d); }, &QMBook::modelClass,
                        &QMBook::shelfItemOfItsKinds};
const Record kChapter{"chapter", [](const json& d) { return QMEveryChapter::modelWithJSON(d); },
                      &QMEveryChapter::modelClass};
const Record kChapterDict{"chapter dict", [](const json& d) { return std::make_shared<QMEveryChapter>(d); },
                          &QMEveryChapter::modelClass};
const Record kVolume{"volume", [](const json& d) { return QMDivision::modelWithJSON(d); }, &QMDivision::modelClass};
const Record kShelf{"shelf", [](const json& d) { return std::make_shared<BookShelf>(d); }, &BookShelf::modelClass};
const Record kCategory{"category", [](const json& d) { return std::make_shared<QMCategory>(d); },
                       &QMCategory::modelClass};
const Record kMessage{"message", [](const json& d) { return std::make_shared<QMMessageListModel>(d); },
                      &QMMessageListModel::modelClass};
const Record kCarousel{"banner", [](const json& d) { return std::make_shared<QMCarousel>(d); },
                       &QMCarousel::modelClass};
const Record kLevel{"level", [](const json& d) { return std::make_shared<QMLVModel>(d); }, &QMLVModel::modelClass};
const Record kReview{"review", [](const json& d) { return QMReView::initWithDict(d); }, &QMReView::modelClass};
const Record kReader{"reader", [](const json& d) { return std::make_shared<QMBaseModel>(d); },
                     &QMBaseModel::modelClass};
const Record kUser{"logged-in reader", [](const json& d) { return std::make_shared<QMUserBase>(*QMUserBase::modelWithJSON(d)); },
                   &QMUserBase::modelClass};
const Record kTsukkomi{"paragraph comment", [](const json& d) { return QMTsukkomi::initWithDict(d); },
                       &QMTsukkomi::modelClass, &QMTsukkomi::valuesOfTheirKinds};

// The field's text in `record`, reached through a nested record for "a.b".
std::string textOf(const CoreModel& record, const std::string& path)
{
    const auto dot = path.find('.');
    const QMField* field = record.objectClass().field(path.substr(0, dot));
    if (!field) return "<no field>";
    if (dot != std::string::npos) {
        auto nested = field->nested(record);
        return nested ? textOf(*nested, path.substr(dot + 1)) : "<no record>";
    }
    return field->text(record).value_or("<absent>");
}

// Puts `value` under the item key path `key` ("a.b" inside the object a).
json itemWith(const std::string& key, const json& value)
{
    json item = json::object();
    const auto dot = key.find('.');
    if (dot == std::string::npos)
        item[key] = value;
    else
        item[key.substr(0, dot)][key.substr(dot + 1)] = value;
    return item;
}

struct FieldCase {
    const Record* record;
    std::string key;   // in the server's item
    std::string field; // in the record
    bool identifies;   // the item is refused for a bad value
    std::vector<json> bad;
    std::vector<std::pair<json, std::string>> sound;
};

const std::vector<json> kNotIds = {"0x187cd", "+90002", "090002", "90002.0", "../../../../x", "a/b",
                                   "'; DROP TABLE book_list;--", 0, -1, 1.5, "1e3", json::array(),
                                   json::object(), true};
const std::vector<json> kNotChapterIds = {"010010100001", "+1", "1.0", "0x1", "abc", "../x", 0, "9223372036854775808",
                                          json::array()};
const std::vector<json> kNotFlags = {"1.0", "true", "yes", "0x1", "Infinity", "1e-300", 2, "2", " 1", "-0", true,
                                     json::array()};
const std::vector<json> kNotCounts = {"5.0", "+5", "05x", "0x5", "1e0", "Infinity", "NaN", -1, 1.5, "１２", true,
                                      json::object()};
const std::vector<json> kNotMessageTypes = {"+1", "1.0", "01", "3", 0, "system"};
// A letter and 1,000 combining accents: one character on screen, over the limit.
std::string overLongName()
{
    std::string name = "a";
    for (int i = 0; i < 1000; ++i) name += "\u0301";
    return name;
}
// Names with a control character in them (C0, DEL, C1), over the limit, or no text.
const std::vector<json> kNotNames = {std::string("唐诗三百首\0x", 17), "a\x01" "b", "\x1b[31m红", "尾\x7f",
                                     "a\xc2\x85" "b", "\xc2\x9b" "31m", overLongName(), 5, true, json::array()};

const std::vector<std::pair<json, std::string>> kIds = {{"90002", "90002"}, {90002, "90002"}, {1, "1"}};
const std::vector<std::pair<json, std::string>> kChapterIds = {{"10010100001", "10010100001"},
                                                               {10010100001LL, "10010100001"},
                                                               {"9223372036854775807", "9223372036854775807"}};
const std::vector<std::pair<json, std::string>> kFlags = {{"1", "1"}, {"0", "0"}, {1, "1"}, {0, "0"}};
// A flag read as an integer: any whole number, held as "1" or "0".
const std::vector<json> kNotIntegerFlags = {"1.5", "true", "yes", "0x1", "Infinity", "1e-300", "1e0", "--1",
                                            "9223372036854775808", 1.5, json::array()};
const std::vector<std::pair<json, std::string>> kIntegerFlags = {
    {"1", "1"},   {"0", "0"},   {1, "1"},   {0, "0"},     {2, "1"},     {"2", "1"},     {"-1", "1"},
    {-3, "1"},    {"-0", "0"},  {true, "1"}, {"1.0", "1"}, {1.0, "1"},   {" 2", "1"},    {"0.0", "0"},
    {"2 ", "1"},  {" 0\n", "0"}, {"\t1.0 ", "1"}};
// A flag read as a bool: as the platform reads one, held as "1" or "0".
const std::vector<json> kNotBoolFlags = {"(null)", json::array(), json::object()};
const std::vector<std::pair<json, std::string>> kBoolFlags = {{"1", "1"}, {"0", "0"}, {2, "1"},       {"true", "1"},
                                                              {"yes", "1"}, {"no", "0"}, {true, "1"}, {false, "0"}};
const std::vector<std::pair<json, std::string>> kCounts = {{"12", "12"}, {12, "12"}, {0, "0"}, {"0", "0"}};
// Tabs and line ends are a name's own.
std::string repeated(std::string_view text, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}
const std::vector<std::pair<json, std::string>> kNames = {
    {"唐诗三百首", "唐诗三百首"}, {"上\t下\r\n尾", "上\t下\r\n尾"}, {"Ä", "Ä"}, {"(null)", ""},
    {repeated("名", 101), repeated("名", 101)}, {repeated("名", kQMLongestName), repeated("名", kQMLongestName)}};
// The widest address a mail path carries: 64 before the "@", 189 after; one of 109.
const std::string kWidestEmail = std::string(64, 'm') + "@" + std::string(185, 'd') + ".com";
const std::vector<std::pair<json, std::string>> kEmails = {
    {"reader@example.com", "reader@example.com"},
    {kWidestEmail, kWidestEmail},
    {std::string(97, 'r') + "@example.com", std::string(97, 'r') + "@example.com"}};
const std::vector<json> kNotEmails = {"唐诗三百首", "a b@example.com", "a\x01@example.com", "m" + kWidestEmail, 5, true,
                                      json::array({"a@b"})};
const std::vector<std::pair<json, std::string>> kAddresses = {
    {"http://a/t.jpg", "http://a/t.jpg"}, {"https://pic.example.com/a/b.png?s=1", "https://pic.example.com/a/b.png?s=1"}};
const std::vector<json> kNotAddresses = {std::string("http://a/\0t.jpg", 15), "../../x", "ftp://a/t.jpg", "甲\x1b[2J乙",
                                         12345, json::array({"http://a"})};
// Free text as a text (a message): any length, tabs and line ends its own; a control
// character, a number, a list or an object is none.
const std::vector<std::pair<json, std::string>> kTexts = {
    {"你好", "你好"}, {"上\t下\r\n尾", "上\t下\r\n尾"}, {repeated("字", 5000), repeated("字", 5000)}};
const std::vector<json> kNotTexts = {"甲\x1b[2J乙", std::string("a\0b", 3), "尾\x7f", 12345, true,
                                     json::array({"x"}), json::object()};

std::vector<FieldCase> cases()
{
    return {
        {&kBook, "is_paid", "is_paid", false, kNotIntegerFlags, kIntegerFlags},
        {&kBook, "is_buy", "is_buy", false, kNotIntegerFlags, kIntegerFlags},
        {&kBook, "chapter_amount", "chapter_amount", false, kNotCounts, kCounts},
        {&kShelfItem, "last_read_chapter_id", "last_read_chapter_id", true, kNotChapterIds, kChapterIds},
        {&kShelfItem, "is_inshelf_id", "is_inshelf_id", true, kNotIds, kIds},
        {&kShelfItem, "is_buy", "is_buy", false, kNotIntegerFlags, kIntegerFlags},
        {&kChapter, "auth_access", "auth_access", false, kNotFlags, kFlags},
        {&kChapter, "is_paid", "is_paid", false, kNotIntegerFlags, kIntegerFlags},
        {&kChapter, "unit_qmb", "unit_qmb", false, kNotCounts, kCounts},
        {&kChapterDict, "auth_access", "auth_access", false, kNotFlags, kFlags},
        {&kChapterDict, "is_paid", "is_paid", false, kNotIntegerFlags, kIntegerFlags},
        {&kShelf, "shelf_id", "shelf_id", true, kNotIds, kIds},
        {&kShelf, "book_limit", "book_limit", false, kNotCounts, kCounts},
        {&kCategory, "category_id", "category_id", true, kNotIds, kIds},
        {&kCategory, "category_num", "category_num", false, kNotCounts, kCounts},
        {&kMessage, "message_type", "message_type", true, kNotMessageTypes, {{"1", "1"}, {2, "2"}}},
        {&kMessage, "sendtime", "sendtime", false, {json::array(), json::object()},
         {{"2024-05-07 08:00:00", "2024-05-07 08:00:00"}}},
        {&kCarousel, "book_id", "book_id", true, kNotIds, kIds},
        {&kCarousel, "list_id", "list_id", true, kNotIds, kIds},
        {&kCarousel, "carousel_id", "carousel_id", false, kNotIds, kIds},
        {&kCarousel, "carousel_type", "carousel_type", false, kNotCounts, kCounts},
        {&kCarousel, "carousel_cover", "carousel_cover", false, kNotAddresses, kAddresses},
        {&kCarousel, "page_url", "page_url", false, kNotAddresses, kAddresses},
        {&kMessage, "message_content", "message_content", false, kNotTexts, kTexts},
        {&kMessage, "from_reader_info.vip_value", "readerModel.vip_value", false, kNotCounts, kCounts},
        {&kMessage, "from_reader_info.base_status", "readerModel.base_status", false, kNotCounts, kCounts},
        {&kReader, "is_bind", "is_bind", false, kNotFlags, kFlags},
        {&kReader, "vip_value", "vip_value", false, kNotCounts, kCounts},
        {&kReader, "is_following", "is_following", false, kNotIntegerFlags, kIntegerFlags},
        {&kReader, "reader_id", "reader_id", true, kNotIds, kIds},
        {&kMessage, "from_reader_info.reader_id", "readerModel.reader_id", true, kNotIds, kIds},
        {&kBook, "book_id", "book_id", true, kNotIds, kIds},
        {&kBook, "month_click", "month_click", false, kNotCounts, kCounts},
        {&kBook, "total_favor", "total_favor", false, kNotCounts, kCounts},
        {&kBook, "week_recommend", "week_recommend", false, kNotCounts, kCounts},
        {&kShelfItem, "book_info.book_id", "book_id", true, kNotIds, kIds},
        {&kChapter, "chapter_id", "chapter_id", true, kNotChapterIds, kChapterIds},
        {&kChapter, "book_id", "book_id", true, kNotIds, kIds},
        {&kChapter, "division_id", "division_id", true, kNotIds, kIds},
        {&kChapterDict, "chapter_id", "chapter_id", true, kNotChapterIds, kChapterIds},
        {&kVolume, "division_id", "division_id", true, kNotIds, kIds},
        {&kVolume, "book_id", "book_id", true, kNotIds, kIds},
        {&kReview, "review_id", "review_id", true, kNotIds, kIds},
        {&kReview, "book_id", "book_id", true, kNotIds, kIds},
        {&kReview, "reader_info.reader_id", "reader.reader_id", true, kNotIds, kIds},
        {&kReview, "like_amount", "like_amount", false, kNotCounts, kCounts},
        {&kReview, "is_like", "is_like", false, kNotBoolFlags, kBoolFlags},
        {&kLevel, "lv_index", "lv_index", true, kNotIds, kIds},
        {&kLevel, "reach_value", "reach_value", false, kNotCounts, kCounts},
        {&kBook, "book_name", "book_name", false, kNotNames, kNames},
        {&kBook, "author_name", "author_name", false, kNotNames, kNames},
        {&kShelfItem, "book_info.book_name", "book_name", false, kNotNames, kNames},
        {&kShelf, "shelf_name", "shelf_name", false, kNotNames, kNames},
        {&kReader, "reader_name", "reader_name", false, kNotNames, kNames},
        {&kMessage, "from_reader_info.reader_name", "readerModel.reader_name", false, kNotNames, kNames},
        {&kReview, "book_name", "book_name", false, kNotNames, kNames},
        // The reader fields read alike in a summary and in the logged-in reader.
        {&kReader, "email", "email", false, kNotEmails, kEmails},
        {&kUser, "reader_info.email", "email", false, kNotEmails, kEmails},
        {&kReader, "avatar_thumb_url", "avatar_thumb_url", false, kNotAddresses, kAddresses},
        {&kUser, "reader_info.avatar_thumb_url", "avatar_thumb_url", false, kNotAddresses, kAddresses},
        {&kVolume, "division_name", "division_name", false, kNotNames, kNames},
        {&kChapter, "chapter_title", "chapter_title", false, kNotNames, kNames},
        {&kReader, "phone_num", "phone_num", false, kNotNames, kNames},
        {&kUser, "reader_info.reader_name", "reader_name", false, kNotNames, kNames},
        {&kUser, "reader_info.reader_id", "reader_id", true, kNotIds, kIds},
        {&kUser, "reader_info.vip_lv", "vip_lv", false, kNotCounts, kCounts},
        {&kTsukkomi, "tsukkomi_id", "tsukkomi_id", true, kNotIds, kIds},
        {&kTsukkomi, "book_id", "book_id", true, kNotIds, kIds},
        {&kTsukkomi, "chapter_id", "chapter_id", true, kNotChapterIds, kChapterIds},
        {&kTsukkomi, "reader_info.reader_id", "reader.reader_id", true, kNotIds, kIds},
        {&kTsukkomi, "book_name", "book_name", false, kNotNames, kNames},
        {&kTsukkomi, "chapter_title", "chapter_title", false, kNotNames, kNames},
    };
}

TEST(RecordValueKinds, AValueNotOfItsKindReadsAsAbsentAndRefusesTheItemWhereItKeys)
{
    for (const FieldCase& c : cases()) {
        for (const json& bad : c.bad) {
            const json item = itemWith(c.key, bad);
            SCOPED_TRACE(std::string(c.record->name) + " " + c.key + " = " + bad.dump());
            const auto record = c.record->read(item);
            ASSERT_TRUE(record);
            // A fresh record reads an absent text as "".
            EXPECT_EQ(textOf(*record, c.field), "");
            EXPECT_EQ(isTaken(*c.record, *record, item), !c.identifies);
        }
    }
}

TEST(RecordValueKinds, TheSoundValueOfEachKindIsTaken)
{
    for (const FieldCase& c : cases()) {
        for (const auto& [value, text] : c.sound) {
            const json item = itemWith(c.key, value);
            SCOPED_TRACE(std::string(c.record->name) + " " + c.key + " = " + value.dump());
            const auto record = c.record->read(item);
            ASSERT_TRUE(record);
            EXPECT_EQ(textOf(*record, c.field), text);
            EXPECT_TRUE(isTaken(*c.record, *record, item));
        }
        // Null, "" and absent are no value at all: nothing to refuse.
        for (const json& none : {itemWith(c.key, nullptr), itemWith(c.key, ""), json::object()}) {
            const auto record = c.record->read(none);
            EXPECT_TRUE(isTaken(*c.record, *record, none)) << c.record->name << " " << c.key;
        }
    }
}

TEST(RecordValueKinds, AStoredValueStaysWhenTheAnswerSendsOneNotOfItsKind)
{
    // The keyed mapping keeps what the record holds, as a shelf refreshed from a
    // later answer does.
    BookShelf shelf;
    shelf.setValuesWithJSON(json{{"shelf_id", 12}, {"shelf_name", "追更"}, {"book_limit", 50}});
    shelf.setValuesWithJSON(json{{"shelf_id", "012"}, {"shelf_name", json::array()}, {"book_limit", "5.0"}});
    EXPECT_EQ(shelf.shelf_id, "12");
    EXPECT_EQ(shelf.shelf_name, "追更");
    EXPECT_EQ(shelf.book_limit, "50");
    ASSERT_TRUE(shelf.setValueForKey("book_limit", "0x40"));
    EXPECT_EQ(shelf.book_limit, "50");

    // Also where the reader takes an absent text for "": a name not of its kind is no
    // absent name.
    QMBaseModel reader(json{{"reader_name", "书友"}});
    reader.setValueWithDict(json{{"reader_name", overLongName()}});
    EXPECT_EQ(reader.reader_name, "书友");
    reader.setValueWithDict(json{{"reader_name", std::string("书\0友", 7)}});
    EXPECT_EQ(reader.reader_name, "书友");
    reader.setValueWithDict(json::object());
    EXPECT_EQ(reader.reader_name, "") << "an absent name is still the empty one";

    const std::vector<std::shared_ptr<BookShelf>> held = {std::make_shared<BookShelf>(shelf)};
    auto refreshed = BookShelf::shelfWithJSON(json{{"shelf_id", "12"}, {"book_limit", "Infinity"}}, held);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->shelf_name, "追更");
    EXPECT_EQ(refreshed->book_limit, "50");
}

TEST(RecordValueKinds, EveryIdentifyingTextFieldHasAKind)
{
    // A field marked as keying a row without a kind could never be checked.
    for (const Record* r :
         {&kBook, &kChapter, &kVolume, &kShelf, &kCategory, &kMessage, &kReview, &kReader, &kLevel, &kUser, &kTsukkomi})
        for (const QMField& field : r->cls().fields()) {
            if (field.identifies()) {
                EXPECT_TRUE(field.valueRule()) << r->name << " " << field.name();
            }
        }
}

// Screens take counts and flags from the records' accessors: what an answer gave, as a
// number; none (absent, or a value not of its kind in a fresh record) is 0 or not set;
// a held value stays what the accessor reads when a later answer is damaged.
TEST(RecordValueKinds, AccessorsReadTheNumbersAndFlagsTheRecordHolds)
{
    struct Case {
        json answer;
        bool readable, paid, inShelf;
        std::int64_t price, chapters;
    };
    const Case cases[] = {
        {{{"auth_access", 1}, {"is_paid", "1"}, {"unit_qmb", "25"}, {"is_inshelf", "1"}, {"chapter_amount", 12}},
         true, true, true, 25, 12},
        {{{"auth_access", "0"}, {"is_paid", 0}, {"unit_qmb", 0}, {"is_inshelf", "0"}, {"chapter_amount", "0"}},
         false, false, false, 0, 0},
        {json::object(), false, false, false, 0, 0},
        {{{"auth_access", "2"}, {"is_paid", "true"}, {"unit_qmb", -1}, {"is_inshelf", "yes"}, {"chapter_amount", "1e308"}},
         false, false, false, 0, 0},
        {{{"unit_qmb", "9223372036854775807"}, {"chapter_amount", 9223372036854775807LL}}, false, false, false,
         9223372036854775807LL, 9223372036854775807LL},
    };
    for (const auto& c : cases) {
        const auto chapter = QMEveryChapter::modelWithJSON(c.answer);
        QMBook book;
        book.setValuesWithJSON(c.answer);
        EXPECT_EQ(chapter->readable(), c.readable) << c.answer.dump();
        EXPECT_EQ(chapter->paid(), c.paid) << c.answer.dump();
        EXPECT_EQ(chapter->unitQmb(), c.price) << c.answer.dump();
        EXPECT_EQ(book.inShelf(), c.inShelf) << c.answer.dump();
        EXPECT_EQ(book.chapterAmount(), c.chapters) << c.answer.dump();
    }

    // A bought chapter stays readable when a later answer names its access by no flag value.
    QMEveryChapter held;
    held.setValuesWithJSON(json{{"auth_access", "1"}});
    held.setValuesWithJSON(json{{"auth_access", -1}});
    EXPECT_TRUE(held.readable());

    const QMBaseModel boy(
        json{{"gender", "1"}, {"vip_lv", 3}, {"is_author", "1"}, {"is_uploader", 1}, {"is_following", 1}, {"exp_value", 40}});
    const QMBaseModel girl(json{{"gender", "2"}, {"vip_lv", "x"}, {"is_author", "yes"}, {"is_uploader", "true"}});
    EXPECT_TRUE(boy.isBoy() && boy.isAuthor() && boy.isUploader() && boy.isFollowing());
    EXPECT_EQ(boy.vipGrade(), 3);
    EXPECT_EQ(boy.expValue(), 40);
    EXPECT_FALSE(girl.isBoy() || girl.isAuthor() || girl.isUploader() || girl.isFollowing());
    EXPECT_EQ(girl.genderValue(), 2);
    EXPECT_EQ(girl.vipGrade(), 0);
}

} // namespace

// A kind with named values is the record's answer, read from its text once: a value of
// no named kind (or none) is the unknown one, never the first named.
TEST(RecordValueKinds, KindsWithNamedValuesAreReadByTheRecord)
{
    using Serial = QMBook::SerialState;
    using Message = QMMessageListModel::Kind;
    using Push = QMPushPayload::Kind;
    struct Case {
        json value; // the same value under each record's type key
        Serial serial;
        Message message;
        Push push;
    };
    const Case cases[] = {
        {"0", Serial::Ongoing, Message::Unknown, Push::None},
        {1, Serial::Finished, Message::System, Push::NewMessage},
        {"2", Serial::Unknown, Message::Letter, Push::NewMessage},
        {"3", Serial::Unknown, Message::Unknown, Push::NewChapter},
        {"", Serial::Unknown, Message::Unknown, Push::None},
        {nullptr, Serial::Unknown, Message::Unknown, Push::None},
        {"yes", Serial::Unknown, Message::Unknown, Push::None},
    };
    for (const auto& c : cases) {
        QMBook book;
        book.setValuesWithJSON(json{{"up_status", c.value}});
        EXPECT_EQ(book.serialState(), c.serial) << c.value.dump();
        EXPECT_EQ(QMMessageListModel(json{{"message_type", c.value}}).kind(), c.message) << c.value.dump();
        EXPECT_EQ(QMPushPayload(json{{"msg_type", c.value}}).kind(), c.push) << c.value.dump();
    }
    // A level reached at a count the record holds.
    QMLVModel level(json{{"reach_value", "9223372036854775807"}});
    EXPECT_EQ(level.reachValue(), 9223372036854775807LL);
}

TEST(RecordValueKinds, AnArchivedValueNotOfItsKindIsLeftOut)
{
    // Archives are files: one damaged or written by an earlier build may hold anything.
    const auto book = QMBook::initWithCoder(
        json{{"book_id", "../x"}, {"book_name", "诗经"}, {"is_paid", "true"}, {"last_read_chapter_id", "010"}});
    EXPECT_FALSE(book->book_id);
    EXPECT_FALSE(book->is_paid);
    EXPECT_FALSE(book->last_read_chapter_id);
    EXPECT_EQ(book->book_name, "诗经");

    // The sound values and the archive's own "(null)" come back as they were written.
    const auto sound = QMBook::initWithCoder(json{{"book_id", "100"}, {"is_paid", "1"}, {"is_buy", "(null)"}});
    EXPECT_EQ(sound->book_id, "100");
    EXPECT_EQ(sound->is_paid, "1");
    EXPECT_EQ(sound->is_buy, "(null)");
}

TEST(RecordValueKinds, AnArchivedValueOfItsKindIsHeldAsAnAnswersIs)
{
    // A value of its field's kind in another of the forms a reader takes is held in the
    // form the record's accessors read, as the same value in an answer is: a book or
    // chapter archived with is_paid 2 is a paid one.
    struct Case {
        const char* archived;
        const char* held;
        bool paid;
    };
    for (const Case& c : {Case{"2", "1", true}, Case{"-3", "1", true}, Case{"1", "1", true}, Case{"0", "0", false}}) {
        const auto book = QMBook::initWithCoder(json{{"book_id", "100"}, {"is_paid", c.archived}});
        EXPECT_EQ(book->is_paid, c.held) << c.archived;
        EXPECT_EQ(book->isPaidBook(), c.paid) << c.archived;
        EXPECT_EQ(book->isFreeBook(), !c.paid) << c.archived;
        const auto chapter = QMEveryChapter::initWithCoder(json{{"chapter_id", "7"}, {"is_paid", c.archived}});
        EXPECT_EQ(chapter->paid(), c.paid) << c.archived;
    }
}
