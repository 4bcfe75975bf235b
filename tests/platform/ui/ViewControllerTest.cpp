/*
 * Checks the life of view controllers through a shared log: when a view loads, in which order
 * screens hear that they appear and disappear, and who decides about the status bar. A test makes
 * named screens, drives them through the window or a container, and compares the entries returned
 * by take(), which holds what was logged since the last take(), with the expected sequence.
 * Animated changes move on only when the test calls advance(), so their halfway state can be
 * checked too.
 */
#include "tests/platform/ui/ControllerTest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

using namespace ui;

namespace test {

using ViewControllers = ControllerTest;

TEST_F(ViewControllers, ViewLoadsOnceOnFirstRead)
{
    auto a = screen("a");
    // Asked before the first view() call, since that call is what loads the view; the question
    // itself must not load it.
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_TRUE(log->empty());
    auto view = a->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(a->view(), view);
    // view() has been called twice by now, so a single entry shows that the second call reused the
    // loaded view.
    EXPECT_EQ(take(), (Log{"a.viewDidLoad"}));
    EXPECT_EQ(view->frame().size.width, ns::Device::current().screenWidth());
    EXPECT_EQ(view->nextResponder(), a) << "the view's next responder is its screen";
}

TEST_F(ViewControllers, RootSwapTellsOldAndNew)
{
    auto a = screen("a");
    auto b = screen("b");
    window->setRootViewController(a);
    EXPECT_EQ(take(), (Log{"a.viewDidLoad", "a.willAppear", "a.didAppear"}));
    EXPECT_EQ(window->rootView(), a->view());

    window->setRootViewController(b);
    // The new view loads before the old screen hears anything. Then both "will" calls come before
    // both "did" calls, with the outgoing screen first in each pair.
    EXPECT_EQ(take(), (Log{"b.viewDidLoad", "a.willDisappear", "b.willAppear", "a.didDisappear", "b.didAppear"}));
    EXPECT_EQ(window->rootView(), b->view());
    EXPECT_FALSE(a->view()->superview());

    window->setRootViewController(b);
    EXPECT_TRUE(take().empty()) << "the same root again changes nothing";
}

TEST_F(ViewControllers, PresentAndDismissFollowTheClock)
{
    auto root = screen("root");
    auto modal = screen("modal");
    window->setRootViewController(root);
    take();
    int presented = 0;
    root->presentViewController(modal, Animated::Yes, [&] { ++presented; });
    // Only the "will" half is told at the start. The "did" half and the completion belong to the
    // end of the slide.
    EXPECT_EQ(take(), (Log{"modal.viewDidLoad", "root.willDisappear", "modal.willAppear"}));
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    // The presented view goes straight into the window, not into the presenting screen's view, so
    // hiding the root's view later does not hide the modal.
    EXPECT_EQ(modal->view()->superview(), window);
    EXPECT_EQ(presented, 0);
    advance(ViewController::kPresentDuration / 2);
    EXPECT_EQ(presented, 0) << "the completion waits for the slide";
    // Halfway through, the view is still below its final place at y 0, so the slide comes up from
    // the bottom.
    EXPECT_GT(modal->view()->presentationFrame().origin.y, 0);
    EXPECT_TRUE(take().empty());

    // With the half already spent, the clock now stands at one and a half durations, past the end
    // of the slide.
    advance(ViewController::kPresentDuration);
    EXPECT_EQ(take(), (Log{"root.didDisappear", "modal.didAppear"}));
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(modal->view()->frame().origin.y, 0);

    int dismissed = 0;
    // The modal presents nothing itself, so the call dismisses the modal and the root gets its
    // appearance calls back.
    modal->dismissViewController(Animated::Yes, [&] { ++dismissed; }); // from the presented side
    EXPECT_EQ(take(), (Log{"modal.willDisappear", "root.willAppear"}));
    advance(ViewController::kPresentDuration + 0.05);
    EXPECT_EQ(take(), (Log{"modal.didDisappear", "root.didAppear"}));
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(modal->view()->superview());
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(root->view()->isHidden());
}

TEST_F(ViewControllers, PresentingTwiceStacksAndRootSwapTakesAllAway)
{
    auto root = screen("root");
    auto first = screen("first");
    auto second = screen("second");
    window->setRootViewController(root);
    root->presentViewController(first, Animated::No);
    // The root already presents the first screen, so the request passes to the top of the chain:
    // the first presents the second and the root keeps the first.
    root->presentViewController(second, Animated::No); // goes over the first
    EXPECT_EQ(first->presentedViewController(), second);
    take();

    auto other = screen("other");
    window->setRootViewController(other);
    Log swap = take();
    // The swap is searched instead of compared whole. Only three facts are fixed: the second
    // screen disappears, the new root's didAppear comes last, and the old root is never told that
    // it will appear.
    EXPECT_NE(std::find(swap.begin(), swap.end(), "second.didDisappear"), swap.end());
    EXPECT_EQ(first->appearanceState(), AppearanceState::Disappeared) << "covered by the second already";
    EXPECT_FALSE(second->view()->superview());
    EXPECT_FALSE(first->view()->superview());
    EXPECT_EQ(swap.back(), "other.didAppear");
    EXPECT_EQ(std::find(swap.begin(), swap.end(), "root.willAppear"), swap.end()) << "the old root does not come back on its way out";
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(first->presentingViewController());

    int calls = 0;
    // Nothing was presented, yet the completion runs before the call returns, so a caller waiting
    // for it is not left hanging.
    other->dismissViewController(Animated::No, [&] { ++calls; });
    EXPECT_EQ(calls, 1) << "nothing to dismiss still completes once";
}

TEST_F(ViewControllers, ChildControllersHearTheParentsAppearance)
{
    auto parent = screen("parent");
    auto child = screen("child");
    auto hidden = screen("hidden");
    parent->addChildViewController(child);
    parent->addChildViewController(hidden); // its view is not in the parent's
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent);
    EXPECT_EQ(child->parentViewController(), parent);
    EXPECT_EQ(parent->childViewControllers().size(), 2u);
    take();

    window->setRootViewController(parent);
    // In each phase the parent hears first and then the child. The hidden child gets nothing,
    // because being in the child list is not enough: its view must also sit in the parent's view.
    EXPECT_EQ(take(), (Log{"parent.willAppear", "child.willAppear", "parent.didAppear", "child.didAppear"}));

    child->removeFromParentViewController();
    EXPECT_FALSE(child->parentViewController());
    EXPECT_EQ(parent->childViewControllers().size(), 1u);

    // Adding a screen to itself is ignored, so the count stays at 1, the hidden child. A screen
    // that was its own parent would make lookups up the chain endless.
    parent->addChildViewController(parent);
    EXPECT_EQ(parent->childViewControllers().size(), 1u) << "a screen is never its own child";
}

TEST_F(ViewControllers, ParentLookupsFindTheContainers)
{
    auto inner = screen("inner");
    auto nav = NavigationController::create(inner);
    auto tabs = TabBarController::create({nav});
    EXPECT_EQ(inner->navigationController(), nav);
    // The lookup climbs past the navigation controller to the tab bar controller that holds it.
    EXPECT_EQ(inner->tabBarController(), tabs);
    EXPECT_EQ(nav->tabBarController(), tabs);
    // The search starts above the controller itself, so a navigation controller does not find
    // itself.
    EXPECT_FALSE(nav->navigationController());
}

TEST_F(ViewControllers, KeptObjectsEndWithTheScreen)
{
    int notified = 0;
    int tornDown = 0;
    {
        auto a = screen("a");
        // addObserver returns an object whose life is the observation. Handing it to the screen
        // ties the observer to the screen's end.
        a->keepUntilDealloc(ns::NotificationCenter::defaultCenter().addObserver("ping", [&](const ns::Notification&) { ++notified; }));
        a->onDealloc([&] { ++tornDown; });
        ns::NotificationCenter::defaultCenter().post("ping");
        EXPECT_EQ(notified, 1);
    }
    // The block's end let go of the screen, so the second post reaches nobody and the count stays
    // at 1.
    ns::NotificationCenter::defaultCenter().post("ping");
    EXPECT_EQ(notified, 1) << "the observer ended with the screen";
    EXPECT_EQ(tornDown, 1);
}

TEST_F(ViewControllers, StatusBarFollowsTheScreenOnTop)
{
    auto root = screen("root");
    auto reader = screen("reader");
    reader->hidesStatusBar = true;
    auto nav = NavigationController::create(root);
    window->setRootViewController(nav);
    EXPECT_FALSE(Application::shared().isStatusBarHidden());
    nav->pushViewController(reader, Animated::No);
    EXPECT_TRUE(Application::shared().isStatusBarHidden());
    reader->hidesStatusBar = false;
    // Read after the flag has changed, so the increase of one comes from the update request alone.
    int before = Application::shared().statusBarAppearanceUpdateCount();
    reader->setNeedsStatusBarAppearanceUpdate();
    EXPECT_EQ(Application::shared().statusBarAppearanceUpdateCount(), before + 1);
    EXPECT_FALSE(Application::shared().isStatusBarHidden());
}

TEST_F(ViewControllers, PresentedNavigationControllerCarriesItsScreens)
{
    auto root = screen("root");
    window->setRootViewController(root);
    auto gender = screen("gender");
    auto login = screen("login");
    login->hidesStatusBar = true;
    auto modalNav = NavigationController::create(gender);
    take();
    root->presentViewController(modalNav, Animated::No);
    // The navigation controller was not made by screen() and logs nothing itself; the entries come
    // from the screen it shows.
    EXPECT_EQ(take(), (Log{"gender.viewDidLoad", "root.willDisappear", "gender.willAppear", "root.didDisappear", "gender.didAppear"}));
    EXPECT_TRUE(root->view()->isHidden()) << "a full-screen modal hides the screen under it";
    modalNav->pushViewController(login, Animated::No);
    EXPECT_TRUE(Application::shared().isStatusBarHidden()) << "the top of the presented stack decides";
    take();
    gender->dismissViewController(Animated::No); // from a screen inside the presented stack
    // The dismissal starts from a covered screen but takes down the whole presented stack. The
    // login screen was on top, so it hears the disappearance; the gender screen had already gone
    // when login was pushed and is not told again.
    EXPECT_EQ(take(), (Log{"login.willDisappear", "root.willAppear", "login.didDisappear", "root.didAppear"}));
    EXPECT_FALSE(Application::shared().isStatusBarHidden());
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(ViewControllers, TitleFeedsTheItems)
{
    auto a = screen("a");
    a->setTitle("书架");
    EXPECT_EQ(a->navigationItem()->title(), std::optional<std::string>("书架"));
    EXPECT_EQ(a->tabBarItem()->title(), std::optional<std::string>("书架"));
    a->setTitle("发现");
    // The item was already read with the first title, so this shows that a later setTitle also
    // reaches an existing item.
    EXPECT_EQ(a->navigationItem()->title(), std::optional<std::string>("发现"));
}

} // namespace test
