/*
 * Answers the app's calls and plain page requests. handle() finds the call's path in a table of
 * routes, authenticates the caller if the route requires a login, and runs the handler, which
 * reads the form's fields and returns JSON in an Envelope. Books come from a shared read-only
 * library and readers from the ReaderStore; shelf edits go through changeReader(), which works on
 * the store's reader and not on the request's copy. Records are stamped by clock_, and links start
 * with baseURL_, which must therefore be set before answers carrying links are made. Pages and
 * free chapter texts are looked up by path without any login.
 */
#include "server/DemoService.h"

#include "server/BookPictures.h"

#include "server/DemoRoutes.h"
#include "server/ReviewStore.h"

#include "core/QMEnvelope.h"
#include "platform/foundation/Clock.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>

namespace server {

namespace {

using nlohmann::json;

// A device identifier the server keeps: printable ASCII of a sane length.
bool isUsableDeviceIdentifier(const std::string& uuid)
{
    // The empty case needs its own test, because all_of is true for an empty range. The limit
    // counts bytes: 128 pass, 129 do not.
    if (uuid.empty() || uuid.size() > 128) return false;
    // Spaces, control characters and DEL fail. Bytes of 0x80 and above fail too, whichever sign
    // char has: as negative values they miss the lower bound, as positive ones the upper.
    return std::all_of(uuid.begin(), uuid.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

// The process's clock: the system's in folvane-server, the manual clock of a test that
// runs the server beside the app it serves, so that both tell the same time.
int64_t processSeconds()
{
    return static_cast<int64_t>(ns::now());
}

// Describes one volume without its chapters; those are sent by getUpdatedChapterByDivisionId(),
// asked with the division_id given here.
json divisionInfo(const DemoDivision& division)
{
    return {{"division_id", division.divisionId},
            {"book_id", division.bookId},
            {"division_index", division.divisionIndex},
            {"division_name", division.name},
            // Both names of the volume description are in use by the app's readers.
            {"description", division.description},
            {"division_description", division.description},
            {"max_update_time", division.maxUpdateTime},
            {"max_chapter_index", division.maxChapterIndex}};
}

} // namespace

DemoService::DemoService(std::shared_ptr<const DemoLibrary> library, std::unique_ptr<ReaderStore> readers)
    : DemoService(std::move(library), std::move(readers), processSeconds)
{
}

// The clock must hold a function, since handlers call it without a test. DemoServer takes the
// two-argument constructor when it was given an empty one.
DemoService::DemoService(std::shared_ptr<const DemoLibrary> library, std::unique_ptr<ReaderStore> readers, Clock clock)
    : library_(std::move(library))
    , readers_(std::move(readers))
    , clock_(std::move(clock))
{
}

// Makes a clock that starts from the seconds written in the file and runs on from the moment the
// file was last changed. With 1000 in a file written 30 seconds ago it tells 1030. Whenever the
// file gives no usable number, the process's clock answers instead.
DemoService::Clock DemoService::clockFromFile(std::filesystem::path file)
{
    // The file is read again on each call, so rewriting it moves the time of a running server. The
    // path is moved into the lambda because the clock outlives this function.
    return [file = std::move(file)]() -> int64_t {
        const int64_t system = processSeconds();
        std::ifstream in(file);
        std::string text;
        // Fails for a missing, unreadable or empty file alike. Further lines are ignored.
        if (!std::getline(in, text)) return system;
        int64_t written = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), written);
        // The whole line must be one positive number: "1000 " with a trailing space stops short of
        // the end and falls back to the process's clock, as do zero, negative values and numbers
        // too large for 64 bits.
        if (error != std::errc() || end != text.data() + text.size() || written <= 0) return system;
        std::error_code ignored;
        // The overload with an error code is used so that a file removed since it was read does
        // not throw; the written time then stands without the elapsed seconds.
        const auto changed = std::filesystem::last_write_time(file, ignored);
        if (ignored) return written;
        // The age is measured on the file system's own clock, because its epoch need not be that
        // of the system clock and the two cannot be subtracted directly.
        const auto since = std::chrono::duration_cast<std::chrono::seconds>(std::filesystem::file_time_type::clock::now() - changed);
        // A change time in the future would give a negative age; the clock then stays at the
        // written time and does not fall below it.
        return written + std::max<int64_t>(0, since.count());
    };
}

// The full table is built on the first call and kept for the life of the process; initialisation
// of a local static is thread-safe, so request threads may race to it. handle() takes the first
// match, so if two entries share a path, the one listed earlier wins, and the table below comes
// before the areas' routes.
const std::vector<DemoService::Route>& DemoService::routes()
{
    static const std::vector<Route> table = {
        {"signup/auto_reg", Login::NotNeeded, &DemoService::autoReg},
        {"signup/auto_login", Login::NotNeeded, &DemoService::autoLogin},
        {"reader/get_my_info", Login::Required, &DemoService::getMyInfo},
        {"meta/get_meta_data", Login::NotNeeded, &DemoService::getMetaData},
        {"bookcity/get_search_keys", Login::Required, &DemoService::getSearchKeys},
        {"bookshelf/get_shelf_list", Login::Required, &DemoService::getShelfList},
        {"bookshelf/get_shelf_book_list", Login::Required, &DemoService::getShelfBookList},
        {"bookcity/get_carousel", Login::Required, &DemoService::getCarousel},
        {"bookshelf/get_bookself_reommend_list", Login::Required, &DemoService::getRecommendList},
        {"bookshelf/delete_shelf_book", Login::Required, &DemoService::deleteShelfBook},
        {"bookshelf/move_to_shelf", Login::Required, &DemoService::moveToShelf},
        {"bookshelf/set_last_read_chapter", Login::Required, &DemoService::setLastReadChapter},
        {"book/get_division_list", Login::NotNeeded, &DemoService::getDivisionList},
        {"chapter/get_updated_chapter_by_division_id", Login::NotNeeded, &DemoService::getUpdatedChapterByDivisionId},
        {"chapter/get_chapter_info", Login::NotNeeded, &DemoService::getChapterInfo},
    };
    // Each area of the app adds its calls from a file of its own.
    static const std::vector<Route> all = [] {
        std::vector<Route> out = table;
        for (auto area : {shelfScreenRoutes, storeRoutes, recommendRoutes, readerRoutes, commentRoutes, spendRoutes,
                          rechargeRoutes, followRoutes, reviewRoutes, messageRoutes, accountRoutes, rankRoutes,
                          searchRoutes, categoryRoutes, signupRoutes, profileRoutes}) {
            auto routes = area();
            out.insert(out.end(), std::make_move_iterator(routes.begin()), std::make_move_iterator(routes.end()));
        }
        return out;
    }();
    return all;
}

// Built once, like routes(). Here too the first entry with a given path is the one page() serves.
const std::vector<DemoService::Page>& DemoService::pages()
{
    // Each area of the app adds its pages from a file of its own.
    static const std::vector<Page> all = [] {
        std::vector<Page> out;
        for (auto area : {spendPages, accountPages}) {
            auto pages = area();
            out.insert(out.end(), std::make_move_iterator(pages.begin()), std::make_move_iterator(pages.end()));
        }
        return out;
    }();
    return all;
}

// Accepts the path with or without its leading slash. The body is made anew for each request from
// this service, so a page can show the current state; an unknown path gives nullopt, which
// DemoServer turns into a 404.
std::optional<DemoService::PageAnswer> DemoService::page(std::string_view path) const
{
    if (path.starts_with('/')) path.remove_prefix(1);
    for (const auto& entry : pages())
        if (entry.path == path) return PageAnswer{std::string(entry.contentType), entry.body(*this)};
    return std::nullopt;
}

// The counterpart of chapterText(), which strips the same prefix to get back to the id, so the two
// must change together.
std::string DemoService::chapterTextURL(const DemoChapter& chapter) const
{
    return baseURL_ + "/" + std::string(kChapterTextPrefix) + chapter.chapterId;
}

// Takes a path made by chapterTextURL(), without the base URL. Another prefix, an unknown id and a
// paid chapter all give nullopt, and DemoServer then tries the path as a page.
std::optional<std::string> DemoService::chapterText(std::string_view path) const
{
    if (path.starts_with('/')) path.remove_prefix(1);
    if (!path.starts_with(kChapterTextPrefix)) return std::nullopt;
    path.remove_prefix(kChapterTextPrefix.size());
    const DemoChapter* chapter = library_->chapter(std::string(path));
    // Only the path reaches this method, with no account to check a purchase against, so a paid
    // text is withheld from everyone here. A reader who may read it gets it from getChapterInfo().
    if (!chapter || chapter->paid) return std::nullopt;
    return chapter->text;
}

std::vector<std::string> DemoService::pagePaths()
{
    std::vector<std::string> out;
    for (const auto& entry : pages()) out.emplace_back(entry.path);
    return out;
}

std::vector<std::string> DemoService::paths()
{
    std::vector<std::string> out;
    for (const auto& route : routes()) out.emplace_back(route.path);
    return out;
}

// A field that was not sent reads as an empty string, so handlers cannot tell it from one sent
// empty. getUpdatedChapterByDivisionId() relies on this: without "last_update_time" it sends all
// chapters.
std::string DemoService::Call::field(const std::string& name) const
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

// Called on the HTTP server's request threads, so several calls can be under way at once. An
// unknown path is refused before any login check. Exceptions from a handler are not caught here;
// DemoServer turns them into a server error.
Envelope DemoService::handle(std::string_view path, const Fields& fields, const std::vector<FilePart>& files)
{
    const auto route = std::find_if(routes().begin(), routes().end(), [&](const Route& r) { return r.path == path; });
    if (route == routes().end()) return Envelope::failure(kCodeUnknownCall, kTipUnknownCall);
    // The reader stays empty on a route that needs no login, even if the request carries an
    // account and token. Handlers of such routes must not dereference call.reader. The files are
    // only pointed to and belong to the caller of handle().
    Call call{fields, std::nullopt, &files};
    if (route->login == Login::Required) {
        call.reader = readers_->authenticate(call.field("account"), call.field("login_token"));
        // The handlers behind this check may use call.reader without testing it.
        if (!call.reader) return Envelope::failure(kResultCodeLoginTokenOutTime, kTipLoginExpired);
    }
    return route->handler(*this, call);
}

// Device registration and login.

Envelope DemoService::autoReg(const Call& call)
{
    // The same call serves two kinds of registration: a non-empty "oauth_type" goes to the
    // third-party login, anything else registers the device by its "uuid".
    if (!call.field("oauth_type").empty()) return oauthLogin(*this, call);
    return loginDevice(call, call.field("gender"));
}

Envelope DemoService::autoLogin(const Call& call)
{
    // Differs from registration by device only in passing no gender.
    return loginDevice(call, {});
}

// Shared by autoReg() and autoLogin(): checks the identifier, picks the books for a first shelf
// and leaves finding or making the reader to the store. The answer has the same shape as the
// profile's and carries the login token for later calls.
Envelope DemoService::loginDevice(const Call& call, const std::string& gender)
{
    const std::string uuid = call.field("uuid");
    if (!isUsableDeviceIdentifier(uuid)) return Envelope::failure(kResultCodeUUIDMistoken, kTipBadDevice);
    // A new reader finds a couple of demo books on the first shelf, so there is
    // something to read and the rest of the library is left to recommend.
    std::vector<std::string> shelfBooks;
    // The first books in library order are taken; a library with fewer than kNewShelfBookCount
    // simply gives them all.
    for (const auto& book : library_->books()) {
        if (shelfBooks.size() >= kNewShelfBookCount) break;
        shelfBooks.push_back(book.bookId);
    }
    const auto reader = readers_->loginDevice(uuid, gender, shelfBooks, clock_());
    if (!reader) return Envelope::failure(kCodeServerError, "服务器繁忙，请稍后再试");
    return Envelope::success(readerData(*reader));
}

// Builds the reader's profile for both login and getMyInfo(). It includes the login token, so it
// must only go to the reader it describes. Numbers are sent as strings, and flags as "1" or "0".
json DemoService::readerData(const DemoReader& reader) const
{
    const std::string avatar = avatarURL(baseURL_, reader);
    // NOTE: the community's stores are made on first use, which changes the service's
    // table of area states but not what the caller sees of the service.
    const DemoReaderCounts counts = readerCounts(const_cast<DemoService&>(*this), reader.readerId);
    // Level and bindings are worked out at each call instead of being stored: the level follows
    // from the experience, and "is_bind" is "1" as soon as either a phone number or an email is
    // present.
    const json readerInfo = {{"account", reader.account},
                             {"avatar_thumb_url", avatar},
                             {"avatar_url", avatar},
                             {"base_status", "1"},
                             {"email", reader.email},
                             {"exp_lv", std::to_string(levelForExperience(reader.expValue))},
                             {"exp_value", std::to_string(reader.expValue)},
                             {"gender", reader.gender},
                             {"is_author", "0"},
                             {"is_uploader", "0"},
                             {"phone_num", reader.phone},
                             {"reader_id", reader.readerId},
                             {"reader_name", reader.readerName},
                             {"vip_lv", std::to_string(readerVipLevel(*this, reader.readerId))},
                             {"vip_value", "0"},
                             {"book_age", "0"},
                             {"is_bind", reader.phone.empty() && reader.email.empty() ? "0" : "1"},
                             {"is_bind_qq", oauthBound(reader, "qq") ? "1" : "0"},
                             {"is_bind_weixin", oauthBound(reader, "weixin") ? "1" : "0"},
                             {"category_prefer", reader.categoryPrefer}};
    return {{"reader_info", readerInfo},
            {"prop_info", [&] {
                 // The lambda runs on the spot so that one reading of the wallet supplies all
                 // three amounts; reading it once per field could mix states from before and after
                 // a purchase.
                 const DemoWallet wallet = readerWallet(*this, reader.readerId);
                 return json{{"rest_qmb", countText(wallet.balance)},
                             {"rest_yp", countText(wallet.monthTickets)},
                             {"rest_recommend", countText(wallet.recommendTickets)}};
             }()},
            {"track_amount", std::to_string(counts.footmarks)},
            {"following_amount", std::to_string(counts.following)},
            {"followed_amount", std::to_string(counts.followers)},
            {"one_more_task", "0"},
            {"login_token", reader.loginToken},
            {"user_code", reader.userCode}};
}

Envelope DemoService::getMyInfo(const Call& call)
{
    // A copy, so that it can be replaced by the stored reader once the token has changed.
    std::optional<DemoReader> reader = *call.reader;
    if (readers_->rotatesTokens()) {
        // A new token for the profile, the one the request came with retired.
        const auto changed = readers_->changeReader(reader->readerId, [&](DemoReader& r) {
            r.loginToken = readers_->rotatedToken();
            // An empty token turns the change down, so a reader is never left with a blank one.
            // Unless the change is saved, the answer goes out with the token the request came
            // with.
            return !r.loginToken.empty();
        });
        // The copy above still holds the retired token; the reader is read again so that the
        // answer carries the new one.
        if (changed == ReaderStore::Change::Saved) reader = readers_->reader(reader->readerId);
    }
    json data = readerData(*reader);
    // Sent a second time at the top level; reader_info already holds it.
    data["category_prefer"] = reader->categoryPrefer;
    return Envelope::success(std::move(data));
}

// Public metadata.

const std::vector<DemoService::Level>& DemoService::levels()
{
    // The thresholds must ascend and start at 0: levelForExperience() keeps the last one reached,
    // and getMetaData() numbers the levels by their position.
    static const std::vector<Level> table = {{"见习书童", 0}, {"书生", 100}, {"秀才", 500}, {"举人", 2000}, {"进士", 10000}};
    return table;
}

// Returns the 1-based position of the highest threshold reached. 600 passes 0, 100 and 500 but not
// 2000, so the level is 3; exactly 500 gives 3 as well, and a negative value stays at 1.
int64_t DemoService::levelForExperience(int64_t experience)
{
    int64_t level = 1;
    for (size_t i = 0; i < levels().size(); ++i)
        if (experience >= levels()[i].reachValue) level = static_cast<int64_t>(i + 1);
    return level;
}

Envelope DemoService::getMetaData(const Call&)
{
    struct Category {
        const char* id;
        const char* name;
        const char* type;
    };
    // The id has to equal the books' categoryIndex, or the category is listed with a count of 0.
    // The type picks the group: type "1" collects categories 1 and 2 under groupNames[0], "2" and
    // "3" one category each.
    static const Category categories[] = {{"1", "诗词", "1"}, {"2", "格言", "1"}, {"3", "古风", "2"}, {"4", "杂文", "3"}};
    static const char* const groupNames[] = {"男生", "女生", "出版"};

    json groups = json::array();
    for (int type = 1; type <= 3; ++type) {
        json detail = json::array();
        for (const auto& category : categories) {
            if (std::to_string(type) != category.type) continue;
            // Counted on each call from the library, so the figure always agrees with the books
            // served.
            const auto books = std::count_if(library_->books().begin(), library_->books().end(),
                                             [&](const DemoBook& book) { return book.categoryIndex == category.id; });
            detail.push_back({{"category_id", category.id},
                              {"category_index", category.id},
                              {"category_name", category.name},
                              {"category_type", category.type},
                              {"category_icon", categoryIconURL(baseURL_, category.id)},
                              {"category_num", std::to_string(books)}});
        }
        groups.push_back({{"category_type_name", groupNames[type - 1]}, {"category_detail", detail}});
    }

    json levels = json::array();
    // Numbered from 1 to match levelForExperience(), whose result the profile sends as "exp_lv".
    for (size_t i = 0; i < DemoService::levels().size(); ++i)
        levels.push_back({{"lv_index", std::to_string(i + 1)},
                          {"lv_name", DemoService::levels()[i].name},
                          {"reach_value", std::to_string(DemoService::levels()[i].reachValue)}});

    json hotKeys = json::array();
    for (const auto& book : library_->books()) {
        // At most five names, the first in library order.
        if (hotKeys.size() >= 5) break;
        hotKeys.push_back({{"search_key", book.bookName}});
    }

    return Envelope::success({{"category_list", groups},
                              {"quick_reply_list", {"写得真好！", "支持作者", "前排围观", "好诗，收藏了"}},
                              {"exp_lv_list", levels},
                              {"hot_key_list", hotKeys},
                              {"url_list", {{"share_url", baseURL_ + "/share"}}}});
}

// Search suggestions: the book names and author names that contain the typed key, in
// library order, each once. An empty key suggests nothing.
Envelope DemoService::getSearchKeys(const Call& call)
{
    const std::string key = call.field("key");
    json keys = json::array();
    if (!key.empty()) {
        std::vector<std::string> seen;
        for (const auto& book : library_->books()) {
            // The title is tried before the author, so a key found in both suggests the title
            // first.
            for (const std::string* text : {&book.bookName, &book.authorName}) {
                // This leaves only the inner loop. The remaining books stop here at once, so the
                // list does not grow past kSearchKeyCount.
                if (keys.size() >= kSearchKeyCount) break;
                // Compares bytes, so letter case counts.
                if (text->find(key) == std::string::npos) continue;
                // Two books by one author would otherwise suggest the same name twice.
                if (std::find(seen.begin(), seen.end(), *text) != seen.end()) continue;
                seen.push_back(*text);
                keys.push_back(*text);
            }
        }
    }
    return Envelope::success({{"key_list", keys}});
}

// Shelves.

Envelope DemoService::getShelfList(const Call& call)
{
    json shelves = json::array();
    for (const auto& shelf : call.reader->shelves)
        shelves.push_back({{"shelf_id", shelf.shelfId},
                           {"shelf_name", shelf.shelfName},
                           {"shelf_index", shelf.shelfIndex},
                           {"reader_id", call.reader->readerId},
                           {"book_limit", shelf.bookLimit}});
    return Envelope::success({{"shelf_list", shelves}});
}

// The whole shelf, newest entry first; "last_mod_time" and "direction" page nothing,
// since the app always asks for the whole list.
Envelope DemoService::getShelfBookList(const Call& call)
{
    const std::string shelfId = call.field("shelf_id");
    const auto& shelves = call.reader->shelves;
    const auto shelf = std::find_if(shelves.begin(), shelves.end(), [&](const DemoShelf& s) { return s.shelfId == shelfId; });
    if (shelf == shelves.end()) return Envelope::failure(kCodeNotFound, "书架不存在");

    // The request's reader is left as it is; only this copy is put in order.
    std::vector<DemoShelfBook> entries = shelf->books;
    // A stable sort keeps entries changed in the same second in their stored order, so repeated
    // calls list them alike.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DemoShelfBook& a, const DemoShelfBook& b) { return a.modTime > b.modTime; });
    json list = json::array();
    for (const auto& entry : entries) {
        const DemoBook* book = library_->book(entry.bookId);
        if (!book) continue; // a book the library no longer makes
        list.push_back({{"mod_time", std::to_string(entry.modTime)},
                        {"is_buy", "0"},
                        {"last_read_chapter_id", entry.lastReadChapterId},
                        {"last_read_chapter_update_time", entry.lastReadChapterUpdateTime},
                        {"book_info", bookInfo(*book)}});
    }
    return Envelope::success({{"book_list", list}});
}

// Runs a handler's edit on the reader the store holds now, which may have changed since
// authentication. The handler's envelope decides the outcome: a success code asks the store to
// save, any other code to refuse. Handlers should therefore look shelves and entries up inside the
// change, not in call.reader.
Envelope DemoService::changeReader(const Call& call, const std::function<Envelope(DemoReader&)>& change)
{
    // Gives the answer a defined value before the store runs the change.
    Envelope answer = Envelope::failure(kCodeServerError, "服务器繁忙，请稍后再试");
    const auto outcome = readers_->changeReader(call.reader->readerId, [&](DemoReader& reader) {
        answer = change(reader);
        return answer.code == kResultCodeSuccess;
    });
    switch (outcome) {
    case ReaderStore::Change::Saved:
    // For a refusal the envelope holds the handler's own reason, such as a missing or full shelf.
    case ReaderStore::Change::Refused:
        return answer;
    case ReaderStore::Change::UnknownReader:
        // The reader was there at authentication but is gone by now, so the answer is that of an
        // expired login.
        return Envelope::failure(kResultCodeLoginTokenOutTime, kTipLoginExpired);
    case ReaderStore::Change::NotSaved:
        // The handler's envelope says success here although nothing was stored, so it is dropped
        // in favour of a server error.
        break;
    }
    return Envelope::failure(kCodeServerError, "服务器繁忙，请稍后再试");
}

namespace {

// Gives books.end() when the book is not on the shelf. The iterator is good only until the shelf's
// books are next added to or erased.
std::vector<DemoShelfBook>::iterator findEntry(DemoShelf& shelf, const std::string& bookId)
{
    return std::find_if(shelf.books.begin(), shelf.books.end(),
                        [&](const DemoShelfBook& entry) { return entry.bookId == bookId; });
}

bool isOnAShelf(const DemoReader& reader, const std::string& bookId)
{
    return std::any_of(reader.shelves.begin(), reader.shelves.end(), [&](const DemoShelf& shelf) {
        return std::any_of(shelf.books.begin(), shelf.books.end(),
                           [&](const DemoShelfBook& entry) { return entry.bookId == bookId; });
    });
}

} // namespace

// The shelf's banners: the first demo books, each opening its detail page.
Envelope DemoService::getCarousel(const Call&)
{
    json list = json::array();
    for (const auto& book : library_->books()) {
        if (list.size() >= kCarouselCount) break;
        // The size is read before the entry is added, so the ids run 1, 2, 3 and so on.
        list.push_back({{"carousel_id", std::to_string(list.size() + 1)},
                        {"carousel_type", "0"},
                        {"carousel_cover", BookPictures::carouselURL(baseURL_, book)},
                        {"book_id", book.bookId},
                        {"book_list", ""},
                        {"list_id", ""},
                        {"page_url", ""}});
    }
    return Envelope::success({{"carousel_list", list}});
}

// Books of the library that are on none of the reader's shelves, in library order.
Envelope DemoService::getRecommendList(const Call& call)
{
    json list = json::array();
    for (const auto& book : library_->books()) {
        if (list.size() >= kRecommendCount) break;
        // Tested after the limit but before anything is added, so books passed over do not use up
        // places in the list.
        if (isOnAShelf(*call.reader, book.bookId)) continue;
        list.push_back({{"book_id", book.bookId},
                        {"book_name", book.bookName},
                        {"cover", BookPictures::coverURL(baseURL_, book)},
                        {"author_name", book.authorName},
                        {"introduce", book.introduce},
                        {"description", book.description},
                        {"total_favor", std::to_string(bookFigures(*this, book).totalFavor)},
                        {"tag", book.tag}});
    }
    return Envelope::success({{"bookself_reommend_list", list}});
}

// Removes the book from the named shelf only. An unknown shelf and a book that is not on it are
// told apart by their messages, and in both cases nothing is saved.
Envelope DemoService::deleteShelfBook(const Call& call)
{
    const std::string shelfId = call.field("shelf_id");
    const std::string bookId = call.field("book_id");
    return changeReader(call, [&](DemoReader& reader) {
        DemoShelf* shelf = findShelf(reader, shelfId);
        if (!shelf) return Envelope::failure(kCodeNotFound, "书架不存在");
        const auto entry = findEntry(*shelf, bookId);
        if (entry == shelf->books.end()) return Envelope::failure(kCodeNotFound, "书架上没有这本书");
        shelf->books.erase(entry);
        return Envelope::success(json::object());
    });
}

// Moves the book from whichever of the reader's shelves holds it to the shelf named;
// the entry keeps its reading record and counts as changed now.
Envelope DemoService::moveToShelf(const Call& call)
{
    const std::string shelfId = call.field("shelf_id");
    const std::string bookId = call.field("book_id");
    // Taken once, before the store is entered, and used as the entry's new change time.
    const int64_t now = clock_();
    return changeReader(call, [&](DemoReader& reader) {
        DemoShelf* target = findShelf(reader, shelfId);
        if (!target) return Envelope::failure(kCodeNotFound, "书架不存在");
        // Already in place: this succeeds without renewing the change time, and it comes before
        // the limit check so that a full shelf does not refuse a book it already holds.
        if (findEntry(*target, bookId) != target->books.end()) return Envelope::success(json::object());
        std::optional<DemoShelfBook> moved;
        for (auto& shelf : reader.shelves) {
            const auto entry = findEntry(shelf, bookId);
            if (entry == shelf.books.end()) continue;
            // Copied before the erase, which destroys the entry. The target pointer stays good,
            // since only a shelf's books change and not the list of shelves.
            moved = *entry;
            shelf.books.erase(entry);
            break;
        }
        if (!moved) return Envelope::failure(kCodeNotFound, "书架上没有这本书");
        int64_t limit = 0;
        try {
            // Reads the leading digits and throws when there are none or the number does not fit
            // in 64 bits.
            limit = std::stoll(target->bookLimit);
        } catch (const std::exception&) {
            limit = 0; // a limit that is no number limits nothing
        }
        // The entry has already left its old shelf in this working reader, so the failure code is
        // what tells the store not to save that half-done move. With a limit of 2, a shelf of one
        // book accepts another and a shelf of two refuses. Zero or less means no limit.
        if (limit > 0 && static_cast<int64_t>(target->books.size()) >= limit)
            return Envelope::failure(kCodeShelfFull, "书架已满");
        // Puts the book at the top of getShelfBookList(), which sorts by this time.
        moved->modTime = now;
        target->books.push_back(*moved);
        return Envelope::success(json::object());
    });
}

// The reader's record of the chapter last read in a book on one of the reader's shelves.
Envelope DemoService::setLastReadChapter(const Call& call)
{
    const std::string bookId = call.field("book_id");
    const std::string chapterId = call.field("last_read_chapter_id");
    const DemoChapter* chapter = library_->chapter(chapterId);
    // The chapter must belong to the book named; a valid chapter id from another book is refused.
    if (!library_->book(bookId) || !chapter || chapter->bookId != bookId)
        return Envelope::failure(kCodeNotFound, "章节不存在");
    const int64_t now = clock_();
    // Reading a book that is on no shelf is no error: the envelope reports success while
    // "is_success" is false, and nothing is stored.
    if (!isOnAShelf(*call.reader, bookId))
        return Envelope::success({{"is_success", false}, {"last_read_chapter_update_time", 0}});
    return changeReader(call, [&](DemoReader& reader) {
        bool recorded = false;
        // Goes through all shelves without stopping at the first match, so if several hold the
        // book, their records stay the same. The entry's change time is left alone, so reading
        // does not reorder the shelf.
        for (auto& shelf : reader.shelves) {
            const auto entry = findEntry(shelf, bookId);
            if (entry == shelf.books.end()) continue;
            entry->lastReadChapterId = chapterId;
            entry->lastReadChapterUpdateTime = now;
            recorded = true;
        }
        // The book may have left the shelf since the check above.
        if (!recorded) return Envelope::failure(kCodeNotFound, "书架上没有这本书");
        return Envelope::success({{"is_success", true}, {"last_read_chapter_update_time", now}});
    });
}

// The full description of a book, as the shelf list embeds it. The review count and the figures
// are fetched at each call, while the rest comes from the library.
json DemoService::bookInfo(const DemoBook& book) const
{
    // NOTE: the review store is made on first use, which changes the service's table of
    // area states but not what the caller sees of the service.
    const size_t reviews = const_cast<DemoService&>(*this).areaState<ReviewStore>().pieces(false, book.bookId).size();
    const DemoBookFigures figures = bookFigures(*this, book);
    return {{"book_id", book.bookId},
            {"book_name", book.bookName},
            {"cover", BookPictures::coverURL(baseURL_, book)},
            {"author_name", book.authorName},
            {"category_index", book.categoryIndex},
            {"tag", book.tag},
            {"total_word_count", std::to_string(book.totalWordCount)},
            {"up_status", book.finished ? "1" : "0"},
            {"is_paid", book.isPaid() ? "1" : "0"},
            {"uptime", book.uptime},
            {"chapter_amount", std::to_string(book.chapterAmount)},
            {"review_amount", std::to_string(reviews)},
            {"introduce", book.introduce},
            {"description", book.description},
            {"is_original", book.original ? "1" : "0"},
            {"total_click", std::to_string(figures.totalClick)},
            {"week_click", std::to_string(figures.weekClick)},
            {"month_click", std::to_string(figures.monthClick)},
            {"total_recommend", countText(figures.totalRecommend)},
            {"week_recommend", std::to_string(figures.weekRecommend)},
            {"month_recommend", std::to_string(figures.monthRecommend)},
            {"total_favor", std::to_string(figures.totalFavor)},
            {"week_favor", std::to_string(figures.weekFavor)},
            {"month_favor", std::to_string(figures.monthFavor)},
            {"current_yp", std::to_string(figures.currentYp)},
            {"total_yp", countText(figures.totalYp)},
            {"last_chapter_info", chapterInfo(book.lastChapter())}};
}

// Catalogue and chapter text.

json DemoService::chapterInfo(const DemoChapter& chapter)
{
    // Describes the chapter without regard to the caller: "auth_access" is "0" for a paid chapter,
    // as if nobody had bought it. The two chapter calls overwrite it with the caller's own right;
    // bookInfo() sends it as it stands.
    return {{"chapter_id", chapter.chapterId},
            {"book_id", chapter.bookId},
            {"division_id", chapter.divisionId},
            {"chapter_index", chapter.chapterIndex},
            {"chapter_title", chapter.title},
            {"word_count", std::to_string(chapter.wordCount)},
            {"tsukkomi_amount", "0"},
            {"is_valid", "1"},
            {"is_paid", chapter.paid ? "1" : "0"},
            {"auth_access", chapter.paid ? "0" : "1"},
            {"uptime", chapter.uptime},
            {"unit_qmb", std::to_string(chapter.unitQmb)}};
}

Envelope DemoService::getDivisionList(const Call& call)
{
    const DemoBook* book = library_->book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    json list = json::array();
    // Volumes keep the library's order.
    for (const auto& division : book->divisions) list.push_back(divisionInfo(division));
    return Envelope::success({{"division_list", list}});
}

// The volume's chapters from the first one updated after "last_update_time" onwards
// (all of them when it is empty): the app takes the answer as a run of positions and
// drops stored chapters of that run that the answer leaves out, so the run must be
// whole. Update times are "yyyy-MM-dd HH:mm:ss", so text order is time order.
Envelope DemoService::getUpdatedChapterByDivisionId(const Call& call)
{
    const DemoDivision* division = library_->division(call.field("division_id"));
    if (!division) return Envelope::failure(kCodeNotFound, "分卷不存在");
    const std::string since = call.field("last_update_time");
    json list = json::array();
    // Once true, this stays true, which keeps the run whole. With chapters updated at 10:00, 12:00
    // and 11:00 and a last update of 11:00, the first is left out, the second starts the run and
    // the third follows although it is not newer.
    bool changed = since.empty();
    for (const auto& chapter : division->chapters) {
        // Strictly later, so a chapter updated at exactly the given time does not start the run
        // again.
        changed = changed || chapter.uptime > since;
        if (!changed) continue;
        json item = chapterInfo(chapter);
        // Replaces the caller-independent value from chapterInfo(). This route needs no login, so
        // the call is passed whole for the right to be worked out from it.
        item["auth_access"] = readerMayReadChapter(*this, call, chapter) ? "1" : "0";
        item["txt_url"] = chapterTextURL(chapter);
        list.push_back(std::move(item));
    }
    // Both maxima describe the whole volume and are sent even when the list is empty.
    return Envelope::success({{"max_update_time", division->maxUpdateTime},
                              {"max_chapter_index", division->maxChapterIndex},
                              {"chapter_list", list}});
}

Envelope DemoService::getChapterInfo(const Call& call)
{
    const DemoChapter* chapter = library_->chapter(call.field("chapter_id"));
    if (!chapter) return Envelope::failure(kCodeNotFound, "章节不存在");
    // Starts from the common description; the access flag is then replaced and the texts are
    // added.
    json info = chapterInfo(*chapter);
    // A paid chapter the caller has not bought comes without its text.
    const bool readable = readerMayReadChapter(*this, call, *chapter);
    // The call succeeds for an unbought chapter too; the app learns from this flag that the text
    // is missing because of access.
    info["auth_access"] = readable ? "1" : "0";
    // Given for each chapter, but for a paid one chapterText() answers nothing at that address,
    // bought or not; its text travels only in the fields below.
    info["txt_url"] = chapterTextURL(*chapter);
    // The two readers of the app take the text under different names.
    info["txt_content"] = readable ? chapter->text : std::string();
    info["chapter_content"] = readable ? chapter->text : std::string();
    info["author_say"] = "";
    return Envelope::success({{"chapter_info", info}});
}

} // namespace server
