#include "store/recommend/QMRecommendModel.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "platform/foundation/PropertyList.h"

namespace {

using json = nlohmann::json;

const QMValueRule kPlainIdRule{QMValueKind::PlainId};
// The module_type of a prefecture block.
constexpr std::int64_t kPrefectureModuleType = 4;

// The member `key` of `object` when it is an array, else an empty array.
const json& arrayAt(const json& object, const char* key)
{
    static const json empty = json::array();
    if (!object.is_object()) return empty;
    const auto found = object.find(key);
    return found != object.end() && found->is_array() ? *found : empty;
}

// The whole number under `key` by its kind (a count, as text or number); 0 for none or
// one of another kind.
std::int64_t wholeAt(const json& object, const char* key)
{
    if (!object.is_object()) return 0;
    const auto found = object.find(key);
    return found == object.end() ? 0 : QMWholeAmount(*found).value_or(0);
}

// One record per item of `list` that reads as one, in order.
template <class Record, class Read>
std::vector<Record> recordsOf(const json& list, Read read)
{
    std::vector<Record> records;
    for (const auto& item : list)
        if (auto record = read(item)) records.push_back(std::move(*record));
    return records;
}

std::vector<std::shared_ptr<QMBaseBook>> booksOf(const json& list)
{
    std::vector<std::shared_ptr<QMBaseBook>> books;
    for (const auto& item : list)
        if (auto book = QMBaseBook::listItem(item)) books.push_back(std::move(book));
    return books;
}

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

QMTrumpet::QMTrumpet(const json& dict)
    : trumpet_type(QMSafeString(dict, "trumpet_type"))
    , introduce(QMSafeString(dict, "introduce"))
    , book_id(QMSafeString(dict, "book_id"))
    , page_url(QMSafeString(dict, "page_url"))
{
}

std::optional<QMTrumpet> QMTrumpet::listItem(const json& item)
{
    if (!item.is_object() || !QMNoneOrOfKind(kPlainIdRule, item, "book_id")) return std::nullopt;
    return QMTrumpet(item);
}

json QMTrumpet::dictionary() const
{
    json dict = json::object();
    QMPutText(dict, "trumpet_type", trumpet_type);
    QMPutText(dict, "introduce", introduce);
    QMPutText(dict, "book_id", book_id);
    QMPutText(dict, "page_url", page_url);
    return dict;
}

QMCarouelRecommend::QMCarouelRecommend(const json& carouselArr, const json& trumpetArray)
{
    if (carouselArr.is_array()) carouselArray = recordsOf<QMCarousel>(carouselArr, QMCarousel::listItem);
    if (trumpetArray.is_array()) this->trumpetArray = recordsOf<QMTrumpet>(trumpetArray, QMTrumpet::listItem);
}

std::uint64_t QMMainRecommend::rightButtonTypeOf(const std::string& text)
{
    if (text == "tab1") return kRightMale;
    if (text == "tab2") return kRightFanFiction;
    if (text == "more") return kRightMore;
    return kRightNone;
}

QMMainRecommend::QMMainRecommend(const json& dict)
    : QMMainRecommend()
{
    module_id = wholeAt(dict, "module_id");
    moduleTitle = QMSafeString(dict, "module_title");
    moduleDescription = QMSafeString(dict, "module_introduce");
    rightBtnType = rightButtonTypeOf(QMSafeString(dict, "right_button_type"));
    switch (wholeAt(dict, "module_type")) {
    case 1:
        firstModuleType = kFirstStrip;
        firstArray = booksOf(arrayAt(dict, "pic_book_list"));
        break;
    case 2: {
        firstModuleType = kFirstOneBook;
        // Exactly one featured book; a missing one, or one keyed by a damaged id, is a
        // book with every field empty.
        const auto found = dict.find("pic_book_info");
        auto featured = found != dict.end() ? QMBaseBook::listItem(*found) : nullptr;
        firstArray.push_back(featured ? featured : std::make_shared<QMBaseBook>(json::object()));
        secondModuleType = kSecondWords;
        secondArray = booksOf(arrayAt(dict, "txt_book_list"));
        break;
    }
    case 3:
        firstModuleType = kFirstStrip;
        firstArray = booksOf(arrayAt(dict, "pic_book_list"));
        secondModuleType = kSecondDescriptions;
        secondArray = booksOf(arrayAt(dict, "des_book_list"));
        break;
    default:
        break;
    }
}

json QMMainRecommend::dictionary() const
{
    json dict = json::object();
    int type = 0;
    if (firstModuleType == kFirstStrip && secondModuleType == kSecondNone) type = 1;
    if (firstModuleType == kFirstOneBook && secondModuleType == kSecondWords) type = 2;
    if (firstModuleType == kFirstStrip && secondModuleType == kSecondDescriptions) type = 3;
    dict["module_type"] = std::to_string(type);
    if (module_id != 0) dict["module_id"] = std::to_string(module_id);
    QMPutText(dict, "module_title", moduleTitle);
    QMPutText(dict, "module_introduce", moduleDescription);
    static const char* const kButtons[] = {"", "tab1", "tab2", "more"};
    if (rightBtnType < std::size(kButtons)) QMPutText(dict, "right_button_type", kButtons[rightBtnType]);
    if (type == 1 || type == 3) dict["pic_book_list"] = listOf(firstArray);
    if (type == 2 && !firstArray.empty() && firstArray.front()) dict["pic_book_info"] = firstArray.front()->dictionaryObject();
    if (type == 2) dict["txt_book_list"] = listOf(secondArray);
    if (type == 3) dict["des_book_list"] = listOf(secondArray);
    return dict;
}

PrefectureItem::PrefectureItem(const json& dict)
    : prefectureTitle(QMSafeString(dict, "module_title"))
    , prefectureIntroduce(QMSafeString(dict, "module_introduce"))
    , imageUrl(QMSafeString(dict, "module_pic"))
    , list_id(QMSafeString(dict, "list_id"))
{
}

std::optional<PrefectureItem> PrefectureItem::listItem(const json& item)
{
    if (!item.is_object() || !QMNoneOrOfKind(kPlainIdRule, item, "list_id")) return std::nullopt;
    return PrefectureItem(item);
}

json PrefectureItem::dictionary() const
{
    json dict = json::object();
    QMPutText(dict, "module_title", prefectureTitle);
    QMPutText(dict, "module_introduce", prefectureIntroduce);
    QMPutText(dict, "module_pic", imageUrl);
    QMPutText(dict, "list_id", list_id);
    return dict;
}

QMRecommendPage::QMRecommendPage(const json& data)
{
    if (!data.is_object()) return;
    carousels = recordsOf<QMCarousel>(arrayAt(data, "carousel_list"), QMCarousel::listItem);
    trumpets = recordsOf<QMTrumpet>(arrayAt(data, "trumpet_list"), QMTrumpet::listItem);
    for (const auto& entry : arrayAt(data, "module_list")) {
        // A module keyed by a damaged id would open another module's list.
        if (!entry.is_object() || !QMNoneOrOfKind(kPlainIdRule, entry, "module_id")) continue;
        if (wholeAt(entry, "module_type") == kPrefectureModuleType) {
            auto prefecture = std::make_shared<QMPrefectureRecommend>();
            prefecture->prefectureArray =
                recordsOf<PrefectureItem>(arrayAt(entry, "special_module_list"), PrefectureItem::listItem);
            modules.push_back(prefecture);
        } else {
            modules.push_back(std::make_shared<QMMainRecommend>(entry));
        }
    }
    newBooks = booksOf(arrayAt(data, "new_book_list"));
    updatedBooks = booksOf(arrayAt(data, "up_book_list"));
}

json QMRecommendPage::dictionary() const
{
    json moduleList = json::array();
    for (const auto& block : modules) {
        if (const auto* module = dynamic_cast<const QMMainRecommend*>(block.get())) {
            moduleList.push_back(module->dictionary());
        } else if (const auto* prefecture = dynamic_cast<const QMPrefectureRecommend*>(block.get())) {
            moduleList.push_back({{"module_type", std::to_string(kPrefectureModuleType)},
                                  {"special_module_list", listOf(prefecture->prefectureArray)}});
        }
    }
    return {{"carousel_list", listOf(carousels)},     {"trumpet_list", listOf(trumpets)},
            {"module_list", moduleList},              {"new_book_list", listOf(newBooks)},
            {"up_book_list", listOf(updatedBooks)}};
}

std::vector<std::shared_ptr<QMBaseRecommend>> QMRecommendPage::blocks() const
{
    std::vector<std::shared_ptr<QMBaseRecommend>> blocks;
    if (!carousels.empty() || !trumpets.empty()) {
        auto carousel = std::make_shared<QMCarouelRecommend>();
        carousel->carouselArray = carousels;
        carousel->trumpetArray = trumpets;
        carousel->baseType = QMBaseRecommend::kCarouselType;
        blocks.push_back(carousel);
    }
    blocks.insert(blocks.end(), modules.begin(), modules.end());
    if (!newBooks.empty()) blocks.push_back(fixedModule(QMMainRecommend::kNewBooksTitle, newBooks));
    if (!updatedBooks.empty()) blocks.push_back(fixedModule(QMMainRecommend::kUpdatedBooksTitle, updatedBooks));
    return blocks;
}

std::vector<std::shared_ptr<QMBaseRecommend>> QMRecommendPageModel(const json& data)
{
    return QMRecommendPage(data).blocks();
}
