/*
 * Drives a sheet that slides up from the bottom edge over a dimming backdrop, and checks which
 * taps reach its delegate. Most tests start from showSheet(), which runs the clock past the slide
 * so that the rows can be tapped at once. Positions and the sheet's removal can only be checked
 * after advance(), because both wait for the animation. The listener records row indexes, so an
 * empty list means the delegate was never told.
 */
#include "frame/kit/TJAlertView.h"
#include "tests/frame/kit/OverlayFixture.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <gtest/gtest.h>

namespace {

class RecordingSheetDelegate : public TJAlertViewDelegate {
public:
    void tjAlertViewClickedIndex(size_t index) override { clicked.push_back(index); }
    std::vector<size_t> clicked;
};

class TJAlertViewTest : public test::OverlayFixture {
protected:
    std::shared_ptr<TJAlertView> showSheet()
    {
        auto sheet = TJAlertView::initWithMessage("确定不再关注TA吗？", listener, "取消", "不再关注");
        sheet->show();
        advance(0.3);
        return sheet;
    }
    std::shared_ptr<RecordingSheetDelegate> listener = std::make_shared<RecordingSheetDelegate>();
};

TEST_F(TJAlertViewTest, SlidesUpFromTheBottomWithHeaderConfirmAndCancelRows)
{
    auto sheet = TJAlertView::initWithMessage("确定不再关注TA吗？", listener, "取消", "不再关注");
    // The sheet starts with its top at 667, just under the 667 point high screen. Of its 169
    // points the headers take 68 and 5, which leaves 96 for the rest.
    EXPECT_EQ(sheet->frame(), (ui::Rect{0, 667, 375, 169}));
    EXPECT_EQ(sheet->dataArray, (std::vector<std::string>{"不再关注", "取消"}));
    sheet->show();
    ASSERT_TRUE(onWindow(sheet));
    ASSERT_TRUE(onWindow(sheet->backView));
    EXPECT_DOUBLE_EQ(sheet->backView->alpha(), 0.5);
    // The presentation frame is where the sheet appears in mid-animation: still at 667 right after
    // show(), and at 498 once 0.3 s have passed.
    EXPECT_DOUBLE_EQ(sheet->presentationFrame().minY(), 667);
    advance(0.3);
    EXPECT_DOUBLE_EQ(sheet->presentationFrame().minY(), 667 - 169);

    EXPECT_TRUE(driver->expectText("确定不再关注TA吗？"));
    auto confirm = std::dynamic_pointer_cast<ui::Label>(driver->findByText("不再关注"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->textColor(), DefaultColor::defaultRedColor());
    EXPECT_TRUE(driver->expectText("取消"));
    EXPECT_EQ(sheet->tableView->rectForHeaderInSection(0).size.height, 68);
    EXPECT_EQ(sheet->tableView->rectForHeaderInSection(1).size.height, 5);
    // Cancel is row 0 of section 1, and its lower edge meets the sheet's height exactly, so
    // nothing is cut off below.
    EXPECT_EQ(sheet->tableView->rectForRowAtIndexPath({1, 0}).maxY(), 169);
    expectScreenshot("bottom-sheet", {"确定不再关注TA吗？", "不再关注", "取消"});
}

TEST_F(TJAlertViewTest, TheCancelRowClosesWithoutTellingTheDelegate)
{
    auto sheet = showSheet();
    EXPECT_TRUE(driver->tap("取消"));
    EXPECT_TRUE(listener->clicked.empty());
    // The backdrop goes at the tap itself, before the clock moves, while the sheet needs the 0.3 s
    // to slide out.
    EXPECT_FALSE(onWindow(sheet->backView));
    advance(0.3);
    EXPECT_FALSE(onWindow(sheet));
}

TEST_F(TJAlertViewTest, TheConfirmRowReportsZeroAndCloses)
{
    auto sheet = showSheet();
    EXPECT_TRUE(driver->tap("不再关注"));
    // Zero is the place of the confirm title in dataArray, where cancel comes second.
    EXPECT_EQ(listener->clicked, (std::vector<size_t>{0}));
    EXPECT_FALSE(sheet->tableView->indexPathForSelectedRow());
    advance(0.3);
    EXPECT_FALSE(onWindow(sheet));
}

TEST_F(TJAlertViewTest, ABackdropTapClosesAndAShowAgainReusesTheBackdrop)
{
    auto sheet = showSheet();
    auto backdrop = sheet->backView;
    // The point lies above the sheet's resting top edge at 498, so the tap lands on the backdrop.
    EXPECT_TRUE(driver->tapAt({100, 100}));
    EXPECT_TRUE(listener->clicked.empty());
    advance(0.3);
    EXPECT_FALSE(onWindow(sheet));

    sheet->show();
    EXPECT_EQ(sheet->backView, backdrop);
    // A show while the sheet slides away keeps it.
    sheet->hide();
    // This stops partway through the hide. The 0.5 s after the new show outlast what is left of
    // it, so a late removal by the interrupted hide would be noticed.
    advance(0.1);
    sheet->show();
    advance(0.5);
    EXPECT_TRUE(onWindow(sheet));
    EXPECT_DOUBLE_EQ(sheet->presentationFrame().minY(), 667 - 169);
}

TEST_F(TJAlertViewTest, WithoutADelegateTheConfirmRowJustCloses)
{
    auto sheet = TJAlertView::initWithMessage("m", {}, "取消", "确定");
    sheet->show();
    advance(0.3);
    EXPECT_TRUE(driver->tap("确定"));
    advance(0.3);
    EXPECT_FALSE(onWindow(sheet));
}

} // namespace
