// The book store's kept answers: the recommendation page and a ranking's list, read into
// their records as the screens read an answer or a cached text, written back as the
// records hold them and read once more; and the store's other book lists (search results
// and guesses, the filter page's tags) read as their screens read them. What may not happen: an id not of its kind in
// what is written, or a written text that reads back as another page or list.
#include "core/util/QMValueKinds.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"
#include "store/QMBookListAnswer.h"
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

// Every list of a store book list answer read into its records, as the list screens
// read them: each row a book of its kind beside its own chapter or none.
void readStoreLists(const json& data)
{
    const QMBookListAnswer answer(data);
    for (const json* list : {&answer.book_list, &answer.search_book_list, &answer.your_book_list}) {
        const QMListedBooks listed = QMBookListAnswer::booksOf(*list);
        if (listed.items.size() > listed.sent) fuzz::fail("a list reads more books than the server sent");
        for (const auto& item : listed.items)
            if (const std::string id = item.book->book_id.value_or(""); !QMPlainId(json(id)))
                fuzz::fail("a listed book holds an id not of its kind", id.substr(0, 80));
    }
    (void)answer.tagNames();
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
    // The answer merged over what the cache held (the kept page): still of its kinds,
    // and read back as written.
    const json merged = QMRecommendPage(*answer, page).dictionary();
    checkIdsOfTheirKinds(merged);
    if (QMRecommendPage(merged).dictionary() != merged) fuzz::fail("a page kept over a held one reads back as another page");

    const json ranking = QMBookListAnswer(*answer).keptBookList();
    checkIdsOfTheirKinds(ranking);
    if (QMBookListAnswer(ranking).keptBookList() != ranking) fuzz::fail("a kept ranking reads back as another list");
    readStoreLists(*answer);
    return 0;
}
