// What the older screen bases and the collection base give the screens that derive from
// them: the collection screen's default cell and header, the own-bar screen's forwarding
// to its bar, and the older base's panels, status bar and orientation.
#include "tests/frame/kit/KitScreenFixture.h"

#include "frame/kit/BaseViewController.h"
#include "frame/kit/CustomViewController.h"
#include "frame/kit/TJBaseCollectionViewCell.h"
#include "frame/kit/TJCollectionHeaderView.h"
#include "frame/kit/TJCollectionViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <gtest/gtest.h>

namespace test {

namespace {

// An own-bar screen that counts its button taps.
class OwnBarScreen : public CustomViewController {
public:
    void leftBtnClicked() override { ++leftTaps; }
    void rightBtnClicked() override { ++rightTaps; }
    int leftTaps = 0;
    int rightTaps = 0;
};

} // namespace

using OlderScreenBasesTest = KitScreenFixture;

TEST_F(OlderScreenBasesTest, TheCollectionScreenDequeuesItsDefaultCellAndHeader)
{
    auto screen = std::make_shared<TJCollectionViewController>();
    show(screen);
    auto& collection = *screen->collectionView();
    const auto cell = screen->cellForItemAtIndexPath(collection, {0, 0});
    EXPECT_TRUE(std::dynamic_pointer_cast<TJBaseCollectionViewCell>(cell));
    EXPECT_EQ(cell ? cell->reuseIdentifier() : "", TJCollectionViewController::kCellIdentifier);
    const auto header =
        screen->viewForSupplementaryElementOfKind(collection, ui::kCollectionElementKindSectionHeader, {0, 0});
    EXPECT_TRUE(std::dynamic_pointer_cast<TJCollectionHeaderView>(header));
    EXPECT_FALSE(screen->viewForSupplementaryElementOfKind(collection, "UICollectionElementKindSectionFooter", {0, 0}));
    EXPECT_EQ(screen->numberOfItemsInSection(collection, 0), 0);
}

TEST_F(OlderScreenBasesTest, TheOwnBarScreenForwardsToItsBar)
{
    auto screen = std::make_shared<OwnBarScreen>();
    show(screen);
    // The own bar in place of the system one, as such a screen is shown.
    navigation->setNavigationBarHidden(true, ui::Animated::No);
    window->layoutIfNeeded();
    const auto& bar = screen->customView();
    ASSERT_TRUE(bar);

    screen->setNavigationBarTitle("旧页面");
    EXPECT_TRUE(driver->expectText("旧页面").ok);
    screen->setNavigationBarRightBtnWithTitle("编辑");
    screen->setNavigationBarLeftBtnWithTitle("返回");
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->tap("编辑").ok);
    ASSERT_TRUE(driver->tap("返回").ok);
    EXPECT_EQ(screen->rightTaps, 1);
    EXPECT_EQ(screen->leftTaps, 1);
    // Image items go in the same slots, calling the same operations.
    screen->setNavigationBarRightBtnWithImage("Left_Back");
    screen->setNavigationBarLeftBtnWithImage("Left_Back");
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::Button>(bar->rightCustomView()));
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::Button>(bar->leftCustomView()));

    auto custom = ui::View::create({0, 0, 30, 30});
    screen->setNavigationBarRightBtn(custom);
    EXPECT_EQ(bar->rightCustomView(), custom);
    auto left = ui::View::create({0, 0, 30, 30});
    screen->setNavigationBarLeftBtn(left);
    EXPECT_EQ(bar->leftCustomView(), left);
    auto title = ui::Label::create({0, 0, 80, 20});
    screen->setNavigationBarTitleView(title);
    EXPECT_EQ(bar->titleView(), title);

    screen->setNavigationBarHidden(true, false);
    advance(0.5);
    EXPECT_TRUE(bar->isHidden() || bar->frame().maxY() <= 0);

    // A plain navigation controller does not take the back-swipe switch.
    screen->setNavigationCanDragBack(false);
    EXPECT_TRUE(navigation->isInteractivePopEnabled());
}

TEST_F(OlderScreenBasesTest, TheOlderBaseStopsItsLoadingPanelWhenItGoes)
{
    auto first = std::make_shared<BaseViewController>();
    show(first);
    auto second = std::make_shared<BaseViewController>();
    navigation->pushViewController(second, ui::Animated::No);
    window->layoutIfNeeded();
    const auto panel = second->loadingView();
    panel->startAnimating();
    ASSERT_TRUE(panel->superview());
    navigation->popViewController(ui::Animated::No);
    advance(LoadingView::kFadeDuration + 0.1);
    EXPECT_FALSE(panel->superview()) << "the panel faded out when the screen went";

    EXPECT_EQ(first->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_EQ(first->preferredStatusBarUpdateAnimation(), ui::StatusBarAnimation::None);
    EXPECT_FALSE(first->shouldAutorotate());
    EXPECT_EQ(first->supportedInterfaceOrientations(), ui::InterfaceOrientationMaskPortrait);
    EXPECT_EQ(first->preferredInterfaceOrientationForPresentation(), ui::InterfaceOrientation::Portrait);
    EXPECT_FALSE(first->getViewControllerWithStoryboardID("NoSuchScene"));
}

} // namespace test
