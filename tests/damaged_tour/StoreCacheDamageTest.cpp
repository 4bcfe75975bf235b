// The damaged-answer tour's modes over the book store's kept answers: the recommendation
// page and the rankings answered with every value damaged in each mode. Whatever comes,
// the app does not crash, keeps in its caches only ids of their kinds, writes what reads
// back as the same records, and shows only rows whose ids are of their kinds.
#include "core/store/TJCache.h"
#include "core/util/QMValueKinds.h"
#include "store/charts/QMChartsViewController.h"
#include "store/recommend/QMRecommendViewController.h"
#include "tests/damaged_tour/DamagedAnswers.h"
#include "tests/support/LibraryScreenFixture.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace test {
namespace {

// The id is sent as a string of digits and repeated in the name, so storeBook(301) is book "301"
// named "书301".
json storeBook(int id) { return {{"book_id", std::to_string(id)}, {"book_name", "书" + std::to_string(id)}, {"total_click", "12"}}; }

// The undamaged page that each mode starts from. Every book_id, list_id and module_id in it is a
// different number, so an id printed by a failed check points to one entry.
json soundPage()
{
    // A brace list of string-and-value pairs becomes a JSON object. The lists name json::array
    // because a bare brace list around a single book can turn into the book itself instead of a
    // list of one.
    return {
        {"carousel_list", json::array({{{"carousel_id", "1"}, {"carousel_type", "0"}, {"book_id", "351"}},
                                       {{"carousel_id", "2"}, {"carousel_type", "2"}, {"list_id", "44"}}})},
        {"trumpet_list", json::array({{{"trumpet_type", "1"}, {"introduce", "公告"}, {"book_id", "341"}}})},
        {"module_list", json::array({
             {{"module_type", "1"}, {"module_id", "21"}, {"module_title", "热门"}, {"right_button_type", "more"},
              {"pic_book_list", json::array({storeBook(301), storeBook(302)})}},
             {{"module_type", "2"}, {"module_id", "22"}, {"pic_book_info", storeBook(306)},
              {"txt_book_list", json::array({storeBook(311)})}},
             {{"module_type", "4"}, {"special_module_list", json::array({{{"module_title", "专区"}, {"list_id", "32"}}})}},
         })},
        {"new_book_list", json::array({storeBook(321)})},
        {"up_book_list", json::array({storeBook(331)})},
    };
}

json soundRanking() { return {{"book_list", json::array({storeBook(501), storeBook(502), storeBook(503)})}}; }

// The damage goes into the envelope before it is serialised and enciphered, so it lands in the
// answer's values and not in the ciphertext.
FakeAnswer damaged(const json& data, DamageMode mode)
{
    server::Envelope envelope = server::Envelope::success(data);
    damageAnswer(envelope, Damage{"store", "", mode});
    return FakeAnswer::encipheredJSON(envelope.toJSON());
}

// Every id a kept text holds is of its kind.
void expectIdsOfTheirKinds(const json& value, const std::string& where)
{
    if (value.is_array())
        for (const auto& item : value) expectIdsOfTheirKinds(item, where);
    // Arrays, already walked above, stop here together with strings, numbers and null.
    if (!value.is_object()) return;
    for (const auto& [key, member] : value.items()) {
        // Only these three names are checked, at whatever depth they stand; carousel_id, for one,
        // is passed over.
        if (key == "book_id" || key == "list_id" || key == "module_id") {
            EXPECT_TRUE(QMPlainId(member)) << where << ": " << key << " " << member.dump().substr(0, 80);
        }
        // The walk also goes into a value just checked, so an object put in place of an id is
        // searched for ids of its own.
        expectIdsOfTheirKinds(member, where);
    }
}

// Nothing kept gives nullopt. Text that does not parse gives a discarded JSON value, because
// exceptions are turned off.
std::optional<json> cachedUnder(std::string_view key)
{
    const auto text = TJCache::tj_JSONStringForCacheKey(key);
    if (!text) return std::nullopt;
    return json::parse(*text, nullptr, false);
}

class StoreCacheDamageTest : public test::LibraryScreenFixture, public ::testing::WithParamInterface<DamageMode> {};

TEST_P(StoreCacheDamageTest, TheRecommendationPageKeepsAndShowsOnlyItsRecords)
{
    server.route(QMRecommendBaseController::kIndexListPath, damaged(soundPage(), GetParam()));
    auto tab = std::make_shared<QMRecommendViewController>();
    show(tab);
    // Waiting for the first request comes before settling, which could otherwise find nothing
    // under way yet.
    ASSERT_TRUE(runUntil([&] { return server.requestCount(QMRecommendBaseController::kIndexListPath) > 0; }, 10));
    ASSERT_TRUE(settleRequests());
    // A damaged answer may leave nothing in the cache, and that passes.
    if (const auto cache = cachedUnder(TJCache::kTJCacheForRecommendPreferKey)) {
        expectIdsOfTheirKinds(*cache, "cache");
        EXPECT_EQ(QMRecommendPage(*cache).dictionary(), *cache) << "the cache reads back as what was written";
    }
    for (const auto& block : tab->vcArray.at(0)->dataArray)
        if (auto module = std::dynamic_pointer_cast<QMMainRecommend>(block)) {
            // A missing or empty book_id is accepted. The id is dereferenced only after that test,
            // and in the message only when the check has failed.
            for (const auto* books : {&module->firstArray, &module->secondArray})
                for (const auto& book : *books)
                    EXPECT_TRUE(book->book_id.value_or("").empty() || QMIsPlainId(*book->book_id)) << *book->book_id;
        }
}

TEST_P(StoreCacheDamageTest, TheRankingsKeepAndShowOnlyTheirRecords)
{
    server.route(QMChartsViewController::kRankListPath, damaged(soundRanking(), GetParam()));
    auto tab = std::make_shared<QMChartsViewController>();
    show(tab);
    // One route answers all six ranking requests, so every ranking gets the same damaged books.
    ASSERT_TRUE(runUntil([&] { return server.requestCount(QMChartsViewController::kRankListPath) == 6; }, 10));
    ASSERT_TRUE(settleRequests());
    for (size_t i = 0; i < QMChartsViewController::kRankingCount; ++i) {
        if (const auto cache = cachedUnder(QMChartsViewController::cacheKeyArray()[i])) {
            expectIdsOfTheirKinds(*cache, "cache " + std::to_string(i));
        }
    }
    for (const auto& [key, books] : tab->dataDict())
        for (const auto& book : books)
            EXPECT_TRUE(book->book_id.value_or("").empty() || QMIsPlainId(*book->book_id)) << key << " " << *book->book_id;
}

// Each mode runs both tests, and its name becomes part of the test's name, which googletest
// requires to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Modes, StoreCacheDamageTest, ::testing::ValuesIn(damageModes()),
                         [](const auto& info) { return std::string(damageModeName(info.param)); });

} // namespace
} // namespace test
