/*
 * Checks a 270 by 165 card that a factory builds with a cancel and a confirm button along its
 * lower edge. The factory lets a subclass add its content through prepareLoadViews() before the
 * buttons go in. showInView() then places the card in a dimmed backdrop, and a tap on either
 * button takes that backdrop off the parent view. The width of divider lines is checked apart from
 * the card, against several screens.
 */
#include "frame/kit/TJBaseAlert.h"
#include "tests/frame/kit/OverlayFixture.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

// A card with content of its own, as the reading-record alert is.
class RecordAlert : public TJBaseAlert {
public:
    // Starts at a value the hook would not record, so a hook that never ran shows up as 99 instead
    // of 0.
    size_t subviewsWhenPrepared = 99;

protected:
    void prepareLoadViews() override
    {
        // Counted before the label is added, so it holds only what the base class had put in by
        // then.
        subviewsWhenPrepared = subviews().size();
        auto label = ui::Label::create(ui::Rect{15, 20, 240, 80});
        label->setText("同步阅读记录？");
        addSubview(label);
    }
};

class TJBaseAlertTest : public test::OverlayFixture {};

TEST_F(TJBaseAlertTest, BuildsTheCardWithItsTwoButtons)
{
    auto card = TJBaseAlert::tj_alert();
    EXPECT_EQ(card->frame(), (ui::Rect{0, 0, 270, 165}));
    EXPECT_EQ(card->backgroundColor(), DefaultColor::defaultBackgroundColor());
    EXPECT_DOUBLE_EQ(card->cornerRadius(), 10);
    EXPECT_TRUE(card->clipsToBounds());
    // The buttons share the card's width, 270 / 2 = 135 each, and sit at 165 - 44 = 121.
    EXPECT_EQ(card->cancelBtn->frame(), (ui::Rect{0, 121, 135, 44}));
    EXPECT_EQ(card->cancelBtn->currentTitle(), "取消");
    EXPECT_EQ(card->cancelBtn->titleColorForState(ui::ControlStateNormal), DefaultColor::defaultTextColor());
    EXPECT_EQ(card->confirmBtn->frame(), (ui::Rect{135, 121, 135, 44}));
    EXPECT_EQ(card->confirmBtn->currentTitle(), "确定");
    EXPECT_EQ(card->confirmBtn->titleColorForState(ui::ControlStateNormal), DefaultColor::defaultGreenColor());
    EXPECT_DOUBLE_EQ(card->confirmBtn->titleLabel()->font().pointSize, 15);

    card->setConfirmBtnTitle("同步");
    card->setCancelBtnTitle("不了");
    EXPECT_EQ(card->confirmBtnTitle(), "同步");
    EXPECT_EQ(card->confirmBtn->currentTitle(), "同步");
    EXPECT_EQ(card->cancelBtn->currentTitle(), "不了");
}

TEST_F(TJBaseAlertTest, ASubclassGetsACardOfItsOwnKindWithItsContentBeforeTheButtons)
{
    // The hook must run after the RecordAlert is fully constructed. A virtual call from the base
    // constructor would not reach the override, and the member's initialiser would then set the
    // count to 99.
    std::shared_ptr<RecordAlert> card = TJBaseAlert::tj_alert<RecordAlert>();
    EXPECT_EQ(card->subviewsWhenPrepared, 0u);
    // The label added by the hook comes first, and the two buttons follow it.
    ASSERT_EQ(card->subviews().size(), 3u);
    EXPECT_EQ(card->subviews()[1], card->cancelBtn);
    EXPECT_EQ(card->subviews()[2], card->confirmBtn);
}

TEST_F(TJBaseAlertTest, ShowsCentredOverADimmedBackdropAndConfirmRunsOnceThenCloses)
{
    auto card = TJBaseAlert::tj_alert<RecordAlert>();
    int confirms = 0;
    card->setConfirm([&confirms] { ++confirms; });
    card->showInView(root);
    // The backdrop is reached through the card and taken before the tap, because the checks after
    // closing need it.
    auto backdrop = card->superview();
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->superview(), root);
    EXPECT_EQ(backdrop->frame(), root->bounds());
    EXPECT_EQ(backdrop->backgroundColor(), ui::Color::rgba(0, 0, 0, 0.8));
    EXPECT_EQ(backdrop->autoresizingMask(), unsigned(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight));
    // Half of the 375 by 667 root in each direction.
    EXPECT_EQ(card->center(), (ui::Point{187.5, 333.5}));
    EXPECT_TRUE(driver->expectText("同步阅读记录？"));
    expectScreenshot("card-alert", {"同步阅读记录？", "确定"});

    EXPECT_TRUE(driver->tap("确定"));
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(backdrop->superview(), nullptr);
    EXPECT_TRUE(driver->expectNoText("同步阅读记录？"));
}

TEST_F(TJBaseAlertTest, CancelAndAnUnsetConfirmOnlyClose)
{
    // No confirm callback is set in either round, so the second one also shows that an empty
    // callback is not called.
    for (const char* button : {"取消", "确定"}) {
        auto card = TJBaseAlert::tj_alert();
        card->showInView(root);
        auto backdrop = card->superview();
        EXPECT_TRUE(driver->tap(button));
        EXPECT_EQ(backdrop->superview(), nullptr) << button;
    }
}

TEST_F(TJBaseAlertTest, DividerWidthFollowsTheScreen)
{
    struct Case {
        double width, height, scale, expected;
    };
    // A screen 480 high gives 1 even at 2x. The others give one pixel, which is 1 / scale: 0.5 at
    // 2x, a third at 3x and 1 at 1x.
    for (const Case& c : {Case{320, 480, 2, 1}, Case{375, 667, 2, 0.5}, Case{414, 736, 3, 1.0 / 3},
                          Case{375, 667, 1, 1}}) {
        // dividerLineWidth() takes no arguments and follows the shared device, so the screen has
        // to be set before each call.
        ns::Device::current().setScreen(c.width, c.height, c.scale);
        EXPECT_DOUBLE_EQ(TJBaseAlert::dividerLineWidth(), c.expected) << c.height << " @" << c.scale;
    }
}

} // namespace
