#pragma once
// Keyed archives: one JSON value (objects, arrays, texts, numbers, bools, null and
// binary data) kept in a file of the app's own format, a header line then CBOR.
// A missing, truncated or foreign file reads as nothing; nothing here throws.
// Safe from any thread (no state).
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

class KeyedArchive {
public:
    // The header that starts every archive.
    static constexpr std::string_view kMagic = "folvane-keyed-archive 1\n";

    // The archive's bytes.
    static std::string archivedData(const nlohmann::json& root);
    // The value in `bytes`, or nothing when they are not a whole archive of ours.
    static std::optional<nlohmann::json> unarchiveObject(std::string_view bytes);

    // Writes the archive atomically, owner-only; false when the write failed.
    [[nodiscard]] static bool archiveRootObject(const nlohmann::json& root, const std::filesystem::path& path);
    static std::optional<nlohmann::json> unarchiveObjectWithFile(const std::filesystem::path& path);
};

} // namespace ns
