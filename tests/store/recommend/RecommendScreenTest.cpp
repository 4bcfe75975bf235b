// The recommendation tab against the fake server: a page drawn from its cache and then
// from the answer, the failed panel and its retry, refused answers, the modules with
// their buttons and taps, the prefecture tiles, the announcement roll, the banner and
// announcement tap rules, and moving between the three pages.
#include "core/store/TJCache.h"
#include "frame/kit/QMWebViewController.h"
#include "platform/kits/Analytics.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMCategoryBookViewController.h"
#include "store/lists/QMOneBookTableViewCell.h"
#include "store/recommend/QMDescriptionSpreadTableViewCell.h"
#include "store/recommend/QMPrefectureTableViewCell.h"
#include "store/recommend/QMRecommendTableViewCell.h"
#include "store/recommend/QMRecommendViewController.h"
#include "tests/support/LibraryScreenFixture.h"

#include <gtest/gtest.h>

#include <map>

#include <algorithm>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// The id of the book whose texts carry `name`.
std::string bookId(const std::string& name)
{
    // The ids are fixed so that tests can compare a pushed screen's book with bookId("c"). An
    // unknown name makes at() throw, so a mistyped name stops the test instead of asking for a
    // book that no fixture holds.
    static const std::map<std::string, std::string> ids = {
        {"a", "301"},  {"b", "302"},  {"c", "303"},  {"d", "304"},  {"e", "305"}, {"f", "306"},
        {"w1", "311"}, {"w2", "312"}, {"n1", "321"}, {"u1", "331"}, {"t1", "341"}};
    return ids.at(name);
}

// Each shown text ends in `name`, so a test finds one book on the page by its text: "书f" is the
// title of f and nothing else. The clicks are a string, and the default "0" lies below the 1000
// from which a count is shown as itself.
json book(const std::string& name, const std::string& clicks = "0")
{
    return {{"book_id", bookId(name)}, {"book_name", "书" + name}, {"author_name", "佚名"}, {"introduce", "导语" + name},
            {"description", "简介" + name}, {"total_click", clicks}};
}

// A page whose texts carry `tag`, with every kind of block.
json page(const std::string& tag)
{
    // The order of the blocks fixes the row numbers the tests use. The banners and announcements
    // share row 0, the four modules are rows 1 to 4, the new books row 5 and the updated books row
    // 6: seven rows in all. A block added or moved here shifts the arguments of row() and the
    // expected sizes of dataArray.
    return {
        {"carousel_list", json::array({
             {{"carousel_id", "1"}, {"carousel_type", "0"}, {"book_id", "351"}},
             {{"carousel_id", "2"}, {"carousel_type", "1"}, {"page_url", "http://127.0.0.1:1/page"}},
         })},
        {"trumpet_list", json::array({{{"trumpet_type", "1"}, {"introduce", tag + "公告一"}, {"book_id", bookId("t1")}},
                                      {{"trumpet_type", "2"}, {"introduce", tag + "公告二"}, {"page_url", "javascript:alert(1)"}}})},
        {"module_list", json::array({
             {{"module_type", "1"}, {"module_id", "21"}, {"module_title", tag + "热门"}, {"module_introduce", "编辑推荐"},
              {"right_button_type", "more"}, {"pic_book_list", json::array({book("a"), book("b"), book("c")})}},
             {{"module_type", "2"}, {"module_id", "22"}, {"module_title", tag + "男生"}, {"right_button_type", "tab1"},
              {"pic_book_info", book("f", "12345")}, {"txt_book_list", json::array({book("w1"), book("w2")})}},
             {{"module_type", "3"}, {"module_id", "23"}, {"module_title", tag + "同人"}, {"right_button_type", "tab2"},
              {"pic_book_list", json::array({book("d")})}, {"des_book_list", json::array({book("e", "999")})}},
             {{"module_type", "4"},
              {"special_module_list", json::array({{{"module_title", "专区一"}, {"module_introduce", "甲"}, {"list_id", "31"}},
                                                   {{"module_title", "专区二"}, {"module_introduce", "乙"}, {"list_id", "32"}},
                                                   {{"module_title", "专区三"}, {"module_introduce", "丙"}, {"list_id", "33"}}})}},
         })},
        {"new_book_list", json::array({book("n1")})},
        {"up_book_list", json::array({book("u1")})},
    };
}

// Holds one opened tab and the helpers that read it, the fake server's requests and the recorded
// events. A test sets its routes and cached pages first and then calls openTab(), since showing
// the tab starts the first load. The helpers that go through `tab` need that call to have been
// made.
class RecommendScreenTest : public test::LibraryScreenFixture {
protected:
    // The recorded events are reached through static functions, so they outlive a test. Without
    // the reset, hasEvent() could find an event that an earlier test in the same process left
    // behind.
    RecommendScreenTest() { kits::Analytics::reset(); }

    std::shared_ptr<QMRecommendViewController> openTab()
    {
        tab = std::make_shared<QMRecommendViewController>();
        show(tab);
        return tab;
    }
    // The position of a page is not its tab_type: page 0 (featured) asks with "3", page 1 (male)
    // with "1" and page 2 (fan fiction) with "2". at() throws for a position past the last page.
    std::shared_ptr<QMRecommendBaseController> pageAt(size_t index) const { return tab->vcArray.at(index); }
    // Gives the tab_type of every index request in the order the server lists them. Comparing the
    // whole list catches a load too many as well as one that is missing or out of turn.
    std::vector<std::string> tabTypesAsked() const
    {
        std::vector<std::string> types;
        for (const auto& request : server.requestsTo(QMRecommendBaseController::kIndexListPath))
            types.push_back(request.field("tab_type"));
        return types;
    }
    // With no attributes given, the name alone decides. Otherwise the event's attributes must
    // equal the given ones as a whole, so an extra or missing attribute is no match.
    bool hasEvent(const std::string& name, const kits::Analytics::Attributes& attributes = {}) const
    {
        for (const auto& event : kits::Analytics::recordedEvents())
            if (event.name == name && (attributes.empty() || event.attributes == attributes)) return true;
        return false;
    }
    std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }
    void back()
    {
        // The pop runs without animation and the wait lets the screen below settle, so the next
        // tap or row() call works on the page and not on a screen that is leaving.
        navigation->popViewController(ui::Animated::No);
        driver->wait(0.5);
    }
    // Row `row` of the featured page, laid out.
    template <class Cell>
    std::shared_ptr<Cell> row(size_t row)
    {
        auto table = pageAt(0)->tableView;
        // A page that has loaded no rows has no table yet, so this gives null instead of failing
        // here; the callers assert on the result.
        if (!table) return nullptr;
        // The row is brought to the top and the table laid out before the cell is asked for, as a
        // row below the visible part may have no cell until then. This moves the page, so a cell
        // taken earlier may no longer be on screen.
        table->scrollToRowAtIndexPath({0, static_cast<int>(row)}, ui::TableViewScrollPosition::Top, false);
        table->layoutIfNeeded();
        // The cast gives null both when the row has no cell and when its cell is of another class,
        // so a caller's ASSERT_TRUE also checks the kind of row.
        auto cell = std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath({0, static_cast<int>(row)}));
        if (cell) cell->layoutIfNeeded();
        return cell;
    }

    std::shared_ptr<QMRecommendViewController> tab;
};

TEST_F(RecommendScreenTest, ACachedPageShowsAtOnceAndTheAnswerReplacesItWhole)
{
    // The page must be in the cache before the tab opens, under the key of the featured page,
    // because that is the page shown first.
    ASSERT_TRUE(TJCache::tj_cacheJSONString(page("旧").dump(), TJCache::kTJCacheForRecommendPreferKey));
    json fresh = page("新");
    fresh["new_book_list"] = json::array();
    // The answer is held back for 800 ms while the cached text must appear within 0.2 s. The
    // checks in between therefore see the cached rows; with an immediate answer they could pass or
    // fail by chance.
    server.route(QMRecommendBaseController::kIndexListPath,
                 FakeAnswer::success(fresh).withDelay(std::chrono::milliseconds(800)));
    openTab();
    ASSERT_TRUE(driver->expectText("旧热门", 0.2));
    EXPECT_FALSE(loadingShown()) << "a cached page needs no loading panel";
    EXPECT_EQ(pageAt(0)->dataArray.size(), 7u);

    ASSERT_TRUE(driver->expectText("新热门", 5));
    EXPECT_FALSE(driver->findByText("旧热门"));
    EXPECT_EQ(pageAt(0)->dataArray.size(), 6u) << "a block the answer lacks is gone";
    // Rows from the cache do not save the request: the featured page still asks once, with its
    // type "3".
    EXPECT_EQ(tabTypesAsked(), std::vector<std::string>{"3"});
    // A javascript: address is no address: the line keeps none.
    json kept = fresh;
    kept["trumpet_list"][1].erase("page_url");
    // A missing cache entry reads as the JSON null, so the comparison fails with a readable
    // message instead of parse() throwing. The entry must match the answer in all but the dropped
    // address, the emptied new_book_list included.
    EXPECT_EQ(json::parse(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRecommendPreferKey).value_or("null")), kept);
    EXPECT_FALSE(failedPanelShown());
    expectScreenshot("recommend-featured", {"编辑推荐", "书f"});
}

TEST_F(RecommendScreenTest, NoCacheAndNoNetworkShowsTheFailedPanelWhoseRetryLoads)
{
    server.route(QMRecommendBaseController::kIndexListPath, FakeAnswer::raw("").withStatus(500));
    openTab();
    ASSERT_TRUE(driver->waitUntil([&] { return failedPanelShown(); }, 5));
    EXPECT_FALSE(pageAt(0)->tableView) << "no rows, no table";
    // The loading panel need not be gone at the moment the failed panel appears, so its end is
    // waited for separately.
    EXPECT_TRUE(driver->waitUntil([&] { return !loadingShown(); }, 2));

    // The good answer has to be in place before the tap, since the tap itself sends the request.
    // The two requests counted at the end are the failed load and this one retry.
    server.route(QMRecommendBaseController::kIndexListPath, FakeAnswer::success(page("")));
    ASSERT_TRUE(driver->tapView(tab->failedView()));
    ASSERT_TRUE(driver->expectText("热门", 5));
    EXPECT_FALSE(failedPanelShown());
    EXPECT_EQ(tabTypesAsked().size(), 2u);
}

TEST_F(RecommendScreenTest, ARefusedAnswerIsAFailedLoad)
{
    // Here the server does answer, but with an error code and a message. The page treats it like a
    // broken connection and also shows the server's message as a toast.
    server.route(QMRecommendBaseController::kIndexListPath, FakeAnswer::failure("300001", "服务器维护中"));
    openTab();
    ASSERT_TRUE(driver->waitUntil([&] { return failedPanelShown(); }, 5)) << "an empty page offers the retry";
    EXPECT_TRUE(driver->waitUntil([&] { return !loadingShown(); }, 2)) << "the loading panel stops";
    const auto toasts = app->toastMessages();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "服务器维护中"), toasts.end());

    // A page with rows keeps them, and its cache, on a refused answer.
    tab->setFailedViewHidden(true);
    // The failed panel is reached through the tab, so the one left by the featured page is hidden
    // first; otherwise the later check could not tell whether the male page had raised it. The
    // route still refuses, so the male page has only its cached rows.
    ASSERT_TRUE(TJCache::tj_cacheJSONString(page("旧").dump(), TJCache::kTJCacheForRecommendMaleKey));
    ASSERT_TRUE(driver->tap("男频"));
    ASSERT_TRUE(driver->expectText("旧热门", 1));
    ASSERT_TRUE(driver->waitUntil([&] { return tabTypesAsked().size() == 2; }, 5));
    // The count above shows only that the request was sent. The extra second leaves time for the
    // refusal to be handled, so that rows wrongly cleared by it would be noticed.
    driver->wait(1);
    EXPECT_TRUE(driver->findByText("旧热门"));
    EXPECT_FALSE(failedPanelShown());
    // The entry still equals the page as the test wrote it, with the javascript: address in it,
    // which shows that the refused answer did not rewrite the cache.
    EXPECT_EQ(json::parse(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRecommendMaleKey).value_or("null")), page("旧"));
}

TEST_F(RecommendScreenTest, ModuleRowsTheirButtonsAndTaps)
{
    server.route(QMRecommendBaseController::kIndexListPath, FakeAnswer::success(page("")));
    openTab();
    ASSERT_TRUE(driver->waitUntil([&] { return pageAt(0)->dataArray.size() == 7; }, 5));
    auto featuredPage = pageAt(0);

    // Every module row is as high as its laid-out content.
    for (size_t i = 1; i <= 3; ++i) {
        auto cell = row<QMRecommendTableViewCell>(i);
        ASSERT_TRUE(cell) << i;
        // The module's books sit in a table of their own inside the row. It is laid out first so
        // that its contentSize is current; the row's height is that content plus 10 points.
        cell->tableView->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(cell->tableView->contentSize().height + 10, featuredPage->heightForCellAtIndex(i)) << i;
        EXPECT_DOUBLE_EQ(cell->frame().size.height, featuredPage->heightForCellAtIndex(i)) << i;
    }

    // "更多" of a server module opens its whole list by module id.
    auto strip = row<QMRecommendTableViewCell>(1);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->headerView->rightBtn->currentTitle(), "更多");
    EXPECT_FALSE(strip->headerView->descriptionLabel->isHidden());
    ASSERT_TRUE(driver->tapView(strip->headerView->rightBtn));
    driver->wait(0.5);
    auto list = std::dynamic_pointer_cast<QMCategoryBookViewController>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->vcType(), 1);
    EXPECT_EQ(list->module_id(), "21");
    EXPECT_EQ(list->navTitle(), "热门");
    back();

    // A cover of the strip opens its book and reports its tag.
    strip = row<QMRecommendTableViewCell>(1);
    ASSERT_TRUE(driver->tapName("strip_book_" + bookId("c")));
    driver->wait(0.5);
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), bookId("c"));
    // Book c is third in the strip, at position 2, and its index is reported as "102". The text
    // rows further down report plain row numbers: w2 gives "2", after the featured book in row 0
    // and w1 in row 1.
    EXPECT_TRUE(hasEvent("recommend_click_3", {{"title", "热门"}, {"book_name", "书c"}, {"index", "102"}}));
    back();

    // The featured book and the text rows of a type-2 module.
    auto featured = row<QMRecommendTableViewCell>(2);
    ASSERT_TRUE(featured);
    EXPECT_EQ(featured->headerView->rightBtn->currentTitle(), "进入男频");
    EXPECT_TRUE(featured->headerView->descriptionLabel->isHidden());
    auto oneBook = std::dynamic_pointer_cast<QMOneBookTableViewCell>(featured->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(oneBook);
    // Book f has 12345 clicks, which is 1.2345 in units of ten thousand and is shown with one
    // decimal as 1.2.
    EXPECT_EQ(oneBook->loveBtn()->currentTitle(), "1.2万点击");
    ASSERT_TRUE(driver->tap("【】导语w2"));
    driver->wait(0.5);
    detail = std::dynamic_pointer_cast<QMBookDetailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), bookId("w2"));
    EXPECT_TRUE(hasEvent("recommend_click_3", {{"title", "男生"}, {"book_name", "书w2"}, {"index", "2"}}));
    back();

    // The description row of a type-3 module keeps the floor of "0.1万点击".
    auto described = row<QMRecommendTableViewCell>(3);
    ASSERT_TRUE(described);
    EXPECT_EQ(described->headerView->rightBtn->currentTitle(), "进入同人");
    // Row 0 of this module is the strip with book d, so the described book e is row 1. Its 999
    // clicks are just under 1000 and show the floor.
    auto description =
        std::dynamic_pointer_cast<QMDescriptionSpreadTableViewCell>(described->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->loveBtn->currentTitle(), "0.1万点击");

    // "进入同人" moves the tab to the fan-fiction page and loads it.
    ASSERT_TRUE(driver->tapView(described->headerView->rightBtn));
    // The index is checked with no wait: the tab moves at once, and only the load of the empty
    // page takes time.
    EXPECT_EQ(tab->currentIndex(), 2);
    ASSERT_TRUE(driver->waitUntil([&] { return tabTypesAsked() == std::vector<std::string>{"3", "2"}; }, 5));
}

TEST_F(RecommendScreenTest, TheFixedModulesOpenTheirListsByTitle)
{
    server.route(QMRecommendBaseController::kIndexListPath, FakeAnswer::success(page("")));
    server.route(QMCategoryBookViewController::kFilterBookListPath, FakeAnswer::success({{"book_list", json::array()}}));
    openTab();
    ASSERT_TRUE(driver->waitUntil([&] { return pageAt(0)->dataArray.size() == 7; }, 5));
    for (size_t i : {5u, 6u}) {
        SCOPED_TRACE(i);
        // Forgets the page's own load and the requests of the round before, so that the counts
        // below belong to this list alone.
        server.clearRequests();
        auto fixed = row<QMRecommendTableViewCell>(i);
        ASSERT_TRUE(fixed);
        ASSERT_TRUE(driver->tapView(fixed->headerView->rightBtn));
        driver->wait(0.5);
        auto list = std::dynamic_pointer_cast<QMCategoryBookViewController>(top());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->vcType(), i == 5 ? 3 : 2);
        EXPECT_EQ(list->navTitle(), i == 5 ? "最近新书" : "最近更新");
        EXPECT_FALSE(list->isFromMaleVC()) << "the featured page is not the male one";
        // The list asks its first page of the store's newest (or newly updated) books,
        // of the channels other than the male one.
        ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount(QMCategoryBookViewController::kFilterBookListPath) == 1; }, 5));
        const auto request = server.lastRequestTo(QMCategoryBookViewController::kFilterBookListPath);
        EXPECT_EQ(request->field("order"), i == 5 ? "newtime" : "uptime");
        EXPECT_EQ(request->field("tab_type"), "2");
        EXPECT_EQ(request->field("page"), "0");
        EXPECT_EQ(request->field("count"), "10");
        // The fixed modules have no module id from the server, so their lists go through the
        // filter request and leave the path used by server lists alone.
        EXPECT_EQ(server.requestCount("book/get_book_list"), 0u);
        back();
    }
}

TEST_F(RecommendScreenTest, ThreePrefectureTilesOpenTheirLists)
{
    server.route(QMRecommendBaseController::kIndexListPath, FakeAnswer::success(page("")));
    server.route("book/get_book_list", FakeAnswer::success({{"book_list", json::array()}}));
    openTab();
    ASSERT_TRUE(driver->waitUntil([&] { return pageAt(0)->dataArray.size() == 7; }, 5));
    auto prefecture = row<QMPrefectureTableViewCell>(4);
    ASSERT_TRUE(prefecture);
    ASSERT_EQ(prefecture->tiles().size(), 3u);
    // Two tiles share the 375-point width, 187.5 each, below a 10-point gap. The third starts a
    // second line at 10 + 95 = 105 and ends at 200, the height expected of the row.
    EXPECT_EQ(prefecture->tiles()[0]->frame(), (ui::Rect{0, 10, 187.5, 95}));
    EXPECT_EQ(prefecture->tiles()[1]->frame(), (ui::Rect{187.5, 10, 187.5, 95}));
    EXPECT_EQ(prefecture->tiles()[2]->frame(), (ui::Rect{0, 105, 187.5, 95}));
    EXPECT_DOUBLE_EQ(prefecture->frame().size.height, 200);

    ASSERT_TRUE(driver->tap("专区三"));
    driver->wait(0.5);
    auto list = std::dynamic_pointer_cast<QMCategoryBookViewController>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->navTitle(), "专区三");
    EXPECT_EQ(list->list_id(), "33");
    EXPECT_EQ(list->vcType(), 0);
    EXPECT_TRUE(hasEvent("recommend_click_3", {{"title", "专区三"}, {"index", "2"}}));
}

TEST_F(RecommendScreenTest, BannerAndAnnouncementTapRules)
{
    json data = page("");
    // One banner for each rule: an empty type with a book id opens the book, type 1 a web page,
    // type 2 a list. Type 5 is unknown and a file: address is not opened, so the last two push
    // nothing.
    data["carousel_list"] = json::array({
        {{"carousel_id", "1"}, {"carousel_type", ""}, {"book_id", "350"}},
        {{"carousel_id", "2"}, {"carousel_type", "1"}, {"page_url", "http://127.0.0.1:1/page"}},
        {{"carousel_id", "3"}, {"carousel_type", "2"}, {"list_id", "44"}},
        {{"carousel_id", "4"}, {"carousel_type", "5"}},
        {{"carousel_id", "5"}, {"carousel_type", "1"}, {"page_url", "file:///etc/passwd"}},
    });
    server.route(QMRecommendBaseController::kIndexListPath, FakeAnswer::success(data));
    server.route("book/get_book_list", FakeAnswer::success({{"book_list", json::array()}}));
    openTab();
    ASSERT_TRUE(driver->waitUntil([&] { return pageAt(0)->dataArray.size() == 7; }, 5));
    auto featured = pageAt(0);

    // Positions 0 to 4 are the five banners above; 5 and -1 lie just outside the list on either
    // side and must be ignored.
    const struct {
        long index;
        const char* opens; // class name of the pushed screen, or "" for none
    } banners[] = {{0, "QMBookDetailViewController"}, {1, "QMWebViewController"}, {2, "QMCategoryBookViewController"},
                   {3, ""}, {4, ""}, {5, ""}, {-1, ""}};
    for (const auto& c : banners) {
        const size_t before = navigation->viewControllers().size();
        featured->carouselDidSelectAtIndex(c.index);
        // The wait comes before both branches, so for a banner that should open nothing a late
        // push would still be caught by the count.
        driver->wait(0.5);
        if (*c.opens) {
            ASSERT_EQ(navigation->viewControllers().size(), before + 1) << c.index;
            EXPECT_EQ(top()->className(), c.opens) << c.index;
            back();
        } else {
            EXPECT_EQ(navigation->viewControllers().size(), before) << c.index;
        }
    }
    // The position is counted from 0 while carousel_id is the server's own number, so position 2
    // goes with id 3. Fields the banner lacks stay in the text with nothing after the colon.
    EXPECT_TRUE(hasEvent("recommend_banner_click_3",
                         {{"index", "2"}, {"info", "carousel_id:3 book_id: list_id:44 page_url:"}}));
    EXPECT_TRUE(hasEvent("recommend_banner_click_3", {{"index", "3"}, {"info", "carousel_id:4 book_id: list_id: page_url:"}}))
        << "a banner that opens nothing is still counted";

    featured->trumptDidSelectAtIndex(0);
    driver->wait(0.5);
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), bookId("t1"));
    back();
    const size_t before = navigation->viewControllers().size();
    featured->trumptDidSelectAtIndex(1);
    // The page has two announcements, so position 7 names none. Both taps are covered by the one
    // screen count taken before them.
    featured->trumptDidSelectAtIndex(7);
    driver->wait(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), before) << "a javascript: address and a missing line open nothing";
    EXPECT_TRUE(hasEvent("recommend_xiaolaba_3", {{"index", "1"}, {"info", "book_id: page_url:"}}))
        << "a javascript: address is no address: the line holds none";
}

TEST_F(RecommendScreenTest, SegmentsSwipesAndModuleButtonsLoadOnlyEmptyPages)
{
    // The answer's texts carry the tab_type that was asked for, so "页1热门" on screen proves that
    // the page was filled by its own request and not by another page's answer.
    server.route(QMRecommendBaseController::kIndexListPath, [](const test::FakeRequest& request) {
        return FakeAnswer::success(page("页" + request.field("tab_type")));
    });
    openTab();
    ASSERT_TRUE(driver->expectText("页3热门", 5));
    EXPECT_TRUE(hasEvent("recommend_enter_3"));
    EXPECT_TRUE(hasEvent("recommend_enter_1"));
    EXPECT_TRUE(hasEvent("recommend_enter_2"));

    ASSERT_TRUE(driver->tap("男频"));
    EXPECT_EQ(tab->currentIndex(), 1) << "shown at once";
    ASSERT_TRUE(driver->expectText("页1热门", 5));
    ASSERT_TRUE(driver->tap("精选"));
    ASSERT_TRUE(driver->tap("精选")) << "the selected segment again";
    driver->wait(0.5);
    EXPECT_EQ(tab->currentIndex(), 0);
    // Going back to the featured page and tapping its selected segment again add no request, since
    // that page already has rows.
    EXPECT_EQ(tabTypesAsked(), (std::vector<std::string>{"3", "1"}));

    // A swipe from the featured page to the male one loads nothing: it has rows.
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left, tab->scrollView));
    // The index alone is not enough: the next swipe should start only when the pages have come to
    // rest, so the end of the deceleration is awaited too.
    ASSERT_TRUE(driver->waitUntil([&] { return tab->currentIndex() == 1 && !tab->scrollView->isDecelerating(); }, 3));
    driver->wait(0.5);
    // The header must follow a swipe as it does a tap: the button of page 1 carries the tag 1001.
    EXPECT_EQ(tab->headerView->selectedBtn->tag(), 1001);
    EXPECT_EQ(tabTypesAsked().size(), 2u);
    // The next swipe reaches the empty fan-fiction page, which loads.
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left, tab->scrollView));
    ASSERT_TRUE(driver->expectText("页2热门", 5));
    EXPECT_EQ(tabTypesAsked(), (std::vector<std::string>{"3", "1", "2"}));
    // "进入男频" on the featured page shows a page that has rows: nothing is asked.
    tab->adjustCurrentVCOrderWithIndex(1);
    driver->wait(0.5);
    EXPECT_EQ(tabTypesAsked().size(), 3u);
}

} // namespace
