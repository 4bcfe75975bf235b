// The chapter error report form on its own, against the fake server: its look, the
// type buttons, the placeholder, the keyboard, and what "提交" sends and how it ends.
#include "tests/reader/screen/ReaderScreenFixture.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMAlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "reader/comments/QMCorrectViewController.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

namespace readertest {
namespace {

// Each report's expected content starts with this line, and typed text follows it after a line
// end.
constexpr const char* kInfo = "测试之书 第1章 试读";

// Pushes one form before each test and leaves it in `form`. The server, window, driver and
// navigation controller come from the base fixture. The helpers use ASSERT, which leaves only the
// helper: after a failed tap the calling test runs on with the failure recorded.
class QMCorrectViewControllerTest : public ReaderScreenTest {
protected:
    QMCorrectViewControllerTest()
    {
        // Success is the standing answer. A test that needs another one routes the same path
        // again, which replaces this one.
        server.route("setting/app_feedback", test::FakeAnswer::success());
        form = QMCorrectViewController::create();
        form->setChapterInfo(kInfo);
        navigation->pushViewController(form, ui::Animated::No);
        driver->wait(0.5);
    }


    void tap(const std::string& text)
    {
        auto result = driver->tap(text);
        ASSERT_TRUE(result.ok) << result.message;
        driver->runUntilIdle();
    }

    // The text view is tapped first so that the typed text goes to it; this also brings the
    // keyboard up.
    void typeText(const std::string& text)
    {
        ASSERT_TRUE(driver->tapView(form->textView.lock()).ok);
        ASSERT_TRUE(driver->type(text).ok);
    }

    // Taps "提交" and waits for what the form says.
    std::string submit()
    {
        // A toast left by an earlier report would end the wait below at once and be returned as
        // this report's, so the alert view is taken off before the tap.
        QMAlertView::shareInstance()->removeFromSuperview();
        tap(QMCorrectViewController::kSubmitTitle);
        // The wait's result is not checked: if nothing shows within 5 seconds, the empty text is
        // returned and the caller's comparison fails.
        driver->waitUntil([] { return !test::toastMessage().empty(); }, 5);
        return test::toastMessage();
    }

    // A second owner beside the navigation controller. A test that needs the form gone must reset
    // this as well as pop the screen.
    std::shared_ptr<QMCorrectViewController> form;
};

TEST_F(QMCorrectViewControllerTest, TheFormShowsItsPartsWhereTheyBelong)
{
    EXPECT_TRUE(driver->expectText(QMCorrectViewController::kTitle).ok);
    EXPECT_TRUE(driver->expectText(QMCorrectViewController::kHeading).ok);
    EXPECT_TRUE(driver->expectText(QMCorrectViewController::kPlaceholder).ok);
    for (const char* title : QMCorrectViewController::kTypeTitles) EXPECT_TRUE(driver->expectText(title).ok) << title;
    // The buttons carry tags 100 to 102; the containers sit at the band's edges and middle.
    ASSERT_TRUE(form->firstBtn.lock() && form->secondBtn.lock() && form->thirdBtn.lock());
    EXPECT_EQ(form->firstBtn.lock()->tag(), 100);
    EXPECT_EQ(form->thirdBtn.lock()->tag(), 102);
    const auto band = form->btnBackView.lock();
    // The band starts half a point below the text area, which leaves room for a hairline.
    EXPECT_EQ(band->frame().origin.y, QMCorrectViewController::kTextHeight + 0.5);
    EXPECT_EQ(band->subviews()[0]->frame().origin.x, 0);
    // The third container's right edge meets the window's right edge at 375.
    EXPECT_EQ(band->subviews()[2]->frame().maxX(), 375);
    // The page's content is its parts: it ends with the hairline under the panel.
    const auto panel = driver->findByText(QMCorrectViewController::kHeading)->superview();
    EXPECT_EQ(form->scrollView.lock()->contentSize(), (ui::Size{375, panel->frame().maxY() + 0.5}));
    // The heading is green, on the white panel below the band.
    const auto heading = driver->findByText(QMCorrectViewController::kHeading);
    ASSERT_TRUE(heading);
    const ui::Rect box = driver->visibleRect(heading);
    const auto probe = test::PixelProbe::ofWindow(*window);
    // The tolerance of 0.15 lets pixels pass whose colour is slightly off the pure green, as at
    // the smoothed edges of glyphs.
    EXPECT_TRUE(probe.boxOf(DefaultColor::defaultGreenColor(), box, 0.15)) << "the heading's colour";
    // The sample lies 5 points in from the right and 2 down from the top of the heading's box, a
    // corner where the panel should show and no glyph.
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({box.maxX() - 5, box.origin.y + 2}), ui::Color::white()));
    // The welcome text and the user-group line below it do not overlap.
    const auto welcome = driver->findByText(QMCorrectViewController::kWelcomeText);
    const auto group = driver->findByText(QMCorrectViewController::kGroupText);
    ASSERT_TRUE(welcome && group);
    // The two lines may touch: an equal edge passes.
    EXPECT_LE(driver->visibleRect(welcome).maxY(), driver->visibleRect(group).minY());
}

TEST_F(QMCorrectViewControllerTest, NothingIsSentWithoutAType)
{
    // With text typed in, the missing type is the one thing that can stop the report.
    typeText("错字");
    EXPECT_EQ(submit(), QMCorrectViewController::kNoTypeToast);
    // The refusal comes before any request is made, so the server has counted none.
    EXPECT_EQ(server.requestCount("setting/app_feedback"), 0u);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(QMCorrectViewControllerTest, TheReportCarriesTheLastTypeTappedAndTheTextAfterTheChapter)
{
    // `types` are tapped in order and `type` is the number expected for the last of them;
    // `content` is the whole text the server should get.
    struct Case {
        std::string name;
        std::vector<std::string> types;
        std::string text;
        std::string type;
        std::string content;
    };
    // Empty text sends the chapter line alone, with no line end after it. In the last case type 2
    // is tapped and then type 1, so "1" is sent, and the spaces around the text are kept.
    const std::vector<Case> cases = {
        {"empty text", {"内容错乱"}, "", "2", kInfo},
        {"typed text", {"其他错误"}, "abc", "3", std::string(kInfo) + "\nabc"},
        {"second then first", {"内容错乱", "错别字"}, "  有空格 ", "1", std::string(kInfo) + "\n  有空格 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new form on top of the one the constructor pushed. That first form
        // stays in the navigation stack, so there is a screen to go back to after each success.
        form = QMCorrectViewController::create();
        form->setChapterInfo(kInfo);
        navigation->pushViewController(form, ui::Animated::No);
        driver->wait(0.5);
        for (const auto& type : c.types) tap(type);
        // These three checks together say that exactly one button is selected: a later tap clears
        // the earlier choice.
        EXPECT_TRUE(form->firstBtn.lock()->isSelected() == (c.type == "1"));
        EXPECT_TRUE(form->secondBtn.lock()->isSelected() == (c.type == "2"));
        EXPECT_TRUE(form->thirdBtn.lock()->isSelected() == (c.type == "3"));
        if (!c.text.empty()) typeText(c.text);
        EXPECT_EQ(submit(), QMCorrectViewController::kSuccessToast);
        const auto sent = server.lastRequestTo("setting/app_feedback");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->field("feedback_type"), c.type);
        EXPECT_EQ(sent->field("feedback_content"), c.content);
        // The account and token go with the report although the form was never given them here.
        EXPECT_EQ(sent->field("account"), "reader1");
        EXPECT_EQ(sent->field("login_token"), "token1");
        // A success goes back.
        driver->wait(1);
        EXPECT_NE(navigation->topViewController(), form);
    }
}

TEST_F(QMCorrectViewControllerTest, AFailedReportStaysForAResendWithTheSameContentAndATapWhileSendingSendsNothing)
{
    server.route("setting/app_feedback", test::FakeAnswer::failure("300008", "出错了"));
    tap("错别字");
    typeText("第三段");
    EXPECT_EQ(submit(), QMCorrectViewController::kFailureToast);
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_EQ(form->selectBtnIndex(), 1);
    // Kept to compare with the resend, since the second request replaces it as the last one.
    const std::string first = server.lastRequestTo("setting/app_feedback")->field("feedback_content");

    // The resend is slow: a second tap meanwhile sends nothing more; the first answer decides.
    server.route("setting/app_feedback", test::FakeAnswer::success().withDelay(std::chrono::milliseconds(800)));
    // submit() is not used here because it waits for the toast, and by then the sending would be
    // over. The 800 ms delay leaves time for the second tap.
    QMAlertView::shareInstance()->removeFromSuperview();
    tap(QMCorrectViewController::kSubmitTitle);
    ASSERT_TRUE(form->isSending());
    tap(QMCorrectViewController::kSubmitTitle);
    ASSERT_TRUE(driver->waitUntil([] { return test::toastMessage() == QMCorrectViewController::kSuccessToast; }, 5));
    // One refused report and one resend make 2; a request from the tap during sending would make
    // 3.
    EXPECT_EQ(server.requestCount("setting/app_feedback"), 2u);
    EXPECT_EQ(server.lastRequestTo("setting/app_feedback")->field("feedback_content"), first);
    // The chapter line stands in the content once. Had the resend been built on the text already
    // sent, it would appear twice and the check above would fail.
    EXPECT_EQ(first, std::string(kInfo) + "\n第三段");
}

// The reader sends his report and goes back at once: it is his whether or not the form
// still shows, and its end, a success or a failure, is told on the window once.
TEST_F(QMCorrectViewControllerTest, AReportFromAFormClosedAtOnceIsToldOnce)
{
    struct Case {
        const char* name;
        test::FakeAnswer answer;
        const char* toast;
    };
    const Case cases[] = {{"taken", test::FakeAnswer::success(), QMCorrectViewController::kSuccessToast},
                          {"refused", test::FakeAnswer::failure("300008", "出错了"), QMCorrectViewController::kFailureToast}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("setting/app_feedback", c.answer);
        // The first pass uses the constructor's form. That pass ends with `form` reset, so the
        // second one has to push its own.
        if (!form) {
            form = QMCorrectViewController::create();
            form->setChapterInfo(kInfo);
            navigation->pushViewController(form, ui::Animated::No);
            driver->wait(0.5);
        }
        // A weak pointer watches the form without keeping it alive.
        std::weak_ptr<QMCorrectViewController> gone = form;
        {
            // The answer is held back until `held` goes out of scope at the end of this block, so
            // the form is closed while its request is still open.
            auto held = server.hold("setting/app_feedback");
            tap("错别字");
            QMAlertView::shareInstance()->removeFromSuperview();
            tap(QMCorrectViewController::kSubmitTitle);
            ASSERT_TRUE(driver->runUntil([&] { return held.held() == 1; }, 5)) << "sent";
            navigation->popViewController(ui::Animated::No);
            // The pop and this reset let go of both owners the test knows of. If the pending
            // request kept a strong reference to the form, the wait below would time out.
            form.reset();
            driver->wait(0.5);
            ASSERT_TRUE(driver->runUntil([&] { return gone.expired(); }, 5)) << "the form is gone before the answer";
        }
        EXPECT_TRUE(driver->runUntil([&] { return test::toastMessage() == c.toast; }, 5)) << "told though its form is gone";
        QMAlertView::shareInstance()->removeFromSuperview();
        driver->wait(2);
        // The first toast was taken off the window, so the same words must not be up two seconds
        // later.
        EXPECT_NE(test::toastMessage(), c.toast) << "told once";
    }
}

TEST_F(QMCorrectViewControllerTest, ThePlaceholderShowsExactlyWhileTheFieldIsEmptyAndThePageEndsAtTheKeyboard)
{
    ASSERT_TRUE(form->messageLabel);
    EXPECT_FALSE(form->messageLabel->isHidden());
    // One character is typed so that the single backward delete further down empties the field
    // again.
    typeText("错");
    EXPECT_TRUE(form->messageLabel->isHidden());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    driver->wait(0.5);
    const auto scroll = form->scrollView.lock();
    // The page starts at 64, so a bottom edge at the keyboard's top gives this height.
    EXPECT_EQ(scroll->frame().size.height, ui::Keyboard::shared().frame().origin.y - 64);
    // Its parts fit above the keyboard: the page neither moves nor shows a bar over room
    // it does not have.
    EXPECT_EQ(scroll->maximumContentOffset().y, 0);
    EXPECT_EQ(driver->wholeScreenProblems(), std::vector<std::string>{});
    ASSERT_TRUE(driver->deleteBackward().ok);
    EXPECT_FALSE(form->messageLabel->isHidden());
    form->view()->endEditing();
    driver->wait(0.5);
    // With the keyboard gone the page is back to its full height, 667 - 64 = 603.
    EXPECT_EQ(form->scrollView.lock()->frame().size.height, 667 - 64);
}

} // namespace
} // namespace readertest
