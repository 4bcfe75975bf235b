// The book store calls of the demo server: a book's details (with whether the calling
// reader has it on a shelf, its uploader and the other books of its category), what a
// share of it shows, a book's fans page by page, and the server's book lists, page by
// page. The demo has one book list, the whole library in its own order, whatever list id
// is asked for. A book's fans are made up from its id, so the same book always has the
// same fans: some books have many, some a few, some none.
#include "server/DemoRoutes.h"

#include "server/BookPictures.h"
#include "server/CallFields.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace server {

namespace {

using nlohmann::json;

// At most this many related works.
constexpr size_t kMaxRelated = 6;
constexpr int64_t kDefaultFansCount = 15;

// Every fan count a demo book may have, picked by the book id: none, a few, more than
// the detail page's avatar places, and more than its badge counts.
int64_t fanCountOf(const DemoBook& book)
{
    static constexpr int64_t kCounts[] = {1200, 3, 23, 0};
    size_t sum = 0;
    for (const unsigned char c : book.bookId) sum += c;
    return kCounts[sum % std::size(kCounts)];
}

// The book's uploader: its author, as a reader of the demo; the author of an original
// work is an original author rather than an uploader.
json uploaderOf(const DemoBook& book)
{
    return {{"reader_id", "9" + book.bookId},
            {"reader_name", book.authorName},
            {"avatar_thumb_url", ""},
            {"gender", "1"},
            {"vip_lv", "0"},
            {"exp_lv", "1"},
            {"is_author", book.original ? "1" : "0"},
            {"is_uploader", book.original ? "0" : "1"},
            {"is_following", "0"}};
}

// Fan n of the book (from 0); the first fans spent the most.
json fanOf(const DemoBook& book, int64_t n, int64_t count)
{
    const std::string number = std::to_string(n + 1);
    return {{"reader_info",
             {{"reader_id", "8" + book.bookId + number},
              {"reader_name", "书友" + number},
              {"avatar_thumb_url", ""},
              {"gender", n % 2 == 0 ? "1" : "2"},
              {"vip_lv", "0"},
              {"exp_lv", "1"},
              {"is_author", n == 0 ? "1" : "0"},
              {"is_uploader", "0"},
              {"is_following", "0"}}},
            {"book_total_qmb", std::to_string((count - n) * 10)}};
}

Envelope getBookFansList(DemoService& service, const DemoService::Call& call)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    const int64_t page = numberField(call, "page", 0);
    int64_t count = numberField(call, "count", kDefaultFansCount);
    if (count <= 0) count = kDefaultFansCount;
    count = std::min(count, kMaxPageCount);
    const int64_t total = fanCountOf(*book);
    json list = json::array();
    if (page <= total / count)
        for (int64_t i = page * count; i < std::min(total, page * count + count); ++i)
            list.push_back(fanOf(*book, i, total));
    return Envelope::success({{"reader_list", list}, {"total_num", std::to_string(total)}});
}

Envelope getInfoById(DemoService& service, const DemoService::Call& call)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    std::string shelfId;
    for (const auto& shelf : call.reader->shelves)
        for (const auto& entry : shelf.books)
            if (entry.bookId == book->bookId && shelfId.empty()) shelfId = shelf.shelfId;
    json related = json::array();
    for (const auto& other : service.library().books()) {
        if (related.size() >= kMaxRelated) break;
        if (other.bookId != book->bookId && other.categoryIndex == book->categoryIndex)
            related.push_back(service.bookInfo(other));
    }
    return Envelope::success({{"book_info", service.bookInfo(*book)},
                              {"is_buy", "0"},
                              {"is_inshelf", shelfId.empty() ? "0" : "1"},
                              {"is_inshelf_id", shelfId},
                              {"related_list", related},
                              {"up_reader_info", uploaderOf(*book)}});
}

// "book/get_share_info": what a share of the book shows, and the link it shares.
Envelope getShareInfo(DemoService& service, const DemoService::Call& call)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    return Envelope::success({{"book_id", book->bookId},
                              {"book_name", book->bookName},
                              {"author_name", book->authorName},
                              {"description", book->description},
                              {"cover", BookPictures::coverURL(service.baseURL(), *book)},
                              {"share_url", service.baseURL() + "/share?book_id=" + book->bookId}});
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

int64_t bookFanCount(const DemoBook& book) { return fanCountOf(book); }

nlohmann::json bookFanReader(const DemoBook& book, int64_t n)
{
    return fanOf(book, n, fanCountOf(book))["reader_info"];
}

std::vector<DemoService::Route> storeRoutes()
{
    return {
        {"book/get_info_by_id", DemoService::Login::Required, getInfoById},
        {"book/get_book_fans_list", DemoService::Login::NotNeeded, getBookFansList},
        {"book/get_book_list", DemoService::Login::NotNeeded, getBookList},
        {"book/get_share_info", DemoService::Login::NotNeeded, getShareInfo},
    };
}

} // namespace server
