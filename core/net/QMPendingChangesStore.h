#pragma once
// The app's record of what the server may still do with a reader's money: the notes of
// the state changes whose outcome is not known (QMPendingChanges) and the casts kept for
// the support records' read-backs (QMSupportCasts). It is no reader's data or setting,
// so the change of account's wipe leaves it: a change made before a login (to another
// account, or the same one again, or after a password reset) is still held, read back
// with its own login and told to its maker. One JSON object in a file of its own under
// the data root, rewritten whole and atomically on each change and read from the file at
// each call (nothing is held in memory, so it follows the data root).
//
// A file that is not a JSON object reads as damaged: every entry then reads as a text, no
// list, which its readers take as an entry they cannot read (the casts it could bear on
// are not known, never made). Safe from any thread.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

class QMPendingChangesStore {
public:
    static constexpr std::string_view kDirectoryName = "PendingChanges";
    static constexpr std::string_view kFileName = "pending_changes.json";
    // Its entries: the notes of changes, and the kept casts. An earlier version kept them
    // in the user defaults under the same keys.
    static constexpr std::string_view kChangesKey = "state_changes_pending";
    static constexpr std::string_view kCastsKey = "support_casts";
    // What a damaged file's entries read as.
    static constexpr std::string_view kUnreadable = "unreadable";

    // <data root>/Library/PendingChanges/pending_changes.json
    static std::filesystem::path filePath();

    // The entry under `key`; nothing when the file or the key is missing.
    static std::optional<nlohmann::json> valueForKey(std::string_view key);
    // No value removes the key. A damaged file's other entries are written as unreadable,
    // so that what they may have held stays not known. A failed write leaves the file as
    // it was.
    static void setValue(const std::optional<nlohmann::json>& value, std::string_view key);

    // Moves what an earlier version kept in the user defaults under the two keys into the store,
    // once: an entry the store lacks is taken as it stands, two lists are joined (an entry
    // already held is not taken twice), else the store's own stays; then the keys leave
    // the user defaults. For the start, and before the change of account's wipe.
    static void moveFromDefaults();
};
