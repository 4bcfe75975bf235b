// The demo server's search results, the store's whole module lists and filtered book
// lists, and the reader's preferred categories.
//
// Search ("bookcity/get_search_book_list") finds the books whose name or author holds
// the key; its four kinds differ as a reader would expect: well rated (the most
// recommended first), newest by the last chapter's time, finished and free (no paid
// chapter). A key that finds fewer than three books adds up to four other books as
// guesses. A module's whole list is the library in its own order. The filtered list
// narrows the library by category group, word count, the last update's time, finished
// and free books; where nothing is left the list is empty. Pages are 0-based.
#include "server/DemoRoutes.h"

#include "server/CallFields.h"

#include <algorithm>
#include <array>
#include <string>

namespace server {

namespace {

using nlohmann::json;

constexpr size_t kFewResults = 3;
constexpr size_t kGuessCount = 4;

// Page `page` of `books` at the call's "count" (10 when missing, at most 50).
json searchPageOf(DemoService& service, const DemoService::Call& call, const std::vector<const DemoBook*>& books)
{
    const int64_t page = numberField(call, "page", 0);
    int64_t count = numberField(call, "count", kDefaultPageCount);
    if (count <= 0) count = kDefaultPageCount;
    count = std::min(count, kMaxPageCount);
    json list = json::array();
    const auto total = static_cast<int64_t>(books.size());
    if (page <= total / count)
        for (int64_t i = page * count; i < std::min(total, page * count + count); ++i)
            list.push_back(service.bookInfo(*books[static_cast<size_t>(i)]));
    return list;
}

std::vector<const DemoBook*> allBooks(DemoService& service)
{
    std::vector<const DemoBook*> books;
    for (const auto& book : service.library().books()) books.push_back(&book);
    return books;
}

// The category group of a book, as the metadata's categories say: "1" and "2" are boys'
// categories, "3" girls', "4" classics.
std::string categoryGroupOf(const DemoBook& book)
{
    if (book.categoryIndex == "1" || book.categoryIndex == "2") return "1";
    if (book.categoryIndex == "3") return "2";
    if (book.categoryIndex == "4") return "3";
    return "";
}

Envelope getSearchBookList(DemoService& service, const DemoService::Call& call)
{
    const std::string key = call.field("key");
    const std::string type = call.field("type");
    std::vector<const DemoBook*> found;
    if (!key.empty())
        for (const auto* book : allBooks(service))
            if (book->bookName.find(key) != std::string::npos || book->authorName.find(key) != std::string::npos)
                found.push_back(book);
    if (type == "1")
        std::stable_sort(found.begin(), found.end(), [&](const DemoBook* a, const DemoBook* b) {
            return bookFigures(service, *a).totalRecommend > bookFigures(service, *b).totalRecommend;
        });
    if (type == "2")
        std::stable_sort(found.begin(), found.end(), [](const DemoBook* a, const DemoBook* b) { return a->uptime > b->uptime; });
    if (type == "3") std::erase_if(found, [](const DemoBook* book) { return !book->finished; });
    if (type == "4") std::erase_if(found, [](const DemoBook* book) { return book->isPaid(); });

    json guesses = json::array();
    if (numberField(call, "page", 0) == 0 && found.size() < kFewResults)
        for (const auto* book : allBooks(service)) {
            if (guesses.size() >= kGuessCount) break;
            if (std::find(found.begin(), found.end(), book) == found.end()) guesses.push_back(service.bookInfo(*book));
        }
    return Envelope::success({{"search_book_list", searchPageOf(service, call, found)}, {"your_book_list", guesses}});
}

Envelope getModuleMoreList(DemoService& service, const DemoService::Call& call)
{
    if (call.field("module_id").empty()) return Envelope::failure(kCodeNotFound, "模块不存在");
    return Envelope::success({{"book_list", searchPageOf(service, call, allBooks(service))}});
}

Envelope getFilterBookList(DemoService& service, const DemoService::Call& call)
{
    std::vector<const DemoBook*> books = allBooks(service);
    // "uptime": the last updated first; "newtime": the last added (by its first chapter) first.
    if (call.field("order") == "uptime")
        std::stable_sort(books.begin(), books.end(), [](const DemoBook* a, const DemoBook* b) { return a->uptime > b->uptime; });
    if (call.field("order") == "newtime")
        std::stable_sort(books.begin(), books.end(), [](const DemoBook* a, const DemoBook* b) {
            return a->divisions.front().chapters.front().uptime > b->divisions.front().chapters.front().uptime;
        });
    const int64_t group = numberField(call, "filter_sort", 0);
    if (group >= 1 && group <= 3)
        std::erase_if(books, [&](const DemoBook* book) { return categoryGroupOf(*book) != std::to_string(group); });
    // Word counts in units of 10 000 characters: below 30, 30-50, 50-100, 100-200, above 200.
    static constexpr int64_t kWordBounds[] = {0, 30, 50, 100, 200, INT64_MAX / 10000};
    const int64_t words = numberField(call, "filter_word", 0);
    if (words >= 1 && words <= 5)
        std::erase_if(books, [&](const DemoBook* book) {
            return book->totalWordCount < kWordBounds[words - 1] * 10000 || book->totalWordCount >= kWordBounds[words] * 10000;
        });
    // Updated within three days, a week, this calendar month or thirty days.
    const int64_t updated = numberField(call, "filter_uptime", 0);
    if (updated >= 1 && updated <= 4) {
        const int64_t now = service.now();
        std::string since = DemoLibrary::timeText(now - std::array<int64_t, 4>{3, 7, 0, 30}[size_t(updated - 1)] * 86400);
        if (updated == 3) since = since.substr(0, 8) + "01 00:00:00";
        std::erase_if(books, [&](const DemoBook* book) { return book->uptime < since; });
    }
    const int64_t other = numberField(call, "filter_other", 0);
    if (other == 1) std::erase_if(books, [](const DemoBook* book) { return !book->finished; });
    if (other == 2) std::erase_if(books, [](const DemoBook* book) { return book->isPaid(); });
    return Envelope::success({{"book_list", searchPageOf(service, call, books)}});
}

} // namespace

std::vector<DemoService::Route> searchRoutes()
{
    return {
        {"bookcity/get_search_book_list", DemoService::Login::NotNeeded, getSearchBookList},
        {"bookcity/get_module_more_list", DemoService::Login::NotNeeded, getModuleMoreList},
        {"bookcity/get_filter_book_list", DemoService::Login::NotNeeded, getFilterBookList},
    };
}

} // namespace server
