// The recommendation page keeps and shows its answer only as its records read it: an
// item keyed by an id not of its kind (a book, banner or line by its book id, a tile by
// its list id, a module by its module id) makes no row, is not written to the page's
// cache, and a tap on what is shown sends the record's own id. The same holds for a
// cached text that an earlier version wrote as it came.
#include "core/store/TJCache.h"
#include "core/util/QMValueKinds.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/detail/TJBookDetailManager.h"
#include "store/recommend/QMRecommendTableViewCell.h"
#include "store/recommend/QMRecommendViewController.h"
#include "store/recommend/QMScrollOneBookView.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/store/DamagedIds.h"

#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeAnswer;

namespace {

json bookWithId(const json& id, const std::string& name)
{
    return {{"book_id", id}, {"book_name", "书" + name}, {"author_name", "佚名"}};
}

// Every kind of item twice: once keyed by `bad`, once by a plain id.
json pageWith(const json& bad)
{
    return {
        {"carousel_list", json::array({{{"carousel_id", "1"}, {"carousel_type", "0"}, {"book_id", bad}},
                                       {{"carousel_id", "2"}, {"carousel_type", "0"}, {"book_id", "351"}},
                                       {{"carousel_id", "3"}, {"carousel_type", "2"}, {"list_id", bad}}})},
        {"trumpet_list", json::array({{{"trumpet_type", "1"}, {"introduce", "坏公告"}, {"book_id", bad}},
                                      {{"trumpet_type", "1"}, {"introduce", "好公告"}, {"book_id", "341"}}})},
        {"module_list",
         json::array({
             {{"module_type", "1"}, {"module_id", "21"}, {"module_title", "热门"},
              {"pic_book_list", json::array({bookWithId(bad, "坏"), bookWithId("301", "a"), bookWithId(bad, "坏")})}},
             {{"module_type", "2"}, {"module_id", "22"}, {"module_title", "男生"}, {"pic_book_info", bookWithId("306", "f")},
              {"txt_book_list", json::array({bookWithId(bad, "坏"), bookWithId("311", "w")})}},
             {{"module_type", "1"}, {"module_id", bad}, {"module_title", "坏模块"},
              {"pic_book_list", json::array({bookWithId("302", "b")})}},
             {{"module_type", "4"},
              {"special_module_list", json::array({{{"module_title", "坏专区"}, {"list_id", bad}},
                                                   {{"module_title", "专区"}, {"list_id", "32"}}})}},
         })},
        {"new_book_list", json::array({bookWithId(bad, "坏"), bookWithId("321", "n")})},
        {"up_book_list", json::array({bookWithId(bad, "坏")})},
    };
}

// The ids the page shows, block by block: what its rows can send.
std::vector<std::string> shownIds(const std::vector<std::shared_ptr<QMBaseRecommend>>& blocks)
{
    std::vector<std::string> ids;
    for (const auto& block : blocks) {
        if (auto carousel = std::dynamic_pointer_cast<QMCarouelRecommend>(block)) {
            for (const auto& banner : carousel->carouselArray) ids.push_back("banner:" + banner.book_id.value_or("") + banner.list_id.value_or(""));
            for (const auto& line : carousel->trumpetArray) ids.push_back("line:" + line.book_id.value_or(""));
        } else if (auto module = std::dynamic_pointer_cast<QMMainRecommend>(block)) {
            ids.push_back("module:" + std::to_string(module->module_id));
            for (const auto* books : {&module->firstArray, &module->secondArray})
                for (const auto& book : *books) ids.push_back(book->book_id.value_or(""));
        } else if (auto prefecture = std::dynamic_pointer_cast<QMPrefectureRecommend>(block)) {
            for (const auto& tile : prefecture->prefectureArray) ids.push_back("tile:" + tile.list_id.value_or(""));
        }
    }
    return ids;
}

const std::vector<std::string> kSoundIds = {"banner:351", "line:341", "module:21", "301", "module:22", "306", "311",
                                            "tile:32",    "module:0", "321"};

class RecommendPageFixture : public test::LibraryScreenFixture {
protected:
    std::shared_ptr<QMRecommendBaseController> openFeaturedPage()
    {
        tab = std::make_shared<QMRecommendViewController>();
        show(tab);
        return tab->vcArray.at(0);
    }

    std::shared_ptr<QMRecommendViewController> tab;
};

class RecommendCacheKindsTest : public RecommendPageFixture,
                                public ::testing::WithParamInterface<storetest::DamagedId> {
protected:
    // What the featured page's cache file holds.
    static json cached()
    {
        return json::parse(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRecommendPreferKey).value_or("null"),
                           nullptr, false);
    }
    // Every id the cache file holds is of its kind.
    static void expectCacheOfItsKinds(const json& cache)
    {
        ASSERT_TRUE(cache.is_object());
        for (const char* key : {"book_id", "list_id", "module_id"})
            for (const auto& id : storetest::valuesUnder(cache, key))
                EXPECT_TRUE(QMPlainId(id)) << key << " " << id.dump() << " was written";
    }
};

TEST_P(RecommendCacheKindsTest, AnAnswersDamagedItemsMakeNoRowAreNotWrittenAndATapSendsTheRecordsId)
{
    server.route(QMRecommendBaseController::kIndexListPath, FakeAnswer::success(pageWith(GetParam().value)));
    auto page = openFeaturedPage();
    ASSERT_TRUE(driver->waitUntil([&] { return !page->dataArray.empty(); }, 5));
    EXPECT_EQ(shownIds(page->dataArray), kSoundIds);
    const json cache = cached();
    expectCacheOfItsKinds(cache);
    EXPECT_EQ(shownIds(QMRecommendPageModel(cache)), kSoundIds) << "the cache reads back as the page it showed";

    // The strip of the first module shows the one sound book, and its tap sends its id.
    auto table = page->tableView;
    ASSERT_TRUE(table);
    table->scrollToRowAtIndexPath({0, 1}, ui::TableViewScrollPosition::Top, false);
    table->layoutIfNeeded();
    auto module = std::dynamic_pointer_cast<QMRecommendTableViewCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(module);
    module->layoutIfNeeded();
    ASSERT_TRUE(driver->tapName("strip_book_301"));
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(TJBookDetailManager::kInfoPath) > 0; }, 5));
    EXPECT_EQ(server.lastRequestTo(TJBookDetailManager::kInfoPath)->field("book_id"), "301");
    for (const auto& request : server.requestsTo(TJBookDetailManager::kInfoPath))
        EXPECT_EQ(request.field("book_id"), "301");
    // The detail page that opened ends its loading before the test does.
    EXPECT_TRUE(settleRequests());
    driver->wait(0.5);
}

TEST_P(RecommendCacheKindsTest, ADamagedCachedTextShowsOnlyItsRecords)
{
    // As an earlier version kept an answer: as it came.
    ASSERT_TRUE(TJCache::tj_cacheJSONString(pageWith(GetParam().value).dump(), TJCache::kTJCacheForRecommendPreferKey));
    server.route(QMRecommendBaseController::kIndexListPath, FakeAnswer::raw("").withStatus(500));
    auto page = openFeaturedPage();
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(QMRecommendBaseController::kIndexListPath) > 0; }, 5));
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(shownIds(page->dataArray), kSoundIds);
}

// The names of the books the page shows, block by block.
std::vector<std::string> shownNames(const std::vector<std::shared_ptr<QMBaseRecommend>>& blocks)
{
    std::vector<std::string> names;
    for (const auto& block : blocks)
        if (auto module = std::dynamic_pointer_cast<QMMainRecommend>(block))
            for (const auto* books : {&module->firstArray, &module->secondArray})
                for (const auto& book : *books) names.push_back(book->book_name.value_or("<none>"));
    return names;
}

// An answer giving a cached book a name not of its kind (an escape sequence, a list, a
// number) keeps the name the cache holds, on screen and in the cache written anew,
// wherever on the page the book stands; a sound new name is taken.
TEST_F(RecommendCacheKindsTest, ADamagedNameKeepsTheCachedOne)
{
    const auto page = [](const json& damagedOrOld, const json& renamedOrOld) {
        const json damaged = {{"book_id", "301"}, {"book_name", damagedOrOld}, {"author_name", "佚名"}};
        const json renamed = {{"book_id", "302"}, {"book_name", renamedOrOld}, {"author_name", "佚名"}};
        return json{{"module_list", json::array({{{"module_type", "2"}, {"module_id", "22"}, {"module_title", "男生"},
                                                   {"pic_book_info", damaged},
                                                   {"txt_book_list", json::array({renamed, damaged})}},
                                                  {{"module_type", "3"}, {"module_id", "23"}, {"module_title", "女生"},
                                                   {"pic_book_list", json::array({damaged})},
                                                   {"des_book_list", json::array({renamed})}}})},
                    {"new_book_list", json::array({damaged, renamed})},
                    {"up_book_list", json::array({damaged})}};
    };
    const std::vector<std::string> expected = {"旧三〇一", "新三〇二", "旧三〇一", "旧三〇一", "新三〇二",
                                               "旧三〇一", "新三〇二", "旧三〇一"};
    for (const json& damaged : {json("甲\x1b[2J乙"), json::array({"x"}), json(5)}) {
        SCOPED_TRACE(damaged.dump());
        ASSERT_TRUE(TJCache::tj_cacheJSONString(page("旧三〇一", "旧三〇二").dump(), TJCache::kTJCacheForRecommendPreferKey));
        server.route(QMRecommendBaseController::kIndexListPath, FakeAnswer::success(page(damaged, "新三〇二")));
        const std::size_t asked = server.requestCount(QMRecommendBaseController::kIndexListPath);
        auto featured = openFeaturedPage();
        ASSERT_TRUE(driver->waitUntil(
            [&] { return server.requestCount(QMRecommendBaseController::kIndexListPath) > asked; }, 5));
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(shownNames(featured->dataArray), expected);
        const json cache = cached();
        EXPECT_EQ(shownNames(QMRecommendPageModel(cache)), expected) << cache.dump();
        for (const auto& name : storetest::valuesUnder(cache, "book_name")) EXPECT_TRUE(name.is_string() && name != "");
        EXPECT_EQ(storetest::valuesUnder(cache, "book_name").size(), expected.size());
        driver->wait(0.5);
    }

    // A book whose name is damaged and that the cache does not hold would show untitled:
    // it makes no row and is not written.
    ASSERT_TRUE(TJCache::tj_cacheJSONString(json{{"new_book_list", json::array()}}.dump(),
                                            TJCache::kTJCacheForRecommendPreferKey));
    server.route(QMRecommendBaseController::kIndexListPath,
                 FakeAnswer::success({{"new_book_list", json::array({{{"book_id", "303"}, {"book_name", json::array()}},
                                                                     {{"book_id", "302"}, {"book_name", "新三〇二"}}})}}));
    auto featured = openFeaturedPage();
    ASSERT_TRUE(driver->waitUntil([&] { return !featured->dataArray.empty(); }, 5));
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(shownNames(featured->dataArray), std::vector<std::string>{"新三〇二"});
    EXPECT_EQ(storetest::valuesUnder(cached(), "book_name"), std::vector<json>{"新三〇二"});
}

INSTANTIATE_TEST_SUITE_P(Ids, RecommendCacheKindsTest, ::testing::ValuesIn(storetest::damagedIds()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the page shows without an id (a featured book the answer left out, a banner or a
// line naming no book, a banner naming no list) opens nothing when tapped; what names
// its book opens it.
using RecommendTapsTest = RecommendPageFixture;

TEST_F(RecommendTapsTest, AnItemNamingNoBookOrListOpensNothing)
{
    const json page = {
        {"carousel_list", json::array({{{"carousel_id", "1"}, {"carousel_type", "0"}},
                                       {{"carousel_id", "2"}, {"carousel_type", "2"}, {"list_id", ""}},
                                       {{"carousel_id", "3"}, {"carousel_type", "0"}, {"book_id", "351"}}})},
        {"trumpet_list", json::array({{{"trumpet_type", "1"}, {"introduce", "公告"}}})},
        {"module_list", json::array({{{"module_type", "2"}, {"module_id", "22"}, {"module_title", "男生"},
                                      {"txt_book_list", json::array({bookWithId("311", "w")})}}})},
    };
    server.route(QMRecommendBaseController::kIndexListPath, FakeAnswer::success(page));
    auto featured = openFeaturedPage();
    ASSERT_TRUE(driver->waitUntil([&] { return featured->dataArray.size() == 2; }, 5));
    ASSERT_TRUE(settleRequests());
    const auto root = navigation->topViewController();

    featured->carouselDidSelectAtIndex(0);
    featured->carouselDidSelectAtIndex(1);
    featured->trumptDidSelectAtIndex(0);
    auto table = featured->tableView;
    table->scrollToRowAtIndexPath({0, 1}, ui::TableViewScrollPosition::Top, false);
    table->layoutIfNeeded();
    auto module = std::dynamic_pointer_cast<QMRecommendTableViewCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(module && module->tableView);
    module->didSelectRowAtIndexPath(*module->tableView, {0, 0});
    driver->wait(0.5);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(server.requestCount(TJBookDetailManager::kInfoPath), 0u);

    featured->carouselDidSelectAtIndex(2);
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(TJBookDetailManager::kInfoPath) > 0; }, 5));
    EXPECT_EQ(server.lastRequestTo(TJBookDetailManager::kInfoPath)->field("book_id"), "351");
    EXPECT_TRUE(settleRequests());
    driver->wait(0.5);
}

} // namespace
