/*
 * Shows alerts over a test window, answers them, and checks the answer, the list of visible alerts
 * and the order of the window's subviews. AlertView reports a button index to one callback, and
 * its controller() gives the AlertController that holds the buttons and the view; other tests
 * build an AlertController directly, with a handler per action. Buttons are pressed by title, by
 * index or by a tap sent through the window. Where screen events matter, take() is called once
 * after the set-up, so that the next call holds just what the alert caused.
 */
#include "tests/platform/ui/ControllerTest.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"

using namespace ui;

namespace test {

using Alerts = ControllerTest;

namespace {

// Presses a view the way a touch would, at its centre in window coordinates, so the tap has to
// find its target through the window. Layout runs first because the conversion depends on
// up-to-date frames. The window must be owned by a shared pointer for shared_from_this to work.
void tapView(Window& window, const View::Ptr& view)
{
    window.layoutIfNeeded();
    Rect r = view->convertRectToView(view->bounds(), window.shared_from_this());
    window.tap(Point{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
}

} // namespace

TEST_F(Alerts, AlertViewAnswersByIndexOnce)
{
    window->setRootViewController(screen("root"));
    take();
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::string tapped;
        size_t expected;
    };
    // The cancel button, when there is one, has index 0 and the others follow: 相册 is the second of
    // the others, hence 2. Without a cancel button the others start at 0, as 知道了 does.
    for (const Case& c : {Case{"取消", {"确定"}, "确定", 1}, Case{"取消", {"确定"}, "取消", 0}, Case{std::nullopt, {"知道了"}, "知道了", 0},
                          Case{"取消", {"拍照", "相册"}, "相册", 2}}) {
        std::vector<size_t> answers;
        auto alert = AlertView::create("温馨提示", "内容", c.cancel, c.others, [&](AlertView&, size_t i) { answers.push_back(i); });
        alert->show();
        ASSERT_TRUE(alert->isVisible());
        ASSERT_EQ(AlertController::visibleAlerts().size(), 1u);
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancel ? std::optional<size_t>(0) : std::nullopt);
        EXPECT_TRUE(AlertController::topAlert()->tapButtonWithTitle(c.tapped));
        EXPECT_FALSE(alert->isVisible());
        EXPECT_TRUE(AlertController::visibleAlerts().empty());
        // Comparing the whole list checks both the index and that the callback ran exactly once.
        EXPECT_EQ(answers, (std::vector<size_t>{c.expected})) << c.tapped;
    }
    EXPECT_TRUE(take().empty()) << "an alert does not make the screen under it disappear";
}

TEST_F(Alerts, TapOnTheButtonThroughTheWindow)
{
    window->setRootViewController(screen("root"));
    // No button has index 99, so a callback that never ran shows up in the check below.
    size_t answer = 99;
    auto alert = AlertView::create("温馨提示", "确定删除吗？", "取消", {"删除"}, [&](AlertView&, size_t i) { answer = i; });
    alert->show();
    // Kept in a local so that the controller can still be questioned after the tap has closed the
    // alert.
    auto controller = alert->controller();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->view()->superview(), window) << "over the key window";
    ASSERT_EQ(controller->buttons().size(), 2u);
    tapView(*window, controller->buttons()[1]);
    EXPECT_EQ(answer, 1u);
    EXPECT_FALSE(controller->view()->superview());
    EXPECT_FALSE(controller->tapButtonAtIndex(0)) << "answered once only";
}

TEST_F(Alerts, HandlerRunsAfterTheAlertIsGone)
{
    auto alert = AlertController::create("标题", std::nullopt, AlertControllerStyle::ActionSheet);
    bool goneWhenHandled = false;
    // The state is read inside the handler, because once tapButtonAtIndex has returned the alert
    // would be gone whichever came first. Capturing alert by reference keeps the alert from owning
    // itself through its own action.
    alert->addAction({"删除", AlertActionStyle::Destructive, [&] { goneWhenHandled = !alert->isShowing() && AlertController::visibleAlerts().empty(); }});
    alert->addAction({"取消", AlertActionStyle::Cancel, {}});
    alert->show(); // no root screen: an overlay of the key window
    EXPECT_EQ(alert->view()->superview(), window);
    // An index past the last button and an unknown title are refused and leave the alert up, as
    // the tap on index 0 after them still succeeds.
    EXPECT_FALSE(alert->tapButtonAtIndex(5));
    EXPECT_FALSE(alert->tapButtonWithTitle("没有"));
    EXPECT_TRUE(alert->tapButtonAtIndex(0));
    EXPECT_TRUE(goneWhenHandled);
    EXPECT_FALSE(alert->view()->superview());
}

TEST_F(Alerts, DisabledButtonsAndDismissWithoutAnswer)
{
    auto alert = AlertController::create("标题", "消息");
    int calls = 0;
    // The trailing false disables the action. Both handlers share one counter, so the final zero
    // covers the disabled tap, the dismissal and the late tap on 取消.
    alert->addAction({"发送", AlertActionStyle::Default, [&] { ++calls; }, false});
    alert->addAction({"取消", AlertActionStyle::Cancel, [&] { ++calls; }});
    alert->show();
    EXPECT_FALSE(alert->tapButtonAtIndex(0)) << "disabled";
    alert->dismiss();
    EXPECT_FALSE(alert->isShowing());
    EXPECT_FALSE(alert->tapButtonAtIndex(1));
    EXPECT_EQ(calls, 0);
}

TEST_F(Alerts, ShownWithoutAWindowStillAnswers)
{
    // Dropping the fixture's window and the key window leaves nothing to attach to; the alert must
    // still be listed as visible and deliver its answer.
    window.reset();
    Window::resetKeyWindow();
    size_t answer = 99;
    auto alert = AlertView::create(std::nullopt, "无窗口", "好", {}, [&](AlertView&, size_t i) { answer = i; });
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(AlertController::topAlert()->tapButtonAtIndex(0));
    EXPECT_EQ(answer, 0u);
}

TEST_F(Alerts, TwoAlertsStackAndTheLaterIsOnTop)
{
    window->setRootViewController(screen("root"));
    auto first = AlertView::create("一", std::nullopt, "好", {});
    auto second = AlertView::create("二", std::nullopt, "好", {});
    first->show();
    second->show();
    ASSERT_EQ(AlertController::visibleAlerts().size(), 2u);
    EXPECT_EQ(AlertController::topAlert(), second->controller());
    auto& subviews = window->subviews();
    // Later subviews are drawn above earlier ones, so the last one is the alert in front.
    EXPECT_EQ(subviews.back(), second->controller()->view());
    AlertController::topAlert()->tapButtonAtIndex(0);
    EXPECT_EQ(AlertController::topAlert(), first->controller());
}

TEST_F(Alerts, AlertGoesAboveOverlaysAndModalsBelowThem)
{
    auto root = screen("root");
    window->setRootViewController(root);
    // The panel is added before the modal is presented, so simply appending the modal's view would
    // cover it; presenting has to insert the view underneath.
    auto panel = View::create(Rect{100, 100, 100, 100}); // a loading panel on the key window
    window->addSubview(panel);
    auto modal = screen("modal");
    root->presentViewController(modal, Animated::No);
    auto& views = window->subviews();
    // Gives a view's position in the window, or the subview count if it is absent, so a modal that
    // was never added fails the comparison below.
    auto at = [&](const View::Ptr& v) { return std::find(views.begin(), views.end(), v) - views.begin(); };
    EXPECT_LT(at(modal->view()), at(panel)) << "the panel stays visible over a presented screen";
    auto alert = AlertView::create("温馨提示", std::nullopt, "好", {});
    alert->show();
    EXPECT_EQ(window->subviews().back(), alert->controller()->view());
}

TEST_F(Alerts, AnsweringAnAlertTakesAwayWhatWasPresentedOverIt)
{
    auto root = screen("root");
    window->setRootViewController(root);
    size_t answer = 99;
    auto alert = AlertView::create("温馨提示", std::nullopt, "好", {}, [&](AlertView&, size_t i) { answer = i; });
    alert->show();
    auto login = screen("login");
    root->presentViewController(login, Animated::No); // lands over the alert
    // Discards the events of showing root and login, leaving the log to what the answer causes.
    take();
    auto controller = alert->controller();
    EXPECT_TRUE(controller->tapButtonAtIndex(0));
    EXPECT_EQ(answer, 0u);
    EXPECT_FALSE(controller->isShowing());
    EXPECT_FALSE(login->view()->superview()) << "what was shown over the alert goes with it";
    // The match is exact: login gets its two disappearance events and root gets none.
    EXPECT_EQ(take(), (Log{"login.willDisappear", "login.didDisappear"}));
}

} // namespace test
