// JSON mapping, keyed archiving and copying of the book, shelf, reader-summary,
// volume, chapter and task records.
#include "core/model/BookShelf.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMCarousel.h"
#include "core/model/QMDivision.h"
#include "core/model/QMEveryChapter.h"
#include "core/model/QMTaskItem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace {

using json = nlohmann::json;

// Shared input for the book tests, mixing the forms a value can arrive in: strings, plain numbers,
// a JSON null and the text "(null)". The key total_yp is left out so that a missing key can be
// checked too. It is const, so a test that needs other values must copy it first. The last three
// keys are there to be ignored by the flat constructor; removing them would leave the checks on
// those fields passing for the wrong reason.
const json kBookInfo = {{"book_id", "101"},
                        {"book_name", "长安夜"},
                        {"introduce", "short"},
                        {"description", "long"},
                        {"cover", "http://c/1.jpg"},
                        {"author_name", "某人"},
                        {"category_index", 3},
                        {"total_click", 1200},
                        {"week_click", "12"},
                        {"month_click", nullptr},
                        {"is_original", "1"},
                        {"book_src", "src"},
                        {"total_word_count", 98765},
                        {"up_status", "0"},
                        {"is_paid", "1"},
                        {"tag", "武侠"},
                        {"uptime", "2024-05-01"},
                        {"newtime", "(null)"},
                        {"review_amount", "7"},
                        {"chapter_amount", "120"},
                        {"is_inshelf", "1"},
                        {"is_buy", "0"},
                        {"mod_time", "1714521600"},
                        {"is_inshelf_id", "9"},
                        {"last_read_chapter_id", "5"},
                        {"read_time", "2024-01-01 00:00:00"}};

// Three keys land in fields of another name: introduce in book_introduce, description in
// book_description and is_original in originate. Null, "(null)" and a missing key all end as the
// same empty text.
TEST(QMBookJSON, FlatDictionaryReadsRenamedKeysAndLeavesShelfFieldsUnset)
{
    QMBook book(kBookInfo);
    EXPECT_EQ(book.book_id, "101");
    EXPECT_EQ(book.book_introduce, "short");
    EXPECT_EQ(book.book_description, "long");
    EXPECT_EQ(book.originate, "1");
    EXPECT_EQ(book.category_index, "3"); // numbers become their text
    EXPECT_EQ(book.total_click, "1200");
    EXPECT_EQ(book.total_word_count, "98765");
    EXPECT_EQ(book.month_click, ""); // null
    EXPECT_EQ(book.newtime, ""); // "(null)"
    EXPECT_EQ(book.total_yp, ""); // missing
    EXPECT_EQ(book.mod_time, "1714521600");
    EXPECT_EQ(book.is_inshelf, "1");
    // Set by the callers, never from the dictionary.
    EXPECT_EQ(book.read_time, "");
    // The dictionary does hold "9" and "5" for these two, so has_value() would turn true if the
    // constructor began to read them. Comparing with "" would not do here, because an unset
    // optional is not equal to an empty string.
    EXPECT_FALSE(book.is_inshelf_id.has_value());
    EXPECT_FALSE(book.last_read_chapter_id.has_value());
    EXPECT_EQ(book.last_read_chapter_update_time, 0);
    EXPECT_FALSE(book.is_notify);
}

TEST(QMBookJSON, ShelfItemTakesBookFieldsFromBookInfoAndTheRestFromTheItem)
{
    // The copy is altered so that each source can be told apart in the result: cover is gone, and
    // mod_time carries a value that must not show up.
    json info = kBookInfo;
    info.erase("cover");
    info["mod_time"] = "from-book-info";
    // Keys present on both levels hold different values. is_buy is "1" here and "0" in book_info,
    // last_read_chapter_id is "42" here and "5" there, and the book_name here is a decoy, so
    // reading from the wrong level fails a check.
    const json item = {{"book_info", info},
                       {"mod_time", "1700000000"},
                       {"is_buy", "1"},
                       {"book_name", "top-level is ignored"},
                       {"last_read_chapter_id", "42"},
                       {"last_read_chapter_update_time", "1714521600.5"}};
    auto book = QMBook::modelWithShelfItem(item);
    EXPECT_EQ(book->book_id, "101");
    EXPECT_EQ(book->book_name, "长安夜");
    EXPECT_EQ(book->book_introduce, "short");
    EXPECT_EQ(book->book_description, "long");
    EXPECT_EQ(book->originate, "1");
    EXPECT_EQ(book->cover, ""); // lacking in book_info: empty, not none
    EXPECT_EQ(book->mod_time, "1700000000");
    EXPECT_EQ(book->is_buy, "1");
    // book_info does hold is_inshelf "1" and is_inshelf_id "9". Both read empty because there is
    // no falling back from the item to book_info. They are set to empty text here, whereas the
    // flat constructor leaves is_inshelf_id unset.
    EXPECT_EQ(book->is_inshelf, ""); // not at the item's top level
    EXPECT_EQ(book->is_inshelf_id, "");
    EXPECT_EQ(book->read_time, "");
    EXPECT_EQ(book->last_read_chapter_id, "42");
    // The time arrives as text and is parsed with its fraction. A half is exact in binary, so the
    // comparison does not hide a rounding loss.
    EXPECT_DOUBLE_EQ(book->last_read_chapter_update_time, 1714521600.5);
    EXPECT_FALSE(book->is_notify);
    EXPECT_EQ(book->modelId, 0);
}

TEST(QMBookJSON, ShelfItemWithoutBookInfoGivesEmptyTexts)
{
    // The four shapes are an object without the key, a book_info that is a string, a null item and
    // an item that is an array. All must give a usable record with empty texts instead of an
    // exception.
    for (const json& item : {json::object(), json{{"book_info", "oops"}}, json(nullptr), json::array()}) {
        auto book = QMBook::modelWithShelfItem(item);
        // Walking the class's own field list, not a written-out one, brings a text field added to
        // that list later under this check without a change here.
        for (const QMField& field : QMBook::modelClass().fields())
            if (field.kind() == QMFieldKind::Text) {
                EXPECT_EQ(field.text(*book), "") << field.name() << " of " << item;
            }
        EXPECT_EQ(book->last_read_chapter_update_time, 0);
    }
}

TEST(QMBookJSON, ArchiveRoundTripKeepsEveryField)
{
    auto book = QMBook::modelWithShelfItem({{"book_info", kBookInfo}, {"is_inshelf_id", "1"}});
    // These four members get values other than their defaults before archiving. A field dropped by
    // the encoder would come back as its default, so a default value here would not reveal the
    // loss.
    book->read_time = "2024-05-02 10:00:00";
    book->last_read_chapter_update_time = 1714521600.25;
    book->modelId = 77;
    book->is_notify = true;
    auto back = QMBook::initWithCoder(book->encodeWithCoder());
    // Comparing the whole archive objects covers the fields that are not named one by one. The
    // time and modelId are checked again directly, so they do not rest on archiveObject() alone.
    EXPECT_EQ(back->archiveObject(), book->archiveObject());
    EXPECT_DOUBLE_EQ(back->last_read_chapter_update_time, 1714521600.25);
    EXPECT_EQ(back->modelId, 77);

    // An archive of an older version lacks fields: they stay unset.
    json older = book->encodeWithCoder();
    older.erase("last_read_chapter_id");
    older.erase("last_read_chapter_update_time");
    auto fromOlder = QMBook::initWithCoder(older);
    // A key missing from an archive leaves a text unset, while a key missing from a server
    // dictionary reads as "". The time has no unset state and falls back to 0.
    EXPECT_FALSE(fromOlder->last_read_chapter_id.has_value());
    EXPECT_EQ(fromOlder->last_read_chapter_update_time, 0);
    EXPECT_EQ(fromOlder->book_name, "长安夜");

    // Copying carries every field too.
    QMBook copy = *book;
    EXPECT_EQ(copy.archiveObject(), book->archiveObject());
}

TEST(QMBookJSON, BaseBookReadsOnlyTheSummary)
{
    QMBaseBook summary(kBookInfo);
    EXPECT_EQ(summary.book_introduce, "short");
    EXPECT_EQ(summary.originate, "1");
    EXPECT_EQ(summary.total_yp, "");
    // The count is fixed on purpose: adding or removing a summary field changes it, and also the
    // total and the positions checked in RecordFieldLists.
    EXPECT_EQ(summary.objectClass().fields().size(), 20u); // 19 texts and modelId
}

TEST(QMCarouselJSON, EmptyDictionaryGivesSevenEmptyFields)
{
    for (const QMCarousel& item : {QMCarousel(json::object()), QMCarousel(json(nullptr))}) {
        // The fields are optionals, so comparing with "" also proves that a value is held; an
        // unset field would fail here. Both an empty object and a null must fill all seven.
        for (const std::optional<std::string>* field : {&item.carousel_id, &item.carousel_type, &item.carousel_cover,
                                                        &item.book_id, &item.book_list, &item.list_id, &item.page_url})
            EXPECT_EQ(*field, "");
    }
    // Each value by its kind: a list id that is no plain id, a type that is no whole
    // number and an address that is a list read as none.
    QMCarousel banner(json{{"carousel_id", 5},
                           {"carousel_type", "1"},
                           {"page_url", "https://x/y"},
                           {"book_id", "null"},
                           {"list_id", "L2"}});
    EXPECT_EQ(banner.carousel_id, "5");
    EXPECT_EQ(banner.carousel_type, QMCarousel::kTypeWebPage);
    EXPECT_EQ(banner.page_url, "https://x/y");
    // The text "null" counts as no value, just as a real null does.
    EXPECT_EQ(banner.book_id, "");
    EXPECT_EQ(banner.list_id, "");
    const QMCarousel damaged(json{{"carousel_type", "1.0"}, {"carousel_cover", json::array({"a"})}, {"book_id", "7"}});
    // A carousel type must be written as a plain whole number, so "1.0" is refused. The flags
    // tested at the end of the file are laxer and take "1.0" as 1.
    EXPECT_EQ(damaged.carousel_type, "");
    EXPECT_EQ(damaged.carousel_cover, "");
    EXPECT_EQ(damaged.book_id, "7");
    // An item naming its book or list by a value that is no plain id makes no banner.
    EXPECT_FALSE(QMCarousel::listItem(json{{"list_id", "L2"}}));
    EXPECT_FALSE(QMCarousel::listItem(json{{"book_id", "-3"}}));
    // An empty list_id counts as not given, so it does not spoil an item whose book_id is a plain
    // id. "L2" and "-3" above are given but malformed, and each makes listItem return nothing.
    EXPECT_TRUE(QMCarousel::listItem(json{{"book_id", "3"}, {"list_id", ""}}));
}

TEST(BookShelfJSON, FieldsStartEmptyAndMissingKeysReadEmpty)
{
    // A default-constructed shelf already holds empty texts. QMBaseModel differs: there the mapper
    // can leave a text unset.
    BookShelf empty;
    for (const QMField& field : BookShelf::modelClass().fields())
        if (field.kind() == QMFieldKind::Text) {
            EXPECT_EQ(field.text(empty), "") << field.name();
        }

    BookShelf fromServer(
        json{{"shelf_name", "默认书架"}, {"shelf_id", 12}, {"reader_id", "900"}, {"shelf_index", nullptr}});
    EXPECT_EQ(fromServer.shelf_name, "默认书架");
    EXPECT_EQ(fromServer.shelf_id, "12");
    EXPECT_EQ(fromServer.shelf_index, "");
    EXPECT_EQ(fromServer.book_limit, "");

    // The name comes first and the id second. Both are strings, so swapping them would still
    // compile; the two checks below pin the order.
    BookShelf named("追更", "S3");
    EXPECT_EQ(named.shelf_name, "追更");
    EXPECT_EQ(named.shelf_id, "S3");
    EXPECT_EQ(named.reader_id, "");
}

TEST(QMBaseModelJSON, CategoryPreferCases)
{
    // An array is joined with commas and no blanks, whether its elements are numbers or strings:
    // [1, 3, 8] gives "1,3,8". A string that is already joined passes unchanged, a single number
    // becomes its text, and null and an empty array both give "".
    const struct {
        json value;
        const char* expected;
    } cases[] = {
        {json::array({1, 3, 8}), "1,3,8"},
        {json::array({"2", "5"}), "2,5"},
        {json::array(), ""},
        {"4,6", "4,6"},
        {nullptr, ""},
        {7, "7"},
    };
    for (const auto& c : cases) {
        QMBaseModel reader(json{{"reader_id", "9"}, {"category_prefer", c.value}});
        EXPECT_EQ(reader.category_prefer, c.expected) << c.value;
    }
}

TEST(QMBaseModelJSON, MissingKeysReadEmptyAndModelIdComesOnlyFromTheDictionary)
{
    QMBaseModel reader(json{{"reader_id", 42}, {"reader_name", "书友"}, {"vip_lv", "3"}});
    EXPECT_EQ(reader.reader_id, "42");
    EXPECT_EQ(reader.is_following, ""); // not following
    EXPECT_EQ(reader.modelId, 0);

    QMBaseModel fromNothing{json::object()};
    for (const QMField& field : QMBaseModel::modelClass().fields())
        if (field.kind() == QMFieldKind::Text) {
            EXPECT_EQ(field.text(fromNothing), "") << field.name();
        }

    // setValueWithDict overwrites the whole record and does not merge. modelId goes from 5 to 12
    // by way of the text "12", then back to 0 when the key is missing, and the reader_name read
    // earlier is emptied by the same call.
    reader.modelId = 5;
    reader.setValueWithDict(json{{"modelId", "12"}});
    EXPECT_EQ(reader.modelId, 12);
    reader.setValueWithDict(json::object());
    EXPECT_EQ(reader.modelId, 0);
    EXPECT_EQ(reader.reader_name, "");
}

TEST(QMBaseModelJSON, MapperLeavesAbsentFieldsUnsetButThreeReadEmpty)
{
    QMBaseModel reader;
    // setValuesWithJSON differs from setValueWithDict by little more than a letter but treats
    // absent keys otherwise: gender and is_following stay unset, where the dictionary call would
    // make them "". Code that tests has_value() depends on which of the two filled the record.
    reader.setValuesWithJSON(json{{"reader_name", "n"}, {"category_prefer", json::array({1, 2})}});
    EXPECT_EQ(reader.reader_name, "n");
    EXPECT_EQ(reader.category_prefer, "1,2");
    EXPECT_EQ(reader.book_age, "");
    EXPECT_EQ(reader.is_bind, "");
    EXPECT_FALSE(reader.gender.has_value());
    EXPECT_FALSE(reader.is_following.has_value());

    // A fresh record is needed because the one above was given a category_prefer. This shows the
    // third field that reads empty when its key is absent.
    QMBaseModel absent;
    absent.setValuesWithJSON(json::object());
    EXPECT_EQ(absent.category_prefer, "");
}

TEST(QMEveryChapterJSON, InitWithDictFromEmptyDictionary)
{
    // The dictionary constructor sets isCached and isLastest to "0" itself, while the other
    // missing texts become "".
    QMEveryChapter chapter{json::object()};
    EXPECT_EQ(chapter.chapter_id, "");
    EXPECT_EQ(chapter.tsukkomi_amount, "");
    EXPECT_EQ(chapter.chapter_index, 0);
    EXPECT_EQ(chapter.isCached, "0");
    EXPECT_EQ(chapter.isLastest, "0");
    EXPECT_EQ(chapter.chapter_content, "");
    EXPECT_FALSE(chapter.is_valid);
    EXPECT_EQ(chapter.read_index, 0);
}

TEST(QMEveryChapterJSON, InitWithDictReadsNullTextsAsEmptyAndTheIndexAsNumber)
{
    // isCached, is_valid, read_index and txt_content are given telling values to show that this
    // constructor ignores them. The mapper in the next test does read them, so the two ways of
    // building a chapter are not interchangeable.
    QMEveryChapter chapter(json{{"chapter_id", "10010100001"},
                                {"chapter_title", "null"},
                                {"author_say", "(null)"},
                                {"word_count", 3012},
                                {"chapter_index", "17"},
                                {"isCached", "1"},
                                {"is_valid", 1},
                                {"read_index", 9},
                                {"txt_content", "text"}});
    EXPECT_EQ(chapter.chapter_id, "10010100001");
    EXPECT_EQ(chapter.chapter_title, "");
    EXPECT_EQ(chapter.author_say, "");
    EXPECT_EQ(chapter.word_count, "3012");
    EXPECT_EQ(chapter.chapter_index, 17);
    EXPECT_EQ(chapter.isCached, "0"); // set, never read
    EXPECT_FALSE(chapter.is_valid);
    EXPECT_EQ(chapter.read_index, 0);
    EXPECT_EQ(chapter.chapter_content, "");
}

TEST(QMEveryChapterJSON, MapperReadsEveryFieldWithTxtContent)
{
    auto chapter = QMEveryChapter::modelWithJSON(json{{"chapter_id", "10010100001"},
                                                      {"chapter_index", 17},
                                                      {"is_valid", "1"},
                                                      {"isCached", nullptr},
                                                      {"read_index", "4"},
                                                      {"txt_content", "第一段"}});
    // The content arrives under the key txt_content, not under the field's own name.
    EXPECT_EQ(chapter->chapter_content, "第一段");
    EXPECT_EQ(chapter->chapter_index, 17);
    EXPECT_TRUE(chapter->is_valid);
    EXPECT_EQ(chapter->read_index, 4);
    // A null isCached reads as "" here, not as the "0" that the dictionary constructor would set.
    EXPECT_EQ(chapter->isCached, "");
    EXPECT_EQ(chapter->auth_access, ""); // missing text
    auto none = QMEveryChapter::modelWithJSON(json::object());
    EXPECT_FALSE(none->is_valid);
    EXPECT_EQ(none->chapter_index, 0);

    // Elements that are not objects are skipped and the order of the rest is kept: of three
    // elements the 5 drops out, so the third becomes list[1]. A lone object in place of an array
    // gives an empty list, not a list of one.
    auto list =
        QMEveryChapter::modelArrayWithJSON(json::array({json{{"chapter_id", "10010100001"}}, 5, json{{"chapter_id", "10010100002"}}}));
    // ASSERT stops the test before list[1] would be read past the end of a short list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->chapter_id, "10010100002");
    EXPECT_TRUE(QMEveryChapter::modelArrayWithJSON(json{{"chapter_id", "10010100001"}}).empty());
}

TEST(QMEveryChapterJSON, CopyAndArchiveCarryNumbersFlagsAndModelId)
{
    auto chapter = QMEveryChapter::modelWithJSON(json{{"chapter_id", "10010100001"}, {"chapter_title", "它's"}});
    chapter->read_index = 12;
    chapter->is_valid = true;
    chapter->modelId = 99;
    QMEveryChapter copy(*chapter); // initWithChapter
    EXPECT_EQ(copy.read_index, 12);
    EXPECT_TRUE(copy.is_valid);
    EXPECT_EQ(copy.modelId, 99);
    EXPECT_EQ(copy.archiveObject(), chapter->archiveObject());

    auto back = QMEveryChapter::initWithCoder(chapter->encodeWithCoder());
    EXPECT_EQ(back->archiveObject(), chapter->archiveObject());

    json older = chapter->encodeWithCoder();
    // The three erased keys cover three kinds of field: a number falls back to 0, a text becomes
    // unset and a flag becomes false. The title, which was left in, must still be read.
    older.erase("read_index");
    older.erase("tsukkomi_amount");
    older.erase("is_valid");
    auto fromOlder = QMEveryChapter::initWithCoder(older);
    EXPECT_EQ(fromOlder->read_index, 0);
    EXPECT_FALSE(fromOlder->tsukkomi_amount.has_value());
    EXPECT_FALSE(fromOlder->is_valid);
    EXPECT_EQ(fromOlder->chapter_title, "它's");
}

TEST(QMDivisionJSON, DescriptionKeyAndMissingValues)
{
    auto division = QMDivision::modelWithJSON(
        json{{"division_id", "D1"}, {"description", "卷首"}, {"division_index", "3"}, {"max_chapter_index", 250}});
    EXPECT_EQ(division->division_description, "卷首");
    EXPECT_EQ(division->division_index, 3);
    EXPECT_EQ(division->max_chapter_index, 250);
    EXPECT_EQ(division->max_update_time, "");
    EXPECT_EQ(division->book_id, "");
    // An empty object still makes a record, while the string beside it is skipped, hence one
    // element and not two or none.
    EXPECT_EQ(QMDivision::modelArrayWithJSON(json::array({json::object(), "x"})).size(), 1u);
    EXPECT_TRUE(QMDivision::modelArrayWithJSON(nullptr).empty());
}

TEST(RecordFieldLists, OrderIsOwnFieldsThenBaseThenModelId)
{
    const auto& fields = QMBook::modelClass().fields();
    // 18 own fields at positions 0 to 17, then the 19 summary texts from position 18, then
    // modelId, make 38. ASSERT guards the indexing below.
    ASSERT_EQ(fields.size(), 38u);
    EXPECT_EQ(fields.front().name(), "book_src");
    EXPECT_EQ(fields[17].name(), "last_read_chapter_update_time");
    EXPECT_EQ(fields[18].name(), "book_id");
    EXPECT_EQ(fields.back().name(), "modelId");
    EXPECT_EQ(QMEveryChapter::modelClass().fields().size(), 22u);
    EXPECT_EQ(QMDivision::modelClass().fields().size(), 8u);
    EXPECT_EQ(QMBaseModel::modelClass().fields().size(), 20u);
    EXPECT_EQ(BookShelf::modelClass().fields().size(), 6u);
}

} // namespace

// Each flag is read as its readers read it. A book's and a chapter's is_paid, a book's
// is_inshelf and is_buy, a reader's is_author and is_following are read as integers: any
// whole number, 0 unset and any other set, held as "1" or "0" (so the stored rows and the
// whole-book purchase's "is_paid = '1'" read them as before). A comment's is_like is read
// as a bool. A value of no such kind keeps what the record held.
TEST(RecordFlags, EachFlagIsReadAsItsReadersReadIt)
{
    struct Case {
        json value;
        std::optional<bool> set; // nothing: not of the kind, the field keeps its value
    };
    // The forms the platform's integer reading takes as a whole number are that number:
    // leading blanks, a sign, a fraction of zeros, a JSON real that is whole. A word, a
    // fraction that is not zero, another base or an exponent is no such number.
    const Case integers[] = {{"2", true},  {2, true},          {"-1", true},          {-7, true},
                             {"0", false}, {0, false},         {"1", true},           {"05", true},
                             {"yes", {}},  {1.5, {}},          {"NaN", {}},           {"9223372036854775808", {}},
                             {true, true},  {false, false},    {json::array(), {}},   {1.0, true},
                             {"1.0", true}, {" 2", true},      {"\t\n1", true},       {"+3", true},
                             {"2.00", true}, {-2.0, true},     {"0.0", false},        {0.0, false},
                             {" 0", false}, {"-0.0", false},   {"1.5", {}},           {"0x1", {}},
                             {"1e0", {}},   {"1.", {}},        {" ", {}},             {"１", {}},
                             {1e19, {}},    {"- 1", {}}};
    for (const auto& c : integers) {
        SCOPED_TRACE(c.value.dump());
        json info = kBookInfo;
        // The fixture's own "1" for is_paid and is_inshelf is replaced here; left in place, it
        // would make those checks pass without the tested value being read.
        for (const char* key : {"is_paid", "is_inshelf", "is_buy"}) info[key] = c.value;
        const QMBook book(info);
        const QMEveryChapter chapter(json{{"chapter_id", "5"}, {"is_paid", c.value}});
        const QMBaseModel reader(json{{"reader_id", "7"}, {"is_author", c.value}, {"is_following", c.value}});
        const QMTaskItem task(json{{"task_type", "3"}, {"is_finished", c.value}, {"is_received_bonus", c.value}});
        // A new record held nothing before, so a refused value must at least not come out as set.
        // The check is for "not 1" and not for one exact value. The continue is needed as well,
        // because *c.set below must not be read when it is empty.
        if (!c.set) {
            EXPECT_NE(book.is_paid, "1");
            EXPECT_NE(chapter.is_paid, "1");
            EXPECT_NE(task.is_finished, "1");
            continue;
        }
        // The number itself is not kept: "2", -7 and "+3" are all held as "1", and "0.0" is held
        // as "0". Code that compares the text with "1" therefore agrees with the accessors checked
        // below.
        const std::string held = *c.set ? "1" : "0";
        EXPECT_EQ(book.is_paid, held);
        EXPECT_EQ(book.isPaidBook(), *c.set);
        EXPECT_EQ(book.isFreeBook(), !*c.set) << "a paid book of any number is no free book";
        EXPECT_EQ(book.inShelf(), *c.set);
        EXPECT_EQ(book.boughtWhole(), *c.set);
        EXPECT_EQ(chapter.is_paid, held);
        EXPECT_EQ(chapter.paid(), *c.set);
        EXPECT_EQ(reader.isAuthor(), *c.set);
        EXPECT_EQ(reader.isFollowing(), *c.set);
        EXPECT_EQ(task.is_finished, held) << "a finished task is claimable";
        EXPECT_EQ(task.is_received_bonus, held);
    }
}
