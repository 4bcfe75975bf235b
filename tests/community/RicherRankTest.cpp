// The big-spender ranking against the fake book server: each period's "time_type" and
// amount, the rank texts and the five red rows (colours probed), a row opening the
// reader's homepage, and the ends of a run: every run stops the spinner; a refused code,
// "330003" and a transport failure keep the list; a success without a list empties it.
#include "community/QMPersonalIndexViewController.h"
#include "community/TJRicherMoreViewController.h"
#include "community/TJSubRicherMoreController.h"
#include "frame/comment/TJRicherRankCell.h"
#include "frame/kit/DefaultColor.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
// Drives the ranking screen's tabs against canned server answers and checks what is asked, what
// the rows show and what a bad answer leaves in place. A test sets the answer for kRicherPath with
// spenders(), calls open() to push the screen and wait for the first tab's load, then reads pages
// and cells through page() and row(). The route has to be set before open(), because showing the
// screen already sends a request. Later loads come from tapping a tab or from refresh(), and a
// route set between two runs decides what the next run meets.
constexpr const char* kRicherPath = TJSubRicherMoreController::kPath;

// Numbers the readers from 1, so that reader 1 has id "701", name "土豪1" and the amounts "101",
// "201" and "301" for week, month and total. An entry carries the three amounts together, so a
// label's text tells which one the page picked. Only the first reader is marked as author and
// uploader; the homepage test relies on that.
json spenders(int count)
{
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i + 1);
        list.push_back({{"reader_info",
                         {{"reader_id", "70" + n}, {"reader_name", "土豪" + n}, {"gender", "1"}, {"vip_lv", "0"},
                          {"is_author", i == 0 ? "1" : "0"}, {"is_uploader", i == 0 ? "1" : "0"}}},
                        {"week_consume_qmb", "10" + n},
                        {"month_consume_qmb", "20" + n},
                        {"total_consume_qmb", "30" + n}});
    }
    return list;
}

class RicherRankTest : public test::CommunityServerFixture {
protected:
    void open()
    {
        screen = TJRicherMoreViewController::create();
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        // A header at rest could also mean that nothing has started yet, so the request count is
        // checked too.
        ASSERT_TRUE(runUntil([&] { return server.requestCount(kRicherPath) >= 1 && !page(0)->header()->isRefreshing(); }));
        advance(0.5);
    }

    std::shared_ptr<TJSubRicherMoreController> page(size_t index)
    {
        // at() throws for a tab that does not exist, and the cast gives null for a page of another
        // class.
        return std::dynamic_pointer_cast<TJSubRicherMoreController>(screen->dataArray().at(index));
    }

    std::shared_ptr<TJRicherRankCell> row(size_t tab, int index)
    {
        return std::dynamic_pointer_cast<TJRicherRankCell>(page(tab)->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, index}));
    }

    // Pulls tab `tab` down and waits until its run has ended.
    void refresh(size_t tab)
    {
        // Counted before the pull; counted after it, the new request might already be included and
        // the wait below would never end.
        const size_t before = server.requestCount(kRicherPath);
        page(tab)->header()->beginRefreshing();
        ASSERT_TRUE(runUntil([&] {
            return server.requestCount(kRicherPath) > before && !page(tab)->dataCommand()->isExecuting() &&
                   !page(tab)->header()->isRefreshing();
        }));
        advance(0.5);
    }

    std::shared_ptr<TJRicherMoreViewController> screen;
};

TEST_F(RicherRankTest, EachPeriodAsksForItsTimeTypeAndShowsItsAmount)
{
    server.route(kRicherPath, test::FakeAnswer::success({{"reader_list", spenders(7)}}));
    open();
    EXPECT_TRUE(driver->findByText("土豪粉丝榜"));
    // Only the tab shown loads; the others wait until they are chosen.
    EXPECT_EQ(server.requestCount(kRicherPath), 1u);
    EXPECT_FALSE(page(0)->footer() && page(0)->footer()->superview()) << "one list, not paged";
    // The amount is the prefix spenders() puts before the reader's number: on the month tab "20"
    // gives "201" in row 0 and "207" in row 6.
    struct Case {
        size_t tab;
        const char* title;
        const char* timeType;
        const char* amount;
    };
    for (const Case& c : {Case{0, "周榜", "week", "10"}, Case{1, "月榜", "month", "20"}, Case{2, "总榜", "total", "30"}}) {
        SCOPED_TRACE(c.title);
        // Tab 0 was loaded by open(); tapping is needed only for the other two.
        if (c.tab > 0) {
            ASSERT_TRUE(driver->tap(c.title));
            ASSERT_TRUE(runUntil([&] { return page(c.tab)->readers().size() == 7 && !page(c.tab)->header()->isRefreshing(); }));
        }
        const auto request = server.lastRequestTo(kRicherPath);
        EXPECT_EQ(request->field("time_type"), c.timeType);
        EXPECT_EQ(request->field("account"), "reader1");
        EXPECT_EQ(row(c.tab, 0)->qmbLabel()->text(), std::string("第1名：") + c.amount + "1");
        EXPECT_EQ(row(c.tab, 6)->qmbLabel()->text(), std::string("第7名：") + c.amount + "7");
    }
    EXPECT_EQ(server.requestCount(kRicherPath), 3u);
    // Choosing a loaded tab again asks nothing.
    ASSERT_TRUE(driver->tap("周榜"));
    // Gives a stray request time to reach the server before the count is checked again.
    advance(0.5);
    EXPECT_EQ(server.requestCount(kRicherPath), 3u);
}

TEST_F(RicherRankTest, TheFirstFiveRowsAreRed)
{
    server.route(kRicherPath, test::FakeAnswer::success({{"reader_list", spenders(7)}}));
    open();
    // Seven rows put two past the limit: rows 0 to 4 are red, rows 5 and 6 are not.
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(r);
        const auto cell = row(0, r);
        const bool red = r < 5;
        EXPECT_EQ(cell->arrawImageView()->image()->name(), red ? TJRicherRankCell::kRedGoldImageName : TJRicherRankCell::kGoldImageName);
        EXPECT_EQ(cell->qmbLabel()->textColor(), red ? DefaultColor::defaultRedColor() : DefaultColor::defaultTextColor());
        // The amount's ink in its colour.
        auto probe = test::PixelProbe::ofView(*cell);
        // Limits the count to the amount's own area, so that red drawn elsewhere in the cell does
        // not count.
        const ui::Rect amount = cell->qmbLabel()->frame();
        const auto redInk = probe.countWhere([](ui::Color c) { return test::PixelProbe::near(c, DefaultColor::defaultRedColor(), 0.15); }, amount);
        if (red)
            EXPECT_GT(redInk, 0u);
        else
            EXPECT_EQ(redInk, 0u);
    }
}

TEST_F(RicherRankTest, ARowOpensTheReadersHomepage)
{
    server.route(kRicherPath, test::FakeAnswer::success({{"reader_list", spenders(3)}}));
    open();
    // The first reader is marked as both author and uploader, and the homepage is expected to open
    // as an uploader's.
    ASSERT_TRUE(driver->tap("土豪1"));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != screen; }));
    auto homepage = std::dynamic_pointer_cast<QMPersonalIndexViewController>(navigation->topViewController());
    ASSERT_TRUE(homepage);
    EXPECT_EQ(homepage->reader_id(), "701");
    EXPECT_EQ(homepage->personalType(), QMPersonalIndexViewController::kUploader);
}

TEST_F(RicherRankTest, EveryRunEndsTheSpinnerAndOnlyASuccessChangesTheList)
{
    server.route(kRicherPath, test::FakeAnswer::success({{"reader_list", spenders(6)}}));
    open();
    ASSERT_EQ(page(0)->readers().size(), 6u);

    server.route(kRicherPath, test::FakeAnswer::failure("200001", "服务器开小差了"));
    refresh(0);
    EXPECT_TRUE(clientToast("服务器开小差了"));
    EXPECT_EQ(page(0)->readers().size(), 6u);

    // The envelope carries an empty list on purpose: a page that ignored the code would drop to no
    // rows here.
    server.route(kRicherPath, test::FakeAnswer::envelope("330003", "", {{"reader_list", json::array()}}));
    refresh(0);
    EXPECT_EQ(page(0)->readers().size(), 6u) << "a code other than 100000 keeps the list";

    server.route(kRicherPath, test::FakeAnswer::raw("not an envelope"));
    refresh(0);
    EXPECT_EQ(page(0)->readers().size(), 6u);

    server.route(kRicherPath, test::FakeAnswer::success({{"other", 1}}));
    refresh(0);
    EXPECT_TRUE(page(0)->readers().empty());
    EXPECT_EQ(page(0)->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(page(0)->noneRecordLabel()->superview()) << "an empty ranking shows no message";

    // Fills the list again, so that the empty array below has two rows to remove.
    server.route(kRicherPath, test::FakeAnswer::success({{"reader_list", spenders(2)}}));
    refresh(0);
    EXPECT_EQ(page(0)->readers().size(), 2u);
    server.route(kRicherPath, test::FakeAnswer::success({{"reader_list", json::array()}}));
    refresh(0);
    EXPECT_TRUE(page(0)->readers().empty());
}

} // namespace
