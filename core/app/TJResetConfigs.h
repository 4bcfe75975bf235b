#pragma once
// The start-up version migration: compares the bundle version of the previous start
// (the plist store's "old_app_version") with fixed thresholds, resets or clears what
// each threshold names, then records the current version. A first start (no stored
// version) runs no threshold step. Versions are compared field by field as numbers.
// Runs once per start, on the main thread, right after the tables are created.
#include <optional>
#include <string>
#include <string_view>

class TJResetConfigs {
public:
    // Below this the reader's one-time guide shows again.
    static constexpr std::string_view kReadGuideVersion = "1.1.94";
    // A message table created below this is filled again from the first message.
    static constexpr std::string_view kMessageTableVersion = "1.1.3";
    // Below this every chapter file is dropped (and the rows' cached flags cleared).
    static constexpr std::string_view kChapterFilesVersion = "1.2.3";
    // Below this every chapter row is made valid again.
    static constexpr std::string_view kChapterValidVersion = "1.2.5";
    // The record class whose table is the message table.
    static constexpr std::string_view kMessageModelClassName = "QMMessageListModel";

    static void resetConfigs();
    // YES when the stored "old_app_version" is the current bundle version's text; NO
    // when none is stored.
    static bool newVersionEqualToOldVersion();

    // The stored version of the previous start, when it is a text.
    static std::optional<std::string> oldAppVersion();
};
