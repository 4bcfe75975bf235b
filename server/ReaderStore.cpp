/*
 * Holds the readers in memory and mirrors the whole list to one JSON file, so a restart picks up
 * the same accounts, tokens and shelves. A login, registration or change follows one path: take
 * the lock, copy the list, edit the copy, write the copy to disk, and only then swap it in as
 * `readers_`. A failed write therefore leaves memory as it was. Lookups take the same lock and
 * hand back copies, which stay valid after a later swap. Logins and registrations draw their token
 * before locking and give up when it comes back empty.
 */
#include "server/ReaderStore.h"

#include "platform/foundation/Sandbox.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>

namespace server {

namespace {

using nlohmann::json;

// A floor as well as a start: a list holding only smaller numeric ids still continues from here.
constexpr int64_t kFirstReaderId = 10000001;

// Gives two lowercase hex digits per byte, so 8 bytes make 16 characters, or an empty string when
// the random source fails.
std::string randomHex(size_t bytes)
{
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) return {};
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : buffer) {
        // High half first: byte 0xA7 gives 'a' (10) and then '7'.
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

// The keys written here are the file format and must match those readerFromJSON() reads. A field
// missing from either side is lost at the next restart.
json toJSON(const DemoReader& reader)
{
    // An explicit array, so a reader without shelves is written as [] and not as null.
    json shelves = json::array();
    for (const auto& shelf : reader.shelves) {
        json books = json::array();
        for (const auto& book : shelf.books)
            books.push_back({{"book_id", book.bookId},
                             {"mod_time", book.modTime},
                             {"last_read_chapter_id", book.lastReadChapterId},
                             {"last_read_chapter_update_time", book.lastReadChapterUpdateTime}});
        // The JSON library turns a braced list of pairs that each start with a string into an
        // object, so each row here becomes one member.
        shelves.push_back({{"shelf_id", shelf.shelfId},
                           {"shelf_name", shelf.shelfName},
                           {"shelf_index", shelf.shelfIndex},
                           {"book_limit", shelf.bookLimit},
                           {"books", books}});
    }
    return {{"reader_id", reader.readerId}, {"uuid", reader.uuid},           {"account", reader.account},
            {"login_token", reader.loginToken}, {"user_code", reader.userCode}, {"gender", reader.gender},
            {"reader_name", reader.readerName}, {"category_prefer", reader.categoryPrefer}, {"shelves", shelves},
            {"phone", reader.phone}, {"email", reader.email},
            {"password_salt", reader.passwordSalt}, {"password_digest", reader.passwordDigest},
            {"oauth_type", reader.oauthType}, {"oauth_open_id", reader.oauthOpenId},
            {"oauth_binds", reader.oauthBinds}, {"name_chosen", reader.nameChosen},
            {"avatar_version", reader.avatarVersion}, {"exp_value", reader.expValue},
            {"personal_bonuses", reader.personalBonuses}, {"daily_bonus_days", reader.dailyBonusDays},
            {"shared_timeline", reader.sharedTimeline}};
}

// Throws json exceptions on any member of the wrong kind; the caller reports them.
DemoReader readerFromJSON(const json& object)
{
    DemoReader reader;
    // at() throws when the key is missing, so these members are required. Members added later need
    // a default instead, or files written before them would no longer load.
    reader.readerId = object.at("reader_id").get<std::string>();
    reader.uuid = object.at("uuid").get<std::string>();
    reader.account = object.at("account").get<std::string>();
    reader.loginToken = object.at("login_token").get<std::string>();
    reader.userCode = object.at("user_code").get<std::string>();
    reader.gender = object.at("gender").get<std::string>();
    reader.readerName = object.at("reader_name").get<std::string>();
    // State saved before preferences were kept has none.
    if (object.contains("category_prefer"))
        reader.categoryPrefer = object.at("category_prefer").get<std::vector<std::string>>();
    // Absent in the state of servers from before accounts: a device reader.
    reader.phone = object.value("phone", "");
    reader.email = object.value("email", "");
    // Salt and digest both fall back to empty, which passwordMatches() takes as having no
    // password.
    reader.passwordSalt = object.value("password_salt", "");
    reader.passwordDigest = object.value("password_digest", "");
    reader.oauthType = object.value("oauth_type", "");
    reader.oauthOpenId = object.value("oauth_open_id", "");
    // Absent in the state of servers from before profiles and tasks.
    if (object.contains("oauth_binds")) reader.oauthBinds = object.at("oauth_binds").get<std::map<std::string, std::string>>();
    reader.nameChosen = object.value("name_chosen", false);
    // value() returns the type of its default, so the int64_t(0) keeps the full 64 bits where a
    // plain 0 would read an int.
    reader.avatarVersion = object.value("avatar_version", int64_t(0));
    reader.expValue = object.value("exp_value", int64_t(0));
    if (object.contains("personal_bonuses"))
        reader.personalBonuses = object.at("personal_bonuses").get<std::vector<int64_t>>();
    if (object.contains("daily_bonus_days"))
        reader.dailyBonusDays = object.at("daily_bonus_days").get<std::map<std::string, int64_t>>();
    reader.sharedTimeline = object.value("shared_timeline", false);
    for (const auto& shelfObject : object.at("shelves")) {
        DemoShelf shelf;
        shelf.shelfId = shelfObject.at("shelf_id").get<std::string>();
        shelf.shelfName = shelfObject.at("shelf_name").get<std::string>();
        // Index and limit are kept as JSON strings, such as "1" and "50"; a bare number here
        // throws, and open() then rejects the whole file.
        shelf.shelfIndex = shelfObject.at("shelf_index").get<std::string>();
        shelf.bookLimit = shelfObject.at("book_limit").get<std::string>();
        for (const auto& bookObject : shelfObject.at("books"))
            shelf.books.push_back({bookObject.at("book_id").get<std::string>(), bookObject.at("mod_time").get<int64_t>(),
                                   bookObject.at("last_read_chapter_id").get<std::string>(),
                                   bookObject.at("last_read_chapter_update_time").get<int64_t>()});
        reader.shelves.push_back(std::move(shelf));
    }
    return reader;
}

// One above the highest numeric id, so gaps are not filled: 10000001 and 10000005 give 10000006.
// The caller must hold the lock from this call until the new list is swapped in, or two
// registrations could get the same id.
int64_t nextReaderId(const std::vector<DemoReader>& readers)
{
    int64_t next = kFirstReaderId;
    for (const auto& reader : readers) {
        try {
            // The explicit type is needed because stoll gives a long long, which is not the same
            // type as int64_t on every platform. A value too large for stoll throws as well and is
            // skipped like text.
            next = std::max<int64_t>(next, std::stoll(reader.readerId) + 1);
        } catch (const std::exception&) {
            // an id that is not a number takes no part in the numbering
        }
    }
    return next;
}

} // namespace

std::unique_ptr<ReaderStore> ReaderStore::open(const std::filesystem::path& dataDirectory, std::string& error)
{
    if (!ns::createPrivateDirectories(dataDirectory)) {
        error = "ReaderStore: cannot make the data folder " + dataDirectory.string();
        return nullptr;
    }
    // The constructor has to be public for make_unique to reach it; the private OpenKey argument
    // is what keeps other code from calling it.
    auto store = std::make_unique<ReaderStore>(OpenKey(), dataDirectory / kFileName);
    std::error_code code;
    // No file yet means a first run: the store starts empty, and the file appears with the first
    // successful save.
    if (!std::filesystem::exists(store->path_, code)) return store;

    const auto text = ns::readFile(store->path_);
    if (!text) {
        error = "ReaderStore: cannot read " + store->path_.string();
        return nullptr;
    }
    // Parse errors, missing keys and wrong types all derive from json::exception. One bad reader
    // fails the whole load, and the readers already taken in are dropped with the store. No lock
    // is needed, since no other thread has the store yet.
    try {
        const json state = json::parse(*text);
        for (const auto& object : state.at("readers")) store->readers_.push_back(readerFromJSON(object));
    } catch (const json::exception& failure) {
        error = "ReaderStore: " + store->path_.string() + " is not the demo server's state (" + failure.what()
                + "); move it away to start afresh";
        return nullptr;
    }
    return store;
}

// Writes the list it is given, not `readers_`, so callers can save an edited copy before adopting
// it. They already hold `mutex_`, which is not recursive, so locking it here would deadlock.
bool ReaderStore::save(const std::vector<DemoReader>& readers) const
{
    json list = json::array();
    for (const auto& reader : readers) list.push_back(toJSON(reader));
    const json state = {{"readers", list}};
    // The replace handler swaps invalid UTF-8 for U+FFFD; by default dump() would throw on it.
    return ns::writeFileAtomically(path_, state.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

// Finds or registers the reader, then both cases share the same tail: set the token, apply the
// gender, save, swap.
std::optional<DemoReader> ReaderStore::loginDevice(const std::string& uuid, const std::string& gender,
                                                   const std::vector<std::string>& shelfBooks, int64_t now)
{
    const std::string token = newToken();
    if (token.empty()) return std::nullopt;

    std::lock_guard lock(mutex_);
    std::vector<DemoReader> readers = readers_;
    auto found = std::find_if(readers.begin(), readers.end(), [&](const DemoReader& r) { return r.uuid == uuid; });
    if (found == readers.end()) {
        DemoReader reader;
        reader.readerId = std::to_string(nextReaderId(readers));
        reader.uuid = uuid;
        // The first reader gets id "10000001", account "fv10000001" and shelf id "100000011", the
        // reader's id with a 1 appended.
        reader.account = "fv" + reader.readerId;
        reader.userCode = randomHex(8);
        reader.gender = "0";
        reader.readerName = "书友" + reader.readerId;
        DemoShelf shelf{reader.readerId + "1", kDefaultShelfName, "1", kShelfBookLimit, {}};
        for (const auto& bookId : shelfBooks) shelf.books.push_back({bookId, now, "", 0});
        reader.shelves.push_back(std::move(shelf));
        readers.push_back(std::move(reader));
        // push_back may have moved the elements, which invalidates `found`, so it is pointed at
        // the new last entry.
        found = readers.end() - 1;
    }
    found->loginToken = token;
    if (gender == "1" || gender == "2") found->gender = gender;
    // Copied while `found` still points into the working list, which is moved into `readers_`
    // below.
    DemoReader result = *found;
    if (!save(readers)) {
        std::fprintf(stderr, "folvane-server: cannot save %s\n", path_.string().c_str());
        return std::nullopt;
    }
    readers_ = std::move(readers);
    return result;
}

std::optional<DemoReader> ReaderStore::registerReader(const std::function<void(DemoReader&)>& fill,
                                                      const std::vector<std::string>& shelfBooks, int64_t now)
{
    const std::string token = newToken();
    if (token.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    std::vector<DemoReader> readers = readers_;
    DemoReader reader;
    reader.readerId = std::to_string(nextReaderId(readers));
    reader.account = "fv" + reader.readerId;
    reader.userCode = randomHex(8);
    reader.gender = "0";
    reader.readerName = "书友" + reader.readerId;
    reader.loginToken = token;
    DemoShelf shelf{reader.readerId + "1", kDefaultShelfName, "1", kShelfBookLimit, {}};
    for (const auto& bookId : shelfBooks) shelf.books.push_back({bookId, now, "", 0});
    reader.shelves.push_back(std::move(shelf));
    // Runs after the defaults, so it can override any of them, and under the lock, so it must not
    // call a store method that locks, such as findReader(). setPassword() takes no lock and can be
    // used here.
    fill(reader);
    readers.push_back(reader);
    if (!save(readers)) {
        std::fprintf(stderr, "folvane-server: cannot save %s\n", path_.string().c_str());
        return std::nullopt;
    }
    readers_ = std::move(readers);
    return reader;
}

// `match` runs under the lock, in list order, and must not call back into locking methods. An
// empty result stands for no match, a failed save or no token alike.
std::optional<DemoReader> ReaderStore::loginReader(const std::function<bool(const DemoReader&)>& match)
{
    const std::string token = newToken();
    if (token.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    std::vector<DemoReader> readers = readers_;
    const auto found = std::find_if(readers.begin(), readers.end(), match);
    if (found == readers.end()) return std::nullopt;
    found->loginToken = token;
    DemoReader result = *found;
    if (!save(readers)) {
        std::fprintf(stderr, "folvane-server: cannot save %s\n", path_.string().c_str());
        return std::nullopt;
    }
    readers_ = std::move(readers);
    return result;
}

// `match` sees the live entries under the lock, so it must neither keep the reference nor call a
// locking method.
std::optional<DemoReader> ReaderStore::findReader(const std::function<bool(const DemoReader&)>& match) const
{
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(readers_.begin(), readers_.end(), match);
    if (found == readers_.end()) return std::nullopt;
    return *found;
}

std::string ReaderStore::newSalt()
{
    // 16 bytes give 32 hex digits, so a salt never contains the ':' that passwordDigest() puts
    // after it.
    return randomHex(16);
}

// Draws a 64-bit random seed and lets tokenOfForm() shape it; empty when the random source fails.
// It reads only an atomic and not the list, so it works with or without the lock held.
std::string ReaderStore::newToken() const
{
    std::uint64_t seed = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) return {};
    return tokenOfForm(tokenForm_, seed);
}

std::string ReaderStore::rotatedToken() const
{
    std::uint64_t seed = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) return {};
    // setRotationForm() stores the form before it raises the flag, so a thread that sees the flag
    // also sees the form. Swapping those two stores would let the default form slip out.
    return tokenOfForm(hasRotationForm_ ? rotationForm_.load() : tokenForm_.load(), seed);
}

// Hashes salt, ':' and password in that order into 64 lowercase hex digits. Changing the order,
// the separator or the case would stop every stored digest from matching.
std::string ReaderStore::passwordDigest(const std::string& salt, const std::string& password)
{
    const std::string input = salt + ":" + password;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

bool ReaderStore::passwordMatches(const DemoReader& reader, const std::string& password)
{
    // A reader without a password is turned away before any hashing, whatever was typed, even an
    // empty password.
    if (reader.passwordDigest.empty() || reader.passwordSalt.empty()) return false;
    return passwordDigest(reader.passwordSalt, password) == reader.passwordDigest;
}

// Changes only the reader passed in; to be kept, it has to run on the reader handed to a `fill` or
// `change` callback. The salt is new each time, so setting the same password again gives a
// different digest.
void ReaderStore::setPassword(DemoReader& reader, const std::string& password)
{
    reader.passwordSalt = newSalt();
    reader.passwordDigest = passwordDigest(reader.passwordSalt, password);
}

std::optional<DemoReader> ReaderStore::authenticate(const std::string& account, const std::string& loginToken) const
{
    // Empty input is refused up front, so it can never equal an empty stored field.
    if (account.empty() || loginToken.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    for (const auto& reader : readers_)
        if (reader.account == account) {
            if (reader.loginToken == loginToken) return reader;
            // The first reader with this account decides: a wrong token ends the search.
            return std::nullopt;
        }
    return std::nullopt;
}

std::optional<DemoReader> ReaderStore::reader(const std::string& readerId) const
{
    if (readerId.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    for (const auto& reader : readers_)
        if (reader.readerId == readerId) return reader;
    return std::nullopt;
}

// Looks up, edits, saves and swaps under one lock, so concurrent changes cannot overwrite each
// other. `change` must therefore not call a store method that locks.
ReaderStore::Change ReaderStore::changeReader(const std::string& readerId,
                                              const std::function<bool(DemoReader&)>& change)
{
    std::lock_guard lock(mutex_);
    std::vector<DemoReader> readers = readers_;
    const auto found =
        std::find_if(readers.begin(), readers.end(), [&](const DemoReader& r) { return r.readerId == readerId; });
    if (found == readers.end()) return Change::UnknownReader;
    // `change` may already have edited the entry before refusing; those edits vanish with the
    // copied list.
    if (!change(*found)) return Change::Refused;
    if (!save(readers)) {
        std::fprintf(stderr, "folvane-server: cannot save %s\n", path_.string().c_str());
        return Change::NotSaved;
    }
    readers_ = std::move(readers);
    return Change::Saved;
}

size_t ReaderStore::readerCount() const
{
    std::lock_guard lock(mutex_);
    return readers_.size();
}

// The pointer leads into `reader.shelves`, so adding or removing shelves, or the end of the reader
// itself, makes it invalid. To change a stored shelf, call this on the reader that changeReader()
// hands to its callback.
DemoShelf* findShelf(DemoReader& reader, const std::string& shelfId)
{
    const auto found = std::find_if(reader.shelves.begin(), reader.shelves.end(),
                                    [&](const DemoShelf& shelf) { return shelf.shelfId == shelfId; });
    return found == reader.shelves.end() ? nullptr : &*found;
}

} // namespace server
