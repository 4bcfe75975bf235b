/*
 * Drives a stack of screens inside a test window and checks which screen is on top, whose view is
 * attached, and in what order the appearance calls arrive. The screens write to one shared log,
 * and take() hands back what has gathered since the last call and empties it, so a test reads the
 * log once after an action and again after moving the clock. Animated changes split the calls in
 * two: the "will" pair comes at once, the "did" pair when the animation has run out. Unanimated
 * ones log all four before the call returns.
 */
#include "tests/platform/ui/ControllerTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

using namespace ui;

namespace test {

class Navigation : public ControllerTest {
protected:
    // The controller must be in the window before the log is emptied: showing it logs the root's
    // own loading and appearance, which would otherwise lead the first take() of each test.
    Navigation()
    {
        root = screen("root");
        nav = NavigationController::create(root);
        window->setRootViewController(nav);
        take();
    }
    // The extra 0.05 s puts the clock clearly past the end, so the checks don't hang on a step
    // that lands exactly on it.
    void finishAnimation() { advance(NavigationController::kPushDuration + 0.05); }

    std::shared_ptr<RecordingController> root;
    NavigationController::Ptr nav;
};

TEST_F(Navigation, RootAppearsWithTheNavigationController)
{
    // The window already shows the fixture's controller, so swapping the window's root logs the
    // old stack's screen leaving, interleaved with the new one arriving.
    auto other = screen("first");
    auto fresh = NavigationController::create(other);
    window->setRootViewController(fresh);
    EXPECT_EQ(take(), (Log{"first.viewDidLoad", "root.willDisappear", "first.willAppear", "root.didDisappear", "first.didAppear"}));
}

TEST_F(Navigation, AnimatedPushAndPopCallInThePlatformsOrder)
{
    auto detail = screen("detail");
    int pushed = 0;
    nav->pushViewController(detail, Animated::Yes, [&] { ++pushed; });
    EXPECT_EQ(nav->topViewController(), detail) << "the stack changes at once";
    EXPECT_EQ(detail->navigationController(), nav);
    EXPECT_TRUE(nav->isTransitioning());
    EXPECT_EQ(take(), (Log{"detail.viewDidLoad", "root.willDisappear", "detail.willAppear"}));

    // 0.15 s must fall inside the push. The presentation frame gives the position on the way,
    // strictly between the resting x of 0 and the full width, and the empty log shows that nothing
    // is reported between the "will" and "did" pairs.
    advance(0.15);
    double midway = detail->view()->presentationFrame().origin.x;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, nav->view()->bounds().size.width);
    EXPECT_EQ(pushed, 0);
    EXPECT_TRUE(take().empty());

    finishAnimation();
    EXPECT_EQ(take(), (Log{"root.didDisappear", "detail.didAppear"}));
    EXPECT_EQ(pushed, 1);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_FALSE(root->view()->superview()) << "the covered screen's view leaves the window";

    int popped = 0;
    // The popped screen is returned at once, though it stays a child with its view attached until
    // the clock passes the end.
    EXPECT_EQ(nav->popViewController(Animated::Yes, [&] { ++popped; }), detail);
    EXPECT_EQ(take(), (Log{"detail.willDisappear", "root.willAppear"}));
    EXPECT_EQ(detail->navigationController(), nav) << "still a child until the animation ends";
    finishAnimation();
    EXPECT_EQ(take(), (Log{"detail.didDisappear", "root.didAppear"}));
    EXPECT_EQ(popped, 1);
    EXPECT_FALSE(detail->navigationController());
    EXPECT_FALSE(detail->view()->superview());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(Navigation, PopOfTheRootDoesNothing)
{
    int calls = 0;
    // Nothing can be popped, so the result is null, yet the completion still runs, and without the
    // clock moving: a caller waiting on it is not left hanging.
    EXPECT_FALSE(nav->popViewController(Animated::Yes, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(Navigation, PopToAControllerAndToTheRoot)
{
    auto a = screen("a"), b = screen("b"), c = screen("c");
    nav->pushViewController(a, Animated::No);
    nav->pushViewController(b, Animated::No);
    nav->pushViewController(c, Animated::No);
    take();

    // The stack is root, a, b, c. Popping to a returns what was above it from the bottom up, {b,
    // c}, while the log names just c and a.
    auto popped = nav->popToViewController(a, Animated::No);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0], b);
    EXPECT_EQ(popped[1], c);
    EXPECT_EQ(take(), (Log{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"})) << "b was never on screen";
    EXPECT_FALSE(b->parentViewController());

    // A controller outside the stack pops nothing. The next line confirms it: exactly one screen,
    // a, is still above the root.
    EXPECT_TRUE(nav->popToViewController(screen("stranger"), Animated::No).empty());
    EXPECT_EQ(nav->popToRootViewController(Animated::No).size(), 1u);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_TRUE(nav->popToRootViewController(Animated::No).empty());
}

TEST_F(Navigation, SetViewControllersReplacesTheStack)
{
    auto a = screen("a"), b = screen("b");
    // The root is not in the new list, so it stops being a child, and b, as the last entry,
    // becomes the visible top.
    nav->setViewControllers({a, b}, Animated::No);
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewController::Ptr>{a, b}));
    EXPECT_EQ(take(), (Log{"b.viewDidLoad", "root.willDisappear", "b.willAppear", "root.didDisappear", "b.didAppear"}));
    EXPECT_FALSE(root->parentViewController());
    EXPECT_FALSE(a->isViewLoaded()) << "a screen under the top loads when it shows";

    // Uncovering a loads its view first, so its viewDidLoad comes ahead of the "will" pair.
    nav->popViewController(Animated::No);
    EXPECT_EQ(take(), (Log{"a.viewDidLoad", "b.willDisappear", "a.willAppear", "b.didDisappear", "a.didAppear"}));
}

TEST_F(Navigation, RefusesAScreenAlreadyInTheStack)
{
    auto a = screen("a");
    nav->pushViewController(a, Animated::No);
    // Three refusals in a row: the screen on top, one lower down, and null. The count stays at 2,
    // root and a.
    nav->pushViewController(a, Animated::No);
    nav->pushViewController(root, Animated::No);
    nav->pushViewController(nullptr, Animated::No);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(Navigation, PushDuringAnAnimationFinishesTheFirst)
{
    auto a = screen("a"), b = screen("b");
    int completions = 0;
    nav->pushViewController(a, Animated::Yes, [&] { ++completions; });
    // The second push ends the first on the spot: its completion has run before any time passes,
    // so the count is 1 here and 2 after the clock moves.
    nav->pushViewController(b, Animated::Yes, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    finishAnimation();
    EXPECT_EQ(completions, 2);
    Log calls = take();
    EXPECT_EQ(calls.back(), "b.didAppear");
    // Although covered early, a still gets its didAppear, and exactly once.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.didAppear"), 1);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_FALSE(a->view()->superview());
}

TEST_F(Navigation, LayerTransitionPushAndPop)
{
    auto settings = screen("settings");
    bool done = false;
    // With a layer transition the completion travels inside the Transition as its last field, not
    // as a separate argument.
    nav->pushViewController(settings, Transition{TransitionType::MoveIn, TransitionSubtype::FromTop, 0.3, AnimationCurve::EaseInOut,
                                                 [&](bool) { done = true; }});
    EXPECT_EQ(take(), (Log{"settings.viewDidLoad", "root.willDisappear", "settings.willAppear"}));
    EXPECT_FALSE(settings->view()->frame().origin.x != 0) << "no slide: the view is in place at once";
    advance(0.31);
    EXPECT_TRUE(done);
    EXPECT_EQ(take(), (Log{"root.didDisappear", "settings.didAppear"}));

    Transition reveal;
    reveal.type = TransitionType::Reveal;
    reveal.subtype = TransitionSubtype::FromBottom;
    reveal.duration = 0.3;
    nav->popViewController(reveal);
    EXPECT_EQ(take(), (Log{"settings.willDisappear", "root.willAppear"}));
    advance(0.31);
    EXPECT_EQ(take(), (Log{"settings.didDisappear", "root.didAppear"}));
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(Navigation, LayerPushCutShortLeavesTheCoveredScreenWhole)
{
    auto settings = screen("settings");
    auto more = screen("more");
    Transition moveIn;
    moveIn.type = TransitionType::MoveIn;
    moveIn.subtype = TransitionSubtype::FromTop;
    moveIn.duration = 0.3;
    nav->pushViewController(settings, moveIn);
    nav->pushViewController(more, Animated::No); // before the transition ends
    nav->popToRootViewController(Animated::No);
    // 0.5 s outlasts the 0.3 s transition, so anything left over from the interrupted push would
    // have acted on the root's view before the checks.
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(root->view()->isHidden());
    EXPECT_EQ(root->view()->superview() != nullptr, true);
    EXPECT_EQ(root->appearanceState(), AppearanceState::Appeared);
}

TEST_F(Navigation, BarHidesAndShowsAnimated)
{
    auto bar = nav->navigationBar();
    EXPECT_FALSE(nav->isNavigationBarHidden());
    // Two states differ here: the controller reports the bar hidden at once, while the bar's own
    // view is hidden after the slide, resting one bar height above the top.
    nav->setNavigationBarHidden(true, Animated::Yes);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_FALSE(bar->isHidden()) << "the bar stays visible while it slides away";
    advance(0.1);
    EXPECT_LT(bar->presentationFrame().origin.y, 0);
    EXPECT_GT(bar->presentationFrame().origin.y, -NavigationBar::kHeight);
    advance(NavigationController::kBarDuration);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->frame().origin.y, -NavigationBar::kHeight);

    // The reverse order applies when showing: the view is unhidden first, so that the slide back
    // down can be seen.
    nav->setNavigationBarHidden(false, Animated::Yes);
    EXPECT_FALSE(bar->isHidden());
    advance(NavigationController::kBarDuration + 0.05);
    EXPECT_EQ(bar->frame().origin.y, 0);
    EXPECT_FALSE(bar->isHidden());
}

TEST_F(Navigation, OpaqueBarPutsContentBelowIt)
{
    auto bar = nav->navigationBar();
    EXPECT_EQ(root->view()->frame().origin.y, 0) << "translucent: content runs under the bar";
    bar->setTranslucent(false);
    auto detail = screen("detail");
    nav->pushViewController(detail, Animated::No);
    EXPECT_EQ(detail->view()->frame().origin.y, NavigationBar::kHeight);
    // Hiding an opaque bar gives its room back: the content moves from y = kHeight to 0 with no
    // clock step.
    nav->setNavigationBarHidden(true);
    EXPECT_EQ(detail->view()->frame().origin.y, 0);
}

TEST_F(Navigation, BarShowsTheTopItemAndABackButtonThatPops)
{
    root->setTitle("书架");
    auto detail = screen("detail");
    detail->navigationItem()->setTitle("详情");
    auto right = BarButtonItem::withTitle("完成", BarButtonItemStyle::Done, [] {});
    detail->navigationItem()->setRightBarButtonItem(right);
    nav->pushViewController(detail, Animated::No);
    window->layoutIfNeeded();

    auto bar = nav->navigationBar();
    ASSERT_TRUE(bar->titleView());
    EXPECT_EQ(bar->titleView()->displayedText(), "详情");
    ASSERT_EQ(bar->rightViews().size(), 1u);
    EXPECT_EQ(bar->rightViews()[0], right->view());
    ASSERT_TRUE(bar->backButton());
    // The button is named after the screen beneath, not the one showing. A search is used because
    // its text may hold more than the title.
    EXPECT_NE(bar->backButton()->displayedText().find("书架"), std::string::npos);

    detail->navigationItem()->setTitle("新标题");
    EXPECT_EQ(bar->titleView()->displayedText(), "新标题") << "the bar follows the item";

    // Taps are given in window coordinates, so the button's bounds are converted before its centre
    // is taken.
    Rect back = bar->backButton()->convertRectToView(bar->backButton()->bounds(), window);
    // Drops the calls logged by the push, leaving the next take() with those of the tap alone.
    take();
    window->tap(Point{back.origin.x + back.size.width / 2, back.origin.y + back.size.height / 2});
    EXPECT_EQ(take(), (Log{"detail.willDisappear", "root.willAppear"}));
    advance(NavigationController::kPushDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(Navigation, CustomLeftItemReplacesTheBackButton)
{
    auto detail = screen("detail");
    auto button = Button::create(Rect{0, 0, 44, 44});
    int taps = 0;
    button->addAction(ControlEventTouchUpInside, [&](Control&) { ++taps; });
    detail->navigationItem()->setLeftBarButtonItem(BarButtonItem::withCustomView(button));
    nav->pushViewController(detail, Animated::No);
    window->layoutIfNeeded();
    EXPECT_FALSE(nav->navigationBar()->backButton());
    Rect r = button->convertRectToView(button->bounds(), window);
    // The button is 44 by 44, so 22 each way is its centre. One tap counted with detail still on
    // top shows that the touch reached the custom view and popped nothing.
    window->tap(Point{r.origin.x + 22, r.origin.y + 22});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(nav->topViewController(), detail);
}

TEST_F(Navigation, BackSwipeFromTheEdgePopsWhenEnabled)
{
    auto detail = screen("detail");
    nav->pushViewController(detail, Animated::No);
    window->layoutIfNeeded();
    const double w = window->bounds().size.width;

    // The order of the three drags matters: the first two must leave detail on top for the third
    // to have something to pop. The clock runs on after each, so a pop wrongly begun would show in
    // the check.
    nav->setInteractivePopEnabled(false);
    window->drag(Point{5, 300}, Point{w * 0.8, 300}, 8);
    advance(NavigationController::kPushDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), detail) << "switched off";

    nav->setInteractivePopEnabled(true);
    window->drag(Point{150, 300}, Point{w * 0.9, 300}, 8);
    advance(NavigationController::kPushDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), detail) << "not from the edge";

    window->drag(Point{5, 300}, Point{w * 0.8, 300}, 8);
    advance(NavigationController::kPushDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(Navigation, PushingBeforeTheViewLoadsOnlyChangesTheStack)
{
    auto a = screen("a");
    auto b = screen("b");
    auto offscreen = NavigationController::create(a);
    int calls = 0;
    // With no view loaded there is nothing to animate: the completion runs at once despite
    // Animated::Yes, and no screen loads or logs anything.
    offscreen->pushViewController(b, Animated::Yes, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(take().empty());
    window->setRootViewController(offscreen);
    // Once shown, the controller loads b alone. The covered screen a is absent from the log.
    EXPECT_EQ(take(), (Log{"b.viewDidLoad", "root.willDisappear", "b.willAppear", "root.didDisappear", "b.didAppear"}));
    EXPECT_EQ(offscreen->visibleViewController(), b);
}

} // namespace test
