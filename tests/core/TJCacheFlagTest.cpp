/*
 * Checks that flags, numbers and JSON values cached through TJCacheFlag land in the standard user
 * defaults, under a plain key or under an append part and an id joined by an underscore. The tests
 * cache a value, call restart() to drop the loaded defaults, and read it back, so the answer has
 * to come from the file. The last test empties those defaults and checks that the separate
 * TJUserDefaults store keeps its values.
 */
#include "core/TJCacheFlag.h"

#include "core/TJUserDefaults.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

class TJCacheFlagTest : public ::testing::Test {
protected:
    // A new process: the system user defaults are read again from their file.
    static ns::UserDefaults& restart()
    {
        ns::UserDefaults::resetStandard();
        return ns::UserDefaults::standard();
    }

    test::TempSandbox sandbox;
};

TEST_F(TJCacheFlagTest, TheAppendPartComesFirst)
{
    // The order is value, append part, id. The last two are both text, so swapping them would
    // still compile and build 100_buy instead of buy_100.
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, "100");
    EXPECT_TRUE(ns::UserDefaults::standard().boolForKey("buy_100"));
    EXPECT_TRUE(TJCacheFlag::tj_boolForAppend("buy", "100"));
    // Whole ids: book 1 and book 12 never share a key.
    EXPECT_FALSE(TJCacheFlag::tj_boolForAppend("buy", "1"));
    // 10 is a prefix of the cached id 100, so a lookup that matched by prefix would answer true
    // here.
    EXPECT_FALSE(TJCacheFlag::tj_boolForAppend("buy", "10"));
    // The key is pinned letter for letter: a value saved under one spelling is not found under
    // another.
    EXPECT_EQ(TJCacheFlag::bookshelfListUpdateDateKey("7"), "bookshlf_list_update_date_7");
}

TEST_F(TJCacheFlagTest, EveryCacheOperationReachesTheFileAtOnce)
{
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kIsFirstIn);
    TJCacheFlag::tj_cacheInteger(-5, TJCacheFlag::kMaxMessageLastId);
    TJCacheFlag::tj_cacheDouble(1700000000.5, TJCacheFlag::kBookshelfCarouselUpdateDate);
    TJCacheFlag::tj_cacheValue(json {{"a", 1}}, "object");
    TJCacheFlag::tj_cacheBool(true, "buy", "9");
    TJCacheFlag::tj_cacheInteger(3, "n", "9");
    TJCacheFlag::tj_cacheDouble(42.25, TJCacheFlag::kBookReadLastTimeAppend, "9");
    TJCacheFlag::tj_cacheValue(json("text"), "v", "9");

    // No synchronize() comes before this restart, so the test relies on the cache calls themselves
    // having written the file.
    restart();
    EXPECT_TRUE(TJCacheFlag::tj_boolForKey("isFirstIn"));
    EXPECT_EQ(TJCacheFlag::tj_integerForKey("max_message_last_id"), -5);
    EXPECT_EQ(TJCacheFlag::tj_doubleForKey("bookshlf_carousel_update_date"), 1700000000.5);
    EXPECT_EQ(TJCacheFlag::tj_valueForKey("object"), (json {{"a", 1}}));
    EXPECT_TRUE(TJCacheFlag::tj_boolForAppend("buy", "9"));
    EXPECT_EQ(TJCacheFlag::tj_integerForAppend("n", "9"), 3);
    EXPECT_EQ(TJCacheFlag::tj_doubleForAppend("kBookReadLastTime", "9"), 42.25);
    EXPECT_EQ(TJCacheFlag::tj_valueForAppend("v", "9"), json("text"));
    // An appended value is an ordinary entry, so the joined key finds it through the plain reader
    // too.
    EXPECT_EQ(TJCacheFlag::tj_valueForKey("kBookReadLastTime_9"), json(42.25));
}

TEST_F(TJCacheFlagTest, AbsentKeysReadAsTheDefaults)
{
    EXPECT_FALSE(TJCacheFlag::tj_boolForKey(TJCacheFlag::kMySettingUpdate));
    EXPECT_EQ(TJCacheFlag::tj_integerForKey("missing"), 0);
    EXPECT_EQ(TJCacheFlag::tj_doubleForAppend("kBookReadLastTime", "1"), 0.0);
    // Only the optional form tells a missing key from a stored false or 0.
    EXPECT_EQ(TJCacheFlag::tj_valueForAppend("buy", "1"), std::nullopt);
}

TEST_F(TJCacheFlagTest, RemovalsTouchMemoryAndWaitForTheNextSynchronize)
{
    TJCacheFlag::tj_cacheBool(true, "buy", "100");
    TJCacheFlag::tj_cacheValue(json("x"), "plain");
    TJCacheFlag::tj_removerValueForAppend("buy", "100");
    TJCacheFlag::tj_removeValueForKey("plain");
    EXPECT_FALSE(TJCacheFlag::tj_boolForAppend("buy", "100"));
    EXPECT_EQ(TJCacheFlag::tj_valueForKey("plain"), std::nullopt);
    // The removals so far are promised in memory only; without this step the restart could bring
    // both keys back from the file.
    ASSERT_TRUE(ns::UserDefaults::standard().synchronize());
    restart();
    EXPECT_FALSE(TJCacheFlag::tj_boolForAppend("buy", "100"));
    EXPECT_EQ(TJCacheFlag::tj_valueForKey("plain"), std::nullopt);
}

TEST_F(TJCacheFlagTest, CachingNoValueRemovesTheKey)
{
    TJCacheFlag::tj_cacheValue(json(1), "k");
    TJCacheFlag::tj_cacheValue(std::nullopt, "k");
    // Unlike the explicit removals, caching no value needs no synchronize() before the restart.
    EXPECT_EQ(restart().objectForKey("k"), std::nullopt);
}

TEST_F(TJCacheFlagTest, TheChangeOfAccountWipesTheSystemDefaultsButNotThePlistStore)
{
    auto& store = TJUserDefaults::shareInstance();
    store.tj_setBool(true, TJUserDefaults::kSaveNetworkMode);
    store.tj_setValue(json("1.3.0"), TJUserDefaults::kOldAppVersion);
    TJCacheFlag::tj_cacheBool(true, "buy", "100");
    TJCacheFlag::tj_cacheDouble(5, "kBookReadLastTime", "100");
    TJCacheFlag::tj_cacheInteger(16, "font_size");

    auto& defaults = ns::UserDefaults::standard();
    // Keys are removed while the list is walked, so allKeys() must not hand out a view of the live
    // storage.
    for (const auto& key : defaults.allKeys())
        defaults.removeObjectForKey(key);
    ASSERT_TRUE(defaults.synchronize());

    restart();
    TJUserDefaults::resetShareInstance();
    EXPECT_FALSE(TJCacheFlag::tj_boolForAppend("buy", "100"));
    EXPECT_EQ(TJCacheFlag::tj_valueForAppend("kBookReadLastTime", "100"), std::nullopt);
    EXPECT_EQ(TJCacheFlag::tj_valueForKey("font_size"), std::nullopt);
    EXPECT_TRUE(store.tj_boolForKey(TJUserDefaults::kSaveNetworkMode));
    EXPECT_EQ(store.tj_valueForKey(TJUserDefaults::kOldAppVersion), json("1.3.0"));
}

} // namespace
