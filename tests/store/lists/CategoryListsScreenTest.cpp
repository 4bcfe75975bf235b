// The ways into a category's books: the grid of stored categories (its layout, a card
// opening the filter page, an empty table), the four-tab list of a tag or a category
// (each tab's path and type, a short page ending the paging, an empty first page, a
// failed pull-up asked again) and the classify screen (its blocks' heights, a button
// opening the tabbed list, on a phone and a tablet); and the grid's card beside the
// reading-preference tile that shares it.
#include "account/TJAccountImages.h"
#include "account/TJPreferCollectionCell.h"
#include "core/dal/QMCategoryDAL.h"
#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
#include "platform/kits/Analytics.h"
#include "store/TJStoreImages.h"
#include "store/lists/QMClassifyViewController.h"
#include "store/lists/TJBookCategoryCell.h"
#include "store/lists/TJBookCategoryViewController.h"
#include "store/lists/TJCategoryFilterViewController.h"
#include "store/lists/TJMoreCategoryViewController.h"
#include "store/lists/TJSubCategoryViewController.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include <atomic>
#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// Drives the category screens as a reader would and checks both what they show and what they ask
// the server. Two builders supply the input, JSON pages of books for routed answers and rows for
// the category table; a test puts these in place before it pushes the screen that reads them. The
// fixture's helpers then open a list, reach into one of its tabs or swap in a tablet window.
// Answers arrive later, so tests wait on a condition before they read books, footers or recorded
// requests. The card tests at the end work on bare cells, without server or navigation.
json categoryBooks(int first, int count)
{
    // Made an array from the start: with a count of 0 nothing is pushed, and a default json would
    // go out as null rather than as an empty list.
    json list = json::array();
    // Ids and names follow from `first`, so pages do not overlap: (0, 10) gives ids 100 to 109,
    // and (10, 4) gives 110 to 113 with the names "书10" to "书13".
    for (int i = first; i < first + count; ++i)
        list.push_back({{"book_id", std::to_string(100 + i)},
                        {"book_name", "书" + std::to_string(i)},
                        {"author_name", "佚名"},
                        {"last_chapter_info", {{"chapter_title", "第" + std::to_string(i) + "章"}}}});
    return {{"book_list", list}};
}

// `count` categories of `type`, named "<prefix>1"… with indexes from `firstIndex`.
void storeCategories(const std::string& type, int count, int firstIndex, const std::string& prefix)
{
    QMCategoryDAL::ModelList list;
    for (int i = 0; i < count; ++i) {
        auto category = std::make_shared<QMCategory>();
        // Id and index share one value that runs from `firstIndex`, while the number in the name
        // runs from 1. With a start of 30, "女5" has index 34, so a test can tell an index from a
        // position.
        category->category_id = category->category_index = std::to_string(firstIndex + i);
        category->category_name = prefix + std::to_string(i + 1);
        category->category_type = type;
        // The counts differ too, 10, 20, 30 and so on, so a number seen on the screen points to
        // one card.
        category->category_num = std::to_string(10 * (i + 1));
        category->category_icon = "";
        list.push_back(category);
    }
    QMCategoryDAL::insertCoreModelArray(list);
}

class CategoryListsScreenTest : public test::LibraryScreenFixture {
protected:
    // Events are recorded and read through static calls, so those left by an earlier test could
    // satisfy the search for "discover_category" in this one.
    CategoryListsScreenTest() { kits::Analytics::reset(); }

    std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }

    // Type, key and title are set before the push, because the first tab sends its request once it
    // is shown and that request carries them. The wait lets the animated push finish before the
    // caller looks at the window.
    std::shared_ptr<TJMoreCategoryViewController> openList(std::uint64_t type, const std::string& key, const std::string& title)
    {
        showRoot();
        auto list = std::make_shared<TJMoreCategoryViewController>();
        list->setCategoryType(type);
        list->setCategory_key(key);
        list->setNavigationTitle(title);
        navigation->pushViewController(list, ui::Animated::Yes);
        driver->wait(1);
        return list;
    }
    // An index past the last tab throws from at(), and an entry of another class comes back as
    // null; the callers use the result without a check.
    std::shared_ptr<TJSubCategoryViewController> tab(const TJMoreCategoryViewController& list, size_t index)
    {
        return std::dynamic_pointer_cast<TJSubCategoryViewController>(list.dataArray().at(index));
    }

    // Call this before anything is shown, since nothing in the old window moves to the new one.
    // The device values come first so that the window is created under them, and the driver is
    // rebuilt because the fixture's old one was made for another window.
    void usePad()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
        ns::Device::current().setScreen(768, 1024, 2);
        window = ui::Window::create();
        window->makeKeyAndVisible();
        driver = std::make_unique<render::UIDriver>(window);
    }
};

TEST_F(CategoryListsScreenTest, TheGridShowsTwoCardsALineAndOpensTheFilterPage)
{
    // Stored before the grid is pushed, as the grid is expected to hold the three rows after a
    // single wait.
    storeCategories("1", 3, 1, "分类");
    showRoot();
    auto grid = std::make_shared<TJBookCategoryViewController>();
    navigation->pushViewController(grid, ui::Animated::Yes);
    driver->wait(1);
    ASSERT_EQ(grid->dataArray().size(), 3u);
    EXPECT_TRUE(driver->expectText("书籍分类"));
    EXPECT_TRUE(driver->expectText("分类2"));
    EXPECT_TRUE(driver->expectText("20"));

    // Items of half the width less 20 points and 66 high, inside 15-point sides.
    const auto& collection = grid->collectionView();
    // On a window 375 wide, an item is 375 / 2 - 20 = 167.5. The second starts at 375 - 15 - 167.5
    // = 192.5, which leaves a gap of 10 after the first ends at 182.5; the second line starts at
    // 10 + 66 + 10 = 86.
    const ui::Rect expected[] = {{15, 10, 167.5, 66}, {192.5, 10, 167.5, 66}, {15, 86, 167.5, 66}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(collection->frameForItemAtIndexPath({0, i}), expected[i]) << i;

    // White cards with a grey border on the page grey; the placeholder icon shows.
    auto probe = test::PixelProbe::ofWindow(*window);
    // Item frames are in the collection's coordinates but the probe reads the window's, so the
    // height above the collection is added to y.
    const double bar = 64;
    // Three points round the first card: 5 below its top edge, then the middle of the gap between
    // 182.5 and 192.5 at half the card's height, then inside the 10-point margin above it.
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({100, bar + 10 + 5}), ui::Color::white()));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({187.5, bar + 10 + 33}), DefaultColor::defaultBackgroundColor()));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({100, bar + 5}), DefaultColor::defaultBackgroundColor()));
    auto card = std::dynamic_pointer_cast<TJBookCategoryCell>(collection->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->iconImageView()->image());
    expectScreenshot("category-grid", {"分类1", "20"});

    ASSERT_TRUE(driver->tap("分类2"));
    driver->wait(1);
    auto filter = std::dynamic_pointer_cast<TJCategoryFilterViewController>(top());
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->category()->category_index, "2");
    // Searches all recorded events, as others may have been recorded on the way here. The
    // attributes are compared as a whole, so an extra one would fail the match.
    bool sent = false;
    for (const auto& event : kits::Analytics::recordedEvents())
        sent = sent || (event.name == "discover_category" && event.attributes == kits::Analytics::Attributes{{"list", "分类2"}});
    EXPECT_TRUE(sent);
    // The request may still be on its way when the page is on top, so it is awaited before its
    // fields are read.
    EXPECT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.lastRequestTo(TJCategoryFilterViewController::kFilterSearchPath)->field("category_index"), "2");
}

TEST_F(CategoryListsScreenTest, AnEmptyCategoryTableGivesAnEmptyGrid)
{
    showRoot();
    auto grid = std::make_shared<TJBookCategoryViewController>();
    navigation->pushViewController(grid, ui::Animated::Yes);
    driver->wait(1);
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 0);
    // Compares the whole list of visible texts, so a stray card or message would fail here, not
    // just a missing title.
    EXPECT_EQ(driver->visibleTexts(), std::vector<std::string>{"书籍分类"});
}

// Each tab asks for its own kind; 10 books leave the paging open, 9 end it, none show
// "暂无数据" until a later answer brings books.
TEST_F(CategoryListsScreenTest, EachTabOfATagAsksForItsKind)
{
    // The answer depends on the tab: type 1 gets full pages of 10, type 2 gets 9, type 3 gets
    // none, and type 4 gets none on page 0 but two books on a later page.
    server.route(TJSubCategoryViewController::kTagBookListPath, [](const test::FakeRequest& request) {
        const int type = std::stoi(request.field("type"));
        const int page = std::stoi(request.field("page"));
        if (type == 3) return FakeAnswer::success(categoryBooks(0, 0));
        if (type == 4) return FakeAnswer::success(categoryBooks(0, page == 0 ? 0 : 2));
        return FakeAnswer::success(categoryBooks(page * 10, type == 1 ? 10 : 9));
    });
    auto list = openList(TJMoreCategoryViewController::kTagType, "武侠", "武侠");
    EXPECT_TRUE(driver->expectText("武侠"));
    ASSERT_TRUE(driver->waitUntil([&] { return tab(*list, 0)->books().size() == 10; }, 5));
    EXPECT_EQ(server.requestCount(TJSubCategoryViewController::kTagBookListPath), 1u) << "only the shown tab loads";
    EXPECT_NE(tab(*list, 0)->footer()->state(), ui::RefreshState::NoMoreData);
    expectScreenshot("tag-list", {"好评", "书0"});

    const char* titles[] = {"好评", "最新", "完本", "免费"};
    for (size_t i = 1; i < 4; ++i) {
        ASSERT_TRUE(driver->tap(titles[i]));
        // The count rises when the request reaches the server, before the tab has taken in the
        // answer, so the header must have stopped refreshing as well. The opening request is
        // included: tab 1 waits for a count of 2.
        ASSERT_TRUE(driver->waitUntil([&] {
            return server.requestCount(TJSubCategoryViewController::kTagBookListPath) == i + 1 && !tab(*list, i)->header()->isRefreshing();
        }, 5)) << titles[i];
    }
    const auto requests = server.requestsTo(TJSubCategoryViewController::kTagBookListPath);
    ASSERT_EQ(requests.size(), 4u);
    // Requests can be matched to tabs by position because the loop above let one tab finish before
    // it tapped the next.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].field("tag"), "武侠");
        EXPECT_FALSE(requests[i].hasField("category_index"));
        EXPECT_EQ(requests[i].field("type"), std::to_string(i + 1));
        EXPECT_EQ(requests[i].field("page"), "0");
        EXPECT_EQ(requests[i].field("count"), "10");
        EXPECT_EQ(requests[i].field("account"), "reader1");
        EXPECT_EQ(requests[i].field("login_token"), "token1");
    }
    EXPECT_EQ(tab(*list, 1)->books().size(), 9u);
    EXPECT_EQ(tab(*list, 1)->footer()->state(), ui::RefreshState::NoMoreData);
    EXPECT_TRUE(tab(*list, 2)->books().empty());
    EXPECT_TRUE(driver->expectText("暂无数据"));
    // The empty "免费" tab: a pull-up brings two books and the text goes.
    auto free = tab(*list, 3);
    ASSERT_TRUE(free->noneRecordLabel()->superview());
    // The route gives type 4 books only when the page is not 0, so the two that arrive also show
    // that the pull-up asked beyond the empty first page.
    free->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return free->books().size() == 2; }, 5));
    EXPECT_FALSE(free->noneRecordLabel()->superview());
    EXPECT_TRUE(driver->expectNoText("暂无数据"));

    // Switching back keeps the rows: no new request.
    ASSERT_TRUE(driver->tap("好评"));
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // request time to show up. The 5 expected are four first pages and one pull-up.
    driver->wait(0.5);
    EXPECT_EQ(server.requestCount(TJSubCategoryViewController::kTagBookListPath), 5u);
    EXPECT_TRUE(driver->expectText("书0"));
}

TEST_F(CategoryListsScreenTest, ACategoryListPagesOnAndAsksAgainForAFailedPage)
{
    // The three answers are used in order: a full page, a server error, then a short page of 4.
    server.routeSequence(TJSubCategoryViewController::kCategoryBookListPath,
                         {FakeAnswer::success(categoryBooks(0, 10)), FakeAnswer::raw("").withStatus(500), FakeAnswer::success(categoryBooks(10, 4))});
    auto list = openList(TJMoreCategoryViewController::kCategoryType, "12", "玄幻");
    auto page = tab(*list, 0);
    ASSERT_TRUE(driver->waitUntil([&] { return page->books().size() == 10; }, 5));
    page->footer()->beginRefreshing();
    // The error changes no book count, so the end of the failed pull-up is seen from the second
    // request and the footer coming to rest.
    ASSERT_TRUE(driver->waitUntil([&] {
        return server.requestCount(TJSubCategoryViewController::kCategoryBookListPath) == 2 && !page->footer()->isRefreshing();
    }, 5));
    EXPECT_EQ(page->books().size(), 10u);
    page->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return page->books().size() == 14; }, 5));
    std::vector<std::string> pages;
    for (const auto& request : server.requestsTo(TJSubCategoryViewController::kCategoryBookListPath)) {
        EXPECT_EQ(request.field("category_index"), "12");
        EXPECT_FALSE(request.hasField("tag"));
        EXPECT_EQ(request.field("type"), "1");
        pages.push_back(request.field("page"));
    }
    // The repeated "1" is the point: a failure does not move the page number on, or the books of
    // page 1 would be skipped.
    EXPECT_EQ(pages, (std::vector<std::string>{"0", "1", "1"}));
    EXPECT_EQ(page->footer()->state(), ui::RefreshState::NoMoreData);
    // A pull-down starts again from page 0 and opens the paging again.
    server.route(TJSubCategoryViewController::kCategoryBookListPath, FakeAnswer::success(categoryBooks(0, 10)));
    page->header()->beginRefreshing();
    // The count falls from 14 to 10 because the fresh page replaces the rows; if it were appended
    // there would be 24.
    ASSERT_TRUE(driver->waitUntil([&] { return page->books().size() == 10; }, 5));
    EXPECT_EQ(server.lastRequestTo(TJSubCategoryViewController::kCategoryBookListPath)->field("page"), "0");
    EXPECT_NE(page->footer()->state(), ui::RefreshState::NoMoreData);
}

// A pull-up during a late pull-down asks for nothing; once the pull-down's page is in,
// the full page leaves the footer free to page on.
TEST_F(CategoryListsScreenTest, APullUpDuringAPullDownLeavesTheFooterFree)
{
    // Off at first, so that opening the list is not delayed. The route's handler holds its own
    // share of the flag, and it is atomic because the handler may run on another thread than the
    // test that sets it.
    auto holdFirstPage = std::make_shared<std::atomic<bool>>(false);
    server.route(TJSubCategoryViewController::kCategoryBookListPath, [holdFirstPage](const test::FakeRequest& request) {
        const int number = std::stoi(request.field("page"));
        auto answer = FakeAnswer::success(categoryBooks(number * 10, 10));
        // Only page 0 is held back, and for 3 seconds, which stays inside the 5 seconds the test
        // waits for the header.
        return number == 0 && *holdFirstPage ? answer.withDelay(std::chrono::seconds(3)) : answer;
    });
    auto list = openList(TJMoreCategoryViewController::kCategoryType, "12", "玄幻");
    auto page = tab(*list, 0);
    ASSERT_TRUE(driver->waitUntil([&] { return page->books().size() == 10; }, 5));

    *holdFirstPage = true;
    // The order matters: the pull-down must be under way, its answer held, when the pull-up
    // starts.
    page->header()->beginRefreshing();
    page->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return !page->header()->isRefreshing(); }, 5));
    EXPECT_EQ(page->footer()->state(), ui::RefreshState::Idle);
    EXPECT_EQ(page->books().size(), 10u);

    page->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return page->books().size() == 20; }, 5));
    std::vector<std::string> pages;
    for (const auto& request : server.requestsTo(TJSubCategoryViewController::kCategoryBookListPath))
        pages.push_back(request.field("page"));
    // The two zeros are the opening and the pull-down, and the "1" is the second pull-up. Had the
    // first pull-up asked for anything, there would be a fourth entry.
    EXPECT_EQ(pages, (std::vector<std::string>{"0", "0", "1"}));
    EXPECT_EQ(page->footer()->state(), ui::RefreshState::Idle);
}

TEST_F(CategoryListsScreenTest, TheClassifyBlocksOnAPhone)
{
    // Seven and two buttons give a block with a part-filled last line and a block of one line;
    // type 3 is left without rows, so the last block is empty.
    storeCategories("1", 7, 1, "男");
    storeCategories("2", 2, 20, "女");
    showRoot();
    auto classify = std::make_shared<QMClassifyViewController>();
    navigation->pushViewController(classify, ui::Animated::Yes);
    driver->wait(1);
    EXPECT_TRUE(driver->expectText("分类"));
    EXPECT_TRUE(driver->expectText("男生小说"));
    const auto& table = classify->tableView();
    // Seven buttons at three a line need 3 lines of 55; with the header of 55 and the gap of 10
    // the block is 230 high. Two buttons need one line, which makes 120.
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, 3 * 55 + 55 + 10);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({1, 0}).size.height, 55 + 55 + 10);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({2, 0}).size.height, 55) << "an empty last block is its header";

    // The fifth male button: second line, middle column, with a separator at its left.
    auto probe = test::PixelProbe::ofWindow(*window);
    // The bar, the block's header and the first line of buttons, then half of the second line:
    // 201.5. Across, a third of 375 is 125, so x = 125.2 falls just inside the middle column's
    // left edge.
    const double y = 64 + 55 + 55 + 27.5;
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({125.2, y}), DefaultColor::defaultLineColor(), 0.1))
        << test::PixelProbe::describe(probe.colorAt({125.2, y}));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({10, y}), ui::Color::white()));
    // The gap under the first block, in the page grey.
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({10, 64 + 230 - 4}), DefaultColor::defaultBackgroundColor()));
    expectScreenshot("classify-phone", {"男生小说", "男1"});

    ASSERT_TRUE(driver->tap("男5"));
    driver->wait(1);
    auto list = std::dynamic_pointer_cast<TJMoreCategoryViewController>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->categoryType(), TJMoreCategoryViewController::kClassifyType);
    EXPECT_EQ(list->category_key(), "5");
    EXPECT_EQ(list->navigationTitle(), "男5");
    ASSERT_TRUE(server.waitForRequests(1));
    // A list opened from a classify button uses the same path and field as a category's list, with
    // the stored index as the value.
    EXPECT_EQ(server.lastRequestTo(TJSubCategoryViewController::kCategoryBookListPath)->field("category_index"), "5");
}

TEST_F(CategoryListsScreenTest, AFemaleButtonOnATablet)
{
    usePad();
    storeCategories("2", 6, 30, "女");
    storeCategories("3", 1, 40, "经典");
    showRoot();
    auto classify = std::make_shared<QMClassifyViewController>();
    navigation->pushViewController(classify, ui::Animated::Yes);
    driver->wait(1);
    const auto& table = classify->tableView();
    // With no male category stored, the first block is its header and the gap, 75 high. The second
    // has 6 buttons at four a line, so 2 lines, 205 in all. The last has one line and a header but
    // no gap, as on the phone.
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, 65 + 10);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({1, 0}).size.height, 2 * 65 + 65 + 10);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({2, 0}).size.height, 65 + 65);

    // Four a line: the fifth starts the second line at the left, a quarter wide.
    auto cell = table->cellForRowAtIndexPath({1, 0});
    ASSERT_TRUE(cell);
    // Button tags count from 0, so 4 is the fifth button. Its top is the header plus one line,
    // 130, and its width is 768 / 4 = 192.
    auto fifth = cell->contentView()->viewWithTag(QMClassifyTableViewCell::kButtonTag + 4);
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->frame(), (ui::Rect{0, 65 + 65, 192, 65}));
    expectScreenshot("classify-tablet", {"女生小说", "女1"});
    ASSERT_TRUE(driver->tapView(fifth));
    driver->wait(1);
    auto list = std::dynamic_pointer_cast<TJMoreCategoryViewController>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->categoryType(), 2u);
    // The fifth of the categories numbered from 30, so the key is its stored index, 30 + 4, and
    // not its place in the block.
    EXPECT_EQ(list->category_key(), "34");
    EXPECT_EQ(list->navigationTitle(), "女5");
}

// The category grid's card and the reading-preference tile are one card: both show the
// same placeholder picture until a category's icon arrives (the same one the store's and
// the account's picture tables give), and only the tile keeps room for its mark.
class CategoryCardTest : public test::FolvaneTest {
protected:
    static QMCategory iconlessCategory()
    {
        QMCategory category;
        // Long enough to fill the label's width, so that a label not held back would reach under
        // the mark.
        category.category_name = "一个名字很长很长很长很长很长很长的分类";
        category.category_num = "12";
        return category;
    }
};

TEST_F(CategoryCardTest, BothGridsShowTheOnePlaceholderPicture)
{
    auto card = TJBookCategoryCell::loadFromNib();
    auto tile = TJPreferCollectionCell::loadFromNib();
    ASSERT_TRUE(card && tile);
    card->refreshCellWithCategory(iconlessCategory());
    tile->refreshCellWithCategory(iconlessCategory());
    const auto shown = card->iconImageView()->image();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(tile->iconImageView()->image());
    const auto png = shown->pngData();
    ASSERT_TRUE(png);
    // Compares the encoded bytes and not the image objects, as the two cells may hold separate
    // copies of one picture.
    EXPECT_EQ(tile->iconImageView()->image()->pngData(), png);
    for (const auto& fromTable : {TJStoreImages::imageNamed(TJCategoryCardCell::kPlaceholderImageName),
                                  TJAccountImages::imageNamed(TJCategoryCardCell::kPlaceholderImageName)}) {
        ASSERT_TRUE(fromTable);
        EXPECT_EQ(fromTable->name(), TJCategoryCardCell::kPlaceholderImageName);
        EXPECT_EQ(fromTable->pngData(), png);
    }
}

TEST_F(CategoryCardTest, OnlyTheTileKeepsItsLabelsClearOfTheMark)
{
    auto card = TJBookCategoryCell::loadFromNib();
    auto tile = TJPreferCollectionCell::loadFromNib();
    ASSERT_TRUE(card && tile);
    // Both cells are handled as their shared base class and given the phone grid's item size, so
    // any difference in their labels comes from the cells themselves. Layout has to run before the
    // frames are read.
    for (const auto& cell : {std::static_pointer_cast<TJCategoryCardCell>(card), std::static_pointer_cast<TJCategoryCardCell>(tile)}) {
        cell->setFrame({0, 0, 167.5, 66});
        cell->refreshCellWithCategory(iconlessCategory());
        cell->layoutIfNeeded();
    }
    tile->selectedItem(true);
    // The mark's left edge, taken from the tile, is the limit for both cells; the comparison holds
    // because they have the same size.
    const double markLeft = tile->selectedImageView()->frame().minX();
    EXPECT_LE(tile->categoryLabel()->frame().maxX(), markLeft);
    EXPECT_LE(tile->categoryBookCountLabel()->frame().maxX(), markLeft);
    // Without a mark the card's labels run on past where the tile's stop.
    EXPECT_GT(card->categoryLabel()->frame().maxX(), markLeft);
    // Equal left edges show that the tile makes its room by ending the label sooner, not by
    // shifting it.
    EXPECT_EQ(card->categoryLabel()->frame().minX(), tile->categoryLabel()->frame().minX());
}

} // namespace
