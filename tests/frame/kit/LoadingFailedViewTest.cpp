/*
 * Checks the panel shown when loading fails: its layout on phone and tablet, and what a tap on it
 * does. The layout tests measure each part from the one above it, so they follow the icon's real
 * size. In the tap tests a block given to clickedRefreshAgain is kept by the panel and run on each
 * tap, after the panel has left the window.
 */
#include "frame/kit/LoadingFailedView.h"
#include "tests/frame/kit/OverlayFixture.h"

#include <gtest/gtest.h>

namespace {

class LoadingFailedViewTest : public test::OverlayFixture {
protected:
    // Made as a base screen makes it: centred on the screen.
    std::shared_ptr<LoadingFailedView> makePanel(ui::Size size)
    {
        auto panel = LoadingFailedView::create(ui::Rect{{0, 0}, size});
        // Moves the panel without changing its size, so the positions inside it can be checked
        // against the size passed in.
        panel->setCenter(window->center());
        return panel;
    }
};

TEST_F(LoadingFailedViewTest, PhoneLayoutStacksIconAndBothLinesWithTwentyPointGaps)
{
    auto panel = makePanel({170, 155});
    EXPECT_EQ(panel->backgroundColor(), ui::Color::black());
    EXPECT_DOUBLE_EQ(panel->alpha(), 0.9);
    EXPECT_DOUBLE_EQ(panel->cornerRadius(), 5);
    ASSERT_TRUE(panel->iconView->image());
    EXPECT_EQ(panel->iconView->frame().size, panel->iconView->image()->size());
    EXPECT_DOUBLE_EQ(panel->iconView->frame().minY(), 20);
    // Half of the 170-point panel width.
    EXPECT_DOUBLE_EQ(panel->iconView->center().x, 85);

    EXPECT_EQ(panel->failureLabel->text(), "网络原因，本次加载失败");
    EXPECT_DOUBLE_EQ(panel->failureLabel->font().pointSize, 11);
    EXPECT_EQ(panel->failureLabel->textAlignment(), text::TextAlignment::Center);
    EXPECT_DOUBLE_EQ(panel->failureLabel->frame().minY(), panel->iconView->frame().maxY() + 20);
    EXPECT_NEAR(panel->failureLabel->center().x, 85, 1e-9);
    // Leaves 10 of the panel's 170 points free.
    EXPECT_LE(panel->failureLabel->frame().size.width, 160);

    EXPECT_EQ(panel->retryLabel->text(), "点击重新加载");
    EXPECT_DOUBLE_EQ(panel->retryLabel->font().pointSize, 15);
    // The 16-point line box (grown to the text about its centre).
    EXPECT_DOUBLE_EQ(panel->retryLabel->frame().size.width, 150);
    EXPECT_GE(panel->retryLabel->frame().size.height, 16);
    // The gap of 20 plus half of the 16-point box. The centre is checked, not the top edge,
    // because the label may grow about its centre.
    EXPECT_DOUBLE_EQ(panel->retryLabel->center().y, panel->failureLabel->frame().maxY() + 20 + 8);
    EXPECT_NEAR(panel->retryLabel->center().x, 85, 1e-9);
}

TEST_F(LoadingFailedViewTest, TabletLayoutUsesWiderGapsAndLargerFonts)
{
    // Comes before makePanel so that the panel is built for the tablet screen.
    useScreen(768, 1024, 2, true);
    auto panel = makePanel({210, 192});
    EXPECT_DOUBLE_EQ(panel->iconView->frame().minY(), 26);
    EXPECT_DOUBLE_EQ(panel->failureLabel->font().pointSize, 13);
    EXPECT_DOUBLE_EQ(panel->failureLabel->frame().minY(), panel->iconView->frame().maxY() + 26);
    EXPECT_DOUBLE_EQ(panel->retryLabel->font().pointSize, 16);
    EXPECT_DOUBLE_EQ(panel->retryLabel->center().y, panel->failureLabel->frame().maxY() + 26 + 8);
}

TEST_F(LoadingFailedViewTest, ATapWithoutRetryLeavesThePanel)
{
    auto panel = makePanel({170, 155});
    window->addSubview(panel);
    EXPECT_TRUE(driver->tap("点击重新加载"));
    // Leaving the window goes with a retry: with no block set, the tap does not take the panel
    // away.
    EXPECT_TRUE(onWindow(panel));
    expectScreenshot("load-failed", {"点击重新加载"});
}

TEST_F(LoadingFailedViewTest, ATapRemovesThePanelBeforeTheRetryRunsAndTheRetryStays)
{
    auto panel = makePanel({170, 155});
    window->addSubview(panel);
    int runs = 0;
    // Starts as true, so it can turn false only if the block ran while the panel was off the
    // window.
    bool wasOnWindow = true;
    panel->clickedRefreshAgain([&] {
        ++runs;
        wasOnWindow = onWindow(panel);
        // Another failure: the screen shows the panel again.
        window->addSubview(panel);
    });
    EXPECT_TRUE(driver->tapView(panel));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(wasOnWindow);
    EXPECT_TRUE(onWindow(panel));
    // Tapping the upper line works too, so the whole panel takes taps, and the block is still
    // there after its first run.
    EXPECT_TRUE(driver->tap("网络原因，本次加载失败"));
    EXPECT_EQ(runs, 2);

    // A later block replaces the earlier one.
    int second = 0;
    panel->clickedRefreshAgain([&] { ++second; });
    EXPECT_TRUE(driver->tapView(panel));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(second, 1);
    // This block does not add the panel back, so it stays off the window.
    EXPECT_FALSE(onWindow(panel));
}

TEST_F(LoadingFailedViewTest, ATouchThatEndsOutsideThePanelDoesNotRetry)
{
    auto panel = makePanel({170, 155});
    window->addSubview(panel);
    int runs = 0;
    panel->clickedRefreshAgain([&] { ++runs; });
    // The touch begins on the centred panel and ends near the window's corner. On a 375 by 667
    // screen the panel starts at x = 102.5 and y = 256, so (5, 5) is well outside, and the retry
    // depends on where the finger lifts.
    window->sendTouchBegan(window->center());
    window->sendTouchMoved({5, 5});
    window->sendTouchEnded({5, 5});
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(onWindow(panel));
}

} // namespace
