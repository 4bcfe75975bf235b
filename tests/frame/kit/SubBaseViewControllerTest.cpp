/*
 * Puts screens built on a common base class on a navigation stack and checks their bar, buttons,
 * status bar and the panels for loading, failure and an empty list. RecordScreen stands in for a
 * real screen: load puts up the loading panel, fail swaps it for the failed panel, and a tap on
 * that calls load again. Both panels hang on the window rather than on the screen's view, so the
 * tests check when they leave as well as when they appear. Panels and pushes are animated, so the
 * clock is moved past their duration before the result is read.
 */
#include "tests/frame/kit/KitScreenFixture.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/SubBaseViewController.h"
#include "frame/kit/TJTableviewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"

#include <gtest/gtest.h>

namespace test {

namespace {

// A screen that loads like the app's screens: loading panel, then rows, nothing or a
// failure with retry.
class RecordScreen : public SubBaseViewController {
public:
    void viewDidLoad() override
    {
        SubBaseViewController::viewDidLoad();
        setNavigationBarTitle("阅读记录");
    }
    // Fetches nothing; it counts the call and leaves the loading panel up until fail or the test
    // stops it.
    void load()
    {
        ++loads;
        loadingView()->startAnimating();
    }
    // Stops the loading panel before the failed one appears, so the two do not stay up together,
    // and then sets what a tap on retry does.
    void fail()
    {
        loadingView()->stopAnimating();
        setFailedViewHidden(false);
        // The handler is stored with the screen's own panel, so a strong pointer in it could keep
        // the screen alive through itself. If the screen is gone, the lock gives null and the tap
        // does nothing.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        failedView()->clickedRefreshAgain([weak] {
            if (auto self = std::dynamic_pointer_cast<RecordScreen>(weak.lock())) self->load();
        });
    }
    // Replaces the base method, which does nothing, so that a test can count the taps.
    void rightBtnClicked() override { ++rightTaps; }
    int loads = 0;
    int rightTaps = 0;
};

} // namespace

using SubBaseViewControllerTest = KitScreenFixture;

TEST_F(SubBaseViewControllerTest, FrameOfTheScreen)
{
    auto screen = std::make_shared<RecordScreen>();
    show(screen);
    const auto& bar = navigation->navigationBar();
    EXPECT_EQ(bar->barStyle(), ui::BarStyle::Black);
    EXPECT_EQ(bar->barTintColor(), DefaultColor::defaultNavigationBarColor());
    EXPECT_FALSE(bar->isTranslucent());
    EXPECT_EQ(screen->view()->backgroundColor(), DefaultColor::defaultBackgroundColor());
    EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_FALSE(screen->shouldAutorotate());
    EXPECT_EQ(screen->supportedInterfaceOrientations(), ui::InterfaceOrientationMaskPortrait);
    // Even the first screen on the stack has a left item, while the right one appears only once a
    // title is set for it.
    ASSERT_TRUE(screen->navigationItem()->leftBarButtonItem());
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
    EXPECT_TRUE(driver->expectText("阅读记录"));
    // The panel can be asked for at any time, but it is in no view until a failure shows it.
    EXPECT_FALSE(screen->failedView()->superview());
}

TEST_F(SubBaseViewControllerTest, StatusBarUpdatesOnlyOnChange)
{
    auto screen = std::make_shared<RecordScreen>();
    show(screen);
    auto& app = ui::Application::shared();
    // The count belongs to the shared application object, so the checks compare with this starting
    // value and not with zero.
    const auto before = app.statusBarAppearanceUpdateCount();
    // The status bar is visible already, so asking for that again must not cause an update.
    screen->setStatusBarHidden(false);
    EXPECT_EQ(app.statusBarAppearanceUpdateCount(), before);
    screen->setStatusBarHidden(true);
    EXPECT_TRUE(screen->prefersStatusBarHidden());
    EXPECT_EQ(app.statusBarAppearanceUpdateCount(), before + 1);
    screen->setStatusBarHidden(true);
    EXPECT_EQ(app.statusBarAppearanceUpdateCount(), before + 1);
}

TEST_F(SubBaseViewControllerTest, LoadingFailedRetryAndEmptyListWithScreenshots)
{
    auto screen = std::make_shared<RecordScreen>();
    show(screen);

    screen->load();
    EXPECT_EQ(screen->loadingView()->superview(), window);
    EXPECT_TRUE(driver->expectText("正在加载中"));
    expectScreenshot("loading", {"正在加载中"});

    screen->fail();
    // The loading panel leaves only after its fade, so the clock goes 0.05 past the end of it.
    advance(LoadingView::kFadeDuration + 0.05);
    EXPECT_FALSE(screen->loadingView()->superview());
    EXPECT_EQ(screen->failedView()->superview(), window);
    EXPECT_EQ(screen->failedView()->frame().size, (ui::Size{170, 155}));
    // The middle of the whole window, 187.5 by 333.5, and not of the area below the bar.
    EXPECT_EQ(screen->failedView()->center(), (ui::Point{375 / 2.0, 667 / 2.0}));
    EXPECT_TRUE(driver->expectText("点击重新加载"));
    expectScreenshot("load-failed", {"点击重新加载"});

    EXPECT_TRUE(driver->tap("点击重新加载"));
    // The first load was called by the test and the second by the retry handler. The same tap also
    // takes the failed panel away.
    EXPECT_EQ(screen->loads, 2);
    EXPECT_FALSE(screen->failedView()->superview());
    // The retry put the loading panel up again, so it is stopped and faded out before the empty
    // list is checked.
    screen->loadingView()->stopAnimating();
    advance(LoadingView::kFadeDuration + 0.05);

    screen->showMessageTip("暂无阅读记录");
    // The second message must replace the first in the same label, so the old text may no longer
    // be found on screen.
    screen->showMessageTip("还没有阅读记录");
    const auto& label = screen->noneRecordLabel();
    EXPECT_EQ(label->superview(), screen->view());
    // The last subview is drawn on top, so the label covers what the screen already shows.
    EXPECT_EQ(screen->view()->subviews().back(), label);
    EXPECT_EQ(label->frame().size, screen->view()->frame().size);
    EXPECT_EQ(label->textColor(), DefaultColor::defaultTextColor());
    EXPECT_TRUE(driver->expectText("还没有阅读记录"));
    EXPECT_TRUE(driver->expectNoText("暂无阅读记录"));
    expectScreenshot("empty-list", {"还没有阅读记录"});
}

TEST_F(SubBaseViewControllerTest, FailedPanelLeavesWhenCoveredAndStaysAway)
{
    auto first = std::make_shared<RecordScreen>();
    show(first);
    // Called without load, so the loading panel is told to stop although it was never started.
    first->fail();
    ASSERT_EQ(first->failedView()->superview(), window);

    navigation->pushViewController(std::make_shared<RecordScreen>(), ui::Animated::Yes);
    advance(ui::NavigationController::kPushDuration + 0.05);
    // The panel hangs on the window and would float over the new screen if a push did not remove
    // it.
    EXPECT_FALSE(first->failedView()->superview());

    navigation->popViewController(ui::Animated::Yes);
    advance(ui::NavigationController::kPushDuration + 0.05);
    // Coming back does not show it again; only a new failure would.
    EXPECT_FALSE(first->failedView()->superview());
}

TEST_F(SubBaseViewControllerTest, BackAndRightButtons)
{
    auto first = std::make_shared<RecordScreen>();
    show(first);
    auto second = std::make_shared<RecordScreen>();
    navigation->pushViewController(second, ui::Animated::No);
    second->setRightBtnWith("保存");
    // The push is not animated, so one layout pass is enough to put the new button where it can be
    // tapped.
    window->layoutIfNeeded();
    EXPECT_TRUE(driver->tap("保存"));
    EXPECT_EQ(second->rightTaps, 1);

    auto right = std::dynamic_pointer_cast<ui::Button>(second->navigationItem()->rightBarButtonItem()->customView());
    ASSERT_TRUE(right);
    EXPECT_EQ(right->frame().size, (ui::Size{70, 44}));
    EXPECT_EQ(right->titleColorForState(ui::ControlStateNormal), DefaultColor::defaultGreenColor());
    EXPECT_EQ(right->titleColorForState(ui::ControlStateDisabled), DefaultColor::rgb255(71, 115, 99));
    // Its title stands at its right edge, the back button's picture at its left edge,
    // each centred in the row.
    right->layoutIfNeeded();
    EXPECT_NEAR(right->titleLabel()->frame().maxX(), 70, 0.5);
    // 22 is half of the 44 pt button height.
    EXPECT_NEAR(right->titleLabel()->frame().midY(), 22, 0.5);
    auto back = std::dynamic_pointer_cast<ui::Button>(second->navigationItem()->leftBarButtonItem()->customView());
    ASSERT_TRUE(back && back->currentImage());
    back->layoutIfNeeded();
    EXPECT_NEAR(back->imageView()->frame().minX(), 0, 0.5);
    EXPECT_EQ(back->imageView()->frame().size, back->currentImage()->size());
    EXPECT_NEAR(back->imageView()->frame().midY(), 22, 0.5);

    auto plain = std::make_shared<SubBaseViewController>();
    plain->setRightBtnWith("完成");
    plain->navigationItem()->rightBarButtonItem()->view();
    plain->rightBtnClicked(); // does nothing

    EXPECT_TRUE(driver->tapName("back"));
    // The back tap pops with an animation, so the top screen is read after it has ended.
    advance(ui::NavigationController::kPushDuration + 0.05);
    EXPECT_EQ(navigation->topViewController(), first);
}

TEST_F(SubBaseViewControllerTest, TabletFailedPanel)
{
    // Set before the screen is made, because the panel takes its size from the idiom.
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    auto screen = std::make_shared<RecordScreen>();
    EXPECT_EQ(screen->failedView()->frame().size, (ui::Size{210, 192}));
    // The panel is measured without being shown; half of 768 by 1024 puts its centre at 384 by
    // 512.
    EXPECT_EQ(screen->failedView()->center(), (ui::Point{768 / 2.0, 1024 / 2.0}));
}

TEST_F(SubBaseViewControllerTest, TableScreenHasAnEmptyGroupedTable)
{
    auto screen = std::make_shared<TJTableviewController>();
    show(screen);
    const auto& table = screen->tableView();
    EXPECT_EQ(table->superview(), screen->view());
    // Without rows of its own the table still has one section, which is empty.
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(table->separatorStyle(), ui::TableViewSeparatorStyle::None);
    EXPECT_EQ(table->frame().size, screen->view()->frame().size);
}

} // namespace test
