// The shelf list as it is read after a shelf add or rename whose answer was lost: the
// input is the JSON of the list answer's `data`, read through the envelope. What the
// verdicts may not do: call an add made without one new shelf of the asked name, hand
// back an entry no shelf can be made from, or call a rename made while the shelf does
// not bear the new name. The same data read as the other shelf answers: no shelf read
// from it is keyed by a value that is no plain id or named by a text not of its kind,
// and a book's place tells a move only where the answer names the shelf.
#include "core/model/BookShelf.h"
#include "core/util/QMSafeString.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"
#include "core/model/QMAnswerFields.h"
#include "core/util/QMValueKinds.h"
#include "library/shelf/ManageBookShelfNameViewController.h"
#include "library/shelf/QMShelfAnswers.h"
#include "library/shelf/TJShelfModelManager.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Screen = ManageBookShelfNameViewController;
using Verdict = QMStateChange::Verdict;

// Whether the list holds a shelf of `id` named `name`.
bool holds(const nlohmann::json& data, const std::string& id, const std::string& name)
{
    if (!data.is_object() || !data.contains("shelf_list") || !data["shelf_list"].is_array()) return false;
    for (const auto& entry : data["shelf_list"]) {
        const auto shelf = BookShelf::shelfWithJSON(entry);
        if (shelf && QMSafeString(shelf->shelf_id) == id && entry.value("shelf_name", nlohmann::json()) == name) return true;
    }
    return false;
}

// A shelf any of the shelf answers may hand on: keyed by a plain id, named by a name.
void checkShelf(const std::shared_ptr<BookShelf>& shelf)
{
    if (!shelf) return;
    if (!QMIsPlainId(QMSafeString(shelf->shelf_id))) fuzz::fail("a shelf keyed by no plain id");
    if (shelf->shelf_name && QMShortName(*shelf->shelf_name) != shelf->shelf_name) fuzz::fail("a shelf named by no name");
}

void checkOtherShelfAnswers(const nlohmann::json& data)
{
    const QMShelfListAnswer list(data);
    for (const auto& shelf : list.shelves()) checkShelf(shelf);
    for (const auto& shelf : list.shelvesAsListed()) checkShelf(shelf);
    const auto added = QMShelfAddAnswer(data).shelf("收藏夹");
    checkShelf(added);
    if (const auto latest = QMShelfBookItem(data).latestChapter())
        if (!QMEveryChapter().valuesOfTheirKinds(latest->dictionaryObject())) fuzz::fail("a newest chapter keyed by no id");
    if (TJShelfModelManager::placeVerdict(data, "101", "102") == Verdict::Done) {
        const bool named = data.is_object() && QMShelfPlaceAnswer(data).place() == std::optional<std::string>("102");
        if (!named) fuzz::fail("a move told made without the answer naming the shelf");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto answer = fuzz::answerData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!answer) return 0;

    const auto [added, entry] = Screen::addVerdict(*answer, {"101", "102"}, "小说");
    if (added == Verdict::Done) {
        const auto shelf = BookShelf::shelfWithJSON(entry);
        if (!shelf) fuzz::fail("an add told made with an entry that is no shelf");
        const std::string id = QMSafeString(shelf->shelf_id);
        if (id == "101" || id == "102") fuzz::fail("an add told made by a shelf known before it");
        if (!holds(*answer, id, "小说")) fuzz::fail("an add told made by a shelf not of the asked name");
    }
    if (added == Verdict::NotDone && !answer->value("shelf_list", nlohmann::json()).is_array())
        fuzz::fail("an add told not made without a list");

    const Verdict renamed = Screen::renameVerdict(*answer, "101", "我的书架", "新名字");
    if (renamed == Verdict::Done && !holds(*answer, "101", "新名字")) fuzz::fail("a rename told made without the new name");
    if (renamed == Verdict::NotDone && !holds(*answer, "101", "我的书架"))
        fuzz::fail("a rename told not made without the old name");
    checkOtherShelfAnswers(*answer);
    return 0;
}
