#pragma once
// The demo server's own state: the readers registered by device identifier, with their
// login tokens and shelves, kept in one JSON file under the server's data folder and
// rewritten atomically (owner-only) after every change. Internally locked: the server's
// handler threads call it at once.
#include "server/TokenForm.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct DemoShelfBook {
    std::string bookId;
    int64_t modTime = 0; // seconds since 1970 when the entry last changed
    std::string lastReadChapterId;
    int64_t lastReadChapterUpdateTime = 0;
};

struct DemoShelf {
    std::string shelfId;
    std::string shelfName;
    std::string shelfIndex;
    std::string bookLimit;
    std::vector<DemoShelfBook> books;
};

struct DemoReader {
    std::string readerId;
    std::string uuid;
    std::string account;
    std::string loginToken;
    std::string userCode;
    std::string gender; // "1" boy, "2" girl, "0" not given
    std::string readerName;
    std::vector<std::string> categoryPrefer; // preferred category_index values, in the reader's order
    std::vector<DemoShelf> shelves;
    // An account a reader can log into: a phone number or an e-mail address, with a
    // password kept only as a salted digest (empty for a device reader without one).
    std::string phone;
    std::string email;
    std::string passwordSalt;
    std::string passwordDigest;
    // The QQ or WeChat open id the reader registered with (empty when none).
    std::string oauthType;
    std::string oauthOpenId;
    // QQ and WeChat open ids bound later from the profile ("qq" or "weixin" to the id).
    std::map<std::string, std::string> oauthBinds;
    // The profile: whether the reader chose a nickname, and the uploaded avatar's
    // version (0: none uploaded; the picture lives in the server's data folder).
    bool nameChosen = false;
    int64_t avatarVersion = 0;
    // Tasks: experience earned, the basic tasks whose bonus was claimed, the day
    // (days since 1970) each daily task's bonus was last claimed, and whether the app
    // link was shared to the timeline.
    int64_t expValue = 0;
    std::vector<int64_t> personalBonuses;
    std::map<std::string, int64_t> dailyBonusDays;
    bool sharedTimeline = false;
};

// The reader's shelf of that id; null when the reader has none.
DemoShelf* findShelf(DemoReader& reader, const std::string& shelfId);

class ReaderStore {
    struct OpenKey { // only open() makes stores
        explicit OpenKey() = default;
    };

public:
    ReaderStore(OpenKey, std::filesystem::path path) : path_(std::move(path)) {}

    static constexpr const char* kFileName = "readers.json";
    static constexpr const char* kDefaultShelfName = "我的书架";
    static constexpr const char* kShelfBookLimit = "50";

    // Opens the state kept in `dataDirectory` (made owner-only when missing). Nothing,
    // with a message naming the file, when the folder cannot be made or the file exists
    // but is not this store's JSON; the file is then left as it is.
    static std::unique_ptr<ReaderStore> open(const std::filesystem::path& dataDirectory, std::string& error);

    // Logs in the device reader of `uuid` with a fresh login token, registering it first
    // when the identifier is new: a new reader gets one shelf holding `shelfBooks`.
    // `gender` "1" or "2" replaces the reader's gender; anything else keeps it. Nothing
    // when the state could not be saved (the stored state and the memory stay as before).
    std::optional<DemoReader> loginDevice(const std::string& uuid, const std::string& gender,
                                          const std::vector<std::string>& shelfBooks, int64_t now);

    // Registers a new reader, filled by `fill` (its id, account, user code, token, name
    // and one shelf of `shelfBooks` are given first), and logs it in. Nothing when the
    // state could not be saved.
    std::optional<DemoReader> registerReader(const std::function<void(DemoReader&)>& fill,
                                             const std::vector<std::string>& shelfBooks, int64_t now);
    // The first reader that `match` accepts, logged in with a fresh login token (every
    // earlier token of it goes stale); nothing when none matches or the state could not
    // be saved.
    std::optional<DemoReader> loginReader(const std::function<bool(const DemoReader&)>& match);
    // The first reader that `match` accepts, or nothing.
    std::optional<DemoReader> findReader(const std::function<bool(const DemoReader&)>& match) const;

    // A fresh random salt, and the hex SHA-256 digest of salt and password.
    static std::string newSalt();
    static std::string passwordDigest(const std::string& salt, const std::string& password);
    // True when `password` is the reader's (a reader without a password has none).
    static bool passwordMatches(const DemoReader& reader, const std::string& password);
    // Keeps `password` as a new salted digest.
    static void setPassword(DemoReader& reader, const std::string& password);
    // A fresh login token, in the store's token form.
    std::string newToken() const;
    // A fresh login token for a profile answer that hands out a new one: in the
    // rotation's form when one is set, else in the store's token form.
    std::string rotatedToken() const;
    // The form of the login tokens the store issues (hex unless set), and whether a
    // profile answer hands out a new one each time (the old one retired at once), as a
    // server may.
    void setTokenForm(TokenForm form) { tokenForm_ = form; }
    TokenForm tokenForm() const { return tokenForm_; }
    void setRotatesTokens(bool rotates) { rotatesTokens_ = rotates; }
    bool rotatesTokens() const { return rotatesTokens_ || hasRotationForm_; }
    // Profile answers hand out tokens of `form` (rotating, the old one retired at
    // once), whatever form the logins issue: a server that changes its tokens' form.
    void setRotationForm(TokenForm form)
    {
        rotationForm_ = form;
        hasRotationForm_ = true;
    }

    // The reader whose account and token these are; nothing for an empty or stale token.
    std::optional<DemoReader> authenticate(const std::string& account, const std::string& loginToken) const;

    // The reader with this id, or nothing.
    std::optional<DemoReader> reader(const std::string& readerId) const;

    enum class Change {
        Saved,         // the change was kept and the state saved
        Refused,       // the change said no: nothing changed
        NotSaved,      // the state could not be saved: the stored state and the memory stay as before
        UnknownReader, // no reader has this id
    };
    // Runs `change` under the store's lock on a copy of the reader `readerId`; when it
    // returns true the copy replaces the reader and the whole state is saved atomically.
    Change changeReader(const std::string& readerId, const std::function<bool(DemoReader&)>& change);

    size_t readerCount() const;
    std::filesystem::path path() const { return path_; }

private:
    bool save(const std::vector<DemoReader>& readers) const;

    std::filesystem::path path_;
    std::atomic<TokenForm> tokenForm_ = TokenForm::Hex;
    std::atomic<bool> rotatesTokens_ = false;
    std::atomic<TokenForm> rotationForm_ = TokenForm::Hex;
    std::atomic<bool> hasRotationForm_ = false;
    mutable std::mutex mutex_;
    std::vector<DemoReader> readers_;
};

} // namespace server
