// The discover screens' rows of the bad-answer table: each kind of bad answer to a
// discussion area's posts, the activity feed and the big-spender ranking, through the
// real screens over a first answer that was sound. The rows stay, the spinner stops,
// the page counter does not move, and nothing stored changes.
#include "community/QMTrendsViewController.h"
#include "community/TJRicherMoreViewController.h"
#include "community/TJSubDiscussAreaViewController.h"
#include "community/TJDiscussAreaViewController.h"
#include "community/TJSubRicherMoreController.h"
#include "core/QMConfig.h"
#include "platform/foundation/Sandbox.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// The ids run upwards from 5000, so reader(3) is "5003" and no two rows of one answer share a
// reader.
json reader(int i) { return {{"reader_id", std::to_string(5000 + i)}, {"reader_name", "读者"}, {"gender", "1"}}; }

// Ten posts make a full page, the count the list asks for. A shorter answer would put the footer
// into its no-more-data state, and the load-more half of the test needs a footer that can still
// load.
json postsData()
{
    json list = json::array();
    for (int i = 0; i < 10; ++i)
        list.push_back({{"bbs_id", std::to_string(9300 + i)}, {"bbs_title", "标题"}, {"comment_amount", "1"}, {"reader_info", reader(i)}});
    return {{"bbs_list", list}};
}

json feedData()
{
    json list = json::array();
    for (int i = 0; i < 10; ++i)
        list.push_back({{"dynamic_type", "review"},
                        {"review_info", {{"review_id", std::to_string(9100 + i)}, {"reader_info", reader(i)}}},
                        {"book_info", {{"book_id", std::to_string(100 + i)}, {"book_name", "书"}}}});
    return {{"dynamic_list", list}};
}

// Six rows are enough, since the ranking test only pulls down and has no load-more step.
json rankingData()
{
    json list = json::array();
    for (int i = 0; i < 6; ++i) list.push_back({{"reader_info", reader(i)}, {"week_consume_qmb", "100"}});
    return {{"reader_list", list}};
}

class DiscoverBadAnswerTest : public test::CommunityServerFixture, public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    // The file must be written before load() reads it, or the limit of 65536 bytes (64 KiB) would
    // not apply. Passing the server's address again keeps the app pointed at the fake server after
    // the reload. The checks are EXPECT because a fatal ASSERT cannot be used in a constructor.
    DiscoverBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName, "max_answer_bytes = 65536\n"));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    }

    // From now on `path` gets the bad kind of a sound answer with `data`.
    void spoil(const char* path, const json& data)
    {
        // The bad answer is built once, when the route is set, and captured by value, so a
        // pull-down and a load-more that follow both meet the same one. The call replaces the
        // sound route and must therefore come after the first load.
        server.route(path, [bad = test::spoiled(test::FakeAnswer::success(data), GetParam())](const test::FakeRequest&) { return bad; });
    }
};

TEST_P(DiscoverBadAnswerTest, ADiscussionAreaKeepsItsPosts)
{
    server.route(TJSubDiscussAreaViewController::kListPath, test::FakeAnswer::success(postsData()));
    auto screen = TJDiscussAreaViewController::create();
    navigation->pushViewController(screen, ui::Animated::No);
    window->layoutIfNeeded();
    auto page = std::dynamic_pointer_cast<TJSubDiscussAreaViewController>(screen->dataArray().at(0));
    // The area's three tabs load at once, one request each. Waiting for all three keeps a late
    // first load from being counted below as the request of the pull-down, and from meeting the
    // spoiled route.
    ASSERT_TRUE(runUntil([&] { return page->posts().size() == 10 && server.requestCount() == 3; }));
    settleRequests();
    runUntilIdle();
    spoil(TJSubDiscussAreaViewController::kListPath, postsData());
    // Taken after the sound load, so that whatever that load stored is not counted as a change.
    const test::StoredState before = test::storedState();
    for (bool pullDown : {true, false}) {
        const size_t asked = server.requestCount();
        if (pullDown)
            page->header()->beginRefreshing();
        else
            page->footer()->beginRefreshing();
        // The rows are already right before the answer comes, so the checks below would pass
        // without proving anything. The risen count shows that the gesture did ask, and settling
        // lets the bad answer be handled first.
        ASSERT_TRUE(runUntil([&] { return server.requestCount() > asked; }));
        settleRequests();
        runUntilIdle();
        EXPECT_EQ(page->posts().size(), 10u) << (pullDown ? "pull-down" : "load-more");
        // The counter holds the next page to ask for: page 0 has loaded, so it stands at 1. A
        // failed pull-down must not set it back to 0, nor a failed load-more move it to 2.
        EXPECT_EQ(page->page(), 1);
        EXPECT_FALSE(page->header()->isRefreshing());
        EXPECT_FALSE(page->footer()->isRefreshing());
    }
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

TEST_P(DiscoverBadAnswerTest, TheActivityFeedKeepsItsRows)
{
    server.route(QMTrendsViewController::kListPath, test::FakeAnswer::success(feedData()));
    auto screen = QMTrendsViewController::create();
    navigation->pushViewController(screen, ui::Animated::No);
    window->layoutIfNeeded();
    // The feed is a single list, so its ten rows alone show that the first load is done.
    ASSERT_TRUE(runUntil([&] { return screen->dataArray().size() == 10; }));
    spoil(QMTrendsViewController::kListPath, feedData());
    const test::StoredState before = test::storedState();
    for (bool pullDown : {true, false}) {
        const size_t asked = server.requestCount();
        if (pullDown)
            screen->header()->beginRefreshing();
        else
            screen->footer()->beginRefreshing();
        ASSERT_TRUE(runUntil([&] { return server.requestCount() > asked; }));
        settleRequests();
        runUntilIdle();
        EXPECT_EQ(screen->dataArray().size(), 10u) << (pullDown ? "pull-down" : "load-more");
        EXPECT_EQ(screen->page(), 1);
        EXPECT_FALSE(screen->header()->isRefreshing());
        EXPECT_FALSE(screen->footer()->isRefreshing());
    }
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

TEST_P(DiscoverBadAnswerTest, TheRankingKeepsItsListAndStopsItsSpinner)
{
    server.route(TJSubRicherMoreController::kPath, test::FakeAnswer::success(rankingData()));
    auto screen = TJRicherMoreViewController::create();
    navigation->pushViewController(screen, ui::Animated::No);
    window->layoutIfNeeded();
    auto page = std::dynamic_pointer_cast<TJSubRicherMoreController>(screen->dataArray().at(0));
    ASSERT_TRUE(runUntil([&] { return page->readers().size() == 6 && !page->dataCommand()->isExecuting(); }));
    spoil(TJSubRicherMoreController::kPath, rankingData());
    const test::StoredState before = test::storedState();
    page->header()->beginRefreshing();
    // Opening made the first request and the pull-down makes the second. The count alone would
    // turn true while the command is still at work on the answer, and an idle command alone could
    // mean that it has not started.
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == 2 && !page->dataCommand()->isExecuting(); }));
    settleRequests();
    runUntilIdle();
    EXPECT_EQ(page->readers().size(), 6u);
    EXPECT_FALSE(page->header()->isRefreshing());
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

// The kind's own name ends the test's name, so a failure tells which bad answer caused it.
// GoogleTest needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, DiscoverBadAnswerTest, ::testing::ValuesIn(test::badAnswers()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
