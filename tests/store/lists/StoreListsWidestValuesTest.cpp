// The store's lists fed the widest values a sound server sends, through their own
// answers: the rankings tab and a ranking's list, the search results, the
// recommendation tab's blocks, a module's and a category's book lists and the filter
// list. Names, titles and introductions of 1,000 characters, counts of 2^63 - 1 as
// decimal text and as numbers. What each screen then shows has no fault a reader would
// see (UIDriver::wholeScreenProblems): no number cut, no text cut without its "…",
// nothing drawn over anything else.
#include "app/QMTabBarController.h"
#include "core/dal/QMCategoryDAL.h"
#include "store/charts/QMChartsViewController.h"
#include "store/charts/TJMoreChartViewController.h"
#include "store/charts/TJSubMoreChartVIewController.h"
#include "store/lists/QMCategoryBookViewController.h"
#include "store/lists/TJCategoryFilterViewController.h"
#include "store/lists/TJMoreCategoryViewController.h"
#include "store/lists/TJSubCategoryViewController.h"
#include "store/recommend/QMRecommendBaseController.h"
#include "store/recommend/QMRecommendViewController.h"
#include "store/search/TJMoreResultViewController.h"
#include "store/search/TJSearchResultViewController.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/WidestValues.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using nlohmann::json;

// A book as the store's lists send it, every figure a row may show among it.
json storeListBook(int i)
{
    // i picks the id alone: i = 5 gives book 705, and all else is the same in each book. The
    // one-character texts and counts of "1" are a pattern, not what a screen receives, since the
    // fixture's constructor passes them through test::widened before a route serves them.
    return {{"book_id", std::to_string(700 + i)}, {"book_name", "书"}, {"author_name", "作"}, {"introduce", "导"},
            {"description", "简"}, {"tag", "签"}, {"category_name", "类"}, {"category_index", "1"},
            {"is_original", "1"}, {"is_paid", "1"}, {"up_status", "1"}, {"total_word_count", "1"},
            {"total_click", "1"}, {"week_click", "1"}, {"month_click", "1"}, {"total_recommend", "1"},
            {"week_recommend", "1"}, {"month_recommend", "1"}, {"total_favor", "1"}, {"week_favor", "1"},
            {"month_favor", "1"}, {"current_yp", "1"}, {"total_yp", "1"}, {"review_amount", "1"},
            {"uptime", "2026-12-16 08:00:00"},
            {"last_chapter_info", {{"chapter_id", "9"}, {"chapter_title", "章"}, {"uptime", "2026-12-16 08:00:00"}}}};
}

json storeListBooks(int count)
{
    // Numbering starts again at 700 on each call, so storeListBooks(3) gives 700, 701 and 702, and
    // two lists of one page share their first ids. The list starts as an explicit array so that a
    // count of 0 gives an empty list, not null.
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(storeListBook(i));
    return list;
}

// The recommendation page with every kind of block.
json storeRecommendPage()
{
    // The modules differ in the keys their books stand under: type 1 has a strip, type 2 one
    // featured book with a text list, type 3 a strip with a described list, type 4 tiles in place
    // of books. With the carousel and the two closing lists this comes to seven blocks, a number
    // the recommendation row's check leans on.
    return {{"carousel_list", json::array({{{"carousel_id", "1"}, {"carousel_type", "0"}, {"book_id", "700"}}})},
            {"trumpet_list", json::array({{{"trumpet_type", "1"}, {"introduce", "公"}, {"book_id", "701"}}})},
            {"module_list",
             json::array({{{"module_type", "1"}, {"module_id", "21"}, {"module_title", "热"}, {"module_introduce", "编"},
                           {"right_button_type", "more"}, {"pic_book_list", storeListBooks(3)}},
                          {{"module_type", "2"}, {"module_id", "22"}, {"module_title", "男"}, {"right_button_type", "tab1"},
                           {"pic_book_info", storeListBook(5)}, {"txt_book_list", storeListBooks(2)}},
                          {{"module_type", "3"}, {"module_id", "23"}, {"module_title", "同"}, {"right_button_type", "tab2"},
                           {"pic_book_list", storeListBooks(1)}, {"des_book_list", storeListBooks(1)}},
                          {{"module_type", "4"},
                           {"special_module_list",
                            json::array({{{"module_title", "专"}, {"module_introduce", "甲"}, {"list_id", "31"}},
                                         {{"module_title", "区"}, {"module_introduce", "乙"}, {"list_id", "32"}},
                                         {{"module_title", "域"}, {"module_introduce", "丙"}, {"list_id", "33"}}})}}})},
            {"new_book_list", storeListBooks(1)},
            {"up_book_list", storeListBooks(1)}};
}

// One row of the test's table. The holds function casts the screen with an unchecked static_cast,
// so it has to name the very class that make builds; for a tab, hostedTab keeps this true by
// returning a screen of exactly that class.
struct StoreListScreen {
    // Becomes the first half of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as gtest demands.
    const char* name;
    // A tab of the store, shown in the app's tab frame; otherwise a screen pushed.
    bool tab;
    // The screen pushed; for a tab, one of its kind, which tells the tab frame's own.
    std::function<std::shared_ptr<ui::ViewController>()> make;
    // Whether the screen holds what the answers brought.
    std::function<bool(ui::ViewController&)> holds;
};

const std::vector<StoreListScreen>& storeListScreens()
{
    // The table keeps functions, not screens. Each make runs in the test body, after the fixture's
    // constructor has set the routes, and each test gets a screen of its own.
    static const std::vector<StoreListScreen> all = {
        {"rankings", true, [] { return std::static_pointer_cast<ui::ViewController>(std::make_shared<QMChartsViewController>()); },
         [](ui::ViewController& screen) {
             // The check is on sections, not books, and it is exact: if the tab comes to show
             // another number of sections, this stays false and the wait in the test runs out.
             return static_cast<QMChartsViewController&>(screen).tableView()->numberOfSections() == 6;
         }},
        {"rankingList", false,
         [] {
             auto screen = std::make_shared<TJMoreChartViewController>();
             screen->setRankingKey("click");
             // The title is given by whoever opens the screen and is in no answer, so
             // test::widened does not reach it; it has to be made wide here. The same goes for the
             // search word, the other titles and the category's name below.
             screen->setNavigationTitle(test::widestText("榜"));
             return std::static_pointer_cast<ui::ViewController>(screen);
         },
         [](ui::ViewController& screen) {
             // Looks at the first page alone. If that page is of another class the cast gives
             // null, and the row reads as not yet filled instead of crashing.
             auto week = std::dynamic_pointer_cast<TJSubMoreChartVIewController>(
                 static_cast<TJMoreChartViewController&>(screen).dataArray().at(0));
             return week && week->books().size() == 10;
         }},
        {"searchResults", false,
         [] {
             auto screen = std::make_shared<TJSearchResultViewController>();
             screen->setSearch_key(test::widestText("诗"));
             return std::static_pointer_cast<ui::ViewController>(screen);
         },
         [](ui::ViewController& screen) {
             auto hot = static_cast<TJSearchResultViewController&>(screen).pageAt(0);
             // The answer carries 10 books in search_book_list and 2 in your_book_list, so a size
             // of 10 also tells that the first page took the former.
             return hot && hot->books().size() == 10;
         }},
        {"recommendation", true,
         [] { return std::static_pointer_cast<ui::ViewController>(std::make_shared<QMRecommendViewController>()); },
         [](ui::ViewController& screen) {
             auto& tab = static_cast<QMRecommendViewController&>(screen);
             // The order matters: the page must exist before its table is asked for, and the table
             // before its rows. Carousel, new books and updated books alone would make 3 rows, so
             // more than 3 means that at least one module was read as well.
             return !tab.vcArray.empty() && tab.vcArray.at(0)->tableView
                    && tab.vcArray.at(0)->tableView->numberOfRowsInSection(0) > 3;
         }},
        {"moduleList", false,
         [] {
             auto screen = std::make_shared<QMCategoryBookViewController>();
             screen->setNavTitle(test::widestText("块"));
             screen->setVcType(1);
             screen->setList_id("7");
             // The id of the first module in storeRecommendPage, as if its list had been opened
             // from there.
             screen->setModule_id("21");
             return std::static_pointer_cast<ui::ViewController>(screen);
         },
         [](ui::ViewController& screen) { return static_cast<QMCategoryBookViewController&>(screen).books().size() >= 10; }},
        {"categoryList", false,
         [] {
             auto screen = std::make_shared<TJMoreCategoryViewController>();
             screen->setCategoryType(TJMoreCategoryViewController::kCategoryType);
             screen->setCategory_key("12");
             screen->setNavigationTitle(test::widestText("类"));
             return std::static_pointer_cast<ui::ViewController>(screen);
         },
         [](ui::ViewController& screen) {
             auto page = std::dynamic_pointer_cast<TJSubCategoryViewController>(
                 static_cast<TJMoreCategoryViewController&>(screen).dataArray().at(0));
             return page && page->books().size() == 10;
         }},
        {"filterList", false,
         [] {
             // This screen takes a whole category record instead of a key and a title, so the
             // record is filled by hand and its name widened here.
             auto category = std::make_shared<QMCategory>();
             category->category_index = "3";
             category->category_name = test::widestText("玄");
             auto screen = std::make_shared<TJCategoryFilterViewController>();
             screen->setCategory(category);
             return std::static_pointer_cast<ui::ViewController>(screen);
         },
         [](ui::ViewController& screen) {
             return static_cast<TJCategoryFilterViewController&>(screen).bookArray().size() == 10;
         }},
    };
    return all;
}

// The parameter pairs a screen with the form its counts are sent in, text or number. Seven screens
// in two forms make 14 tests.
class StoreListsWidestValuesTest : public test::LibraryScreenFixture,
                                   public ::testing::WithParamInterface<std::tuple<StoreListScreen, test::WidestCounts>> {
protected:
    // The routes are set in the constructor, which gtest runs before the test body, so the answers
    // are in place when a screen first asks. All are set whichever screen is tested, because the
    // tab frame brings its other tabs along.
    StoreListsWidestValuesTest()
    {
        const auto counts = std::get<1>(GetParam());
        const json books = test::widened(json{{"book_list", storeListBooks(10)}}, counts);
        for (const char* path : {QMChartsViewController::kRankListPath, TJSubMoreChartVIewController::kRankListPath,
                                 "book/get_book_list", "bookcity/get_module_more_list", TJSubCategoryViewController::kCategoryBookListPath,
                                 TJSubCategoryViewController::kTagBookListPath, QMCategoryBookViewController::kFilterBookListPath})
            server.route(path, test::FakeAnswer::success(books));
        // The filter list reads its tags from the same answer as its books, so this path needs a
        // body of its own with tag_list beside book_list.
        server.route(TJCategoryFilterViewController::kFilterSearchPath,
                     test::FakeAnswer::success(test::widened(
                         json{{"book_list", storeListBooks(10)},
                              {"tag_list", json::array({{{"tag_name", "玄"}}, {{"tag_name", "热"}}, {{"tag_name", "穿"}}})}},
                         counts)));
        server.route("bookcity/get_search_book_list",
                     test::FakeAnswer::success(test::widened(
                         json{{"search_book_list", storeListBooks(10)}, {"your_book_list", storeListBooks(2)}}, counts)));
        server.route(QMRecommendBaseController::kIndexListPath,
                     test::FakeAnswer::success(test::widened(storeRecommendPage(), counts)));
    }

    // The app's tab frame on the window with the tab of `kind`'s class chosen: that tab.
    std::shared_ptr<ui::ViewController> hostedTab(const ui::ViewController& kind)
    {
        // The frame builds its own tabs, so the screen made by the table's row is never shown: its
        // class is compared, nothing more.
        auto tabs = QMTabBarController::create();
        show(tabs);
        for (size_t i = 0; i < tabs->viewControllers().size(); ++i) {
            auto tab = tabs->viewControllers()[i];
            // A tab may be wrapped in a navigation controller; the screen wanted is then the first
            // on its stack. Asking for the top one beforehand keeps front() from being called on
            // an empty stack.
            if (auto nested = std::dynamic_pointer_cast<ui::NavigationController>(tab); nested && nested->topViewController())
                tab = nested->viewControllers().front();
            const ui::ViewController& root = *tab;
            // Through a reference typeid gives the object's real class. The match is exact, so a
            // tab of a derived class is passed over.
            if (typeid(root) != typeid(kind)) continue;
            tabs->setSelectedIndex(i);
            window->layoutIfNeeded();
            return tab;
        }
        return nullptr;
    }
};

TEST_P(StoreListsWidestValuesTest, TheScreenShowsThemWithoutAFaultAReaderWouldSee)
{
    const auto& screenRow = std::get<0>(GetParam());
    auto screen = screenRow.make();
    if (screenRow.tab) {
        // The old screen stays alive until the call has returned, so the reference handed in
        // holds; the assignment then replaces it with the frame's own tab. Null means that the
        // frame has no tab of this class, and the test stops.
        screen = hostedTab(*screen);
        ASSERT_TRUE(screen);
    } else {
        showRoot();
        navigation->pushViewController(screen, ui::Animated::No);
    }
    window->layoutIfNeeded();
    // Stops the test if the books never arrive, because an empty screen would have no faults to
    // find and would pass for nothing.
    ASSERT_TRUE(runUntil([&] { return screenRow.holds(*screen); }));
    settleRequests();
    // Time moves on once the first requests are done, and requests are settled again after it, so
    // that whatever the passing second sets off has also ended before the screen is judged.
    passTime(1);
    settleRequests();
    // ADD_FAILURE does not end the test, so one run lists all the problems of a screen.
    for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(Screens, StoreListsWidestValuesTest,
                         ::testing::Combine(::testing::ValuesIn(storeListScreens()),
                                            ::testing::Values(test::WidestCounts::Text, test::WidestCounts::Number)),
                         [](const auto& info) {
                             // Gives names such as rankings_countsAsText; without the suffix both
                             // forms of a screen would have the same name, which gtest refuses.
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == test::WidestCounts::Text ? "_countsAsText"
                                                                                          : "_countsAsNumbers");
                         });

} // namespace
