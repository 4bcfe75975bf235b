// The feedback form in its three kinds against the fake book server: titles and
// placeholders, what each kind sends and how each ends, the 4-character minimum, the
// 1000-character cut at a character's boundary, Return never typing a line break, and
// a failure keeping the text.
#include "account/centre/QMFeedbackViewController.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/text/CaretStops.h"
#include "platform/text/Utf16.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Keyboard.h"
#include "tests/account/centre/PersonalCentreFixture.h"
#include "tests/support/EmptyBoxCaret.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/TypingCost.h"

#include <gtest/gtest.h>

using test::FakeAnswer;

namespace {

class FeedbackTest : public centretest::PersonalCentreFixture {
protected:
    FeedbackTest() { server.route("setting/app_feedback", FakeAnswer::success()); }

    std::shared_ptr<QMFeedbackViewController> open(long type)
    {
        show(std::make_shared<SubBaseViewController>());
        auto form = std::make_shared<QMFeedbackViewController>();
        form->setFeedType(type);
        navigation->pushViewController(form, ui::Animated::No);
        driver->wait(0.5);
        return form;
    }
    // Taps "提交" and waits for the request when one is expected.
    void submit(bool expectRequest = true)
    {
        const size_t before = server.requestCount("setting/app_feedback");
        ASSERT_TRUE(driver->tap("提交"));
        if (expectRequest) {
            ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("setting/app_feedback") > before; }, 5));
            settleRequests();
            driver->wait(0.6);
        } else {
            driver->wait(0.6);
            EXPECT_EQ(server.requestCount("setting/app_feedback"), before);
        }
    }
};

TEST_F(FeedbackTest, EachKindHasItsTitlePlaceholderAndSubmitButton)
{
    struct Case {
        long type;
        std::string title;
        std::string placeholder;
    };
    const Case cases[] = {
        {0, "意见反馈", "请输入您的反馈意见，您留下的每个字都将用来改善我们的软件，谢谢！(4-1000字)"},
        {1, "想看什么书", "请输入您想看的书名或书籍相关内容(4-1000字)"},
        {2, "举报", "请输入举报内容(4-1000字)"},
    };
    for (const auto& c : cases) {
        auto form = open(c.type);
        EXPECT_TRUE(driver->expectText(c.title)) << c.type;
        EXPECT_EQ(form->contentPlacehoderLabel()->text(), c.placeholder);
        EXPECT_FALSE(form->contentPlacehoderLabel()->isHidden());
        EXPECT_TRUE(driver->findByText("提交")) << c.type;
        // The focus is in the text, the keyboard up.
        EXPECT_TRUE(ui::Keyboard::shared().isVisible()) << c.type;
        // Its caret stands where the first character will begin, before the placeholder's
        // first glyph, which the first character typed replaces.
        const auto& box = form->contentTextView();
        const std::string first = c.placeholder.substr(0, text::nextCaretStop(c.placeholder, 0));
        EXPECT_EQ(test::emptyBoxCaretProblem(*window, box, box->caretColor, [&] { return bool(driver->type(first)); }),
                  "")
            << c.type;
    }
    // Another kind: no title, no placeholder, no sending.
    auto odd = open(5);
    EXPECT_EQ(odd->contentPlacehoderLabel()->text(), "");
    EXPECT_FALSE(driver->findByText("提交"));
    odd->rightBtnClicked();
    driver->wait(0.5);
    EXPECT_EQ(server.requestCount("setting/app_feedback"), 0u);
}

TEST_F(FeedbackTest, FeedbackCarriesTheVersionLineAndEndsWithAToast)
{
    ns::Bundle::main().setPlatformVersion("9.3");
    auto form = open(0);
    ASSERT_TRUE(driver->type("很好用的软件"));
    EXPECT_TRUE(form->contentPlacehoderLabel()->isHidden());
    submit();
    const auto sent = server.lastRequestTo("setting/app_feedback");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("feedback_content"), "version:iOS9.3 App version:" + ns::Bundle::main().version() + "\n很好用的软件");
    EXPECT_FALSE(sent->hasField("feedback_type"));
    EXPECT_EQ(sent->field("account"), "reader1");
    EXPECT_EQ(sent->field("login_token"), "token1");
    EXPECT_TRUE(waitForToast("提交成功"));
    EXPECT_TRUE(ui::AlertController::visibleAlerts().empty());
    EXPECT_NE(top(), form);
}

TEST_F(FeedbackTest, AWishAndAReportCarryTypeFourAndOnlyAReportEndsWithTheAlert)
{
    // The report first: its alert's title must be the only "提交成功" on the screen.
    for (long type : {2L, 1L}) {
        auto form = open(type);
        ASSERT_TRUE(driver->type("三体全集"));
        submit();
        const auto sent = server.lastRequestTo("setting/app_feedback");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->field("feedback_content"), "三体全集");
        EXPECT_EQ(sent->field("feedback_type"), "4");
        EXPECT_NE(top(), form) << type;
        if (type == 1) {
            EXPECT_TRUE(waitForToast("提交成功"));
            EXPECT_TRUE(ui::AlertController::visibleAlerts().empty());
        } else {
            auto alert = ui::AlertController::topAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->alertTitle().value_or(""), "提交成功");
            EXPECT_EQ(alert->message().value_or(""), "您所举报的内容已经提交成功，我们会尽快处理");
            ASSERT_EQ(alert->actions().size(), 1u);
            EXPECT_EQ(alert->actions()[0].title, "好");
            EXPECT_EQ(driver->findAllByText("提交成功").size(), 1u);
            EXPECT_TRUE(alert->tapButtonWithTitle("好"));
        }
    }
}

// Text from outside is sent as text: a pair in three-byte halves typed, a stray byte and
// a NUL pasted, go out as the character, U+FFFD and nothing.
TEST_F(FeedbackTest, TypedAndPastedBytesAreSentAsWellFormedText)
{
    auto form = open(1);
    ASSERT_TRUE(driver->type("三体\xED\xA0\xBD\xED\xB8\x80"));
    ns::Pasteboard::general().setString(std::string("全集\xFF\0!", 9));
    ASSERT_TRUE(window->sendPaste());
    EXPECT_EQ(form->contentTextView()->text(), "三体\U0001F600全集\uFFFD!");
    submit();
    const auto sent = server.lastRequestTo("setting/app_feedback");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("feedback_content"), "三体\U0001F600全集\uFFFD!");
}

TEST_F(FeedbackTest, TheTextNeedsFourCharactersAndNeverMoreThanAThousand)
{
    auto form = open(1);
    // Three are refused with the keyboard down; four are sent. Two emoji are four
    // UTF-16 units, as the platform counts.
    ASSERT_TRUE(driver->type("三个字"));
    submit(/*expectRequest=*/false);
    EXPECT_TRUE(waitForToast("“内容”字数不得少于4个字"));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(top(), form);

    form->contentTextView()->setText("");
    form->contentTextView()->becomeFirstResponder();
    ASSERT_TRUE(driver->type("😀😀"));
    submit();
    EXPECT_EQ(server.lastRequestTo("setting/app_feedback")->field("feedback_content"), "😀😀");

    // Pasting 2000 characters keeps the first 1000 and says so.
    form = open(0);
    const std::string pasted(2000, 'a');
    ASSERT_TRUE(driver->type(pasted));
    EXPECT_EQ(form->contentTextView()->text(), std::string(1000, 'a'));
    EXPECT_TRUE(waitForToast("内容字数不得超出1000个字"));

    // A character that would straddle the limit stays out whole: no half of a pair.
    app->clear();
    form->contentTextView()->setText(std::string(999, 'b'));
    ASSERT_TRUE(driver->type("😀"));
    EXPECT_EQ(form->contentTextView()->text(), std::string(999, 'b'));
    EXPECT_EQ(text::utf16Length(form->contentTextView()->text()), 999u);
    EXPECT_TRUE(waitForToast("内容字数不得超出1000个字"));
}

// A letter under accents typed one key at a time, up to the limit and two hundred keys
// past it: no key walks the text typed before it (a key past the limit is cut off the
// end it went to), what is kept is the letter and the accents that fit, and the form
// sends it.
TEST_F(FeedbackTest, EachAccentTypedCostsWhatItAdds)
{
    auto form = open(0);
    const auto typing = test::typeAccentsPastTheLimit(*driver, 999, 200);
    ASSERT_TRUE(typing);
    EXPECT_EQ(form->contentTextView()->text(), typing->kept);
    EXPECT_LE(typing->mostBelowLimit, 64u) << "a key walked the text typed before it";
    EXPECT_LT(typing->mostPastLimit, typing->kept.size()) << "a key past the limit walked the text kept";
    EXPECT_TRUE(waitForToast("内容字数不得超出1000个字"));
    submit();
    // After the version line the form puts first.
    EXPECT_TRUE(server.lastRequestTo("setting/app_feedback")->field("feedback_content").ends_with("\n" + typing->kept));
}

TEST_F(FeedbackTest, ReturnOnlyHidesTheKeyboardAndAFailureKeepsTheText)
{
    auto form = open(0);
    ASSERT_TRUE(driver->type("第一行文字"));
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(form->contentTextView()->text(), "第一行文字");
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());

    server.route("setting/app_feedback", FakeAnswer::failure("300008", "反馈内容不完整"));
    submit();
    EXPECT_TRUE(waitForToast("反馈内容不完整"));
    EXPECT_TRUE(waitForToast("提交失败"));
    EXPECT_EQ(top(), form);
    EXPECT_EQ(form->contentTextView()->text(), "第一行文字");
}

} // namespace

namespace {

TEST_F(FeedbackTest, ASecondTapWhileTheFormIsSendingSendsNothing)
{
    struct Case {
        long type;
        FakeAnswer answer;
        bool staysOpen;
    };
    const std::vector<Case> cases = {
        {0, FakeAnswer::success(), false},
        {2, FakeAnswer::success(), false},
        {1, FakeAnswer::failure("300008", "反馈内容不完整"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        server.clearRequests();
        server.route("setting/app_feedback", c.answer.withDelay(std::chrono::milliseconds(500)));
        auto form = open(c.type);
        ASSERT_TRUE(driver->type("一本好书的名字"));
        ASSERT_TRUE(driver->tap("提交"));
        ASSERT_TRUE(driver->tap("提交"));
        passTime(1);
        settleRequests();
        EXPECT_EQ(server.requestCount("setting/app_feedback"), 1u);
        EXPECT_EQ(top() == form, c.staysOpen);
        if (c.staysOpen) {
            // A failure gives the form back: the next tap sends again.
            ASSERT_TRUE(driver->tap("提交"));
            EXPECT_TRUE(driver->waitUntil([&] { return server.requestCount("setting/app_feedback") == 2u; }, 5));
        }
        passTime(3);
        ui::AlertController::dismissAll();
    }
}

} // namespace

// 705 characters typed into the form: a finger drawn down the box brings the start back
// into view, pixel for pixel as a box holding only that start shows it.
TEST_F(FeedbackTest, ALongFeedbackCanBeReadAgainFromItsStart)
{
    auto form = open(0);
    std::string typed;
    for (int i = 0; text::utf16Length(typed) < 705; ++i) typed += "第" + std::to_string(i) + "句意见反馈的内容，";
    typed = text::utf16Substring(typed, {0, 705});
    ASSERT_TRUE(driver->type(typed));
    auto box = form->contentTextView();
    EXPECT_EQ(box->text(), typed) << "every character is kept";

    const ui::Rect shown = driver->visibleRect(box);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(driver->drag({shown.midX(), shown.minY() + 20}, {shown.midX(), shown.maxY() - 20}));
        driver->wait(3);
    }
    // The same box holding only the start, which it shows whole.
    auto start = ui::TextView::create(box->frame());
    start->font = box->font;
    start->textContainerInset = box->textContainerInset;
    start->setText(text::utf16Substring(typed, {0, 60}));
    const auto seen = test::PixelProbe::ofView(*box), expected = test::PixelProbe::ofView(*start);
    // Its first two lines, below the inset.
    const double band = box->textContainerInset.top + 2 * box->font.pointSize * 1.2;
    std::size_t differing = 0, inked = 0;
    for (double y = 0; y < band; y += 0.5) {
        for (double x = 0; x < box->frame().width(); x += 0.5) {
            const ui::Color c = expected.colorAt({x, y});
            inked += c.red < 0.5 ? 1 : 0;
            differing += test::PixelProbe::near(seen.colorAt({x, y}), c) ? 0 : 1;
        }
    }
    EXPECT_GT(inked, 100u);
    EXPECT_EQ(differing, 0u) << "the top of the box does not show the start of the text";
}
