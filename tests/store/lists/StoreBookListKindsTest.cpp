// Every book list of the store reads its answer into records: a book keyed by an id not
// of its kind, or by none, makes no row, each row shows its own book's newest chapter (a left-out
// book takes its chapter with it), and a tap on a row opens the book the record holds.
// One table over the ranking pages, the module and filter lists, the category filter
// page, a tag's tabs and the search results with their guesses.
#include "store/charts/TJMoreChartViewController.h"
#include "store/charts/TJSubMoreChartVIewController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMCategoryBookViewController.h"
#include "store/lists/QMOneBookTableViewCell.h"
#include "store/lists/TJCategoryFilterViewController.h"
#include "store/lists/TJMoreCategoryViewController.h"
#include "store/lists/TJSubCategoryViewController.h"
#include "store/search/TJSearchResultViewController.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/store/DamagedIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// Two sound books ("书501", "书502") after and between books keyed by every damaged id
// and books without an id; each book's newest chapter names its book.
json listWithDamagedIds()
{
    json list = json::array();
    int place = 0;
    auto book = [&](const json& id, const std::string& name) {
        list.push_back({{"book_id", id},
                        {"book_name", name},
                        {"author_name", "佚名"},
                        {"last_chapter_info", {{"chapter_title", "末章" + name}, {"uptime", "1700000000"}}}});
    };
    for (const auto& damaged : storetest::damagedIds()) {
        book(damaged.value, "坏" + std::to_string(place++));
        if (place == 3) book("501", "书501");
    }
    // A book with no id at all names no book a tap could open.
    for (const json& none : {json(), json(""), json("null")}) book(none, "坏" + std::to_string(place++));
    list.push_back({{"book_name", "坏无"}, {"last_chapter_info", {{"chapter_title", "末章坏无"}}}});
    book("502", "书502");
    return list;
}

std::vector<std::string> idsOf(const std::vector<std::shared_ptr<QMBook>>& books)
{
    std::vector<std::string> ids;
    for (const auto& book : books) ids.push_back(book ? book->book_id.value_or("") : "null");
    return ids;
}

// Each book row on the window as its name and the title its update line ends with.
void collectRows(const ui::View& view, std::vector<std::string>& rows)
{
    if (view.isHidden()) return;
    if (const auto* cell = dynamic_cast<const QMOneBookTableViewCell*>(&view)) {
        const std::string update = cell->updateLabel()->text();
        const auto slash = update.rfind("/ ");
        rows.push_back(cell->bookNameLabel()->text() + " " + (slash == std::string::npos ? update : update.substr(slash + 2)));
        return;
    }
    for (const auto& subview : view.subviews()) collectRows(*subview, rows);
}

std::vector<std::string> shownRows(const ui::View& root)
{
    std::vector<std::string> rows;
    collectRows(root, rows);
    std::sort(rows.begin(), rows.end());
    return rows;
}

using Books = std::vector<std::shared_ptr<QMBook>>;

struct StoreList {
    const char* name;
    const char* path;
    // The answer's data: the list under `listKey` beside the members of `around`.
    const char* listKey;
    json around;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    // The books the screen holds.
    std::function<Books(ui::ViewController&)> books;
};
void PrintTo(const StoreList& list, std::ostream* out) { *out << list.name; }

// The screen's own paged list (a ranking's first page, a tag's first tab, the search's
// first tab) as a T.
template <class T>
std::shared_ptr<T> firstPage(ui::ViewController& screen)
{
    return std::dynamic_pointer_cast<T>(static_cast<TJMoreViewController&>(screen).dataArray().at(0));
}

std::shared_ptr<ui::ViewController> categoryBooks(int vcType)
{
    auto screen = std::make_shared<QMCategoryBookViewController>();
    screen->setVcType(vcType);
    screen->setModule_id("7");
    return screen;
}

std::shared_ptr<ui::ViewController> searchResults()
{
    auto screen = std::make_shared<TJSearchResultViewController>();
    screen->setSearch_key("诗");
    return screen;
}

const std::vector<StoreList>& storeLists()
{
    static const std::vector<StoreList> lists = {
        {"RankingPage", TJSubMoreChartVIewController::kRankListPath, "book_list", json::object(),
         [] {
             auto screen = std::make_shared<TJMoreChartViewController>();
             screen->setRankingKey("click");
             screen->setNavigationTitle("点击榜");
             return screen;
         },
         [](ui::ViewController& screen) {
             return firstPage<TJSubMoreChartVIewController>(screen)->books();
         }},
        {"FilterList", QMCategoryBookViewController::kFilterBookListPath, "book_list", json::object(),
         [] { return categoryBooks(2); },
         [](ui::ViewController& screen) { return static_cast<QMCategoryBookViewController&>(screen).books(); }},
        {"ModuleList", QMCategoryBookViewController::kModuleMoreListPath, "book_list", json::object(),
         [] { return categoryBooks(1); },
         [](ui::ViewController& screen) { return static_cast<QMCategoryBookViewController&>(screen).books(); }},
        {"CategoryFilter", TJCategoryFilterViewController::kFilterSearchPath, "book_list", {{"tag_list", json::array()}},
         [] {
             auto category = std::make_shared<QMCategory>();
             category->category_index = "3";
             category->category_name = "玄幻奇幻";
             auto screen = std::make_shared<TJCategoryFilterViewController>();
             screen->setCategory(category);
             return screen;
         },
         [](ui::ViewController& screen) { return static_cast<TJCategoryFilterViewController&>(screen).bookArray(); }},
        {"TagTab", TJSubCategoryViewController::kTagBookListPath, "book_list", json::object(),
         [] {
             auto screen = std::make_shared<TJMoreCategoryViewController>();
             screen->setCategory_key("武侠");
             return screen;
         },
         [](ui::ViewController& screen) {
             return firstPage<TJSubCategoryViewController>(screen)->books();
         }},
        {"SearchResults", TJMoreResultViewController::kSearchBookListPath, "search_book_list",
         {{"your_book_list", json::array()}}, searchResults,
         [](ui::ViewController& screen) {
             return static_cast<TJSearchResultViewController&>(screen).pageAt(0)->books();
         }},
        {"SearchGuesses", TJMoreResultViewController::kSearchBookListPath, "your_book_list",
         {{"search_book_list", json::array()}}, searchResults,
         [](ui::ViewController& screen) {
             return static_cast<TJSearchResultViewController&>(screen).pageAt(0)->likeArray();
         }},
    };
    return lists;
}

class StoreBookListKindsTest : public test::LibraryScreenFixture,
                               public ::testing::WithParamInterface<StoreList> {};

TEST_P(StoreBookListKindsTest, DamagedIdsMakeNoRowEachRowShowsItsOwnChapterAndATapOpensTheRecordsBook)
{
    const StoreList& list = GetParam();
    json data = list.around;
    data[list.listKey] = listWithDamagedIds();
    server.route(list.path, FakeAnswer::success(data));
    showRoot();
    const auto screen = list.make();
    navigation->pushViewController(screen, ui::Animated::No);
    const auto ids = [&] { return idsOf(list.books(*screen)); };
    ASSERT_TRUE(driver->waitUntil([&] { return !ids().empty(); }, 5));
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(ids(), (std::vector<std::string>{"501", "502"}));
    window->layoutIfNeeded();
    EXPECT_EQ(shownRows(*window), (std::vector<std::string>{"书501 末章书501", "书502 末章书502"}));

    ASSERT_TRUE(driver->tap("书502"));
    ASSERT_TRUE(driver->waitUntil([&] { return std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController()) != nullptr; }, 5));
    EXPECT_EQ(std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController())->bookID(), "502");
    // The detail page that opened ends its loading before the test does.
    EXPECT_TRUE(settleRequests());
    driver->wait(0.5);
}

INSTANTIATE_TEST_SUITE_P(Lists, StoreBookListKindsTest, ::testing::ValuesIn(storeLists()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
