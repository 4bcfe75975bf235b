// The rankings keep and show their answers only as their records read them: a book keyed
// by an id not of its kind makes no cover, is not written to the ranking's cache, and a
// tap on a cover sends the record's own id. A cached text an earlier version wrote as it
// came shows only its records.
#include "core/store/TJCache.h"
#include "core/util/QMValueKinds.h"
#include "store/charts/QMChartsViewController.h"
#include "store/detail/TJBookDetailManager.h"
#include "store/recommend/QMScrollOneBookView.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/store/DamagedIds.h"

#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeAnswer;
using Charts = QMChartsViewController;

namespace {

// A ranking of two sound books between books keyed by `bad`.
json rankingWith(const json& bad, const std::string& key)
{
    json list = json::array();
    for (const json& id : {bad, json("501"), bad, json("502"), bad})
        list.push_back({{"book_id", id}, {"book_name", key + "书"}});
    return {{"book_list", list}};
}

class ChartsCacheKindsTest : public test::LibraryScreenFixture,
                             public ::testing::WithParamInterface<storetest::DamagedId> {
protected:
    std::vector<std::string> heldIds(const std::string& key) const
    {
        std::vector<std::string> ids;
        const auto held = tab->dataDict().find(key);
        if (held != tab->dataDict().end())
            for (const auto& book : held->second) ids.push_back(book->book_id.value_or(""));
        return ids;
    }
    std::shared_ptr<Charts> tab;
};

TEST_P(ChartsCacheKindsTest, DamagedBooksMakeNoCoverAreNotWrittenAndATapSendsTheRecordsId)
{
    const json bad = GetParam().value;
    server.route(Charts::kRankListPath,
                 [bad](const test::FakeRequest& request) { return FakeAnswer::success(rankingWith(bad, request.field("order"))); });
    tab = std::make_shared<Charts>();
    show(tab);
    ASSERT_TRUE(driver->waitUntil([&] { return tab->tableView()->numberOfSections() == 6; }, 5));
    ASSERT_TRUE(settleRequests());
    for (size_t i = 0; i < Charts::kRankingCount; ++i) {
        EXPECT_EQ(heldIds(Charts::keyArray()[i]), (std::vector<std::string>{"501", "502"})) << i;
        const json cache = json::parse(TJCache::tj_JSONStringForCacheKey(Charts::cacheKeyArray()[i]).value_or("null"),
                                       nullptr, false);
        ASSERT_TRUE(cache.is_object()) << i;
        const auto ids = storetest::valuesUnder(cache, "book_id");
        EXPECT_EQ(ids, (std::vector<json>{"501", "502"})) << i << ": " << cache.dump().substr(0, 200);
    }

    tab->tableView()->layoutIfNeeded();
    ASSERT_TRUE(driver->tapName("strip_book_501"));
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(TJBookDetailManager::kInfoPath) > 0; }, 5));
    for (const auto& request : server.requestsTo(TJBookDetailManager::kInfoPath)) EXPECT_EQ(request.field("book_id"), "501");
    // The detail page that opened ends its loading before the test does.
    EXPECT_TRUE(settleRequests());
    driver->wait(0.5);
}

TEST_P(ChartsCacheKindsTest, ADamagedCachedTextShowsOnlyItsRecords)
{
    for (size_t i = 0; i < Charts::kRankingCount; ++i)
        ASSERT_TRUE(TJCache::tj_cacheJSONString(rankingWith(GetParam().value, Charts::keyArray()[i]).dump(),
                                                Charts::cacheKeyArray()[i]));
    server.route(Charts::kRankListPath, FakeAnswer::raw("").withStatus(500));
    tab = std::make_shared<Charts>();
    show(tab);
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(Charts::kRankListPath) == 6; }, 5));
    ASSERT_TRUE(settleRequests());
    for (size_t i = 0; i < Charts::kRankingCount; ++i)
        EXPECT_EQ(heldIds(Charts::keyArray()[i]), (std::vector<std::string>{"501", "502"})) << i;
}

// A ranking's answer giving a cached book a name not of its kind (an escape sequence, a
// list, a number) keeps the name the cache holds, on screen and in the cache written
// anew; a sound new name is taken.
TEST_F(ChartsCacheKindsTest, ADamagedNameKeepsTheCachedOne)
{
    const auto ranking = [](const json& name501, const json& name502) {
        return json{{"book_list", json::array({{{"book_id", "501"}, {"book_name", name501}},
                                               {{"book_id", "502"}, {"book_name", name502}}})}};
    };
    for (size_t i = 0; i < Charts::kRankingCount; ++i)
        ASSERT_TRUE(TJCache::tj_cacheJSONString(ranking("旧五〇一", "旧五〇二").dump(), Charts::cacheKeyArray()[i]));
    server.route(Charts::kRankListPath, FakeAnswer::success(ranking("甲\x1b[2J乙", "新五〇二")));
    tab = std::make_shared<Charts>();
    show(tab);
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(Charts::kRankListPath) == 6; }, 5));
    ASSERT_TRUE(settleRequests());
    for (size_t i = 0; i < Charts::kRankingCount; ++i) {
        const auto& held = tab->dataDict().at(Charts::keyArray()[i]);
        ASSERT_EQ(held.size(), 2u) << i;
        EXPECT_EQ(held[0]->book_name, "旧五〇一") << i;
        EXPECT_EQ(held[1]->book_name, "新五〇二") << i;
        const json cache = json::parse(TJCache::tj_JSONStringForCacheKey(Charts::cacheKeyArray()[i]).value_or("null"),
                                       nullptr, false);
        EXPECT_EQ(storetest::valuesUnder(cache, "book_name"), (std::vector<json>{"旧五〇一", "新五〇二"})) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, ChartsCacheKindsTest, ::testing::ValuesIn(storetest::damagedIds()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
