/*
 * Drives a card with a text field through simulated typing and taps, then checks its layout, the
 * keyboard and what reaches the delegate. showCard makes a card, attaches the fixture's recording
 * listener and shows it; from then on a confirm tap adds the field's text to the listener's list,
 * while cancel and a backdrop tap leave the list alone. The layout tests read cards that are never
 * shown, so the frames must be set once initWithType returns.
 */
#include "frame/kit/QMInputView.h"
#include "tests/frame/kit/OverlayFixture.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/Keyboard.h"

#include <gtest/gtest.h>

namespace {

class RecordingInputDelegate : public QMInputViewDelegate {
public:
    void inputView(QMInputView&, const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

class QMInputViewTest : public test::OverlayFixture {
protected:
    std::shared_ptr<QMInputView> showCard(bool gift)
    {
        auto card = QMInputView::initWithType(gift);
        card->delegate = listener;
        card->show();
        return card;
    }
    std::shared_ptr<RecordingInputDelegate> listener = std::make_shared<RecordingInputDelegate>();
};

TEST_F(QMInputViewTest, TheCardSitsHighEnoughForTheKeyboard)
{
    auto card = QMInputView::initWithType(false);
    // Centred across the 375 pt screen: (375 - 270) / 2 = 52.5 on the left.
    EXPECT_EQ(card->frame(), (ui::Rect{(375 - 270) / 2.0, 110, 270, 165}));
    useScreen(320, 480, 2);
    card = QMInputView::initWithType(false);
    // Across, (320 - 270) / 2 = 25. The card ends at 35 + 165 = 200, which leaves 280 of the 480
    // pt below it.
    EXPECT_EQ(card->frame(), (ui::Rect{25, 35, 270, 165}));
}

TEST_F(QMInputViewTest, TheTwoKindsDifferInPromptAndIcon)
{
    auto shelf = QMInputView::initWithType(false);
    EXPECT_EQ(shelf->promptLabel->text(), "亲爱的青芒书舍们，快给您的书架起一个特别的名字吧");
    EXPECT_EQ(shelf->iconView->image()->name(), "Bookshelf_Edit_gray");
    auto gift = QMInputView::initWithType(true);
    EXPECT_EQ(gift->promptLabel->text(), "请输入兑换码\nN多惊喜等着您哦");
    EXPECT_EQ(gift->iconView->image()->name(), "My_GiftNumber_gray");
    EXPECT_TRUE(gift->isReceiveGift);

    EXPECT_EQ(gift->promptLabel->frame(), (ui::Rect{27, 20, 216, 30}));
    EXPECT_EQ(gift->textField->frame(), (ui::Rect{60, 70, 195, 31}));
    EXPECT_DOUBLE_EQ(gift->textField->borderWidth(), 0.5);
    EXPECT_EQ(gift->textField->borderColor(), DefaultColor::defaultTextColor());
    EXPECT_DOUBLE_EQ(gift->iconView->center().y, gift->textField->center().y);
    // The buttons meet at 15 + 120 = 135 and end at the card's bottom edge, 121 + 44 = 165.
    EXPECT_EQ(gift->cancelBtn->frame(), (ui::Rect{15, 121, 120, 44}));
    EXPECT_EQ(gift->confirmBtn->frame(), (ui::Rect{135, 121, 120, 44}));
    EXPECT_EQ(gift->confirmBtn->currentTitle(), "确认");
}

TEST_F(QMInputViewTest, ShowOpensTheKeyboardAndConfirmHandsOverTheText)
{
    auto card = showCard(false);
    ASSERT_TRUE(onWindow(card));
    ASSERT_TRUE(onWindow(card->backView));
    EXPECT_DOUBLE_EQ(card->backView->alpha(), 0.8);
    EXPECT_TRUE(card->textField->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_TRUE(driver->type("我的收藏"));
    expectScreenshot("input-card", {"我的收藏", "确认"});
    EXPECT_TRUE(driver->tap("确认"));
    EXPECT_EQ(listener->texts, (std::vector<std::string>{"我的收藏"}));
    EXPECT_FALSE(onWindow(card));
    EXPECT_FALSE(onWindow(card->backView));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(QMInputViewTest, AnEmptyTextStillGoesToTheDelegate)
{
    // The test keeps no pointer to the card, so being shown must be enough to keep it alive for
    // the tap.
    showCard(true);
    EXPECT_TRUE(driver->tap("确认"));
    // One empty entry is not the same as no entry: confirm reports even when nothing was typed.
    EXPECT_EQ(listener->texts, (std::vector<std::string>{""}));
}

TEST_F(QMInputViewTest, CancelAndTheBackdropCloseWithoutTellingTheDelegate)
{
    auto card = showCard(false);
    EXPECT_TRUE(driver->type("abc"));
    EXPECT_TRUE(driver->tap("取消"));
    EXPECT_FALSE(onWindow(card));

    card->show();
    // Kept for the comparison at the end, since the next show is expected to replace backView.
    auto firstBackdrop = card->backView;
    // The card covers x from 52.5 and y from 110 to 275, so this point lies outside it.
    EXPECT_TRUE(driver->tapAt({10, 640}));
    EXPECT_FALSE(onWindow(card));
    EXPECT_FALSE(onWindow(card->backView));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_TRUE(listener->texts.empty());

    card->show();
    EXPECT_NE(card->backView, firstBackdrop); // a new backdrop each time
}

} // namespace
