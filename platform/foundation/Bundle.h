#pragma once
// The app bundle: version, identifier and the resources folder that holds what the
// app loads by name. Main queue only (the values are read often and set at start-up).
#include "platform/foundation/MainQueueChecker.h"
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

class Bundle {
public:
    static Bundle& main();

    const std::string& version() const { kMainQueue.check(); return m_version; }       // the bundle version text
    const std::string& identifier() const { kMainQueue.check(); return m_identifier; }
    const std::filesystem::path& resourcesPath() const { kMainQueue.check(); return m_resourcesPath; }
    void setResourcesPath(std::filesystem::path path) { kMainQueue.check(); m_resourcesPath = std::move(path); }
    void setVersion(std::string version) { kMainQueue.check(); m_version = std::move(version); } // tests of the migration

    // The information dictionary's entries: "CFBundleVersion" (the version),
    // "CFBundleIdentifier" and "DTPlatformVersion" (the platform version the app was
    // built for); nothing for any other key.
    static constexpr const char* kPlatformVersionKey = "DTPlatformVersion";
    static constexpr const char* kDefaultPlatformVersion = "9.3";
    std::optional<std::string> objectForInfoDictionaryKey(std::string_view key) const;
    void setPlatformVersion(std::string version) { kMainQueue.check(); m_platformVersion = std::move(version); } // tests

    // resources/plist/<name>.plist read as JSON (dictionaries, arrays, texts, numbers,
    // booleans, data as binary); nothing when it is missing or unreadable.
    std::optional<nlohmann::json> plistResource(std::string_view name) const;

private:
    Bundle();
    std::string m_version;
    std::string m_identifier;
    std::string m_platformVersion = kDefaultPlatformVersion;
    std::filesystem::path m_resourcesPath;
    static constexpr ns::MainQueueChecker kMainQueue{"Bundle"};
};

} // namespace ns
