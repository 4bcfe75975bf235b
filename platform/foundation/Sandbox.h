#pragma once
// The app's one data root and the folders under it, plus whole-file reads and
// atomic writes. Every file the app keeps lives under the data root.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

class Sandbox {
public:
    // Sets the data root (created owner-only when missing). Until set, the root is
    // $FOLVANE_DATA or ~/.local/share/folvane; an empty path goes back to that default.
    // The folders below are made owner-only (0700) when first asked for.
    static void setDataRoot(const std::filesystem::path& root);
    static std::filesystem::path dataRoot();
    static std::filesystem::path cachesDirectory();      // <root>/Library/Caches
    static std::filesystem::path preferencesDirectory(); // <root>/Library/Preferences
    static std::filesystem::path keychainDirectory();    // <root>/Keychain
    // Removes the temporary files that writeFileAtomically leaves when its process is
    // killed before the rename: files under the data root (links not followed) named
    // as it names them. For the start-up, before this process writes anything.
    static void removeStaleTemporaryFiles();
    // What a program that keeps its files under a data root does first, before it reads
    // or writes any: takes `root` as the data root (empty: the default one) and removes
    // what atomic writes of an earlier run, killed before their rename, left there.
    static void openDataRoot(const std::filesystem::path& root);
};

// Makes `path` and any missing parents, each new one owner-only (0700); an existing
// folder keeps its mode. True when `path` is a folder afterwards.
[[nodiscard]] bool createPrivateDirectories(const std::filesystem::path& path);

// Writes a temporary file beside `path`, then renames it over `path`, so a reader
// sees the old file or the new one, never a half-written one; the data reaches the
// disk (fsync) before the rename. The file gets `perms`. Missing parent folders are
// created owner-only. Returns false (and leaves any old file) on failure.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                       std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                                                      std::filesystem::perms::owner_write);

// Test hook: called at the steps of every atomic write so that a test can stop the
// process there: Created (temporary file made, empty), Written (bytes written, not
// yet on disk), Synced (on disk, not yet renamed), Renamed (the new file in place).
// Unset in the app; set it only while no write runs.
enum class AtomicWriteStep { Created, Written, Synced, Renamed };
using AtomicWriteHook = std::function<void(AtomicWriteStep step, const std::filesystem::path& path)>;
void setAtomicWriteHook(AtomicWriteHook hook);

// The whole file, or nothing when it is missing or unreadable.
std::optional<std::string> readFile(const std::filesystem::path& path);

} // namespace ns
