// The rankings tab against the fake server: six cached rankings at once and each
// replaced by its answer; with nothing cached, answers in any order, one failing, all
// failing or refused; short and missing lists and cached text that does not parse;
// "更多" and a cover with their events; the table's place and the bands between
// sections on screen.
#include "core/store/TJCache.h"
#include "frame/kit/DefaultColor.h"
#include "platform/kits/Analytics.h"
#include "store/charts/QMChartsViewController.h"
#include "store/charts/TJMoreChartViewController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/recommend/QMScrollOneBookView.h"
#include "tests/store/charts/ChartRankings.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

using nlohmann::json;
using test::FakeAnswer;

namespace {

using Charts = QMChartsViewController;
// Runs the real tab screen on a test window against a fake server. The six rankings share one
// path, so the "order" field of a request picks the answer, and fixed delays decide which answer
// lands first. Each test puts its cache entries and routes in place before it opens the tab,
// because showing the tab reads the cache and sends the requests. The helpers then read section
// titles and cover ids back from the table, and the tests compare them with ids built from the
// same key, tag and place as the answers.
constexpr const char* kRankListPath = Charts::kRankListPath;

using chartstest::chartBookId;

// The tag goes into the ids and names of the books, so two versions of one ranking can be told
// apart: "旧" marks what was cached and "新" what the server answered. The default of 6 books equals
// the "count" the tab is expected to ask for.
json chartRanking(const std::string& key, const std::string& tag, int count = 6)
{
    return chartstest::chartRanking(key, tag, count);
}

// Holds the tab under test and reads its state through the table rather than through the
// controller's data, so the expectations cover what a reader would see.
class ChartsScreenTest : public test::LibraryScreenFixture {
protected:
    // Recorded events are shared by the whole process. Clearing them here keeps hasEvent from
    // matching an event of an earlier test.
    ChartsScreenTest() { kits::Analytics::reset(); }

    // Routes and cached text must be set before this call. A second call in one test replaces the
    // tab with a new one that starts from the cache again.
    std::shared_ptr<Charts> openTab()
    {
        tab = std::make_shared<Charts>();
        show(tab);
        return tab;
    }
    // Each order answered by `answer(order)`.
    void routeByOrder(std::function<FakeAnswer(const std::string&)> answer)
    {
        // The handler runs long after this function has returned, so it holds its own copy of
        // `answer`.
        server.route(kRankListPath, [answer](const test::FakeRequest& request) { return answer(request.field("order")); });
    }
    // A ranking has a section only while the tab holds something for it, so this number also tells
    // how many rankings are held.
    int sections() const { return tab->tableView()->numberOfSections(); }
    // The titles of the sections shown, in order.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> shown;
        auto& table = *tab->tableView();
        for (int s = 0; s < table.numberOfSections(); ++s) {
            // The header is asked of the tab itself, not looked up on screen, so sections scrolled
            // out of view are read too.
            auto holder = tab->viewForHeaderInSection(table, s);
            std::shared_ptr<QMRecommendHeaderView> header;
            for (const auto& view : holder ? holder->subviews() : std::vector<ui::View::Ptr>{})
                if (auto found = std::dynamic_pointer_cast<QMRecommendHeaderView>(view)) header = found;
            // A header without a title still adds an entry, "?", so the titles after it keep their
            // places in the comparison.
            shown.push_back(header && header->titleLabel ? header->titleLabel->text() : "?");
        }
        return shown;
    }
    // The ids of the covers in the strip of `section`, as the table shows them.
    std::vector<std::string> strip(int section) const
    {
        // Scrolling comes first because the row's cell has to be on screen and laid out before its
        // covers can be read. The table stays where this leaves it, and some tests rely on that
        // position afterwards.
        auto table = tab->tableView();
        table->scrollToRowAtIndexPath({section, 0}, ui::TableViewScrollPosition::Top, false);
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<QMScrollTableViewCell>(table->cellForRowAtIndexPath({section, 0}));
        std::vector<std::string> ids;
        // A section with no cell or no strip gives an empty list, the same result as a strip
        // without covers.
        if (!cell || !cell->bottomScrollView) return ids;
        for (const auto& view : cell->bottomScrollView->subviews())
            if (auto tile = std::dynamic_pointer_cast<QMScrollOneBookView>(view)) ids.push_back(tile->book->book_id.value_or(""));
        return ids;
    }
    // The expected counterpart of strip(): ids("click", "", 2) gives the ids of places 0 and 1 of
    // the click ranking.
    std::vector<std::string> ids(const std::string& key, const std::string& tag, int count = 6) const
    {
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i) list.push_back(chartBookId(key, tag, i));
        return list;
    }
    // The attributes must match as a whole, so an event with one more or one fewer attribute does
    // not count.
    bool hasEvent(const std::string& name, const kits::Analytics::Attributes& attributes) const
    {
        for (const auto& event : kits::Analytics::recordedEvents())
            if (event.name == name && event.attributes == attributes) return true;
        return false;
    }

    // Empty until openTab() runs; sections(), titles() and strip() use it without a check.
    std::shared_ptr<Charts> tab;
};

TEST_F(ChartsScreenTest, SixCachedRankingsShowAtOnceAndEachIsReplacedByItsAnswer)
{
    // keyArray and cacheKeyArray are read in step: the same index must name the same ranking in
    // both.
    for (size_t i = 0; i < Charts::kRankingCount; ++i)
        ASSERT_TRUE(TJCache::tj_cacheJSONString(chartRanking(Charts::keyArray()[i], "旧").dump(), Charts::cacheKeyArray()[i]));
    // The answers come one after the other, half a second apart, in reverse order.
    routeByOrder([](const std::string& order) {
        const auto& keys = Charts::keyArray();
        const auto at = std::find(keys.begin(), keys.end(), order) - keys.begin();
        // The delay falls with the position: the first ranking answers after 3000 ms, the last, at
        // index 5, after 3000 - 2500 = 500 ms.
        return FakeAnswer::success(chartRanking(order, "新")).withDelay(std::chrono::milliseconds(3000 - 500 * at));
    });
    openTab();
    // No time has been let pass since the tab opened and the earliest answer needs 500 ms, so
    // these titles can come from the cache alone.
    EXPECT_EQ(titles(), (std::vector<std::string>{"点击榜", "收藏榜", "推荐榜", "订阅榜", "月票榜", "吐槽榜"}));
    for (int s = 0; s < 6; ++s) EXPECT_EQ(strip(s), ids(Charts::keyArray()[s], "旧")) << s;
    EXPECT_FALSE(loadingShown()) << "cached rankings need no indicator";

    // "tsukkomi" answers at 500 ms and "click" at 3000 ms. The 1.5 second limit therefore ends
    // well before the first section can change, which the next check needs.
    ASSERT_TRUE(passTimeUntil([&] { return strip(5) == ids("tsukkomi", "新"); }, 1.5));
    EXPECT_EQ(strip(0), ids("click", "旧")) << "each ranking waits for its own answer";
    // "click" is the slowest answer, so once it shows the other five have landed and all the
    // strips can be checked at once.
    ASSERT_TRUE(passTimeUntil([&] { return strip(0) == ids("click", "新"); }, 3));
    for (int s = 0; s < 6; ++s) EXPECT_EQ(strip(s), ids(Charts::keyArray()[s], "新")) << s;
    EXPECT_EQ(sections(), 6);
    EXPECT_FALSE(loadingShown());

    // Keyed by ranking, so repeated requests for one ranking fold into one entry and the size
    // counts the different rankings asked for.
    std::map<std::string, std::string> asked;
    for (const auto& request : server.requestsTo(kRankListPath)) asked[request.field("order")] = request.field("count");
    EXPECT_EQ(asked.size(), 6u);
    for (const auto& [order, count] : asked) EXPECT_EQ(count, "6") << order;
    // The new answer must have replaced the old text in the cache. Comparing parsed JSON ignores
    // key order and spacing, and a missing entry becomes JSON null, which fails the comparison
    // instead of throwing.
    EXPECT_EQ(json::parse(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRankingYPKey).value_or("null")),
              chartRanking("yp", "新"));
    expectScreenshot("rankings-tab", {"月票榜", "新yp书0"});
}

TEST_F(ChartsScreenTest, WithNothingCachedTheRankingsHeldShowInPositionOrderWhateverOrderTheyArrive)
{
    // Favourites first, clicks next, the other four last.
    const std::map<std::string, int> delays = {{"favor", 500}, {"click", 1500}};
    routeByOrder([delays](const std::string& order) {
        const auto found = delays.find(order);
        // A ranking without an entry in `delays` answers at 2500 ms, a second after the clicks, so
        // the three stages stay apart.
        return FakeAnswer::success(chartRanking(order, "")).withDelay(std::chrono::milliseconds(found == delays.end() ? 2500 : found->second));
    });
    openTab();
    // With neither cache nor answers there is nothing to hold, so the table starts empty and the
    // indicator runs, unlike the cached case.
    EXPECT_EQ(sections(), 0);
    EXPECT_TRUE(loadingShown());

    ASSERT_TRUE(passTimeUntil([&] { return sections() == 1; }, 1));
    EXPECT_EQ(titles(), std::vector<std::string>{"收藏榜"}) << "each ranking under its own title";
    EXPECT_EQ(strip(0), ids("favor", ""));
    // The wait starts at about 0.5 s and ends by about 1.7 s: long enough for the clicks at 1.5 s,
    // too short for the four answers at 2.5 s.
    ASSERT_TRUE(passTimeUntil([&] { return sections() == 2; }, 1.2));
    EXPECT_EQ(titles(), (std::vector<std::string>{"点击榜", "收藏榜"}));
    // The clicks come in above a section already shown, so the favourites move from section 0 to
    // section 1 and must keep their own covers there.
    EXPECT_EQ(strip(0), ids("click", ""));
    EXPECT_EQ(strip(1), ids("favor", ""));
    ASSERT_TRUE(passTimeUntil([&] { return sections() == 6; }, 1.2));
    EXPECT_EQ(strip(5), ids("tsukkomi", ""));
    EXPECT_TRUE(driver->waitUntil([&] { return !loadingShown(); }, 2));
}

TEST_F(ChartsScreenTest, AFailedRankingIsAbsentAndEveryOtherShows)
{
    routeByOrder([](const std::string& order) {
        // Nothing is cached for "click" either, so its failure leaves the tab with nothing to show
        // for it.
        return order == "click" ? FakeAnswer::raw("").withStatus(500) : FakeAnswer::success(chartRanking(order, ""));
    });
    openTab();
    ASSERT_TRUE(passTimeUntil([&] { return sections() == 5; }, 3));
    EXPECT_EQ(titles(), (std::vector<std::string>{"收藏榜", "推荐榜", "订阅榜", "月票榜", "吐槽榜"}));
    // With the first ranking absent the others move up by one, so "tsukkomi" is section 4 here and
    // not 5.
    EXPECT_EQ(strip(4), ids("tsukkomi", ""));
    EXPECT_TRUE(driver->waitUntil([&] { return !loadingShown(); }, 2));
    // A failed answer must not be written to the cache, or the next opening would find an entry
    // for it.
    EXPECT_FALSE(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRankingClickKey));
}

TEST_F(ChartsScreenTest, RankingsThatAllFailOrAreRefusedLeaveNoSectionAndStopTheIndicator)
{
    const std::vector<std::pair<const char*, FakeAnswer>> cases = {
        {"transport", FakeAnswer::raw("").withStatus(500)},
        {"refused", FakeAnswer::failure("300001", "排行维护中")},
    };
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        // Requests of the previous case are dropped so that the count of 6 below belongs to this
        // tab alone.
        server.clearRequests();
        server.route(kRankListPath, answer);
        openTab();
        EXPECT_TRUE(loadingShown());
        ASSERT_TRUE(passTimeUntil([&] { return server.requestCount(kRankListPath) == 6; }, 3));
        EXPECT_TRUE(passTimeUntil([&] { return !loadingShown(); }, 3)) << "the indicator stops";
        EXPECT_EQ(sections(), 0);
    }
    // The list is searched, not compared whole: what matters is that the server's refusal text was
    // shown, not how many times.
    const auto toasts = app->toastMessages();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "排行维护中"), toasts.end());
}

TEST_F(ChartsScreenTest, ShortMissingAndUnreadableListsShowWhatTheyHold)
{
    ASSERT_TRUE(TJCache::tj_cacheJSONString("{not json", TJCache::kTJCacheForRankingRecommendKey));
    routeByOrder([](const std::string& order) {
        if (order == "click") return FakeAnswer::success(chartRanking(order, "", 2));
        // A successful answer without "book_list" still counts as a ranking held, so its section
        // shows with an empty strip.
        if (order == "favor") return FakeAnswer::success({{"total", "0"}});
        if (order == "recommend") return FakeAnswer::raw("").withStatus(500);
        return FakeAnswer::success(chartRanking(order, ""));
    });
    openTab();
    EXPECT_EQ(titles(), std::vector<std::string>{"推荐榜"}) << "an unreadable cache holds its ranking, empty";
    EXPECT_TRUE(strip(0).empty());
    // Six sections are five answers plus "recommend", whose request fails but whose unreadable
    // cache entry already holds its place.
    ASSERT_TRUE(passTimeUntil([&] { return sections() == 6; }, 3));
    EXPECT_EQ(strip(0), ids("click", "", 2)) << "a short list shows only its covers";
    EXPECT_TRUE(strip(1).empty()) << "no book_list: an empty strip";
    EXPECT_EQ(titles()[2], "推荐榜");
    EXPECT_TRUE(strip(2).empty()) << "its answer failed: it keeps what it held";
}

TEST_F(ChartsScreenTest, MoreOpensTheWholeRankingAndACoverItsBook)
{
    routeByOrder([](const std::string& order) { return FakeAnswer::success(chartRanking(order, "")); });
    openTab();
    ASSERT_TRUE(passTimeUntil([&] { return sections() == 6; }, 3));

    ASSERT_TRUE(driver->tapName("charts_more_favor"));
    driver->wait(0.5);
    auto more = std::dynamic_pointer_cast<TJMoreChartViewController>(navigation->topViewController());
    ASSERT_TRUE(more);
    EXPECT_EQ(more->rankingKey(), "favor");
    EXPECT_EQ(more->navigationTitle(), "收藏榜");
    EXPECT_TRUE(hasEvent(Charts::kMoreEvent, {{"title", "收藏榜"}}));
    navigation->popViewController(ui::Animated::No);
    driver->wait(0.5);

    // The third cover of the monthly-ticket ranking (the fifth section).
    strip(4);
    // The cover can be tapped because strip(4) has just scrolled its section into view. Place 2,
    // counted from 0, is the third cover.
    ASSERT_TRUE(driver->tapName("strip_book_" + chartBookId("yp", "", 2)));
    driver->wait(0.5);
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), chartBookId("yp", "", 2));
    // The expected name is the ranking key followed by the place counted from 0, so "yp书2" is the
    // same third cover.
    EXPECT_TRUE(hasEvent(Charts::kBookEvent, {{"module_index", "0"}, {"book_name", "yp书2"}, {"index", "102"}}));
}

TEST_F(ChartsScreenTest, TheTableSitsBetweenTheBarsAndBandsSeparateTheRankings)
{
    routeByOrder([](const std::string& order) { return FakeAnswer::success(chartRanking(order, "")); });
    openTab();
    ASSERT_TRUE(passTimeUntil([&] { return sections() == 6; }, 3));
    // The loading box fades once the rankings are in; the probes below look under it.
    ASSERT_TRUE(passTimeUntil([&] { return !driver->findByText("正在加载中"); }, 3));
    const auto& table = tab->tableView();
    const ui::Rect frame = table->frame();
    EXPECT_DOUBLE_EQ(frame.origin.y, Charts::kTableTop);
    EXPECT_DOUBLE_EQ(frame.maxY(), 667 - Charts::kTableBottom);
    EXPECT_DOUBLE_EQ(table->rectForHeaderInSection(0).size.height, 48);
    // Later headers are 58 points high against 48 for the first: the extra 10 are the band that
    // separates a ranking from the one above it.
    EXPECT_DOUBLE_EQ(table->rectForHeaderInSection(1).size.height, 58);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, 150);

    // The second section's header: a 10-point grey band, then the white header.
    const ui::Point origin = table->convertRectToView(table->rectForHeaderInSection(1), nullptr).origin;
    auto probe = test::PixelProbe::ofWindow(*window);
    // Four points down lies inside the 10-point band; fourteen points down, on the next line, is 4
    // points into the white part.
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({origin.x + 200, origin.y + 4}), DefaultColor::defaultBackgroundColor()));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({origin.x + 200, origin.y + 14}), ui::Color::white()));
}

} // namespace
