/*
 * Reads a book from three sources: a flat dictionary, a shelf item and an archive. The flat path
 * sets the base fields and then a fixed list of its own. A shelf item splits its values between
 * its top level and a nested "book_info", so shelfItemValues first merges them into one flat
 * object. Building a book, checking its kinds and keeping held values all start from that merged
 * object, so they agree on where each value comes from.
 */
#include "core/model/QMBook.h"

#include "core/model/QMAnswerFields.h"
#include "core/util/QMSafeString.h"

#include <array>
#include <string_view>

namespace {

using json = nlohmann::json;

// The fields of a shelf item that live at its top level; every other field comes
// from the item's "book_info" object.
constexpr std::array<std::string_view, 9> kShelfItemTopLevel = {
    "mod_time",  "is_inshelf", "is_inshelf_id",        "is_buy",
    "read_time", "is_notify",  "last_read_chapter_id", "last_read_chapter_update_time",
    "modelId"};

// The fields a flat book dictionary sets beside the summary's.
constexpr std::array<std::string_view, 14> kFlatFields = {
    "book_src", "tag",           "total_word_count", "up_status",  "is_paid", "discount", "uptime",
    "newtime",  "review_amount", "chapter_amount",   "is_inshelf", "is_buy",  "mod_time", "category_index"};

// Compares field names, not JSON keys, so an entry of the list must be spelled as the field is
// declared.
bool isTopLevel(std::string_view name)
{
    for (std::string_view top : kShelfItemTopLevel)
        if (top == name) return true;
    return false;
}

} // namespace

const QMModelClass& QMBook::modelClass()
{
    static const QMModelClass& cls =
        QMModelClass::define<QMBook>("QMBook", QMBaseBook::modelClass(), [](QMFieldListBuilder<QMBook>& f) {
            // These fields add to the inherited ones, which shelfItemValues also walks. The flag
            // is_notify has a reader of its own that takes "1", 1 or true as set and "0", 0 or
            // false as not set; any other value leaves the bool as it was.
            f.text("book_src", &QMBook::book_src)
                .kind({QMValueKind::FreeText})
                .text("total_word_count", &QMBook::total_word_count)
                .kind({QMValueKind::Count})
                .text("up_status", &QMBook::up_status)
                .kind({QMValueKind::Flag, kQMYesNoValues})
                .text("is_paid", &QMBook::is_paid)
                .kind({QMValueKind::IntegerFlag})
                .text("discount", &QMBook::discount)
                .kind({QMValueKind::FreeText})
                .text("tag", &QMBook::tag)
                .kind({QMValueKind::FreeText})
                .text("uptime", &QMBook::uptime)
                .kind({QMValueKind::FreeText})
                .text("newtime", &QMBook::newtime)
                .kind({QMValueKind::FreeText})
                .text("mod_time", &QMBook::mod_time)
                .kind({QMValueKind::FreeText})
                .text("review_amount", &QMBook::review_amount)
                .kind({QMValueKind::Count})
                .text("chapter_amount", &QMBook::chapter_amount)
                .kind({QMValueKind::Count})
                .text("is_inshelf", &QMBook::is_inshelf)
                .kind({QMValueKind::IntegerFlag})
                .text("is_inshelf_id", &QMBook::is_inshelf_id)
                .keyKind({QMValueKind::PlainId})
                .text("is_buy", &QMBook::is_buy)
                .kind({QMValueKind::IntegerFlag})
                .text("read_time", &QMBook::read_time)
                .kind({QMValueKind::FreeText})
                .boolean("is_notify", &QMBook::is_notify)
                .readJSON(QMYesNoBoolReader(&QMBook::is_notify))
                .text("last_read_chapter_id", &QMBook::last_read_chapter_id)
                .keyKind({QMValueKind::PlainId})
                .real("last_read_chapter_update_time", &QMBook::last_read_chapter_update_time);
        });
    return cls;
}

QMBook::QMBook(const json& dict)
{
    setValueWithDict(dict);
}

void QMBook::setValueWithDict(const json& dict)
{
    // The base fields come first; category_index is in both lists and is simply read twice from
    // the same dictionary.
    setBaseValuesWithDict(dict);
    const QMModelClass& cls = modelClass();
    for (std::string_view name : kFlatFields)
        if (cls.field(name)) setTextWithDict(name, dict);
    // A "read_time" in the dictionary is ignored and any earlier value is cleared. Fields in
    // neither list, such as is_inshelf_id and last_read_chapter_id, keep what the book already
    // held.
    read_time = std::string();
}

json QMBook::shelfItemValues(const json& item)
{
    // The item's values under the fields' JSON keys, for the mapping to read in one go.
    const json* bookInfo = nullptr;
    // A "book_info" that is absent or not an object leaves the pointer null, and the fields that
    // belong there are then treated as absent.
    if (item.is_object())
        if (auto it = item.find("book_info"); it != item.end() && it->is_object()) bookInfo = &*it;
    json flat = json::object();
    for (const QMField& field : modelClass().fields()) {
        // The level is chosen by field, with no fallback to the other one. For {"is_buy": 1,
        // "book_info": {"is_buy": 0, "introduce": "x"}} the result is {"is_buy": 1, "introduce":
        // "x"}.
        const json* source = isTopLevel(field.name()) ? (item.is_object() ? &item : nullptr) : bookInfo;
        const std::string& key = isTopLevel(field.name()) ? field.name() : field.jsonKey();
        if (!source) continue;
        // A missing key is left out rather than written as null, so the mapping can still tell
        // absent from null.
        if (auto it = source->find(key); it != source->end()) flat[field.jsonKey()] = *it;
    }
    return flat;
}

std::shared_ptr<QMBook> QMBook::modelWithShelfItem(const json& item)
{
    auto book = std::make_shared<QMBook>();
    // Absent and null texts both become the empty text, so an item that is not an object still
    // gives a book, not a null pointer. Callers that need to reject such values have to ask
    // shelfItemOfItsKinds.
    QMJSONOptions options;
    options.absentText = QMJSONOptions::Missing::EmptyText;
    options.nullText = QMJSONOptions::Missing::EmptyText;
    book->setValuesWithJSON(shelfItemValues(item), options);
    return book;
}

void QMBook::keepHeldWhereTheShelfItemIsNotOfItsKinds(const json& item, const QMBook& held)
{
    // The item is flattened again because its raw form would hide the "book_info" values from a
    // check by JSON key.
    keepHeldWhereNotOfTheirKinds(shelfItemValues(item), held);
}

bool QMBook::shelfItemOfItsKinds(const json& item)
{
    // The check runs on a temporary book, so no existing record is touched.
    return QMBook().valuesOfTheirKinds(shelfItemValues(item));
}

std::shared_ptr<QMBook> QMBook::initWithCoder(const json& archive)
{
    // The archive is applied over a new default book, and the returned pointer is never null.
    auto book = std::make_shared<QMBook>();
    book->unarchiveObject(archive);
    return book;
}
