/*
 * Tests the shared dark toast: its layout and place, how long it stays, and how it keeps clear of
 * the loading box and of the page's words. A test shows it through QMHandle or directly, moves
 * time on with advance, and then reads its frame, superview and alpha. While a fade is pending,
 * alpha already holds the end value, so what the user sees is read from presentationAlpha. The
 * toast is one shared object while the fixture makes a window per test, so state can carry over
 * from one showing to the next.
 */
#include "frame/kit/QMAlertView.h"
#include "frame/kit/LoadingView.h"
#include "frame/kit/QMHandle.h"
#include "tests/frame/kit/OverlayFixture.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class QMAlertViewTest : public test::OverlayFixture {
protected:
    // The base class is built first, so the key window already exists when this is fetched.
    std::shared_ptr<QMAlertView> toast = QMAlertView::shareInstance();

    // Returns the toast's direct label children in subview order, which puts the title before the
    // message. The success toast's icon is skipped because it is no label.
    std::vector<std::shared_ptr<ui::Label>> labels() const
    {
        std::vector<std::shared_ptr<ui::Label>> found;
        for (const auto& view : toast->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) found.push_back(label);
        return found;
    }
};

TEST_F(QMAlertViewTest, IsOneSharedDarkRoundedView)
{
    EXPECT_EQ(QMAlertView::shareInstance(), toast);
    EXPECT_EQ(toast->backgroundColor(), ui::Color::black());
    EXPECT_DOUBLE_EQ(toast->cornerRadius(), 10);
}

TEST_F(QMAlertViewTest, AOneLineToastShrinksToItsTextsInTheMiddleOfTheScreen)
{
    QMHandle::showAlertViewWith("已加入书架");
    ASSERT_TRUE(onWindow(toast));
    // The last subview is drawn on top, so the toast covers the page.
    EXPECT_EQ(window->subviews().back(), toast);
    EXPECT_TRUE(toast->isAppear());
    EXPECT_DOUBLE_EQ(toast->alpha(), 0); // the model value: the fade is under way
    EXPECT_DOUBLE_EQ(toast->presentationAlpha(), 0.8);
    EXPECT_DOUBLE_EQ(toast->startY, 10);
    auto texts = labels();
    ASSERT_EQ(texts.size(), 2u);
    auto title = texts[0];
    auto message = texts[1];
    EXPECT_EQ(title->text(), "温馨提示");
    EXPECT_EQ(message->text(), "已加入书架");
    EXPECT_DOUBLE_EQ(title->font().pointSize, 15);
    EXPECT_DOUBLE_EQ(message->font().pointSize, 11);
    EXPECT_DOUBLE_EQ(title->frame().minY(), 10);
    EXPECT_DOUBLE_EQ(message->frame().minY(), title->frame().maxY() + 10);

    // Started at 335 x 251.25, fitted to the texts.
    const double height = message->frame().maxY() + 10;
    // The panel starts 20 points in from each side of the 375-point screen, at three quarters of
    // its width in height: 335 x 251.25. It then shrinks to the height of the texts and keeps that
    // shape unless the texts need more. A height of 60 asks for 335 * 60 / 251.25 = 80, so a text
    // 70 wide, needing 90 with its margins, would decide instead.
    const double wider = std::max(title->frame().size.width, message->frame().size.width) + 20;
    const double width = std::max(std::max(wider, 335 * (height / 251.25)), height);
    EXPECT_DOUBLE_EQ(toast->frame().size.height, height);
    EXPECT_DOUBLE_EQ(toast->frame().size.width, width);
    EXPECT_EQ(toast->center(), (ui::Point{187.5, 333.5}));
    // The labels must be centred again after the panel has shrunk; positions worked out for the
    // starting width of 335 would be off.
    EXPECT_DOUBLE_EQ(title->center().x, width / 2);
    EXPECT_DOUBLE_EQ(message->center().x, width / 2);
    EXPECT_TRUE(driver->expectText("温馨提示"));
    EXPECT_TRUE(driver->expectText("已加入书架"));
    expectScreenshot("toast", {"温馨提示", "已加入书架"});
}

TEST_F(QMAlertViewTest, ALongMessageMakesThePanelTallerAndKeepsItsWidth)
{
    std::string message;
    for (int i = 0; i < 40; ++i) message += "网络连接失败，请检查后重新尝试。";
    QMHandle::showAlertViewWith(message);
    auto texts = labels();
    ASSERT_EQ(texts.size(), 2u);
    // Scaling the width with the height is capped: a panel 502.5 high would ask for 670, wider
    // than the screen, but stays at 335.
    EXPECT_DOUBLE_EQ(toast->frame().size.width, 335);
    EXPECT_DOUBLE_EQ(toast->frame().size.height, texts[1]->frame().maxY() + 10);
    EXPECT_GT(toast->frame().size.height, 251.25);
}

TEST_F(QMAlertViewTest, PositionsFollowTheLocation)
{
    struct Case {
        long index;
        double centreY;
    };
    // 0 is a quarter down and 1 the middle; the other values tried, 2, 7 and -1, all land three
    // quarters down. The words do not change and no time passes between rounds, so this also shows
    // that repeating a toast still moves it to the newly asked place.
    for (const Case& c : {Case{0, 667 / 4.0}, Case{1, 667 / 2.0}, Case{2, 667 * 3 / 4.0}, Case{7, 667 * 3 / 4.0},
                          Case{-1, 667 * 3 / 4.0}}) {
        QMHandle::showAlertViewWith("提示", c.index);
        EXPECT_DOUBLE_EQ(toast->center().y, c.centreY) << "index " << c.index;
        EXPECT_DOUBLE_EQ(toast->center().x, 187.5);
    }
}

TEST_F(QMAlertViewTest, AToastStaysOneSecondThenFadesOverTwo)
{
    QMHandle::showAlertViewWith("网络连接失败", 0);
    // Time line from the showing: 0.99 s is still in the wait, 1.99 s is about halfway through the
    // fade, and 3.04 s is just past its end. Until then the toast stays on the window and counts
    // as appearing.
    advance(0.99);
    EXPECT_DOUBLE_EQ(toast->presentationAlpha(), 0.8);
    advance(1.0);
    EXPECT_GT(toast->presentationAlpha(), 0);
    EXPECT_LT(toast->presentationAlpha(), 0.8);
    EXPECT_TRUE(onWindow(toast));
    EXPECT_TRUE(toast->isAppear());
    advance(1.05);
    EXPECT_FALSE(onWindow(toast));
    EXPECT_FALSE(toast->isAppear());
    EXPECT_TRUE(driver->expectNoText("网络连接失败"));
}

TEST_F(QMAlertViewTest, AToastShownDuringAnOlderFadeIsNotRemovedByThatFade)
{
    QMHandle::showAlertViewWith("第一条");
    advance(2.5); // the first toast is half faded
    QMHandle::showAlertViewWith("第二条");
    EXPECT_DOUBLE_EQ(toast->presentationAlpha(), 0.8);
    // Now 3.4 s after the first showing, whose fade would have ended at 3 s, but only 0.9 s into
    // the second one's wait. The end of the older fade must neither remove the shared view nor dim
    // it.
    advance(0.9); // past the end of the first fade
    ASSERT_TRUE(onWindow(toast));
    EXPECT_TRUE(toast->isAppear());
    EXPECT_DOUBLE_EQ(toast->presentationAlpha(), 0.8);
    EXPECT_TRUE(driver->expectText("第二条"));
    EXPECT_TRUE(driver->expectNoText("第一条"));
    advance(2.2); // the second toast's own fade ends 3 s after it showed
    EXPECT_FALSE(onWindow(toast));
    EXPECT_FALSE(toast->isAppear());
}

TEST_F(QMAlertViewTest, TheSameToastShownAgainWhileItShowsOnlyStartsItsWaitAgain)
{
    // A box past its limit shows its tip at every key a flood types: the toast showing
    // the same words stays as it is laid out and leaves no work behind per showing, and
    // the wait and fade start again from the last.
    QMHandle::showAlertViewWith("内容过长");
    // Keeps the label objects themselves. The comparison after the loop is by pointer, so labels
    // rebuilt with equal text would fail it.
    const auto laidOut = labels();
    // Taken after the first showing, so that showing's own timers are already counted. A thousand
    // more may add one at most.
    const std::size_t timers = ns::RunLoop::main()->timerCount();
    for (int key = 0; key < 1000; ++key) QMHandle::showAlertViewWith("内容过长");
    EXPECT_EQ(labels(), laidOut) << "the same words were laid out anew";
    EXPECT_LE(ns::RunLoop::main()->timerCount(), timers + 1) << "each showing left a task behind";
    advance(2.5);
    QMHandle::showAlertViewWith("内容过长");
    EXPECT_DOUBLE_EQ(toast->presentationAlpha(), 0.8);
    // Counted from the repeat at 2.5 s, 2.9 s is still inside the three seconds of wait and fade,
    // while the first showing's end at 3 s has long passed. The next 0.2 s goes over the limit.
    advance(2.9);
    EXPECT_TRUE(onWindow(toast)) << "the fade starts again from the last showing";
    advance(0.2);
    EXPECT_FALSE(onWindow(toast));
    // Other words are laid out anew.
    QMHandle::showAlertViewWith("内容过长");
    QMHandle::showAlertViewWith("网络连接失败");
    EXPECT_TRUE(driver->expectText("网络连接失败"));
    EXPECT_TRUE(driver->expectNoText("内容过长"));
}

TEST_F(QMAlertViewTest, TheSuccessToastKeepsItsSizeAndFadesOverThreeSeconds)
{
    toast->showSuccessWithTitle("成功", "签到成功");
    ASSERT_TRUE(onWindow(toast));
    EXPECT_EQ(toast->frame().size, (ui::Size{192, 155}));
    EXPECT_EQ(toast->center(), (ui::Point{187.5, 333.5}));
    // The height at which the texts begin, below the icon; the first label's top is checked
    // against the same 84.
    EXPECT_DOUBLE_EQ(toast->startY, 84);
    EXPECT_DOUBLE_EQ(toast->presentationAlpha(), 0.9);
    auto icon = std::dynamic_pointer_cast<ui::ImageView>(toast->subviews().front());
    ASSERT_TRUE(icon && icon->image());
    EXPECT_EQ(icon->image()->name(), "General_PromptOK");
    EXPECT_DOUBLE_EQ(icon->frame().minY(), 20);
    EXPECT_DOUBLE_EQ(icon->center().x, 96);
    auto texts = labels();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_DOUBLE_EQ(texts[0]->frame().minY(), 84);
    EXPECT_TRUE(driver->expectText("成功"));
    EXPECT_TRUE(driver->expectText("签到成功"));
    expectScreenshot("success-toast", {"成功", "签到成功"});

    // One second of wait and three of fade make four: still there at 3.5 s, gone at 4.1 s.
    advance(3.5);
    EXPECT_TRUE(onWindow(toast));
    advance(0.6);
    EXPECT_FALSE(onWindow(toast));
    EXPECT_FALSE(toast->isAppear());

    std::string longer;
    for (int i = 0; i < 30; ++i) longer += "很长的说明文字";
    // Unlike the plain toast, this one does not grow with its text.
    QMAlertView::shareInstance()->showSuccessWithTitle("成功", longer);
    EXPECT_EQ(toast->frame().size, (ui::Size{192, 155}));
}

TEST_F(QMAlertViewTest, TheSuccessToastOnATabletIsLarger)
{
    // This makes a new key window, so the toast has to be shown after it. Its centre, half of 768
    // x 1024, shows that it is placed by the new window.
    useScreen(768, 1024, 2, true);
    QMAlertView::shareInstance()->showSuccessWithTitle("成功", "已保存");
    EXPECT_EQ(toast->frame().size, (ui::Size{210, 170}));
    EXPECT_DOUBLE_EQ(toast->startY, 107);
    EXPECT_DOUBLE_EQ(toast->subviews().front()->frame().minY(), 26);
    EXPECT_EQ(toast->center(), (ui::Point{384, 512}));
}

TEST_F(QMAlertViewTest, APlainToastAfterASuccessToastIsLaidOutAfresh)
{
    QMHandle::showSuccess("成功", "完成");
    std::vector<std::string> shown;
    for (const auto& label : labels()) shown.push_back(label->displayedText());
    EXPECT_EQ(shown, (std::vector<std::string>{"成功", "完成"})); // the title reaches the toast
    // Shown while the success toast is still up, so its icon, its start height of 84 and its alpha
    // of 0.9 must all give way to the plain layout.
    QMHandle::showAlertViewWith("再试一次");
    EXPECT_DOUBLE_EQ(toast->startY, 10);
    EXPECT_EQ(labels().size(), 2u);
    EXPECT_EQ(toast->subviews().size(), 2u); // the check mark went
    EXPECT_DOUBLE_EQ(toast->presentationAlpha(), 0.8);
}

// The toast and the loading box are both dark and see-through: drawn over each other,
// neither reads. Whichever comes second, the toast stands clear of the box; with no box
// it keeps its place.
TEST_F(QMAlertViewTest, AToastStandsClearOfTheLoadingBoxWhicheverComesFirst)
{
    auto box = LoadingView::create();
    struct Case {
        const char* name;
        bool boxFirst;
        long index;
    };
    // In the middle the toast would meet the box, so it moves to three quarters down, 500.25. A
    // quarter down, 166.75, is already clear and is kept.
    for (const Case& c : {Case{"box, then a toast in the middle", true, 1}, Case{"a toast in the middle, then the box", false, 1},
                          Case{"box, then a toast a quarter down", true, 0}}) {
        if (c.boxFirst) box->startAnimating();
        QMHandle::showAlertViewWith("投推荐票成功", c.index);
        // Here the toast is already in place, so starting the box has to make it move.
        if (!c.boxFirst) box->startAnimating();
        EXPECT_FALSE(toast->frame().intersects(box->frame())) << c.name;
        EXPECT_DOUBLE_EQ(toast->center().x, 187.5) << c.name;
        // A place that is clear is kept.
        if (c.index == 0) EXPECT_DOUBLE_EQ(toast->center().y, 667 / 4.0) << c.name;
        else EXPECT_DOUBLE_EQ(toast->center().y, 667 * 3 / 4.0) << c.name;
        box->removeFromSuperview();
    }
    // The box is gone but the toast is still up from the last round. Showing the same words again
    // must bring it back to the middle.
    QMHandle::showAlertViewWith("投推荐票成功");
    EXPECT_DOUBLE_EQ(toast->center().y, 667 / 2.0);
}

} // namespace

namespace {

// Words of a toast or the loading box never fall on the words of the page under them
// nor on each other's, whichever comes first: the screen check finds nothing, and a
// page with no words where the panel is asked for keeps it there.
TEST_F(QMAlertViewTest, ToastAndLoadingBoxKeepTheirWordsOffThePagesWords)
{
    // Adds a centred label to the page under the toast.
    auto words = [&](ui::Rect frame) {
        auto label = ui::Label::create(frame);
        label->setText("很抱歉，没有搜索到您需要的小说");
        label->setTextAlignment(text::TextAlignment::Center);
        root->addSubview(label);
        return label;
    };
    struct Case {
        const char* name;
        bool pageWords;
        bool box;
    };
    for (const Case& c : {Case{"a toast over an empty list's words", true, false},
                          Case{"a loading box and a toast over an empty list's words", true, true},
                          Case{"a toast over a page without words", false, false}}) {
        SCOPED_TRACE(c.name);
        // Walks a copy, because removing a view changes the root's own list.
        for (auto& view : std::vector<ui::View::Ptr>(root->subviews())) view->removeFromSuperview();
        if (c.pageWords) {
            // The two labels are centred at 333.5 and 500.25, the middle and the three-quarter
            // place, so the toast has words under it at both and must find another spot.
            words({0, 667 / 2.0 - 10, 375, 20});
            words({0, 667 * 3 / 4.0 - 10, 375, 20});
        }
        auto box = LoadingView::create();
        if (c.box) box->startAnimating();
        QMHandle::showAlertViewWith("没有更多数据");
        driver->runUntilIdle();
        // Compared with an empty list rather than tested for emptiness, so a failure prints the
        // problems found.
        EXPECT_EQ(driver->wholeScreenProblems(), std::vector<std::string>{});
        if (!c.pageWords) {
            EXPECT_DOUBLE_EQ(toast->center().y, 667 / 2.0);
        }
        if (c.box) {
            EXPECT_FALSE(toast->frame().intersects(box->frame()));
        }
        box->removeFromSuperview();
        // The toast is shared and the next round shows the same words, so it is taken down to let
        // each round start without it.
        toast->removeFromSuperview();
    }
}

} // namespace
