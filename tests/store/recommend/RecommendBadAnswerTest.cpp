// The recommendation tab's rows of the bad-answer table: each kind of bad answer to the
// page's request, through the real tab over the page its cache holds. The cached page
// stays on screen with its modules, tiles and announcement lines, the cache stays as it
// was, and the loading panel is not left turning.
#include "core/QMConfig.h"
#include "core/store/TJCache.h"
#include "platform/foundation/Sandbox.h"
#include "store/recommend/QMRecommendViewController.h"
#include "tests/support/BadAnswers.h"
#include "tests/support/LibraryScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using test::FakeAnswer;

json recommendBadBook(const std::string& id, const std::string& name)
{
    return {{"book_id", id}, {"book_name", name}, {"author_name", "佚名"}, {"introduce", "导语"}, {"total_click", "1"}};
}

// A page whose texts carry `tag`: a banner, an announcement line, a module, a prefecture
// of two tiles, a new book and an updated one (five blocks).
json recommendBadPage(const std::string& tag)
{
    return {{"carousel_list", json::array({{{"carousel_id", "1"}, {"carousel_type", "0"}, {"book_id", "351"}}})},
            {"trumpet_list", json::array({{{"trumpet_type", "1"}, {"introduce", tag + "公告"}, {"book_id", "341"}}})},
            {"module_list",
             json::array({{{"module_type", "1"}, {"module_id", "21"}, {"module_title", tag + "热门"},
                           {"right_button_type", "more"},
                           {"pic_book_list", json::array({recommendBadBook("301", tag + "书一"),
                                                          recommendBadBook("302", tag + "书二"),
                                                          recommendBadBook("303", tag + "书三")})}},
                          {{"module_type", "4"},
                           {"special_module_list",
                            json::array({{{"module_title", tag + "专区一"}, {"list_id", "31"}},
                                         {{"module_title", tag + "专区二"}, {"list_id", "32"}}})}}})},
            {"new_book_list", json::array({recommendBadBook("321", tag + "新书")})},
            {"up_book_list", json::array({recommendBadBook("331", tag + "更新")})}};
}

class RecommendBadAnswerTest : public test::LibraryScreenFixture,
                               public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    RecommendBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    }

    static void cacheOldPage()
    {
        EXPECT_TRUE(TJCache::tj_cacheJSONString(recommendBadPage("旧").dump(), TJCache::kTJCacheForRecommendPreferKey));
    }
    // The featured page over what its cache holds, once its answer `answer` has come.
    std::shared_ptr<QMRecommendBaseController> openOver(const FakeAnswer& answer)
    {
        server.route(QMRecommendBaseController::kIndexListPath, answer);
        auto tab = std::make_shared<QMRecommendViewController>();
        show(tab);
        EXPECT_TRUE(runUntil([&] { return server.requestCount(QMRecommendBaseController::kIndexListPath) == 1; }));
        EXPECT_TRUE(settleRequests());
        runUntilIdle();
        window->layoutIfNeeded();
        return tab->vcArray.at(0);
    }
    static json cached()
    {
        return json::parse(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRecommendPreferKey).value_or("null"));
    }
};

// The control row: a sound answer replaces the page and its cache.
TEST_F(RecommendBadAnswerTest, ASoundAnswerReplacesThePageAndItsCache)
{
    cacheOldPage();
    auto page = openOver(FakeAnswer::success(recommendBadPage("新")));
    EXPECT_EQ(page->dataArray.size(), 5u);
    EXPECT_TRUE(driver->findByText("新热门"));
    EXPECT_EQ(cached()["module_list"][0]["module_title"], "新热门");
}

TEST_P(RecommendBadAnswerTest, KeepsTheCachedPageAndTheCacheStays)
{
    cacheOldPage();
    const test::StoredState before = test::storedState();
    auto page = openOver(GetParam().make(recommendBadPage("新")));
    ASSERT_EQ(page->dataArray.size(), 5u) << "a bad answer is no page without blocks";
    EXPECT_TRUE(driver->findByText("旧热门"));
    EXPECT_FALSE(driver->findByText("新热门"));
    EXPECT_FALSE(loadingShown());
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecommendBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
