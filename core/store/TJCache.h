#pragma once
// The last JSON answer of a few book-store pages, kept as UTF-8 text files so the
// pages can draw at once from the previous answer and then refresh: one file
// <caches>/TJCacheJSON/<key>.txt per cache key. The text is not checked as JSON here;
// the caller parses it. The files survive the change of account. A key becomes a file
// name only when it is a plain id (all keys below are); any other key is refused.
// No state; safe from any thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class TJCache {
public:
    static constexpr std::string_view kDirectoryName = "TJCacheJSON";

    // The keys in use: the book store's channel pages and ranking previews.
    static constexpr std::string_view kTJCacheForRecommendPreferKey = "kTJCacheForRecommendPreferKey";
    static constexpr std::string_view kTJCacheForRecommendMaleKey = "kTJCacheForRecommendMaleKey";
    static constexpr std::string_view kTJCacheForRecommendTRKey = "kTJCacheForRecommendTRKey";
    static constexpr std::string_view kTJCacheForRankingClickKey = "kTJCacheForRankingClickKey";
    static constexpr std::string_view kTJCacheForRankingFavorKey = "kTJCacheForRankingFavorKey";
    static constexpr std::string_view kTJCacheForRankingRecommendKey = "kTJCacheForRankingRecommendKey";
    static constexpr std::string_view kTJCacheForRankingSubscribeKey = "kTJCacheForRankingSubscribeKey";
    static constexpr std::string_view kTJCacheForRankingYPKey = "kTJCacheForRankingYPKey";
    static constexpr std::string_view kTJCacheForRankingTCKey = "kTJCacheForRankingTCKey";

    // <caches>/TJCacheJSON.
    static std::filesystem::path cacheDirectory();

    // Writes the text atomically, replacing the key's earlier file. False when the key
    // is not a plain id, the folder cannot be made or the write failed.
    static bool tj_cacheJSONString(std::string_view jsonString, std::string_view cacheKey);
    // The stored text byte for byte, or nothing (never written, not UTF-8, refused key).
    static std::optional<std::string> tj_JSONStringForCacheKey(std::string_view cacheKey);
};
