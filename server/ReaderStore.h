#pragma once
// The demo server's own state: the readers registered by device identifier, with their
// login tokens and shelves, kept in one JSON file under the server's data folder and
// rewritten atomically (owner-only) after every change. Internally locked: the server's
// handler threads call it at once.
#include <cstdint>
#include <filesystem>
#include <functional>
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
};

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
    mutable std::mutex mutex_;
    std::vector<DemoReader> readers_;
};

} // namespace server
