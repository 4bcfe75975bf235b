// The rankings' rows of the bad-answer table: each kind of bad answer to the six
// ranking requests, through the real rankings tab over six cached rankings. Every
// ranking keeps its cached list, the cache files stay as they were, the indicator is
// not left turning, and a whole ranking page keeps its rows.
#include "core/QMConfig.h"
#include "core/store/TJCache.h"
#include "platform/foundation/Sandbox.h"
#include "store/charts/QMChartsViewController.h"
#include "store/charts/TJMoreChartViewController.h"
#include "store/charts/TJSubMoreChartVIewController.h"
#include "store/recommend/QMScrollOneBookView.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/store/charts/ChartRankings.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

using nlohmann::json;
using Charts = QMChartsViewController;

namespace {

using chartstest::chartBookId;

// The tags tell where a shown book came from: "旧" books are put in the cache, while "新" and "下"
// ones are what the server's bad answers are made from. The fixture writes its limits and loads
// the configuration, then each test wraps a ranking in the kind of bad answer its parameter gives.
// The first test opens the tab over a filled cache and compares the stored state before and after;
// the second loads a sound page and then pulls for a bad one.
json ranking(const std::string& key, const std::string& tag)
{
    return chartstest::chartRanking(key, tag, 10);
}

class ChartsBadAnswerTest : public test::LibraryScreenFixture,
                            public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    ChartsBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        // Loaded after the file is written, so that its limits take effect together with the fake
        // server's address.
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    }
    // The ids in the strip of a section.
    std::vector<std::string> strip(Charts& tab, int section) const
    {
        // The section is scrolled to the top and laid out first, so that its row is in view when
        // its cell is asked for.
        auto table = tab.tableView();
        table->scrollToRowAtIndexPath({section, 0}, ui::TableViewScrollPosition::Top, false);
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<QMScrollTableViewCell>(table->cellForRowAtIndexPath({section, 0}));
        std::vector<std::string> ids;
        // A missing cell or strip gives an empty list, which the caller's size check reports;
        // subviews that are not book tiles are passed over.
        for (const auto& view : cell && cell->bottomScrollView ? cell->bottomScrollView->subviews() : std::vector<ui::View::Ptr>{})
            if (auto tile = std::dynamic_pointer_cast<QMScrollOneBookView>(view)) ids.push_back(tile->book->book_id.value_or(""));
        return ids;
    }
};

TEST_P(ChartsBadAnswerTest, EveryRankingKeepsItsCachedListAndTheCacheStays)
{
    // The same place in keyArray and cacheKeyArray must mean the same ranking, and the sections
    // checked below follow that order too.
    for (size_t i = 0; i < Charts::kRankingCount; ++i)
        ASSERT_TRUE(TJCache::tj_cacheJSONString(ranking(Charts::keyArray()[i], "旧").dump(), Charts::cacheKeyArray()[i]));
    const auto kind = GetParam();
    server.route(Charts::kRankListPath, [kind](const test::FakeRequest& request) {
        return kind.make(ranking(request.field("order"), "新"));
    });
    // Taken once the cache is filled and before the tab exists, so whatever the loading writes
    // shows up as a difference.
    const test::StoredState before = test::storedState();
    auto tab = std::make_shared<Charts>();
    show(tab);
    ASSERT_TRUE(runUntil([&] { return server.requestCount(Charts::kRankListPath) == 6; }));
    // Six requests received does not mean six answers dealt with; the checks hold only after the
    // requests have ended, time-outs included.
    ASSERT_TRUE(settleRequests());
    window->layoutIfNeeded();
    ASSERT_EQ(tab->tableView()->numberOfSections(), 6);
    for (int s = 0; s < 6; ++s) {
        const auto shown = strip(*tab, s);
        ASSERT_EQ(shown.size(), 10u) << s;
        // The first digit tells the lists apart: for the ranking at place 2 the cached books are
        // 220 to 229, and books let in from the bad answer would be 320 to 329.
        EXPECT_EQ(shown.front(), chartBookId(Charts::keyArray()[static_cast<size_t>(s)], "旧", 0)) << s;
    }
    EXPECT_FALSE(loadingShown());
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

TEST_P(ChartsBadAnswerTest, AWholeRankingPageKeepsItsRows)
{
    const auto kind = GetParam();
    // Answers are given in the order of the requests: the opening load gets the sound page, the
    // footer's pull the bad one.
    server.routeSequence(Charts::kRankListPath, {test::FakeAnswer::success(ranking("click", "")),
                                                 kind.make(ranking("click", "下"))});
    showRoot();
    auto more = std::make_shared<TJMoreChartViewController>();
    more->setRankingKey("click");
    more->setNavigationTitle("点击榜");
    navigation->pushViewController(more, ui::Animated::No);
    auto week = std::dynamic_pointer_cast<TJSubMoreChartVIewController>(more->dataArray().at(0));
    ASSERT_TRUE(runUntil([&] { return week->books().size() == 10; }));
    week->footer()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return server.requestCount(Charts::kRankListPath) == 2; }));
    // The list holds ten books before and after the bad page, so its size cannot show when that
    // page is done with.
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(week->books().size(), 10u);
    EXPECT_EQ(week->books().front()->book_id.value_or(""), chartBookId("click", "", 0));
    EXPECT_FALSE(week->footer()->isRefreshing());
}

// The kind's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(Kinds, ChartsBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
