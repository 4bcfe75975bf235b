// The discover tab: its fixed menu (rows, pictures, heights), each row's usage event and
// screen with no request of its own, and the one-time guide over the big-spender row
// (shown on the first appearance only, also after the store is read again as at a
// restart, and gone at a tap).
#include "community/QMFindViewController.h"
#include "community/QMNovelCommentViewController.h"
#include "community/QMTrendsViewController.h"
#include "community/TJDiscussAreaViewController.h"
#include "community/TJFindCell.h"
#include "community/TJRicherMoreViewController.h"
#include "store/lists/TJBookCategoryViewController.h"
#include "tests/account/centre/PersonalCentreFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adds two helpers to the personal centre's fixture: one hosts the menu with or without its guide,
// the other fetches a row by section and index.
class FindTabTest : public centretest::PersonalCentreFixture {
protected:
    std::shared_ptr<QMFindViewController> open(bool guideSeen = true)
    {
        // The flag must be stored before the screen appears, or the guide would cover the rows and
        // take the taps. Passing false does not clear the flag; it leaves the store as it is,
        // which the restart check below depends on.
        if (guideSeen) TJUserDefaults::shareInstance().tj_setBool(true, TJUserDefaults::kFindGiudeCompleted);
        auto screen = std::make_shared<QMFindViewController>();
        host(screen);
        runUntilIdle();
        return screen;
    }
    std::shared_ptr<TJFindCell> row(const std::shared_ptr<QMFindViewController>& screen, int section, int index)
    {
        // Null when there is no such row or its cell is of another type.
        return std::dynamic_pointer_cast<TJFindCell>(screen->tableView()->cellForRowAtIndexPath({section, index}));
    }
};

TEST_F(FindTabTest, TheMenuHasItsFourGroupsOfEntries)
{
    auto screen = open();
    auto& table = *screen->tableView();
    ASSERT_EQ(table.numberOfSections(), 4);
    const std::vector<std::vector<std::string>> titles = {{"书籍分类"}, {"书评区"}, {"综合讨论区", "书荒互助区", "动态"}, {"土豪粉丝榜"}};
    EXPECT_EQ(screen->titleArray(), titles);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(table.numberOfRowsInSection(s), static_cast<int>(titles[size_t(s)].size()));
        // The first group starts right under the bar with a header of 0.01 points and no view; the
        // other three have a header view of 10 points.
        EXPECT_DOUBLE_EQ(screen->heightForHeaderInSection(table, s), s == 0 ? 0.01 : 10);
        EXPECT_EQ(screen->viewForHeaderInSection(table, s) != nullptr, s != 0);
        for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
            auto cell = row(screen, s, r);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->titleLabel()->text(), titles[size_t(s)][size_t(r)]);
            ASSERT_TRUE(cell->logoImageView()->image()) << screen->imageArray()[size_t(s)][size_t(r)];
            EXPECT_EQ(cell->logoImageView()->image()->name(), screen->imageArray()[size_t(s)][size_t(r)]);
            // Icon and title are centred in the 55-point row: (55 - 26) / 2 gives 14.5 and (55 -
            // 25) / 2 gives 15. The title starts 10 points after the icon, at 15 + 26 + 10 = 51.
            EXPECT_EQ(cell->logoImageView()->frame(), (ui::Rect{15, 14.5, 26, 26}));
            EXPECT_EQ(cell->titleLabel()->frame(), (ui::Rect{51, 15, 200, 25}));
            EXPECT_TRUE(cell->accessoryView());
            EXPECT_DOUBLE_EQ(screen->heightForRowAtIndexPath(table, {s, r}), 55);
        }
    }
    EXPECT_DOUBLE_EQ(table.frame().origin.y, 64);
    EXPECT_FALSE(driver->findByName(QMFindViewController::kGuideName));
}

TEST_F(FindTabTest, EachRowSendsItsEventAndOpensItsScreenWithoutARequestOfItsOwn)
{
    auto screen = open();
    EXPECT_EQ(server.requestCount(), 0u) << "the menu asks the server nothing";
    struct Case {
        const char* title;
        const char* event;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> opened;
    };
    // The two discussion areas share one screen type and one event, so only isDiscuss() tells
    // whether the right one opened.
    const std::vector<Case> cases = {
        {"书籍分类", "discover_category", [](auto s) { return std::dynamic_pointer_cast<TJBookCategoryViewController>(s) != nullptr; }},
        {"书评区", "discover_comment", [](auto s) { return std::dynamic_pointer_cast<QMNovelCommentViewController>(s) != nullptr; }},
        {"综合讨论区", "discover_bbs",
         [](auto s) {
             auto area = std::dynamic_pointer_cast<TJDiscussAreaViewController>(s);
             return area && area->isDiscuss();
         }},
        {"书荒互助区", "discover_bbs",
         [](auto s) {
             auto area = std::dynamic_pointer_cast<TJDiscussAreaViewController>(s);
             return area && !area->isDiscuss();
         }},
        {"动态", "discover_broadcast", [](auto s) { return std::dynamic_pointer_cast<QMTrendsViewController>(s) != nullptr; }},
        {"土豪粉丝榜", "discover_goldenfans", [](auto s) { return std::dynamic_pointer_cast<TJRicherMoreViewController>(s) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Cleared before the tap, so that the first event recorded afterwards is the row's own.
        kits::Analytics::reset();
        ASSERT_TRUE(driver->tap(c.title));
        ASSERT_TRUE(driver->waitUntil([&] { return top() != screen; }, 5));
        EXPECT_TRUE(c.opened(top()));
        const auto events = kits::Analytics::recordedEvents();
        ASSERT_FALSE(events.empty());
        // Only the first event is compared, because the opened screen may add its own; a
        // discussion area records its chosen tab as it opens.
        EXPECT_EQ(events.front(), (kits::Analytics::Event{c.event, {}}));
        // The menu has to be on top again for the next tap and for the wait that compares against
        // it. The opened screens do ask the server, so their requests are settled before the next
        // row.
        navigation->popToRootViewController(ui::Animated::No);
        settleRequests();
        driver->wait(1);
    }
}

TEST_F(FindTabTest, TheGuideShowsOnceAfterInstallationAlsoAcrossARestart)
{
    auto screen = open(/*guideSeen=*/false);
    auto guide = driver->findByName(QMFindViewController::kGuideName);
    ASSERT_TRUE(guide);
    // The flag is stored as the guide appears, not when it is tapped away, so an app closed with
    // the guide still up does not show it again.
    EXPECT_TRUE(TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kFindGiudeCompleted));
    // The guide hangs in the window rather than in the screen's view, so it lies over the bars
    // too.
    EXPECT_EQ(guide->superview(), window);
    // The screen is dimmed; the big-spender icon shines through at x 15, centred on 396.5.
    auto probe = test::PixelProbe::ofWindow(*window);
    EXPECT_LT(probe.colorAt({200, 600}).red, 0.25) << test::PixelProbe::describe(probe.colorAt({200, 600}));
    // Looks for strong red and green with little blue, the icon's yellow, in a 60-point square
    // around the last row's icon. The expected centre follows from the menu: the table starts at
    // 64, the rows and headers above take 305.01, and half of a 55-point row is 27.5, together
    // about 396.5.
    const auto icon = probe.boxWhere([](ui::Color c) { return c.red > 0.6 && c.green > 0.45 && c.blue < 0.4; }, ui::Rect{0, 370, 60, 60});
    ASSERT_TRUE(icon);
    EXPECT_NEAR(icon->origin.x, 15, 1);
    EXPECT_NEAR(icon->origin.y + icon->size.height / 2, 396.5, 1.5);
    expectScreenshot("discover-guide", {"书评区", "土豪粉丝榜"});
    // The screen check sees the dimmed screen with the guide on it: nothing on it cut.
    EXPECT_EQ(driver->wholeScreenProblems(), std::vector<std::string>{});

    ASSERT_TRUE(driver->tapAt({200, 600}));
    runUntilIdle();
    EXPECT_FALSE(driver->findByName(QMFindViewController::kGuideName));
    // Coming back to the tab, and a new start that reads the store from its file.
    screen->viewWillAppear(false);
    EXPECT_FALSE(driver->findByName(QMFindViewController::kGuideName));
    // Dropping the shared store makes the next use read the file again. Since open() with false
    // writes nothing, the guide stays away only if the flag reached the file.
    TJUserDefaults::resetShareInstance();
    open(/*guideSeen=*/false);
    EXPECT_FALSE(driver->findByName(QMFindViewController::kGuideName));
}

} // namespace
