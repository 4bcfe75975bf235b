// The book store calls of the demo server: a book's details (with whether the calling
// reader has it on a shelf, its uploader and the other books of its category), what a
// share of it shows, a book's fans page by page, and the server's book lists, page by
// page. The demo has one book list, the whole library in its own order, whatever list id
// is asked for. A book's fans are those its figures count (BookFigures.cpp).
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

// The book's uploader: the demo community reader who wrote or uploaded it (marked by
// their works), else its author as a reader of the demo, for an original work an
// original author rather than an uploader.
json uploaderOf(DemoService& service, const DemoBook& book, const std::string& viewerId)
{
    if (!book.writerId.empty())
        if (auto writer = communityReaderInfo(service, book.writerId, viewerId)) return std::move(*writer);
    return {{"reader_id", "9" + book.bookId},
            {"reader_name", book.authorName},
            {"avatar_thumb_url", ""},
            {"gender", "1"},
            {"vip_lv", "0"},
            {"exp_lv", "1"},
            {"is_following", "0"},
            {"is_author", book.original ? "1" : "0"},
            {"is_uploader", book.original ? "0" : "1"}};
}

Envelope getBookFansList(DemoService& service, const DemoService::Call& call)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    const int64_t page = numberField(call, "page", 0);
    int64_t count = numberField(call, "count", kDefaultFansCount);
    if (count <= 0) count = kDefaultFansCount;
    count = std::min(count, kMaxPageCount);
    const auto reader = service.readers().authenticate(call.field("account"), call.field("login_token"));
    const auto fans = bookFans(service, *book, reader ? reader->readerId : std::string());
    const auto total = static_cast<int64_t>(fans.size());
    json list = json::array();
    if (page >= 0 && page <= total / count)
        for (int64_t i = page * count; i < std::min(total, page * count + count); ++i) list.push_back(fans[size_t(i)]);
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
                              {"up_reader_info", uploaderOf(service, *book, call.reader->readerId)}});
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
