// The whole-book sheet: its rows with and without the red line, the refusal of a
// short balance, the recharge button, the dimming view, the notes, and the
// monthly-ticket help screen.
#include "tests/purchase/spend/SpendFixture.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"
#include "purchase/spend/QMMessageView.h"
#include "purchase/spend/QMYPViewController.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace spendtest {
namespace {

// Sets the title alone, since the tests look for nothing else of a chapter in the sheet's rows.
std::shared_ptr<QMEveryChapter> chapter(const std::string& title)
{
    auto made = std::make_shared<QMEveryChapter>();
    made->chapter_title = title;
    return made;
}

class QMMiddleViewTest : public SpendTest {
protected:
    // The sheet is one shared instance, so its values outlast a show; setting each of them here
    // keeps an earlier show from leaking into the next. They go in before `show()`, and the wait
    // lets the sheet settle before frames and texts are read.
    std::shared_ptr<QMMiddleView> showSheet(std::int64_t total, const std::string& rest)
    {
        // The balance is not handed to the sheet: it is set on the shared user, as a string, while
        // the total is a number.
        QMUserBase::shareInstance()->rest_qmb = rest;
        const auto& sheet = QMMiddleView::shareInstance();
        sheet->setDelegate(owner);
        sheet->setFirstChapter(chapter("第11章 春"));
        sheet->setLastChapter(chapter("第40章 冬"));
        sheet->setTotleNumber(30);
        sheet->setTotleQmb(total);
        sheet->show();
        driver->wait(0.5);
        return sheet;
    }

    // gtest builds a new fixture for each test, so `calls` starts empty every time.
    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
};

TEST_F(QMMiddleViewTest, AShortBalanceIsShownInRedAndRefused)
{
    const auto sheet = showSheet(300, "299");
    // 398 points high on the bottom edge of a 375 x 667 window: its top is at 667 - 398 = 269.
    EXPECT_EQ(sheet->frame(), (ui::Rect{0, 667 - 398, 375, 398}));
    for (const char* text : {"全本订阅", "需购章节: 30 章", "应付总额: 300 青芒币", "您的余额: 299 青芒币",
                             "您将购买:第11章 春", "至:第40章 冬", QMMiddleView::kShortLine})
        EXPECT_TRUE(driver->findByText(text)) << text;
    // With the red line present the balance sits at the top of its row; without it, the next test
    // finds it centred at 30.
    EXPECT_EQ(sheet->balanceLabel()->frame().origin.y, 11);
    const auto red = std::dynamic_pointer_cast<ui::Label>(driver->findByText(QMMiddleView::kShortLine));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->textColor(), DefaultColor::defaultRedColor());

    ASSERT_TRUE(driver->tap(QMMiddleView::kConfirmTitle));
    EXPECT_EQ(test::toastMessage(), QMMiddleView::kShortToast);
    // The refusal never reaches the owner, yet the sheet and its dimming view still go away.
    EXPECT_TRUE(owner->calls.empty());
    driver->wait(0.5);
    EXPECT_FALSE(onScreen(sheet));
    EXPECT_FALSE(onScreen(sheet->backView()));
}

TEST_F(QMMiddleViewTest, ABalanceThatCoversTheTotalConfirms)
{
    // The edge of the rule: 300 against 300 is enough, where 299 was one short.
    const auto sheet = showSheet(300, "300");
    EXPECT_FALSE(driver->findByText(QMMiddleView::kShortLine));
    EXPECT_EQ(sheet->balanceLabel()->center().y, 30);
    ASSERT_TRUE(driver->tap(QMMiddleView::kConfirmTitle));
    EXPECT_EQ(owner->calls, std::vector<std::string>{"confirmSubcrite"});
    driver->wait(0.5);
    EXPECT_FALSE(onScreen(sheet));

    // Without an owner the confirmation does nothing and the sheet stays.
    showSheet(300, "300");
    // Must follow `showSheet`, which sets the owner again on each call.
    sheet->delegate.reset();
    ASSERT_TRUE(driver->tap(QMMiddleView::kConfirmTitle));
    driver->wait(0.5);
    EXPECT_TRUE(onScreen(sheet));
}

TEST_F(QMMiddleViewTest, RechargeCloseAndTheDimmingView)
{
    auto sheet = showSheet(300, "10");
    ASSERT_TRUE(driver->tap(QMMiddleView::kRechargeTitle));
    EXPECT_EQ(owner->calls, std::vector<std::string>{"jumpToRechargeCenter"});
    driver->wait(0.5);
    EXPECT_FALSE(onScreen(sheet));

    // Shown twice: one dimming view, under the sheet; a tap on it hides both.
    sheet = showSheet(300, "10");
    const auto back = sheet->backView();
    // Shown again with no hide between, to prove that the dimming view is reused and not added to
    // the window a second time.
    sheet = showSheet(300, "10");
    EXPECT_EQ(sheet->backView(), back);
    const auto& siblings = window->subviews();
    EXPECT_EQ(std::count(siblings.begin(), siblings.end(), back), 1);
    // The point lies above the sheet's top edge at 269, so the tap lands on the dimming view.
    ASSERT_TRUE(driver->tapAt({100, 100}));
    driver->wait(0.5);
    EXPECT_FALSE(onScreen(sheet));
    EXPECT_FALSE(onScreen(back));

    sheet = showSheet(300, "10");
    ASSERT_TRUE(driver->tap(QMMiddleView::kCloseTitle));
    driver->wait(0.5);
    EXPECT_FALSE(onScreen(sheet));
}

TEST_F(QMMiddleViewTest, EveryShowTakesTheValuesOfThatMoment)
{
    auto sheet = showSheet(300, "10");
    sheet->hide();
    driver->wait(0.5);
    // The first chapter is left as it was; the other values change while the sheet is hidden, and
    // the next `show()` has to pick them up.
    sheet->setTotleNumber(2);
    sheet->setTotleQmb(8);
    sheet->setLastChapter(chapter("第12章 夏"));
    QMUserBase::shareInstance()->rest_qmb = "500";
    sheet->show();
    driver->wait(0.5);
    for (const char* text : {"需购章节: 2 章", "应付总额: 8 青芒币", "您的余额: 500 青芒币", "至:第12章 夏"})
        EXPECT_TRUE(driver->findByText(text)) << text;
    // The old balance must be gone, not merely joined by the new one.
    EXPECT_FALSE(driver->findByText("您的余额: 10 青芒币"));
    // The notes fill the sheet from 238 points down.
    const auto notes = std::find_if(sheet->subviews().begin(), sheet->subviews().end(),
                                    [](const auto& v) { return std::dynamic_pointer_cast<QMMessageView>(v) != nullptr; });
    ASSERT_NE(notes, sheet->subviews().end());
    // 238 + 160 = 398, the sheet's full height.
    EXPECT_EQ((*notes)->frame(), (ui::Rect{0, 238, 375, 160}));
    EXPECT_TRUE(driver->findByText(QMMessageView::kSecondNote));
}

TEST_F(QMMiddleViewTest, TheTabletSheetKeepsItsMargins)
{
    // Comes before the sheet is shown, so that it is laid out for the 768 x 1024 window.
    useTablet();
    const auto sheet = showSheet(300, "10");
    EXPECT_EQ(sheet->frame(), (ui::Rect{0, 1024 - 398, 768, 398}));
    const auto confirm = buttonOf(driver->findByText(QMMiddleView::kConfirmTitle));
    ASSERT_TRUE(confirm);
    const ui::Rect r = driver->visibleRect(confirm);
    // The right edge is at 768 - 25 = 743, so with a width of 80 the button starts at 663.
    EXPECT_EQ(r.maxX(), 768 - 25);
    EXPECT_EQ(r.size.width, 80);
}

TEST_F(QMMiddleViewTest, TheMonthlyTicketHelpLoadsTheServersPage)
{
    // Routed before the push, so the answer is ready when the screen asks for its page.
    server.route("setting/view_yp", test::FakeAnswer::raw("<html><body><p>投票攻略</p></body></html>"));
    auto help = std::make_shared<QMYPViewController>();
    navigation->pushViewController(help, ui::Animated::No);
    driver->wait(0.5);
    ASSERT_TRUE(help->webView());
    EXPECT_EQ(help->webView()->url(), server.baseURL() + "/setting/view_yp");
    EXPECT_TRUE(driver->expectText(QMYPViewController::kTitle));
    EXPECT_EQ(help->webView()->frame(), (ui::Rect{0, 0, 375, 667 - 64}));
}

} // namespace
} // namespace spendtest
