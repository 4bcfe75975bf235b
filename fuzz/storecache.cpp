// The book store's kept answers: the recommendation page and a ranking's list, read into
// their records as the screens read an answer or a cached text, written back as the
// records hold them and read once more. What may not happen: an id not of its kind in
// what is written, or a written text that reads back as another page or list.
#include "core/model/QMBook.h"
#include "core/util/QMValueKinds.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"
#include "store/recommend/QMRecommendModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

void checkIdsOfTheirKinds(const json& value)
{
    if (value.is_array()) {
        for (const auto& item : value) checkIdsOfTheirKinds(item);
        return;
    }
    if (!value.is_object()) return;
    for (const auto& [key, member] : value.items()) {
        if ((key == "book_id" || key == "list_id" || key == "module_id") && !QMPlainId(member))
            fuzz::fail("a kept answer holds an id not of its kind", key + ": " + member.dump().substr(0, 80));
        checkIdsOfTheirKinds(member);
    }
}

json keptRanking(const json& data)
{
    json kept = json::array();
    if (data.is_object())
        if (const auto list = data.find("book_list"); list != data.end() && list->is_array())
            for (const auto& item : *list)
                if (auto book = QMBaseBook::listItem<QMBook>(item)) kept.push_back(book->dictionaryObject());
    return {{"book_list", kept}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto answer = fuzz::answerData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!answer) return 0;

    const json page = QMRecommendPage(*answer).dictionary();
    checkIdsOfTheirKinds(page);
    if (QMRecommendPage(page).dictionary() != page) fuzz::fail("a kept page reads back as another page");
    (void)QMRecommendPage(page).blocks();

    const json ranking = keptRanking(*answer);
    checkIdsOfTheirKinds(ranking);
    if (keptRanking(ranking) != ranking) fuzz::fail("a kept ranking reads back as another list");
    return 0;
}
