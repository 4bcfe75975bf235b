// The more-menu sheet: its rows' values, the switch row, and showing and hiding.
#include "tests/reader/menus/MenuFixture.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/Switch.h"
#include "reader/menus/TJReaderMenuCell.h"
#include "reader/menus/TJReaderMenuView.h"
#include "tests/support/PixelProbe.h"

namespace menutest {
namespace {

class MoreMenuTest : public MenuTest {
protected:
    void SetUp() override
    {
        openReader();
        sheet = TJReaderMenuView::initWithFrame();
        rows = std::make_shared<std::vector<TJReaderMenuView::Row>>(std::vector<TJReaderMenuView::Row>{
            {"遇到收费章节自动购买", "Read_Buy"}, {"书籍详情", "Read_Detail"},   {"分享本书", "Read_Share"},
            {"后台下载或更新", "Read_Downlode"},   {"投推荐票", "Read_Recommend"}, {"投月票", "Read_Ticket"},
            {"订阅", "Read_Order"},               {"打赏", "Read_Money"},         {"章节报错", "Read_Error"}});
        sheet->reloadDataWithArray(rows, [this](std::int64_t value) { reported.push_back(value); });
    }

    void show(bool state)
    {
        sheet->showAnimationWithSwitchState(state);
        finishSlide();
    }

    void tapRow(int row)
    {
        sheet->tableView->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
        runUntilIdle();
        auto result = driver->tap((*rows)[static_cast<size_t>(row)].title);
        ASSERT_TRUE(result.ok) << result.message;
        runUntilIdle();
    }

    std::shared_ptr<TJReaderMenuCell> switchCell() const
    {
        return std::dynamic_pointer_cast<TJReaderMenuCell>(sheet->tableView->cellForRowAtIndexPath({0, 0}));
    }

    std::shared_ptr<TJReaderMenuView> sheet;
    TJReaderMenuView::Rows rows;
    std::vector<std::int64_t> reported;
};

TEST_F(MoreMenuTest, ShowsSlidingUpOverTheWindowBottomAndHidesAtOnce)
{
    EXPECT_TRUE(sheet->isHide);
    show(true);
    EXPECT_FALSE(sheet->isHide);
    EXPECT_EQ(sheet->superview(), std::static_pointer_cast<ui::View>(window));
    EXPECT_EQ(sheet->presentationFrame(), (ui::Rect{0, 667 - 200, 375, 200}));
    EXPECT_TRUE((*rows)[0].switchState);
    // Showing a shown sheet changes nothing, not even the switch.
    sheet->showAnimationWithSwitchState(false);
    EXPECT_TRUE((*rows)[0].switchState);
    sheet->hideAnimation();
    EXPECT_TRUE(sheet->isHide);
    EXPECT_FALSE(sheet->superview());
    sheet->hideAnimation();
    EXPECT_TRUE(sheet->isHide);
}

TEST_F(MoreMenuTest, SeparatorsStopFifteenPointsShortOfBothEdges)
{
    show(false);
    const auto probe = test::PixelProbe::ofWindow(*window);
    const ui::Color separator = DefaultColor::rgb255(47, 52, 59);
    const ui::Color sheetColour = DefaultColor::defaultNavigationBarColor();
    // The line under each row shown, 15 points in from either side (the sheet's top is
    // 200 points above the window's bottom); the scroll bar runs along the last 6.
    for (double y : {467 + 44 - 0.1, 467 + 88 - 0.1}) {
        EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({187, y}), separator)) << y;
        for (double x : {5.0, 365.0}) EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({x, y}), sheetColour)) << x;
    }
}

// Nine rows of 44 points in a sheet 200 high: the sheet says it scrolls, with a bar
// along its right edge that stands at the top, then at the bottom once scrolled there.
TEST_F(MoreMenuTest, TheSheetShowsItScrollsWithABarAlongItsEdge)
{
    show(false);
    const ui::Color sheetColour = DefaultColor::defaultNavigationBarColor();
    const ui::Rect edge{375 - 6, 467, 3, 200};
    auto barIn = [&](const test::PixelProbe& probe) {
        return probe.boxWhere([&](ui::Color c) { return !test::PixelProbe::near(c, sheetColour); }, edge);
    };
    const auto atTop = barIn(test::PixelProbe::ofWindow(*window));
    ASSERT_TRUE(atTop);
    // About half the sheet long: it shows about half of the rows.
    EXPECT_NEAR(atTop->minY(), 467 + 3, 1.5);
    EXPECT_NEAR(atTop->height(), 194 * 200 / 396.0, 3);

    sheet->tableView->setContentOffset(sheet->tableView->maximumContentOffset());
    runUntilIdle();
    const auto atBottom = barIn(test::PixelProbe::ofWindow(*window));
    ASSERT_TRUE(atBottom);
    EXPECT_NEAR(atBottom->maxY(), 667 - 3, 1.5);
}

TEST_F(MoreMenuTest, ActionRowsReportTheirRowPlusHundredAndCloseTheSheet)
{
    for (int row : {1, 8, 4}) {
        SCOPED_TRACE(row);
        show(false);
        tapRow(row);
        EXPECT_TRUE(sheet->isHide);
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), row + 100);
    }
    // Without a callback a tap still closes the sheet.
    sheet->reloadDataWithArray(rows, nullptr);
    show(false);
    tapRow(2);
    EXPECT_TRUE(sheet->isHide);
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(MoreMenuTest, SwitchRowFlipsAndReportsTheNewStateAndTheSheetStays)
{
    show(true);
    ASSERT_TRUE(switchCell());
    EXPECT_TRUE(switchCell()->switchView->isOn());
    // A tap on the row outside the switch.
    tapRow(0);
    EXPECT_EQ(reported, (std::vector<std::int64_t>{0}));
    EXPECT_FALSE((*rows)[0].switchState);
    EXPECT_FALSE(switchCell()->switchView->isOn());
    EXPECT_EQ(switchCell()->titileLabel->textColor(), ui::Color::white());
    EXPECT_FALSE(sheet->isHide);
    // Flipping the switch itself reports through the same callback.
    ASSERT_TRUE(driver->tapView(switchCell()->switchView).ok);
    runUntilIdle();
    EXPECT_EQ(reported, (std::vector<std::int64_t>{0, 1}));
    EXPECT_TRUE((*rows)[0].switchState);
    EXPECT_FALSE(sheet->isHide);
}

TEST_F(MoreMenuTest, ACellReusedForAnActionRowShowsNoSwitch)
{
    show(false);
    auto cell = std::make_shared<TJReaderMenuCell>(ui::TableViewCellStyle::Default, TJReaderMenuView::kCellIdentifier);
    cell->refreshCellWithTitle("遇到收费章节自动购买", "Read_Buy", true);
    auto made = cell->switchView;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->superview(), cell->contentView());
    cell->refreshCellWithTitle("打赏", "Read_Money", false);
    EXPECT_FALSE(made->superview());
    cell->refreshCellWithTitle("遇到收费章节自动购买", "Read_Buy", true);
    EXPECT_EQ(cell->switchView, made) << "the switch is kept for the switch row";
    EXPECT_EQ(cell->iconView->image()->name(), "Read_Buy");
}

} // namespace
} // namespace menutest
