// The demo tour's steps through search and the book lists, run by the script runner
// against the demo server itself: the overlay with hot keys, history and the book-wish
// strip, suggestions while typing, the results under their tabs with guesses, a new key
// typed in the result page's bar and kept as history; then the newest books' list that
// the recommendation tab's "更多" opens, narrowed with the filter picker; back on the tab frame.
#include "core/dal/QMSearchDAL.h"
#include "app/QMTabBarController.h"
#include "platform/render/ScriptRunner.h"
#include "store/lists/QMCategoryBookViewController.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"

#include <gtest/gtest.h>

namespace {

// The newest books' list as its "更多" opens it, narrowed with the picker to books
// updated within three days and finished: the book updated yesterday on the test's
// clock, which the demo server keeps, and not the one updated weeks before.
constexpr const char* kListSteps = R"(expect 最近新书
shot 76-new-books
tap-name list_filter
wait 1
expect 筛选
tap 三日内
tap 只看完本
shot 77-filter-picker
tap 确定
wait 2
expect 最近新书
expect-not 诗集1
expect 诗集3
shot 78-new-books-filtered
tap-name back
wait 1
expect 书架
expect 我的
)";

constexpr const char* kSearchTourSteps = R"(tap-name search
wait 1
expect 搜索热词
expect 搜索历史
expect 告诉小编想看什么书
shot 70-search-overlay
type 集
wait 2
expect 诗集2
shot 71-search-suggestions
tap 诗集3
wait 2
expect 好评
expect 最新
shot 72-search-results
tap 最新
wait 2
shot 73-search-results-newest
tap 免费
wait 2
expect 猜你喜欢
shot 74-search-results-free
tap 好评
wait 1
tap-name result_search_bar
tap ×
type 诗集
wait 2
expect 诗集2
return
wait 1
shot 75-search-new-key
tap-name back
wait 1
tap-name search
wait 1
expect 诗集
expect 诗集3
tap 取消
wait 1
)";

using SearchTourTest = test::DemoServerScreenFixture;

TEST_F(SearchTourTest, FromTheSearchButtonToAFilteredBookList)
{
    registerDevice();
    // What the public metadata stores at start: the demo's hot keys.
    QMSearchDAL::updateSearchModels({"诗集1", "诗集2"}, 1);
    show(QMTabBarController::create());
    driver->setFindTimeout(2);
    ASSERT_TRUE(driver->expectText("书架", 5));

    render::ScriptRunner runner(*driver, ns::Sandbox::dataRoot() / "shots");
    const auto result = runner.run(kSearchTourSteps, "search-tour");
    ASSERT_TRUE(result.succeeded) << result.message;
    EXPECT_EQ(result.shots.size(), 6u);
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(2), (std::vector<std::string>{"诗集", "诗集3"}));

    // The demo's small library makes a featured page too short to scroll to its last
    // modules, so the list is opened as their "更多" does.
    auto list = std::make_shared<QMCategoryBookViewController>();
    list->setNavTitle("最近新书");
    list->setVcType(3);
    navigation->pushViewController(list, ui::Animated::Yes);
    driver->wait(2);
    const auto listResult = runner.run(kListSteps, "search-tour-list");
    ASSERT_TRUE(listResult.succeeded) << listResult.message;
    EXPECT_EQ(listResult.shots.size(), 3u);
    EXPECT_EQ(list->selectDic(), (std::map<std::string, std::string>{
                                     {"filter_sort", ""}, {"filter_word", ""}, {"filter_uptime", "1"}, {"filter_other", "1"}}));
}

} // namespace
