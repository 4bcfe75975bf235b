/*
 * Drives a tab bar controller with five recording screens and compares the exact order of their
 * lifecycle calls. Selection changes come either from code, through setSelectedIndex, or from a
 * simulated tap on a bar button, and only the tap reaches the delegate closures. The screens write
 * to one shared log; take() returns its entries and empties it, so a test calls it after setup to
 * leave only the calls of the next step. Other tests cover the bar's layout, nesting with a
 * navigation controller and replacement of the tabs.
 */
#include "tests/platform/ui/ControllerTest.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

using namespace ui;

namespace test {

// Builds tabs t0 to t4 before each test but leaves them out of the window, so a test can still act
// before anything is shown. tabScreens keeps the recording type, while the controller gets a copy
// of the list as base pointers.
class Tabs : public ControllerTest {
protected:
    Tabs()
    {
        for (const char* name : {"t0", "t1", "t2", "t3", "t4"}) {
            auto tab = screen(name);
            tab->setTitle(std::string(name));
            tabScreens.push_back(tab);
        }
        tabs = TabBarController::create({tabScreens.begin(), tabScreens.end()});
    }
    void tapTab(size_t index)
    {
        // Layout has to run first, because the tap point is computed from the button's bounds. The
        // centre is converted to window coordinates, so the touch goes through the window like a
        // real one.
        window->layoutIfNeeded();
        auto button = tabs->tabBar()->itemButtons().at(index);
        Rect r = button->convertRectToView(button->bounds(), window);
        window->tap(Point{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
    }

    std::vector<std::shared_ptr<RecordingController>> tabScreens;
    TabBarController::Ptr tabs;
};

TEST_F(Tabs, OnlyTheSelectedTabAppears)
{
    tabs->setSelectedIndex(2);
    EXPECT_TRUE(log->empty()) << "nothing loads before the tab bar controller shows";
    window->setRootViewController(tabs);
    EXPECT_EQ(take(), (Log{"t2.viewDidLoad", "t2.willAppear", "t2.didAppear"}));
    EXPECT_EQ(tabs->selectedIndex(), std::optional<size_t>(2));
    EXPECT_EQ(tabs->selectedViewController(), tabScreens[2]);
    EXPECT_EQ(tabScreens[3]->tabBarController(), tabs);
}

TEST_F(Tabs, SwitchingCallsInTheTabBarsOrder)
{
    window->setRootViewController(tabs);
    take();
    tabs->setSelectedIndex(3);
    // The incoming screen gets willAppear before the outgoing one gets willDisappear. A navigation
    // push, tested further down, has these two the other way round.
    EXPECT_EQ(take(), (Log{"t3.viewDidLoad", "t3.willAppear", "t0.willDisappear", "t0.didDisappear", "t3.didAppear"}));
    EXPECT_FALSE(tabScreens[0]->view()->superview());
    tabs->setSelectedIndex(3);
    // Valid indexes run from 0 to 4, so 9 is ignored and does not clear the selection.
    tabs->setSelectedIndex(9);
    EXPECT_TRUE(take().empty()) << "the same tab or one out of range changes nothing";
    EXPECT_EQ(tabs->selectedIndex(), std::optional<size_t>(3));
}

TEST_F(Tabs, TapAsksAndTellsTheDelegate)
{
    window->setRootViewController(tabs);
    take();
    std::vector<std::string> delegateCalls;
    tabs->shouldSelectViewController = [&](TabBarController&, const ViewController::Ptr& vc) {
        auto name = std::static_pointer_cast<RecordingController>(vc)->name();
        delegateCalls.push_back("should " + name);
        // Refuses t1 alone, so the first tap leaves a "should" entry with no "did" after it.
        return name != "t1";
    };
    tabs->didSelectViewController = [&](TabBarController&, const ViewController::Ptr& vc) {
        delegateCalls.push_back("did " + std::static_pointer_cast<RecordingController>(vc)->name());
    };

    tapTab(1);
    EXPECT_EQ(tabs->selectedIndex(), std::optional<size_t>(0)) << "the delegate refused";
    tapTab(4);
    EXPECT_EQ(tabs->selectedIndex(), std::optional<size_t>(4));
    // Tapping the tab that is already selected still asks and tells the delegate, which adds the
    // last two of the five entries.
    tapTab(4);
    EXPECT_EQ(delegateCalls, (std::vector<std::string>{"should t1", "should t4", "did t4", "should t4", "did t4"}));
    EXPECT_TRUE(tabs->tabBar()->itemButtons()[4]->isSelected());
    EXPECT_FALSE(tabs->tabBar()->itemButtons()[0]->isSelected());

    tabs->setSelectedIndex(2);
    EXPECT_EQ(delegateCalls.size(), 5u) << "a program's selection tells no delegate";
}

class SelectionRecordingTabs : public TabBarController {
public:
    std::vector<std::string> selected;
    void tabBarDidSelectItem(TabBar& bar, const TabBarItem::Ptr& item) override
    {
        // Joins the item's title with the bar's index at the moment of the call. "t3@3" therefore
        // proves that the index had already moved; a call before the switch would give "t3@0". 99
        // stands for no selection.
        selected.push_back(item->title().value_or("") + "@" + std::to_string(bar.selectedIndex().value_or(99)));
    }
};

TEST_F(Tabs, SubclassHearsTheSelectedItemAfterTheSwitch)
{
    auto custom = std::make_shared<SelectionRecordingTabs>();
    custom->setViewControllers({tabScreens.begin(), tabScreens.end()});
    // tapTab() finds its button through tabs, so the field must point at the controller that is on
    // screen.
    tabs = custom;
    window->setRootViewController(custom);
    tapTab(3);
    EXPECT_EQ(custom->selected, (std::vector<std::string>{"t3@3"}));
}

TEST_F(Tabs, ItemFramesTileTheBarAndLaterViewsSitAbove)
{
    window->setRootViewController(tabs);
    window->layoutIfNeeded();
    auto bar = tabs->tabBar();
    const double w = window->bounds().size.width;
    EXPECT_EQ(bar->frame(), (Rect{0, window->bounds().size.height - TabBar::kHeight, w, TabBar::kHeight}));
    ASSERT_EQ(bar->subviews().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(bar->itemFrame(i), std::optional<Rect>(Rect{w / 5 * static_cast<double>(i), 0, w / 5, TabBar::kHeight}));
        EXPECT_EQ(bar->subviews()[i], bar->itemButtons()[i]);
    }
    EXPECT_FALSE(bar->itemFrame(5));

    // A red dot placed from the last tab's frame.
    auto dot = View::create(Rect{0, 0, 7, 7});
    // The centre of the fifth item is 4.5 item widths from the left, and the dot goes 12 further
    // right. On a bar 375 wide that is 337.5 + 12 = 349.5.
    dot->setCenter(Point{w / 5 * 0.5 + w / 5 * 4 + 12, 12});
    bar->addSubview(dot);
    // Setting a badge after the dot was added must not lift a button above it, so the dot has to
    // remain the last subview.
    tabScreens[4]->tabBarItem()->setBadgeValue("3");
    EXPECT_EQ(bar->subviews().back(), dot);
    EXPECT_FALSE(bar->itemButtons()[4]->badgeLabel()->isHidden());
    EXPECT_EQ(bar->itemButtons()[4]->badgeLabel()->text(), "3");
}

TEST_F(Tabs, NavigationInsideATabAndTabBarUnderANavigation)
{
    // The app's shape: the window's root is a navigation controller whose first
    // screen is the tab bar controller.
    auto nav = NavigationController::create(tabs);
    window->setRootViewController(nav);
    EXPECT_EQ(take(), (Log{"t0.viewDidLoad", "t0.willAppear", "t0.didAppear"}));
    auto pushed = screen("pushed");
    // The tab screen finds the navigation controller that holds its tab bar controller, so the
    // push covers the whole tab interface.
    tabScreens[0]->navigationController()->pushViewController(pushed, Animated::No);
    EXPECT_EQ(take(), (Log{"pushed.viewDidLoad", "t0.willDisappear", "pushed.willAppear", "t0.didDisappear", "pushed.didAppear"}))
        << "the selected tab hears that a screen covers the tab bar controller";
    nav->popViewController(Animated::No);
    take();
    tabs->setSelectedIndex(1);
    EXPECT_EQ(take(), (Log{"t1.viewDidLoad", "t1.willAppear", "t0.willDisappear", "t0.didDisappear", "t1.didAppear"}));
}

TEST_F(Tabs, ReplacingTheControllersKeepsTheSelectedOne)
{
    window->setRootViewController(tabs);
    tabs->setSelectedIndex(2);
    take();
    tabs->setViewControllers({tabScreens[4], tabScreens[2]});
    // t2 moves from index 2 to index 1. The selection follows the controller and not the number,
    // so no lifecycle call is made.
    EXPECT_EQ(tabs->selectedIndex(), std::optional<size_t>(1));
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(tabScreens[0]->parentViewController());
    tabs->setViewControllers({tabScreens[4]});
    // Now the selected controller is itself removed, and t4 takes over. Here t2 finishes
    // disappearing before t4 even loads its view, unlike in a normal switch.
    EXPECT_EQ(take(), (Log{"t2.willDisappear", "t2.didDisappear", "t4.viewDidLoad", "t4.willAppear", "t4.didAppear"}));
    EXPECT_EQ(tabs->tabBar()->itemButtons().size(), 1u);
}

} // namespace test
