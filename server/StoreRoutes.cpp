// The book store calls of the demo server: a book's details (with whether the calling
// reader has it on a shelf) and the server's book lists, page by page. The demo has one
// book list, the whole library in its own order, whatever list id is asked for.
#include "server/DemoRoutes.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace server {

namespace {

using nlohmann::json;

// The largest page a list call answers.
constexpr int64_t kMaxPageCount = 50;
constexpr int64_t kDefaultPageCount = 10;

// A non-negative decimal field; `fallback` when it is missing or not a number.
int64_t numberField(const DemoService::Call& call, const std::string& name, int64_t fallback)
{
    const std::string text = call.field(name);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return fallback;
    return value;
}

Envelope getInfoById(DemoService& service, const DemoService::Call& call)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    std::string shelfId;
    for (const auto& shelf : call.reader->shelves)
        for (const auto& entry : shelf.books)
            if (entry.bookId == book->bookId && shelfId.empty()) shelfId = shelf.shelfId;
    return Envelope::success({{"book_info", service.bookInfo(*book)},
                              {"is_buy", "0"},
                              {"is_inshelf", shelfId.empty() ? "0" : "1"},
                              {"is_inshelf_id", shelfId},
                              {"related_list", json::array()}});
}

// Page 0 is the first; a page past the end is empty.
Envelope getBookList(DemoService& service, const DemoService::Call& call)
{
    const int64_t page = numberField(call, "page", 0);
    int64_t count = numberField(call, "count", kDefaultPageCount);
    if (count <= 0) count = kDefaultPageCount;
    count = std::min(count, kMaxPageCount);
    const auto& books = service.library().books();
    json list = json::array();
    const auto total = static_cast<int64_t>(books.size());
    if (page <= total / count) {
        const int64_t first = page * count;
        for (int64_t i = first; i < std::min(total, first + count); ++i)
            list.push_back(service.bookInfo(books[static_cast<size_t>(i)]));
    }
    return Envelope::success({{"book_list", list}});
}

} // namespace

std::vector<DemoService::Route> storeRoutes()
{
    return {
        {"book/get_info_by_id", DemoService::Login::Required, getInfoById},
        {"book/get_book_list", DemoService::Login::NotNeeded, getBookList},
    };
}

} // namespace server
