#include "store/recommend/QMRecommendModel.h"

#include "core/util/QMSafeString.h"
#include "platform/foundation/PropertyList.h"

namespace {

using nlohmann::json;

// The member `key` of `object` when it is an array, else an empty array.
const json& arrayAt(const json& object, const char* key)
{
    static const json empty = json::array();
    if (!object.is_object()) return empty;
    const auto found = object.find(key);
    return found != object.end() && found->is_array() ? *found : empty;
}

std::int64_t integerAt(const json& object, const char* key)
{
    if (!object.is_object()) return 0;
    const auto found = object.find(key);
    return found == object.end() ? 0 : ns::integerValue(*found);
}

std::vector<std::shared_ptr<QMBaseBook>> booksOf(const json& list)
{
    std::vector<std::shared_ptr<QMBaseBook>> books;
    for (const auto& entry : list)
        if (entry.is_object()) books.push_back(std::make_shared<QMBaseBook>(entry));
    return books;
}

std::shared_ptr<QMMainRecommend> fixedModule(const char* title, const json& list)
{
    auto module = std::make_shared<QMMainRecommend>();
    module->moduleTitle = title;
    module->rightBtnType = QMMainRecommend::kRightMore;
    module->firstModuleType = QMMainRecommend::kFirstStrip;
    module->secondModuleType = QMMainRecommend::kSecondNone;
    module->firstArray = booksOf(list);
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

QMCarouelRecommend::QMCarouelRecommend(const json& carouselArr, const json& trumpetArray)
{
    if (carouselArr.is_array())
        for (const auto& entry : carouselArr)
            if (entry.is_object()) carouselArray.emplace_back(entry);
    if (trumpetArray.is_array())
        for (const auto& entry : trumpetArray)
            if (entry.is_object()) this->trumpetArray.emplace_back(entry);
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
    module_id = integerAt(dict, "module_id");
    moduleTitle = QMSafeString(dict, "module_title");
    moduleDescription = QMSafeString(dict, "module_introduce");
    rightBtnType = rightButtonTypeOf(QMSafeString(dict, "right_button_type"));
    switch (integerAt(dict, "module_type")) {
    case 1:
        firstModuleType = kFirstStrip;
        firstArray = booksOf(arrayAt(dict, "pic_book_list"));
        break;
    case 2: {
        firstModuleType = kFirstOneBook;
        // Exactly one featured book; a missing one is a book with every field empty.
        const auto found = dict.find("pic_book_info");
        firstArray.push_back(std::make_shared<QMBaseBook>(found != dict.end() && found->is_object() ? *found : json::object()));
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

PrefectureItem::PrefectureItem(const json& dict)
    : prefectureTitle(QMSafeString(dict, "module_title"))
    , prefectureIntroduce(QMSafeString(dict, "module_introduce"))
    , imageUrl(QMSafeString(dict, "module_pic"))
    , list_id(QMSafeString(dict, "list_id"))
{
}

std::vector<std::shared_ptr<QMBaseRecommend>> QMRecommendPageModel(const json& data)
{
    std::vector<std::shared_ptr<QMBaseRecommend>> blocks;
    if (!data.is_object()) return blocks;
    const json& carousels = arrayAt(data, "carousel_list");
    const json& trumpets = arrayAt(data, "trumpet_list");
    if (!carousels.empty() || !trumpets.empty()) {
        auto carousel = std::make_shared<QMCarouelRecommend>(carousels, trumpets);
        carousel->baseType = QMBaseRecommend::kCarouselType;
        blocks.push_back(carousel);
    }
    for (const auto& entry : arrayAt(data, "module_list")) {
        if (!entry.is_object()) continue;
        if (integerAt(entry, "module_type") == 4) {
            auto prefecture = std::make_shared<QMPrefectureRecommend>();
            for (const auto& tile : arrayAt(entry, "special_module_list"))
                if (tile.is_object()) prefecture->prefectureArray.emplace_back(tile);
            blocks.push_back(prefecture);
        } else {
            blocks.push_back(std::make_shared<QMMainRecommend>(entry));
        }
    }
    if (!arrayAt(data, "new_book_list").empty()) blocks.push_back(fixedModule(QMMainRecommend::kNewBooksTitle, arrayAt(data, "new_book_list")));
    if (!arrayAt(data, "up_book_list").empty()) blocks.push_back(fixedModule(QMMainRecommend::kUpdatedBooksTitle, arrayAt(data, "up_book_list")));
    return blocks;
}
