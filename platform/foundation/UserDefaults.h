#pragma once
// The system user defaults: one domain of keys and property-list values, kept in
// memory and saved as the plist <root>/Library/Preferences/<bundle identifier>.plist.
// Writes change memory at once. They reach the file on synchronize(), or by the later
// save: a change schedules one save on the main run loop kSaveDelay seconds later
// (changes made before it runs share it). The app also synchronizes when it goes to
// the background and when it ends. Safe from any thread.
#include "platform/foundation/Clock.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class Timer;

class UserDefaults {
public:
    using Data = nlohmann::json::binary_t::container_type;

    // How long after a change the later save runs.
    static constexpr TimeInterval kSaveDelay = 1.0;

    static UserDefaults& standard();
    // Drops what memory holds and loads the domain again from the file under the
    // current data root (tests call it after switching the root; references to
    // standard() stay valid).
    static void resetStandard();

    // Absent keys and values of another kind read as NO, 0 and 0.0 (numbers, bools
    // and numeric texts convert into each other).
    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const; // a text value only
    std::optional<Data> dataForKey(std::string_view key) const;          // a data value only
    std::optional<nlohmann::json> objectForKey(std::string_view key) const;

    void setBool(bool value, std::string_view key);
    void setInteger(std::int64_t value, std::string_view key);
    void setDouble(double value, std::string_view key);
    void setString(std::string_view value, std::string_view key);
    void setData(Data value, std::string_view key);
    // Nothing (or a JSON null) removes the key. A value that is no property list
    // (a null inside it) is refused: false, and the key keeps its old value.
    bool setObject(const std::optional<nlohmann::json>& value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    nlohmann::json dictionaryRepresentation() const; // every key and value, as an object
    std::vector<std::string> allKeys() const;
    void removeAllObjects();

    // Writes the domain to its file atomically when it changed since the last
    // write; false when that write failed (memory keeps the values).
    bool synchronize();
    // Starts that write on a background thread and returns at once: the change is on
    // the disk moments later, and the caller (the main thread, mid-frame) never waits
    // on the disk. Writes keep their order; synchronize() waits for one under way, and
    // a reload for every one asked before it.
    void synchronizeInBackground();

    std::filesystem::path filePath() const;
    // True while a change waits for the later save.
    bool hasPendingSave() const;

private:
    UserDefaults();
    void load();
    void store(std::string_view key, nlohmann::json value);
    // Marks the domain changed and schedules the later save unless one is scheduled.
    // Called with m_mutex held.
    void changed();

    // Held while a write goes to the file (one at a time, in order), never while
    // memory is read or changed.
    std::mutex m_fileMutex;
    mutable std::mutex m_mutex;
    std::filesystem::path m_path;
    nlohmann::json m_values = nlohmann::json::object();
    bool m_dirty = false;
    // Counts the changes: a change made while a write is under way waits for the next.
    std::uint64_t m_version = 0;
    std::shared_ptr<Timer> m_saveTimer;
};

} // namespace ns
