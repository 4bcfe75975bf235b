#pragma once
// The app's private plist store: flags and counters that must outlive the change
// of account (which wipes the system user defaults). One property-list dictionary
// in <caches>/TJUserDefaults/tjUserDefaults.plist, loaded once into memory and
// rewritten whole, atomically, on every change. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

class TJUserDefaults {
public:
    // Every key the app keeps here.
    static constexpr std::string_view kOldAppVersion = "old_app_version";
    static constexpr std::string_view kGradeNumber = "gradeNumber";
    static constexpr std::string_view kReadGiudeCompleted = "readGiudeCompleted";
    static constexpr std::string_view kFindGiudeCompleted = "findGiudeCompleted";
    static constexpr std::string_view kFirstINTask = "firstINTask";
    static constexpr std::string_view kShareUrl = "share_url";
    static constexpr std::string_view kShareUrlToWXSceneTimeline = "share_url_to_WXSceneTimeline";
    static constexpr std::string_view kSaveNetworkMode = "kSaveNetworkMode";
    static constexpr std::string_view kBookShelfRecommendOpenFlag = "kBookShelfRecommendOpenFlag";
    // "<table>_create_version": the bundle version that created a table.
    static std::string createVersionKey(std::string_view tableName);

    static constexpr std::string_view kDirectoryName = "TJUserDefaults";
    static constexpr std::string_view kFileName = "tjUserDefaults.plist";

    static TJUserDefaults& shareInstance();
    // Loads the store again from the current caches folder, dropping what memory
    // holds (tests call it after switching the data root; references stay valid).
    static void resetShareInstance();

    // No value removes the key; a value with no plist form (a null inside) is
    // ignored. The file is rewritten; a failed write is not reported and memory
    // keeps the new value.
    void tj_setValue(const std::optional<nlohmann::json>& value, std::string_view key);
    std::optional<nlohmann::json> tj_valueForKey(std::string_view key) const;
    void tj_setInteger(std::int64_t value, std::string_view key);
    std::int64_t tj_integerForKey(std::string_view key) const; // 0 when absent
    void tj_setDouble(double value, std::string_view key);
    double tj_doubleForKey(std::string_view key) const; // 0.0 when absent
    void tj_setBool(bool value, std::string_view key);
    bool tj_boolForKey(std::string_view key) const; // NO when absent
    // Removes the file and empties the store.
    void deleteFile();

    const std::filesystem::path& filePath() const { kMainQueue.check(); return m_filePath; }

private:
    TJUserDefaults();
    void load();
    void save() const;

    nlohmann::json m_dict = nlohmann::json::object();
    std::filesystem::path m_filePath;
    static constexpr ns::MainQueueChecker kMainQueue{"TJUserDefaults"};
};
