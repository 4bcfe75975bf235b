/*
 * Saves texts in the on-disk cache under string keys and checks what a later read gives back. A
 * read answers with an optional: nullopt stands for no usable text, which is not the same as a
 * stored empty text. Some tests write into the cache folder directly or look for its files, so
 * folder and file names are part of what is checked, along with the return values.
 */
#include "core/store/TJCache.h"

#include "platform/foundation/Sandbox.h"
#include "tests/support/FolvaneTest.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

class TJCacheTest : public test::FolvaneTest {};

TEST_F(TJCacheTest, StoresTheTextByteForByteUnderItsKey)
{
    EXPECT_EQ(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRankingClickKey), std::nullopt);

    const std::string text = R"({"list":[{"book_name":"第一本","n":1}],"x":null})";
    ASSERT_TRUE(TJCache::tj_cacheJSONString(text, TJCache::kTJCacheForRankingClickKey));
    EXPECT_EQ(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRankingClickKey), text);
    EXPECT_TRUE(fs::exists(ns::Sandbox::cachesDirectory() / "TJCacheJSON" / "kTJCacheForRankingClickKey.txt"));
    // Keys do not share files.
    EXPECT_EQ(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRankingFavorKey), std::nullopt);

    // The next answer replaces the file; the text is not checked as JSON.
    ASSERT_TRUE(TJCache::tj_cacheJSONString("not json {", TJCache::kTJCacheForRankingClickKey));
    EXPECT_EQ(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRankingClickKey), "not json {");
    // An empty text is a real entry: reading it gives an empty string, not the nullopt of a key
    // without a file.
    ASSERT_TRUE(TJCache::tj_cacheJSONString("", TJCache::kTJCacheForRankingClickKey));
    EXPECT_EQ(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRankingClickKey), "");
}

TEST_F(TJCacheTest, AFileThatIsNotUTF8ReadsAsNothing)
{
    ASSERT_TRUE(TJCache::tj_cacheJSONString("{}", TJCache::kTJCacheForRecommendMaleKey));
    // The save above made the folder, which an ofstream cannot do itself. The byte FF occurs
    // nowhere in valid UTF-8.
    std::ofstream(TJCache::cacheDirectory() / "kTJCacheForRecommendMaleKey.txt", std::ios::binary | std::ios::trunc)
        << "{\"a\":\"\xFF\"}";
    EXPECT_EQ(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRecommendMaleKey), std::nullopt);
}

TEST_F(TJCacheTest, KeysThatAreNotPlainIdsAreRefused)
{
    for (std::string_view key : {"", "../escape", "a/b", "/abs", "a b", ".."}) {
        EXPECT_FALSE(TJCache::tj_cacheJSONString("{}", key)) << key;
        EXPECT_EQ(TJCache::tj_JSONStringForCacheKey(key), std::nullopt) << key;
    }
    EXPECT_FALSE(fs::exists(ns::Sandbox::cachesDirectory() / "escape.txt"));
    // A refused key must be turned down before the folder is made, so six refused saves leave no
    // folder.
    EXPECT_FALSE(fs::exists(TJCache::cacheDirectory()));
}

TEST_F(TJCacheTest, AFolderThatCannotBeMadeFailsAndLeavesNothing)
{
    // A plain file where the folder belongs.
    std::ofstream(TJCache::cacheDirectory()) << "in the way";
    EXPECT_FALSE(TJCache::tj_cacheJSONString("{}", TJCache::kTJCacheForRecommendTRKey));
    EXPECT_EQ(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRecommendTRKey), std::nullopt);
    EXPECT_TRUE(fs::is_regular_file(TJCache::cacheDirectory()));
}

} // namespace
