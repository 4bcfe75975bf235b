// The demo server's store calls: a book's details with the caller's shelf membership,
// the book list page by page, and one record of a book read alike by every call.
#include "platform/ui/base/Image.h"
#include "server/DemoRoutes.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using nlohmann::json;
using server::DemoLibrary;
using server::DemoService;
using server::Envelope;

namespace {

// The library held by the fixture is the yardstick here: ids, names, order and categories in the
// replies are compared with library->books(). bookId() turns a position in the library into an id,
// so expectations can be written as positions. Calls about the caller's shelf carry the fields
// from login(), while the fan, book list and index calls are made without them. The last two tests
// compare replies with each other and with the pictures they name, so that one book looks alike
// wherever it is shown.
class StoreRoutesTest : public test::DemoServiceTest {
protected:
    std::string bookId(size_t i) const { return library->books().at(i).bookId; }
};

TEST_F(StoreRoutesTest, BookInfoTellsWhetherTheCallerHasTheBookOnAShelf)
{
    // The positions below rely on three books, the first on the new reader's shelf and the third
    // not.
    ASSERT_EQ(library->books().size(), 3u);
    const auto account = login("dev-1");
    // A new reader's first shelf holds the first books of the library.
    const Envelope onShelf = service->handle("book/get_info_by_id", with(account, {{"book_id", bookId(0)}}));
    ASSERT_EQ(onShelf.code, kResultCodeSuccess);
    EXPECT_EQ(onShelf.data["book_info"].value("book_id", ""), bookId(0));
    EXPECT_EQ(onShelf.data["book_info"].value("book_name", ""), library->books()[0].bookName);
    EXPECT_EQ(onShelf.data["book_info"].value("chapter_amount", ""), std::to_string(library->books()[0].chapterAmount));
    EXPECT_TRUE(onShelf.data["book_info"]["last_chapter_info"].is_object());
    EXPECT_EQ(onShelf.data.value("is_inshelf", ""), "1");
    EXPECT_FALSE(onShelf.data.value("is_inshelf_id", "").empty());

    const Envelope notOnShelf = service->handle("book/get_info_by_id", with(account, {{"book_id", bookId(2)}}));
    ASSERT_EQ(notOnShelf.code, kResultCodeSuccess);
    EXPECT_EQ(notOnShelf.data.value("is_inshelf", ""), "0");
    // The fallback "x" tells a missing entry from an empty one: the entry must be there and hold
    // an empty string.
    EXPECT_EQ(notOnShelf.data.value("is_inshelf_id", "x"), "");
}

TEST_F(StoreRoutesTest, BookInfoNamesTheUploaderAndTheOtherBooksOfTheCategory)
{
    const auto account = login("dev-1");
    for (const auto& book : library->books()) {
        const Envelope reply = service->handle("book/get_info_by_id", with(account, {{"book_id", book.bookId}}));
        ASSERT_EQ(reply.code, kResultCodeSuccess);
        EXPECT_EQ(reply.data["up_reader_info"].value("reader_name", ""), book.authorName);
        EXPECT_FALSE(reply.data["up_reader_info"].value("reader_id", "").empty());
        std::vector<std::string> related, want;
        for (const auto& entry : reply.data["related_list"]) related.push_back(entry.value("book_id", ""));
        // The expected list follows the library's order and leaves out the book itself. Since
        // whole lists are compared, a shortened or reordered reply fails, and a book alone in its
        // category must answer an empty list.
        for (const auto& other : library->books())
            if (other.bookId != book.bookId && other.categoryIndex == book.categoryIndex) want.push_back(other.bookId);
        EXPECT_EQ(related, want) << book.bookId;
    }
}

TEST_F(StoreRoutesTest, FansComePageByPageUpToTheirTotal)
{
    for (const auto& book : library->books()) {
        std::vector<std::string> seen;
        std::string total;
        // The limit of 100 pages ends the test even if the server kept answering full pages.
        for (int page = 0; page < 100; ++page) {
            const Envelope reply = service->handle(
                "book/get_book_fans_list", {{"book_id", book.bookId}, {"page", std::to_string(page)}, {"count", "15"}});
            ASSERT_EQ(reply.code, kResultCodeSuccess);
            total = reply.data.value("total_num", "");
            const auto& list = reply.data["reader_list"];
            EXPECT_LE(list.size(), 15u);
            for (const auto& fan : list) seen.push_back(fan["reader_info"].value("reader_id", ""));
            // A page that is not full is the last. With 15 fans, page 0 is full and page 1 comes
            // back empty and ends the loop.
            if (list.size() < 15) break;
        }
        EXPECT_EQ(std::to_string(seen.size()), total) << book.bookId;
        // A set drops repeats, so equal sizes mean that no reader was on two pages or twice on
        // one.
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size()) << "no fan twice";
    }
    EXPECT_EQ(service->handle("book/get_book_fans_list", {{"book_id", "nope"}}).code, server::kCodeNotFound);
}

TEST_F(StoreRoutesTest, BookInfoRefusesUnknownBooksAndCallsWithoutALogin)
{
    const auto account = login("dev-1");
    // The last id holds a real one after a path prefix; it must be taken as a whole and not found.
    for (const std::string& id : std::vector<std::string>{"", "nope", "../" + bookId(0)})
        EXPECT_EQ(service->handle("book/get_info_by_id", with(account, {{"book_id", id}})).code, server::kCodeNotFound)
            << id;
    EXPECT_EQ(service->handle("book/get_info_by_id", {{"book_id", bookId(0)}}).code, "200100");
}

TEST_F(StoreRoutesTest, BookListPagesThroughTheLibraryFromPageZero)
{
    // The books are positions in the library, turned into ids when the row is checked.
    struct Case {
        std::string page, count;
        std::vector<size_t> books;
    };
    // With three books and two to a page, page 0 holds positions 0 and 1, page 1 holds position 2,
    // and page 2 or 9 holds nothing. A page past the end is still a success with an empty list.
    const std::vector<Case> cases = {
        {"0", "2", {0, 1}}, {"1", "2", {2}},   {"2", "2", {}},        {"9", "2", {}},
        {"", "2", {0, 1}},  {"x", "2", {0, 1}}, {"-1", "2", {0, 1}}, // an unreadable page is the first
        {"0", "0", {0, 1, 2}}, {"0", "", {0, 1, 2}},                 // no usable count: ten a page
    };
    for (const auto& c : cases) {
        const Envelope reply = service->handle("book/get_book_list", {{"list_id", "7"}, {"page", c.page}, {"count", c.count}});
        ASSERT_EQ(reply.code, kResultCodeSuccess) << c.page << "/" << c.count;
        std::vector<std::string> got, want;
        for (const auto& book : reply.data["book_list"]) got.push_back(book.value("book_id", ""));
        for (size_t i : c.books) want.push_back(bookId(i));
        // Lists are compared whole, so the order within a page counts as well.
        EXPECT_EQ(got, want) << "page " << c.page << " count " << c.count;
    }
}

// Every book record anywhere in an answer (an object with a "book_id" and a "book_name").
void collectBookRecords(const json& value, std::vector<json>& found)
{
    // A record found is not the end of the search: its own entries are searched too, so a book
    // nested in another record is also collected.
    if (value.is_object() && value.contains("book_id") && value.contains("book_name")) found.push_back(value);
    // Walking over an object visits its values. Plain values must be kept out: nlohmann::json
    // iterates over a string or number as a single item, the value itself, and the recursion would
    // not end.
    if (value.is_object() || value.is_array())
        for (const auto& item : value) collectBookRecords(item, found);
}

TEST_F(StoreRoutesTest, EveryCallSaysTheSameOfABook)
{
    library = smallLibrary(5);
    // The five-book library takes effect with the reopening, and the login has to follow it.
    open();
    const auto account = login("dev-1");
    // The four values are kept as the text the detail page sent, so they can be compared with
    // other replies as they are.
    struct Detail {
        std::string original, reviews, uploaderIsAuthor, uploaderIsUploader;
    };
    std::map<std::string, Detail> details;
    std::string shelfId;
    for (const auto& book : library->books()) {
        const Envelope reply = service->handle("book/get_info_by_id", with(account, {{"book_id", book.bookId}}));
        ASSERT_EQ(reply.code, kResultCodeSuccess);
        // The first book found on a shelf supplies the id for the shelf call below; later books do
        // not replace it.
        if (shelfId.empty()) shelfId = reply.data.value("is_inshelf_id", "");
        const json& info = reply.data["book_info"];
        const json& uploader = reply.data["up_reader_info"];
        // What the detail page says becomes the standard that the other calls are measured
        // against.
        details[book.bookId] = {info.value("is_original", ""), info.value("review_amount", ""),
                                uploader.value("is_author", ""), uploader.value("is_uploader", "")};
    }
    // The first book (the featured strip's first) is an original work, and so is every
    // other one: the detail pages reach the ticket, subscription and reward sheets.
    for (size_t i = 0; i < library->books().size(); ++i) {
        const Detail& detail = details[bookId(i)];
        // Positions 0, 2 and 4 are originals, and 1 and 3 are not.
        EXPECT_EQ(detail.original, i % 2 == 0 ? "1" : "0") << i;
        // The row under "原创作者" opens an original author's homepage, under "UP主" an uploader's.
        EXPECT_EQ(detail.uploaderIsAuthor, detail.original) << i;
        // Exactly one of the two flags is set for a book: author for an original, uploader for the
        // rest.
        EXPECT_EQ(detail.uploaderIsUploader, detail.original == "1" ? "0" : "1") << i;
    }
    EXPECT_EQ(details[bookId(0)].reviews, "2") << "the seeded reviews of the first book";

    // Fourteen calls: three tabs, four rankings from two orders and two spans, and seven single
    // ones. Those tied to a reader or a shelf carry the login fields.
    std::vector<std::pair<std::string, Fields>> calls;
    for (const char* tab : {"1", "2", "3"}) calls.push_back({"bookcity/get_index_list", {{"tab_type", tab}}});
    for (const char* order : {"click", "yp"})
        for (const char* span : {"week", "total"})
            calls.push_back({"bookcity/get_rank_book_list", {{"order", order}, {"time_type", span}, {"count", "20"}}});
    calls.push_back({"book/get_book_list", {{"list_id", "1"}}});
    calls.push_back({"bookcity/get_filter_book_list", {{"tab_type", "2"}, {"order", "newtime"}}});
    calls.push_back({"bookcity/get_search_book_list", {{"key", "书"}}});
    calls.push_back({"book/get_review_list", with(account, {{"book_id", bookId(0)}})});
    calls.push_back({"bookshelf/get_shelf_book_list", with(account, {{"shelf_id", shelfId}})});
    calls.push_back({"bookcity/get_carousel", account});
    calls.push_back({"reader/get_dynamic_list", account});
    size_t records = 0;
    for (const auto& [path, fields] : calls) {
        const Envelope reply = service->handle(path, fields);
        ASSERT_EQ(reply.code, kResultCodeSuccess) << path << " " << reply.tip;
        std::vector<json> found;
        collectBookRecords(reply.data, found);
        for (const json& record : found) {
            const std::string id = record.value("book_id", "");
            // Records of books outside the library, and short ones without is_original, are passed
            // over. Asking count() first also keeps the lookups below from adding empty entries to
            // the map.
            if (!details.count(id) || !record.contains("is_original")) continue;
            ++records;
            EXPECT_EQ(record.value("is_original", ""), details[id].original) << path << " " << id;
            EXPECT_EQ(record.value("review_amount", ""), details[id].reviews) << path << " " << id;
        }
    }
    // The comparisons above would pass just as well if no record had been found or all had been
    // skipped; this makes sure that at least 41 were compared.
    EXPECT_GT(records, 40u) << "the calls list the books many times";
}

} // namespace

namespace {

// Each banner of the recommendation tab shows what it opens: a book's banner is that
// book's own picture (its cover and title), a page's or a list's names it in white words.
TEST_F(StoreRoutesTest, EachBannerShowsWhatItOpens)
{
    for (const char* tab : {"1", "2", "3"}) {
        SCOPED_TRACE(tab);
        const Envelope reply = service->handle("bookcity/get_index_list", {{"tab_type", tab}});
        ASSERT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        // The set is new for each tab, so a picture may return on another tab but not twice on
        // one.
        std::set<std::string> pictures;
        for (const auto& banner : reply.data.at("carousel_list")) {
            const std::string cover = banner.value("carousel_cover", "");
            // Searching backwards from position 0 can match nowhere but at the start, so this asks
            // whether the address begins with the service's own base. It must hold before the base
            // is cut off below.
            ASSERT_EQ(cover.rfind(service->baseURL() + "/", 0), 0u) << cover;
            // The extra 1 drops the slash, which leaves a relative path such as picture/carousel/
            // followed by the file name.
            const std::string path = cover.substr(service->baseURL().size() + 1);
            EXPECT_TRUE(pictures.insert(path).second) << "each banner a picture of its own: " << path;
            if (banner.value("carousel_type", "") == "0") {
                // A book's banner must carry the id of the very book it opens. Its picture is not
                // loaded; the pixel count below is for the other banners.
                EXPECT_EQ(path, "picture/carousel/" + banner.value("book_id", "") + ".png");
                continue;
            }
            // The picture is taken directly from the resource function by its relative path,
            // without a request to the service.
            const auto resource = server::recommendResource(path);
            ASSERT_TRUE(resource) << path;
            const auto image = ui::Image::fromData(resource->body);
            ASSERT_TRUE(image);
            size_t white = 0;
            for (int y = 0; y < image->pixelHeight(); ++y)
                for (int x = 0; x < image->pixelWidth(); ++x) {
                    const ui::Color c = image->pixelAt(x, y);
                    // A pixel counts as white when all three channels are above 0.95, so bright
                    // but tinted parts of the background are left out.
                    white += c.red > 0.95 && c.green > 0.95 && c.blue > 0.95 ? 1 : 0;
                }
            // The words are not read, just their white area measured: more than 200 pixels, so a
            // few stray bright ones do not pass for a title.
            EXPECT_GT(white, 200u) << path;
        }
    }
}

} // namespace
