#pragma once
// Flags and numbers in the system user defaults, under a plain key or under the key
// "<append>_<key>" ("buy" and book 100 give "buy_100"). The "cache" operations write
// and synchronize at once; reads and removals only touch memory. No state of its
// own; safe from any thread (the user defaults lock themselves).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

class TJCacheFlag {
public:
    // The keys of the system user defaults, so that every screen agrees on them.
    // The change of account removes every key of the domain.
    static constexpr std::string_view kIsFirstIn = "isFirstIn";
    static constexpr std::string_view kTabBarLastItemDidClicked = "tabBar_last_item_did_clicked";
    static constexpr std::string_view kMySettingUpdate = "kMySettingUpdate";
    static constexpr std::string_view kHaveNewMessage = "have_new_message";
    static constexpr std::string_view kMaxMessageLastId = "max_message_last_id";
    static constexpr std::string_view kBookshelfCarouselUpdateDate = "bookshlf_carousel_update_date";
    static constexpr std::string_view kBookshelfRecommendUpdateDate = "bookshlf_recommend_update_date";
    // Append parts, joined with a book id: "buy_<book id>", "kBookReadLastTime_<book id>".
    static constexpr std::string_view kBuyAppend = "buy";
    static constexpr std::string_view kBookReadLastTimeAppend = "kBookReadLastTime";
    // "bookshlf_list_update_date_<shelf id>".
    static std::string bookshelfListUpdateDateKey(std::string_view shelfId);

    // "<append>_<key>".
    static std::string joinedKey(std::string_view append, std::string_view key);

    static void tj_removeValueForKey(std::string_view key);
    static void tj_removerValueForAppend(std::string_view append, std::string_view key);

    static void tj_cacheBool(bool value, std::string_view key);
    static bool tj_boolForKey(std::string_view key); // NO when absent
    static void tj_cacheInteger(std::int64_t value, std::string_view key);
    static std::int64_t tj_integerForKey(std::string_view key); // 0 when absent
    static void tj_cacheDouble(double value, std::string_view key);
    static double tj_doubleForKey(std::string_view key); // 0.0 when absent
    // No value removes the key; a value that is no property list is not stored.
    static void tj_cacheValue(const std::optional<nlohmann::json>& value, std::string_view key);
    static std::optional<nlohmann::json> tj_valueForKey(std::string_view key);

    static void tj_cacheBool(bool value, std::string_view append, std::string_view key);
    static bool tj_boolForAppend(std::string_view append, std::string_view key);
    static void tj_cacheInteger(std::int64_t value, std::string_view append, std::string_view key);
    static std::int64_t tj_integerForAppend(std::string_view append, std::string_view key);
    static void tj_cacheDouble(double value, std::string_view append, std::string_view key);
    static double tj_doubleForAppend(std::string_view append, std::string_view key);
    static void tj_cacheValue(const std::optional<nlohmann::json>& value, std::string_view append, std::string_view key);
    static std::optional<nlohmann::json> tj_valueForAppend(std::string_view append, std::string_view key);
};
