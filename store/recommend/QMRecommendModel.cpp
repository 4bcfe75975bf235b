/*
 * Turns a recommendation channel's answer into records and back again, and orders those records
 * into the blocks a page shows. QMRecommendPage reads the raw lists through QMRecommendPageLists,
 * then passes their items to readers that drop what does not qualify, so one bad item costs its
 * own row and not the page. Books are also checked against the page held before, whose values
 * stand in for damaged ones. dictionary() writes the records under the answer's keys, so its
 * result can come back to the constructor as `held`, while blocks() puts the carousel and the two
 * fixed modules around the server's modules.
 */
#include "store/recommend/QMRecommendModel.h"

#include "core/model/QMAnswerFields.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

#include <algorithm>

namespace {

using json = nlohmann::json;

// The module_type of a prefecture block.
constexpr std::int64_t kPrefectureModuleType = 4;
// The right buttons a module names, in the order of their types (kRightMale first).
constexpr std::string_view kRightButtons[] = {"tab1", "tab2", "more"};

// A fresh record's reading of an answer: a missing value, or one not of its kind, is "".
constexpr QMJSONOptions kFreshAnswer{QMJSONOptions::Missing::EmptyText, QMJSONOptions::Missing::EmptyText};

// Lets callers loop over a list that may be null. The result refers to `list` itself or to a
// static empty array, so `list` must outlive the loop.
const json& itemsOf(const json& list)
{
    static const json none = json::array();
    return list.is_array() ? list : none;
}

// The lists of one page's `data`, each a list or null (the page reads null as empty).
class QMRecommendPageLists : public CoreModel {
    QM_MODEL_CLASS
    json carousel_list;
    json trumpet_list;
    json module_list;
    json new_book_list;
    json up_book_list;
    // A list given as something other than a list.
    bool damaged = false;
};

} // namespace

// The five readers share one `damaged` member, so the flag tells that some list was malformed but
// not which one.
const QMModelClass& QMRecommendPageLists::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMRecommendPageLists>(
        "QMRecommendPageLists", CoreModel::modelClass(), [](QMFieldListBuilder<QMRecommendPageLists>& f) {
            f.notStored("carousel_list", &QMRecommendPageLists::carousel_list)
                .readJSON(QMListReader(&QMRecommendPageLists::carousel_list, &QMRecommendPageLists::damaged))
                .notStored("trumpet_list", &QMRecommendPageLists::trumpet_list)
                .readJSON(QMListReader(&QMRecommendPageLists::trumpet_list, &QMRecommendPageLists::damaged))
                .notStored("module_list", &QMRecommendPageLists::module_list)
                .readJSON(QMListReader(&QMRecommendPageLists::module_list, &QMRecommendPageLists::damaged))
                .notStored("new_book_list", &QMRecommendPageLists::new_book_list)
                .readJSON(QMListReader(&QMRecommendPageLists::new_book_list, &QMRecommendPageLists::damaged))
                .notStored("up_book_list", &QMRecommendPageLists::up_book_list)
                .readJSON(QMListReader(&QMRecommendPageLists::up_book_list, &QMRecommendPageLists::damaged));
        });
    return cls;
}

namespace {

// One record per item of `list` that reads as one, in order.
template <class Record, class Read>
std::vector<Record> recordsOf(const json& list, Read read)
{
    // Dropped items leave no gap: if the second of three items does not read, the result has two
    // records and the third item sits at index 1.
    std::vector<Record> records;
    for (const auto& item : list)
        if (auto record = read(item)) records.push_back(std::move(*record));
    return records;
}

// A book of one item of a server list over the book `held` holds by its id, or none.
std::shared_ptr<QMBaseBook> bookOf(const json& item, const QMHeldBooks& held)
{
    // Looked up once and kept for later calls. Both pointers are dereferenced unchecked, so
    // QMBaseBook must keep a "book_name" field that has a value rule.
    static const QMValueRule& nameRule = *QMBaseBook::modelClass().field("book_name")->valueRule();
    auto book = QMBaseBook::listItem(item);
    if (!book) return nullptr;
    // A held book repairs the new one's damaged values, name included, so the name is tested just
    // when nothing is held. A book without an id searches for "", which books() never stores, and
    // so takes the name test.
    if (const auto found = held.find(book->book_id.value_or("")); found != held.end())
        book->keepHeldWhereNotOfTheirKinds(item, *found->second);
    else if (!QMNoneOrOfKind(nameRule, item, "book_name"))
        return nullptr;
    return book;
}

// A null list, as a module without that key leaves it, gives no books.
std::vector<std::shared_ptr<QMBaseBook>> booksOf(const json& list, const QMHeldBooks& held)
{
    std::vector<std::shared_ptr<QMBaseBook>> books;
    for (const auto& item : itemsOf(list))
        if (auto book = bookOf(item, held)) books.push_back(std::move(book));
    return books;
}

// Serves two kinds of vectors: shared pointers to books, written through dictionaryObject(), and
// records held by value, written through dictionary(). The choice is made at compile time by
// whether `->dictionaryObject()` is valid. Pointers are not tested, so the vector must hold no
// null.
template <class Record>
json listOf(const std::vector<Record>& records)
{
    json list = json::array();
    for (const auto& record : records) {
        if constexpr (requires { record->dictionaryObject(); })
            list.push_back(record->dictionaryObject());
        else
            list.push_back(record.dictionary());
    }
    return list;
}

// Builds a strip module that no server entry describes. module_type and module_id stay 0, so a tap
// on its "more" button cannot go by id; the table cell recognises the module by its title instead.
std::shared_ptr<QMMainRecommend> fixedModule(const char* title, std::vector<std::shared_ptr<QMBaseBook>> books)
{
    auto module = std::make_shared<QMMainRecommend>();
    module->moduleTitle = title;
    module->rightBtnType = QMMainRecommend::kRightMore;
    module->firstModuleType = QMMainRecommend::kFirstStrip;
    module->secondModuleType = QMMainRecommend::kSecondNone;
    module->firstArray = std::move(books);
    return module;
}

} // namespace

const QMModelClass& QMTrumpet::modelClass()
{
    static const QMModelClass& cls =
        QMModelClass::define<QMTrumpet>("QMTrumpet", CoreModel::modelClass(), [](QMFieldListBuilder<QMTrumpet>& f) {
            // A small whole number: a type the app does not know opens nothing.
            f.text("trumpet_type", &QMTrumpet::trumpet_type)
                .kind({QMValueKind::Count})
                .text("introduce", &QMTrumpet::introduce)
                .kind({QMValueKind::Text})
                .text("book_id", &QMTrumpet::book_id)
                .keyKind({QMValueKind::PlainId})
                .text("page_url", &QMTrumpet::page_url)
                .kind({QMValueKind::Address});
        });
    return cls;
}

QMTrumpet::QMTrumpet(const json& dict)
{
    setValuesWithJSON(dict, kFreshAnswer);
}

std::optional<QMTrumpet> QMTrumpet::listItem(const json& item)
{
    // The kinds are tested on a throwaway record, so a line that fails is refused before a real
    // one is built.
    if (!item.is_object() || !QMTrumpet().valuesOfTheirKinds(item)) return std::nullopt;
    return QMTrumpet(item);
}

QMCarouelRecommend::QMCarouelRecommend(const json& carouselArr, const json& trumpetArray)
{
    // An argument that is no array leaves its vector empty. The second parameter hides the member
    // of the same name, hence `this->`; baseType keeps its default, which is already
    // kCarouselType.
    if (carouselArr.is_array()) carouselArray = recordsOf<QMCarousel>(carouselArr, QMCarousel::listItem);
    if (trumpetArray.is_array()) this->trumpetArray = recordsOf<QMTrumpet>(trumpetArray, QMTrumpet::listItem);
}

std::uint64_t QMMainRecommend::rightButtonTypeOf(const std::string& text)
{
    const auto* found = std::find(std::begin(kRightButtons), std::end(kRightButtons), text);
    // The position in kRightButtons gives the type: "more" is at index 2, so 1 + 2 = 3,
    // kRightMore. Reordering the array would change the types, and dictionary() relies on the same
    // order for the way back.
    return found == std::end(kRightButtons) ? kRightNone : kRightMale + std::uint64_t(found - std::begin(kRightButtons));
}

// A third argument names the answer's key where it differs from the member, as "module_introduce"
// does for moduleDescription. The book lists stay raw JSON here, because which of them count
// depends on module_type, known only after the whole entry is read.
const QMModelClass& QMMainRecommend::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMMainRecommend>(
        "QMMainRecommend", CoreModel::modelClass(), [](QMFieldListBuilder<QMMainRecommend>& f) {
            f.integer("module_id", &QMMainRecommend::module_id)
                .keyKind({QMValueKind::PlainId})
                .integer("module_type", &QMMainRecommend::module_type)
                .kind({QMValueKind::Count})
                .text("moduleTitle", &QMMainRecommend::moduleTitle, "module_title")
                .kind({QMValueKind::ShortName})
                .text("moduleDescription", &QMMainRecommend::moduleDescription, "module_introduce")
                .kind({QMValueKind::FreeText})
                .text("right_button_type", &QMMainRecommend::right_button_type)
                .kind({QMValueKind::Flag, kRightButtons})
                .notStored("pic_book_list", &QMMainRecommend::pic_book_list)
                .readJSON(QMListReader(&QMMainRecommend::pic_book_list))
                .notStored("pic_book_info", &QMMainRecommend::pic_book_info)
                .readJSON(QMObjectReader(&QMMainRecommend::pic_book_info))
                .notStored("txt_book_list", &QMMainRecommend::txt_book_list)
                .readJSON(QMListReader(&QMMainRecommend::txt_book_list))
                .notStored("des_book_list", &QMMainRecommend::des_book_list)
                .readJSON(QMListReader(&QMMainRecommend::des_book_list))
                .notStored("special_module_list", &QMMainRecommend::special_module_list)
                .readJSON(QMListReader(&QMMainRecommend::special_module_list));
        });
    return cls;
}

// Delegates to the default constructor first, so that baseType is kModuleType before any value is
// read.
QMMainRecommend::QMMainRecommend(const json& dict, const QMHeldBooks& held)
    : QMMainRecommend()
{
    // Must come before the rest: the button text, module_type and the raw lists used below are all
    // filled here.
    setValuesWithJSON(dict, kFreshAnswer);
    rightBtnType = rightButtonTypeOf(QMSafeString(right_button_type));
    switch (module_type) {
    case 1:
        firstModuleType = kFirstStrip;
        firstArray = booksOf(pic_book_list, held);
        break;
    case 2: {
        firstModuleType = kFirstOneBook;
        // Exactly one featured book; a missing one, one keyed by a damaged id, or one
        // whose damaged name nothing holds, is a book with every field empty.
        auto featured = bookOf(pic_book_info, held);
        firstArray.push_back(featured ? featured : std::make_shared<QMBaseBook>(json::object()));
        secondModuleType = kSecondWords;
        secondArray = booksOf(txt_book_list, held);
        break;
    }
    case 3:
        firstModuleType = kFirstStrip;
        firstArray = booksOf(pic_book_list, held);
        secondModuleType = kSecondDescriptions;
        secondArray = booksOf(des_book_list, held);
        break;
    // Other types leave both blocks at none. Type 4 also ends here, with its special_module_list
    // still raw for QMRecommendPage to read.
    default:
        break;
    }
}

json QMMainRecommend::dictionary() const
{
    // The type is worked out from the two block kinds and not copied from module_type: a strip
    // with no second block gives 1, a strip with descriptions gives 3. A pair that matches none of
    // the three stays 0 and writes no book lists.
    json dict = json::object();
    int type = 0;
    if (firstModuleType == kFirstStrip && secondModuleType == kSecondNone) type = 1;
    if (firstModuleType == kFirstOneBook && secondModuleType == kSecondWords) type = 2;
    if (firstModuleType == kFirstStrip && secondModuleType == kSecondDescriptions) type = 3;
    dict["module_type"] = std::to_string(type);
    // 0 is the member's default and stands for no id, so the key is left out.
    if (module_id != 0) dict["module_id"] = std::to_string(module_id);
    QMPutText(dict, "module_title", QMSafeString(moduleTitle));
    QMPutText(dict, "module_introduce", QMSafeString(moduleDescription));
    // Reverses rightButtonTypeOf: type 3 gives index 2, "more". The lower bound is tested first
    // because the subtraction is unsigned and would wrap round for type 0, which writes no key.
    if (rightBtnType >= kRightMale && rightBtnType - kRightMale < std::size(kRightButtons))
        QMPutText(dict, "right_button_type", std::string(kRightButtons[rightBtnType - kRightMale]));
    if (type == 1 || type == 3) dict["pic_book_list"] = listOf(firstArray);
    if (type == 2 && !firstArray.empty() && firstArray.front()) dict["pic_book_info"] = firstArray.front()->dictionaryObject();
    if (type == 2) dict["txt_book_list"] = listOf(secondArray);
    if (type == 3) dict["des_book_list"] = listOf(secondArray);
    return dict;
}

// A tile uses the same keys as a module for its title and introduction; what it opens is named by
// list_id, the one field read here as a key.
const QMModelClass& PrefectureItem::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<PrefectureItem>(
        "PrefectureItem", CoreModel::modelClass(), [](QMFieldListBuilder<PrefectureItem>& f) {
            f.text("prefectureTitle", &PrefectureItem::prefectureTitle, "module_title")
                .kind({QMValueKind::ShortName})
                .text("prefectureIntroduce", &PrefectureItem::prefectureIntroduce, "module_introduce")
                .kind({QMValueKind::FreeText})
                .text("imageUrl", &PrefectureItem::imageUrl, "module_pic")
                .kind({QMValueKind::Address})
                .text("list_id", &PrefectureItem::list_id)
                .keyKind({QMValueKind::PlainId});
        });
    return cls;
}

PrefectureItem::PrefectureItem(const json& dict)
{
    setValuesWithJSON(dict, kFreshAnswer);
}

std::optional<PrefectureItem> PrefectureItem::listItem(const json& item)
{
    // Refuses a tile before building it, as QMTrumpet::listItem does for a line.
    if (!item.is_object() || !PrefectureItem().valuesOfTheirKinds(item)) return std::nullopt;
    return PrefectureItem(item);
}

QMRecommendPage::QMRecommendPage(const json& data, const json& held)
{
    // With no object to read, the page stays empty and is marked damaged.
    damaged = !data.is_object();
    if (damaged) return;
    // The held data is read by this same constructor without a `held` of its own, so the recursion
    // ends after one level. This must precede the lists, whose books are matched against it.
    const QMHeldBooks heldBooks = held.is_object() ? QMRecommendPage(held).books() : QMHeldBooks();
    QMRecommendPageLists lists;
    lists.setValuesWithJSON(data);
    // A malformed list marks the page but does not stop the reading: the well-formed lists still
    // fill their records, and the caller decides what to do with a damaged page.
    damaged = lists.damaged;
    carousels = recordsOf<QMCarousel>(itemsOf(lists.carousel_list), QMCarousel::listItem);
    trumpets = recordsOf<QMTrumpet>(itemsOf(lists.trumpet_list), QMTrumpet::listItem);
    for (const auto& entry : itemsOf(lists.module_list)) {
        // A module keyed by a damaged id would open another module's list.
        if (!entry.is_object() || !QMMainRecommend().valuesOfTheirKinds(entry)) continue;
        auto module = std::make_shared<QMMainRecommend>(entry, heldBooks);
        // The entry is read as a module first, since its type is not known before that. For type 4
        // the module then serves just to deliver the tiles; its title, id and button are not
        // carried over to the prefecture block.
        if (module->module_type == kPrefectureModuleType) {
            auto prefecture = std::make_shared<QMPrefectureRecommend>();
            prefecture->prefectureArray =
                recordsOf<PrefectureItem>(itemsOf(module->special_module_list), PrefectureItem::listItem);
            modules.push_back(prefecture);
        } else {
            modules.push_back(std::move(module));
        }
    }
    newBooks = booksOf(itemsOf(lists.new_book_list), heldBooks);
    updatedBooks = booksOf(itemsOf(lists.up_book_list), heldBooks);
}

// Shares the page's book pointers and does not copy the books. emplace keeps the first book met
// for an id, so with duplicates a module's book wins over the new books, and those over the
// updated ones. Books without an id are skipped.
QMHeldBooks QMRecommendPage::books() const
{
    QMHeldBooks books;
    const auto add = [&books](const std::vector<std::shared_ptr<QMBaseBook>>& list) {
        for (const auto& book : list)
            if (book && book->book_id && !book->book_id->empty()) books.emplace(*book->book_id, book);
    };
    for (const auto& block : modules) {
        // The cast gives null for a prefecture block, which has tiles and no books.
        if (const auto* module = dynamic_cast<const QMMainRecommend*>(block.get())) {
            add(module->firstArray);
            add(module->secondArray);
        }
    }
    add(newBooks);
    add(updatedBooks);
    return books;
}

json QMRecommendPage::dictionary() const
{
    json moduleList = json::array();
    for (const auto& block : modules) {
        if (const auto* module = dynamic_cast<const QMMainRecommend*>(block.get())) {
            moduleList.push_back(module->dictionary());
        } else if (const auto* prefecture = dynamic_cast<const QMPrefectureRecommend*>(block.get())) {
            // The type is written as the text "4", as modules write theirs. nlohmann turns a
            // braced list of pairs that start with strings into an object, so this appends one
            // object.
            moduleList.push_back({{"module_type", std::to_string(kPrefectureModuleType)},
                                  {"special_module_list", listOf(prefecture->prefectureArray)}});
        }
    }
    // The damaged flag has no key here, so a caller that stores this result has to look at the
    // flag separately.
    return {{"carousel_list", listOf(carousels)},     {"trumpet_list", listOf(trumpets)},
            {"module_list", moduleList},              {"new_book_list", listOf(newBooks)},
            {"up_book_list", listOf(updatedBooks)}};
}

std::vector<std::shared_ptr<QMBaseRecommend>> QMRecommendPage::blocks() const
{
    std::vector<std::shared_ptr<QMBaseRecommend>> blocks;
    // Either list is enough for the block; the other may be empty.
    if (!carousels.empty() || !trumpets.empty()) {
        auto carousel = std::make_shared<QMCarouelRecommend>();
        carousel->carouselArray = carousels;
        carousel->trumpetArray = trumpets;
        carousel->baseType = QMBaseRecommend::kCarouselType;
        blocks.push_back(carousel);
    }
    // The pointers are shared, so a change made to a module through the returned blocks also shows
    // in the page.
    blocks.insert(blocks.end(), modules.begin(), modules.end());
    // The vector is copied into the module, but its books are the page's own.
    if (!newBooks.empty()) blocks.push_back(fixedModule(QMMainRecommend::kNewBooksTitle, newBooks));
    if (!updatedBooks.empty()) blocks.push_back(fixedModule(QMMainRecommend::kUpdatedBooksTitle, updatedBooks));
    return blocks;
}

// Reads without held books, so a book with a damaged name is dropped. The page itself is discarded
// along with its damaged flag; the blocks live on through their shared pointers.
std::vector<std::shared_ptr<QMBaseRecommend>> QMRecommendPageModel(const json& data)
{
    return QMRecommendPage(data).blocks();
}
