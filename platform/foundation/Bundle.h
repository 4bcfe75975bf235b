#pragma once
// The app bundle: version, identifier and the resources folder that holds what the
// app loads by name. Main queue only (the values are read often and set at start-up).
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

class Bundle {
public:
    static Bundle& main();

    const std::string& version() const { return m_version; }       // the bundle version text
    const std::string& identifier() const { return m_identifier; }
    const std::filesystem::path& resourcesPath() const { return m_resourcesPath; }
    void setResourcesPath(std::filesystem::path path) { m_resourcesPath = std::move(path); }
    void setVersion(std::string version) { m_version = std::move(version); } // tests of the migration

    // resources/plist/<name>.plist read as JSON (dictionaries, arrays, texts, numbers,
    // booleans, data as binary); nothing when it is missing or unreadable.
    std::optional<nlohmann::json> plistResource(std::string_view name) const;

private:
    Bundle();
    std::string m_version;
    std::string m_identifier;
    std::filesystem::path m_resourcesPath;
};

} // namespace ns
