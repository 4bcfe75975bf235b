// Turning pages in the three modes through the UI driver, and when the reading place
// is stored: when another chapter is paginated in, not on every turn.
#include "tests/reader/engine/EngineFixture.h"

#include "frame/kit/LoadingView.h"
#include "reader/engine/TJReaderCell.h"
#include "reader/engine/TJReaderView.h"

#include <cstdlib>

using enginetest::EngineFixture;

namespace {

class PageControllerTurnTest : public EngineFixture {
protected:
    // Opens the book with long chapters in `direction` and waits until chapters 1 and
    // 2 are paginated.
    void openLong(std::uint64_t direction)
    {
        useLongTexts();
        open(direction);
        ASSERT_TRUE(walkEnds());
        ASSERT_TRUE(settle([&] { return engine().paginateDict().count("2") == 1; }));
        runUntilIdle();
        ASSERT_GE(engine().paginateDict().at("1")->pageCount(), 3u);
    }

    std::string pageText(int chapter, std::size_t page)
    {
        return engine().paginateDict().at(std::to_string(chapter))->stringOfPage(page);
    }

    // The centre of the page's text box on screen, at a fraction of its height.
    ui::Point pagePoint(double fraction)
    {
        const TJPageGeometry g = TJPageGeometry::current();
        return {g.textBoxX + g.textBoxWidth / 2, g.top + g.textBoxHeight * fraction};
    }
};

TEST_F(PageControllerTurnTest, SidewaysSwipesTurnOnePageAndStoreNothing)
{
    openLong(TJPageController::kDirectionHorizontal);
    const std::string stored = storedPage();
    ASSERT_EQ(*visible(), (ui::IndexPath{0, 0}));
    EXPECT_TRUE(driver->findByText(pageText(1, 0)));

    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left).ok);
    driver->wait(1);
    ASSERT_TRUE(visible());
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 1}));
    EXPECT_TRUE(driver->findByText(pageText(1, 1)));
    EXPECT_FALSE(driver->findByText(pageText(1, 0)));
    EXPECT_GE(host->count("hideAllOperationViews"), 1);

    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left).ok);
    driver->wait(1);
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 2}));
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Right).ok);
    driver->wait(1);
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 1}));

    // Turning inside a chapter stores nothing; leaving the screen does.
    EXPECT_EQ(storedPage(), stored);
    engine().saveReadProgress();
    EXPECT_EQ(storedPage(), ns::stringFromRange(engine().paginateDict().at("1")->rangOfPage(1)));
}

TEST_F(PageControllerTurnTest, CrossingIntoTheNextChapterStoresThePlaceWhenItsNeighbourArrives)
{
    openLong(TJPageController::kDirectionHorizontal);
    const int last = int(engine().paginateDict().at("1")->pageCount()) - 1;
    engine().tableView()->scrollToRowAtIndexPath({0, last}, ui::TableViewScrollPosition::None, false);
    runUntilIdle();
    ASSERT_EQ(*visible(), (ui::IndexPath{0, last}));
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBook), 1u);

    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left).ok);
    driver->wait(1);
    ASSERT_EQ(*visible(), (ui::IndexPath{1, 0}));
    EXPECT_TRUE(driver->findByText(pageText(2, 0)));
    // Chapter 3 is paginated in as the new neighbour, and the page in view is stored
    // first; the table stays on it.
    ASSERT_TRUE(settle([&] { return engine().paginateDict().count("3") == 1; }));
    runUntilIdle();
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBook), 2u);
    EXPECT_EQ(storedPage(), ns::stringFromRange(engine().paginateDict().at("2")->rangOfPage(0)));
    EXPECT_EQ(*visible(), (ui::IndexPath{1, 0}));
}

TEST_F(PageControllerTurnTest, VerticalScrollingMovesThroughThePages)
{
    openLong(TJPageController::kDirectionVertical);
    const auto& table = engine().tableView();
    EXPECT_EQ(table->transform(), ui::AffineTransform::identity());
    EXPECT_EQ(table->frame(), ui::Rect(0, 40, 375, 587));
    EXPECT_EQ(table->bounds().height(), 587);

    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Up).ok);
    driver->wait(1);
    EXPECT_GT(table->contentOffset().y, 0);
    // With two pages partly in view the lower one is the current page.
    ASSERT_TRUE(visible());
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 1}));
    EXPECT_EQ(engine().currentReadPage(), 1);
    EXPECT_GE(host->count("hideAllOperationViews"), 1);
}

TEST_F(PageControllerTurnTest, TapModeTurnsByThirdsOfThePage)
{
    openLong(TJPageController::kDirectionTap);
    const auto& table = engine().tableView();
    EXPECT_FALSE(table->isScrollEnabled());

    // The top third of the first page: nothing to go back to, the handlers still run.
    const int hides = host->count("hideAllOperationViews");
    ASSERT_TRUE(driver->tapAt(pagePoint(1.0 / 6)).ok);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(host->count("hideAllOperationViews"), hides + 1);

    ASSERT_TRUE(driver->tapAt(pagePoint(5.0 / 6)).ok);
    runUntilIdle();
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 1}));
    EXPECT_TRUE(driver->findByText(pageText(1, 1)));
    ASSERT_TRUE(driver->tapAt(pagePoint(5.0 / 6)).ok);
    runUntilIdle();
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 2}));
    ASSERT_TRUE(driver->tapAt(pagePoint(1.0 / 6)).ok);
    runUntilIdle();
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 1}));

    ASSERT_TRUE(driver->tapAt(pagePoint(0.5)).ok);
    EXPECT_EQ(host->count("showTopAndBottomBarTools"), 1);
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 1}));

    // A swipe does not move a table that turns by taps.
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Up).ok);
    driver->wait(1);
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 1}));
}

TEST_F(PageControllerTurnTest, TapOnTheLastPageLeavesTheOffset)
{
    openLong(TJPageController::kDirectionTap);
    const auto& table = engine().tableView();
    const double end = table->contentSize().height - table->bounds().height();
    table->setContentOffset({0, end}, false);
    runUntilIdle();
    const int hides = host->count("hideAllOperationViews");
    engine().turnOverNextPage();
    EXPECT_EQ(table->contentOffset().y, end);
    EXPECT_EQ(host->count("hideAllOperationViews"), hides + 1);
}

TEST_F(PageControllerTurnTest, SidewaysTableLiesOnItsSideOnePagePerScreen)
{
    openLong(TJPageController::kDirectionHorizontal);
    const auto& table = engine().tableView();
    EXPECT_TRUE(table->isPagingEnabled());
    // On screen the table is one screen wide and one text box high, below the top strip.
    const ui::Rect onScreen = table->frame();
    EXPECT_NEAR(onScreen.minX(), 0, 1e-6);
    EXPECT_NEAR(onScreen.minY(), 40, 1e-6);
    EXPECT_NEAR(onScreen.width(), 375, 1e-6);
    EXPECT_NEAR(onScreen.height(), 587, 1e-6);
    EXPECT_EQ(engine().heightForRowAtIndexPath(*table, {0, 0}), 375);
    // The page text stands upright where the text box is.
    const auto pageView = driver->findByText(pageText(1, 0));
    ASSERT_TRUE(pageView);
    const ui::Rect page = driver->visibleRect(pageView);
    EXPECT_NEAR(page.minX(), 10, 1);
    EXPECT_NEAR(page.minY(), 40, 1);
    EXPECT_NEAR(page.width(), 325, 1);
    // Every loading panel has been stopped.
    advance(1);
    EXPECT_FALSE(driver->findByText(LoadingView::kDefaultMessage));
    expectScreenshot("sideways_page", {test::OnShot::text(pageText(1, 0), std::dynamic_pointer_cast<TJReaderView>(pageView)->wordColor.value_or(ui::Color::black()))});
    if (const char* out = std::getenv("ENGINE_SHOT")) (void)driver->screenshot(out);
}

TEST_F(PageControllerTurnTest, ThemeChangeRecoloursTheTableOnNextUse)
{
    openLong(TJPageController::kDirectionHorizontal);
    setter->themeColor = DefaultColor::rgb255(44, 44, 44);
    EXPECT_EQ(engine().tableView()->backgroundColor(), std::optional<ui::Color>(DefaultColor::rgb255(44, 44, 44)));
}

} // namespace
