/*
 * Turns the JSON of the shelf answers into records and draws shelves, chapters, banners and books
 * from them. A constructor fills the fields its class declares in modelClass(); the reading
 * methods are const and work from those fields, so they may be called repeatedly and in any order.
 * Lists and objects stay JSON until a reading method passes them to the record type of their
 * items. A missing list is kept apart from an empty one: banners() and recommendedBooks() return
 * nothing for it, while the two shelf readers return an empty vector, so their callers need
 * hasList() to tell the cases apart.
 */
#include "library/shelf/QMShelfAnswers.h"

#include "core/model/QMAnswerFields.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

#include <algorithm>

using nlohmann::json;

namespace {

// Fields read from an object only: anything else leaves each field none.
void fillFrom(CoreModel& record, const json& data)
{
    if (data.is_object()) record.setValuesWithJSON(data);
}

} // namespace

const QMModelClass& QMShelfListAnswer::modelClass()
{
    // The definition is made on the first call and shared by later ones; the static reference also
    // makes that first call run once across threads.
    static const QMModelClass& cls = QMModelClass::define<QMShelfListAnswer>(
        "QMShelfListAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMShelfListAnswer>& f) {
            f.notStored("shelf_list", &QMShelfListAnswer::shelf_list).readJSON(QMListReader(&QMShelfListAnswer::shelf_list));
        });
    return cls;
}

QMShelfListAnswer::QMShelfListAnswer(const json& data)
{
    // When `data` is no object, shelf_list stays a null JSON value, which makes hasList() false.
    fillFrom(*this, data);
}

// An unusable item becomes a null entry and is not dropped, so entry i of the result is item i of
// the list. Callers must test entries for null.
std::vector<std::shared_ptr<BookShelf>> QMShelfListAnswer::shelves(const std::vector<std::shared_ptr<BookShelf>>& held) const
{
    std::vector<std::shared_ptr<BookShelf>> out;
    if (!hasList()) return out;
    // Looked up once, ahead of the loop. A field without a rule gives nothing here, and the name
    // check below is then skipped.
    const std::optional<QMValueRule> nameRule = BookShelf::modelClass().field("shelf_name")->valueRule();
    for (const auto& item : shelf_list) {
        auto shelf = BookShelf::shelfWithJSON(item, held);
        // NOTE: a name not of its kind keeps the held one; a shelf held nowhere (a new
        // reader's first list) has none to keep and would be stored nameless: the item
        // is refused like any damaged one.
        const bool isHeld = shelf && std::any_of(held.begin(), held.end(), [&shelf](const auto& stored) {
                                return stored && QMSafeString(stored->shelf_id) == QMSafeString(shelf->shelf_id);
                            });
        // Suppose an item's name is not of its kind. With id 5 and shelf 5 in `held`, the entry
        // stands under the held name; with id 9 held nowhere, it becomes null.
        if (shelf && !isHeld && nameRule && !QMNoneOrOfKind(*nameRule, item, "shelf_name")) shelf = nullptr;
        out.push_back(std::move(shelf));
    }
    return out;
}

// Takes no held shelves, so no name can be filled in from an earlier state. Positions match the
// list here too.
std::vector<std::shared_ptr<BookShelf>> QMShelfListAnswer::shelvesAsListed() const
{
    std::vector<std::shared_ptr<BookShelf>> out;
    if (!hasList()) return out;
    for (const auto& item : shelf_list) out.push_back(BookShelf::listedShelfWithJSON(item));
    return out;
}

const QMModelClass& QMShelfAddAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMShelfAddAnswer>(
        "QMShelfAddAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMShelfAddAnswer>& f) {
            f.notStored("shelf_info", &QMShelfAddAnswer::shelf_info).readJSON(QMObjectReader(&QMShelfAddAnswer::shelf_info));
        });
    return cls;
}

QMShelfAddAnswer::QMShelfAddAnswer(const json& data)
{
    fillFrom(*this, data);
}

// Reads shelf_info twice: first only to learn the id, then over a temporary shelf that carries
// this id and the typed name, which makes the typed name the one to fall back on. Typed "A" and
// answered with a name not of its kind, the shelf is "A"; answered with a proper "B", it is "B".
std::shared_ptr<BookShelf> QMShelfAddAnswer::shelf(const std::string& typedName) const
{
    const auto listed = BookShelf::shelfWithJSON(shelf_info);
    if (!listed) return nullptr;
    // The reader's own shelf holds the name as typed: an answer's name not of its kind
    // leaves it.
    return BookShelf::shelfWithJSON(shelf_info, {std::make_shared<BookShelf>(typedName, QMSafeString(listed->shelf_id))});
}

const QMModelClass& QMShelfBookListAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMShelfBookListAnswer>(
        "QMShelfBookListAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMShelfBookListAnswer>& f) {
            f.notStored("book_list", &QMShelfBookListAnswer::book_list).readJSON(QMListReader(&QMShelfBookListAnswer::book_list));
        });
    return cls;
}

QMShelfBookListAnswer::QMShelfBookListAnswer(const json& data)
{
    fillFrom(*this, data);
}

const QMModelClass& QMShelfBookItem::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMShelfBookItem>(
        "QMShelfBookItem", CoreModel::modelClass(), [](QMFieldListBuilder<QMShelfBookItem>& f) {
            // The last argument is the path the value is read from: within the item's "book_info",
            // not at its top level. The constructor must therefore be given the whole item.
            f.notStored("last_chapter_info", &QMShelfBookItem::last_chapter_info, "book_info.last_chapter_info")
                .readJSON(QMObjectReader(&QMShelfBookItem::last_chapter_info));
        });
    return cls;
}

QMShelfBookItem::QMShelfBookItem(const json& item)
{
    fillFrom(*this, item);
}

std::shared_ptr<QMEveryChapter> QMShelfBookItem::latestChapter() const
{
    // The blank chapter serves only to check the kinds of the values. The object test comes first
    // because an item that names no chapter leaves this field null.
    if (!last_chapter_info.is_object() || !QMEveryChapter().valuesOfTheirKinds(last_chapter_info)) return nullptr;
    return QMEveryChapter::modelWithJSON(last_chapter_info);
}

const QMModelClass& QMShelfExtrasAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMShelfExtrasAnswer>(
        "QMShelfExtrasAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMShelfExtrasAnswer>& f) {
            // An answer that carries just one of these lists leaves the other null, and the method
            // reading that other one returns nothing.
            f.notStored("carousel_list", &QMShelfExtrasAnswer::carousel_list)
                .readJSON(QMListReader(&QMShelfExtrasAnswer::carousel_list))
                .notStored("bookself_reommend_list", &QMShelfExtrasAnswer::bookself_reommend_list)
                .readJSON(QMListReader(&QMShelfExtrasAnswer::bookself_reommend_list));
        });
    return cls;
}

QMShelfExtrasAnswer::QMShelfExtrasAnswer(const json& data)
{
    fillFrom(*this, data);
}

// Refused items are dropped, so positions need not match the answer. Three items with one refused
// give two banners; a list of refused items alone gives an empty vector, which is still a list.
std::optional<std::vector<QMCarousel>> QMShelfExtrasAnswer::banners() const
{
    if (!carousel_list.is_array()) return std::nullopt;
    std::vector<QMCarousel> banners;
    for (const auto& item : carousel_list)
        if (auto banner = QMCarousel::listItem(item)) banners.push_back(std::move(*banner));
    return banners;
}

// Null books are filtered out here, so callers get usable pointers only.
std::optional<std::vector<std::shared_ptr<QMBook>>> QMShelfExtrasAnswer::recommendedBooks() const
{
    if (!bookself_reommend_list.is_array()) return std::nullopt;
    std::vector<std::shared_ptr<QMBook>> books;
    for (const auto& item : bookself_reommend_list)
        if (auto book = QMBaseBook::listItem<QMBook>(item)) books.push_back(std::move(book));
    return books;
}

const QMModelClass& QMShelfPlaceAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMShelfPlaceAnswer>(
        "QMShelfPlaceAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMShelfPlaceAnswer>& f) {
            // A flag not of its kind is read as none, which place() turns into "not known" and not
            // into "on no shelf".
            f.text("is_inshelf", &QMShelfPlaceAnswer::is_inshelf)
                .kind({QMValueKind::IntegerFlag})
                .text("is_inshelf_id", &QMShelfPlaceAnswer::is_inshelf_id)
                .keyKind({QMValueKind::PlainId});
        });
    return cls;
}

QMShelfPlaceAnswer::QMShelfPlaceAnswer(const json& data)
{
    fillFrom(*this, data);
}

// Flag "0" gives "" whatever the id says. Flag "1" gives the id, so "1" with id "12" gives "12",
// and "1" without a proper id gives nothing. Callers must not treat "" and nothing alike: the
// first is an answer, the second is none.
std::optional<std::string> QMShelfPlaceAnswer::place() const
{
    if (is_inshelf == "0") return std::string();
    if (is_inshelf == "1") return is_inshelf_id;
    return std::nullopt;
}
