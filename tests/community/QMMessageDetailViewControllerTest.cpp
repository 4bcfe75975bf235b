// One message in full and the letter composer, against the fake book server: a system
// message (no "回复", the service's avatar), a letter (its sender, badges and "回复"
// opening the composer addressed to the sender), a message of an unknown kind; the
// composer's prompt, its length rule, a letter sent as typed, one send at a time, a
// failed send keeping the letter, and the editor following the keyboard.
#include "community/QMMessageDetailViewCell.h"
#include "community/QMMessageDetailViewController.h"
#include "community/QMSendPrivateViewController.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "platform/ui/Keyboard.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/LargeAllocations.h"
#include "tests/support/PixelProbe.h"

#include "core/QMConfig.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "tests/support/DroppingProxy.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using Composer = QMSendPrivateViewController;
constexpr const char* kSendPath = Composer::kSendPath;

std::shared_ptr<QMMessageListModel> message(const std::string& type, const std::string& content = "你好",
                                            const std::string& vip = "3")
{
    return std::make_shared<QMMessageListModel>(json{
        {"message_id", 5},
        {"message_type", type},
        {"message_content", content},
        {"sendtime", "2016-01-01 10:00:00"},
        {"from_reader_info", {{"reader_id", "90007"}, {"reader_name", "青灯夜读"}, {"gender", "2"}, {"vip_lv", vip}}}});
}

class MessageDetailTest : public test::CommunityServerFixture {
protected:
    std::shared_ptr<QMMessageDetailViewController> showDetail(std::shared_ptr<QMMessageListModel> shown)
    {
        auto detail = std::make_shared<QMMessageDetailViewController>();
        detail->setMessageModel(std::move(shown));
        navigation->pushViewController(detail, ui::Animated::No);
        window->layoutIfNeeded();
        runUntilIdle();
        return detail;
    }

    static std::shared_ptr<QMMessageDetailViewCell> rowOf(const QMMessageDetailViewController& detail)
    {
        return std::dynamic_pointer_cast<QMMessageDetailViewCell>(detail.kxtableView()->cellForRowAtIndexPath({0, 0}));
    }

    std::shared_ptr<Composer> showComposer(const std::string& name = "青灯夜读")
    {
        auto composer = std::make_shared<Composer>();
        composer->setReaderID("90007");
        composer->setReaderName(name);
        navigation->pushViewController(composer, ui::Animated::No);
        window->layoutIfNeeded();
        advance(0.5);
        return composer;
    }

    // "发送", then the answer.
    void send()
    {
        ASSERT_TRUE(driver->tap(Composer::kSendTitle));
        settleRequests();
        runUntilIdle();
    }
};

TEST_F(MessageDetailTest, ASystemMessageShowsTheServiceAndNoReply)
{
    auto detail = showDetail(message("1", "欢迎加入"));
    EXPECT_TRUE(driver->expectText(QMMessageDetailViewController::kTitle));
    EXPECT_TRUE(driver->expectText(QMMessageDetailViewCell::kSystemName));
    EXPECT_TRUE(driver->expectText("欢迎加入"));
    EXPECT_FALSE(driver->findByText(QMMessageDetailViewController::kReplyTitle));
    auto cell = rowOf(*detail);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->headerImageView()->image()->name(), "General_Folivor");
    EXPECT_EQ(cell->headerImageView()->frame(), (ui::Rect{15, 20, 35, 35}));
    EXPECT_FALSE(driver->isVisible(cell->genderImageView()));
    EXPECT_FALSE(driver->isVisible(cell->vipImageView()));
    // Under the header: the band at 73, the text at 101 and the hairline 0.5 above the end.
    EXPECT_EQ(cell->lineView()->frame(), (ui::Rect{0, 73, 375, 10}));
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().minY(), 101);
    const double g = QMMessageDetailViewCell::contentHeight(*detail->messageModel());
    EXPECT_DOUBLE_EQ(detail->kxtableView()->rectForRowAtIndexPath({0, 0}).height(), g + 120);
    EXPECT_DOUBLE_EQ(cell->bottomView()->frame().minY(), g + 119);

    // The band is grey between two hairlines.
    const auto probe = test::PixelProbe::ofWindow(*window);
    const ui::Rect band = cell->lineView()->convertRectToView(cell->lineView()->bounds(), nullptr);
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({band.midX(), band.midY()}), DefaultColor::defaultBackgroundColor()));
    expectScreenshot("message-detail-system", {"欢迎加入", "消息详情"});
}

TEST_F(MessageDetailTest, ALetterShowsItsSenderAndRepliesToThem)
{
    auto detail = showDetail(message("2"));
    auto cell = rowOf(*detail);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(driver->expectText("青灯夜读"));
    EXPECT_EQ(cell->genderImageView()->image()->name(), "Found_Girl_L");
    EXPECT_EQ(cell->headerImageView()->image()->name(), "gender_girl_30");
    EXPECT_EQ(cell->vipImageView()->image()->name(), "Found_HighVIP_L");
    EXPECT_NEAR(cell->genderImageView()->frame().minX(), cell->nameLabel()->frame().maxX() + 6, 0.01);
    EXPECT_NEAR(cell->vipImageView()->frame().minX(), cell->genderImageView()->frame().maxX() + 6, 0.01);
    EXPECT_NEAR(cell->vipImageView()->center().y, cell->nameLabel()->center().y, 0.01);
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().minY(), 101);

    ASSERT_TRUE(driver->tap(QMMessageDetailViewController::kReplyTitle));
    advance(1);
    auto composer = std::dynamic_pointer_cast<Composer>(navigation->topViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->readerID(), "90007");
    EXPECT_EQ(composer->readerName(), "青灯夜读");
    EXPECT_TRUE(driver->expectText("@青灯夜读(1000字以内)"));
}

// A reply goes to the sender the letter names by a plain id, and nowhere else: a sender
// whose id the server sent in another form, no sender at all, or a row stored with a
// path for an id (as an older version kept it) gets a message and no request, the
// letter kept; the sound sender gets the letter.
TEST_F(MessageDetailTest, AReplyGoesOnlyToASenderWithAPlainId)
{
    server.route(kSendPath, test::FakeAnswer::success());
    const auto withSender = [](const json& sender) {
        json dict = {{"message_id", 5}, {"message_type", "2"}, {"message_content", "你好"}, {"sendtime", "2016-01-01 10:00:00"}};
        if (!sender.is_null()) dict["from_reader_info"] = sender;
        return std::make_shared<QMMessageListModel>(dict);
    };
    auto stored = withSender({{"reader_id", "90002"}, {"reader_name", "旧读者"}});
    stored->readerModel->reader_id = "5/../../x";
    const struct {
        const char* name;
        std::shared_ptr<QMMessageListModel> shown;
        const char* sentTo; // nullptr: nothing is sent
    } cases[] = {
        {"signed id", withSender({{"reader_id", "+90002"}, {"reader_name", "甲"}}), nullptr},
        {"leading zero", withSender({{"reader_id", "090002"}, {"reader_name", "甲"}}), nullptr},
        {"fraction", withSender({{"reader_id", "90002.0"}, {"reader_name", "甲"}}), nullptr},
        {"no sender", withSender(nullptr), nullptr},
        {"stored path", stored, nullptr},
        {"plain id", withSender({{"reader_id", "90002"}, {"reader_name", "甲"}}), "90002"},
        {"plain id as a number", withSender({{"reader_id", 90002}, {"reader_name", "甲"}}), "90002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = server.requestCount(kSendPath);
        showDetail(c.shown);
        ASSERT_TRUE(driver->tap(QMMessageDetailViewController::kReplyTitle));
        advance(1);
        auto composer = std::dynamic_pointer_cast<Composer>(navigation->topViewController());
        ASSERT_TRUE(composer);
        ASSERT_TRUE(driver->type("回信"));
        send();
        if (c.sentTo) {
            ASSERT_EQ(server.requestCount(kSendPath), before + 1);
            EXPECT_EQ(server.lastRequestTo(kSendPath)->field("reader_id"), c.sentTo);
            EXPECT_TRUE(onScreen(Composer::kSentToast));
        } else {
            EXPECT_EQ(server.requestCount(kSendPath), before);
            EXPECT_TRUE(onScreen(Composer::kNoRecipientToast));
            EXPECT_EQ(navigation->topViewController(), composer);
            EXPECT_EQ(composer->textView()->text(), "回信");
        }
        advance(3);
        navigation->popToViewController(owner, ui::Animated::No);
        advance(1);
    }
}

TEST_F(MessageDetailTest, LongTextsMakeTheRowAsTallAsTheyAre)
{
    std::string longText;
    for (int i = 0; i < 80; ++i) longText += "这是一封很长的私信，";
    auto detail = showDetail(message("2", longText, "1"));
    auto cell = rowOf(*detail);
    ASSERT_TRUE(cell);
    const double g = QMMessageDetailViewCell::contentHeight(*detail->messageModel());
    EXPECT_GT(g, 667);
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().height(), g);
    EXPECT_GT(detail->kxtableView()->contentSize().height, detail->kxtableView()->frame().height());
    EXPECT_TRUE(cell->vipImageView()->isHidden()) << "grade 1 shows no badge";
}

TEST_F(MessageDetailTest, AMessageOfAnUnknownKindShowsTheBandAndTheTextOnly)
{
    auto detail = showDetail(message("5", "新消息"));
    auto cell = rowOf(*detail);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(driver->expectText("新消息"));
    for (const auto& part : std::vector<ui::View::Ptr>{cell->headerImageView(), cell->nameLabel(), cell->timeLabel(),
                                                       cell->genderImageView(), cell->vipImageView()})
        EXPECT_FALSE(driver->isVisible(part));
    EXPECT_DOUBLE_EQ(cell->lineView()->frame().minY(), 18);
    EXPECT_FALSE(driver->findByText(QMMessageDetailViewController::kReplyTitle));
}

// A key typed at the end of a long letter costs what it adds: the composer copies the
// text nowhere (it reads the editor's text when it sends), and what is sent is what the
// editor shows.
TEST_F(MessageDetailTest, AKeyTypedIntoALongLetterCopiesItNowhere)
{
    if (!test::LargeAllocations::available()) GTEST_SKIP() << "no allocation hooks in this build";
    auto composer = showComposer();
    ASSERT_TRUE(driver->type("你"));
    const std::string start(100000, 'a');
    ASSERT_TRUE(driver->type(start));
    std::size_t copies = 0;
    {
        test::LargeAllocations large(start.size());
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(driver->type(i % 2 ? "k" : "键"));
        copies = large.count();
    }
    // At most the editor's own text moving once to a buffer twice as large.
    EXPECT_LE(copies, 1u) << "a key copied the letter";
    ASSERT_TRUE(composer->text());
    EXPECT_EQ(*composer->text(), composer->textView()->text());
    EXPECT_TRUE(composer->text()->starts_with("你" + start));
}

TEST_F(MessageDetailTest, TheFirstKeystrokeReplacesThePromptWhichComesBackWhenEmptied)
{
    auto composer = showComposer();
    EXPECT_TRUE(driver->expectText(Composer::kTitle));
    const auto& editor = composer->textView();
    EXPECT_TRUE(editor->isFirstResponder()) << "the editor takes the keyboard";
    EXPECT_EQ(editor->text(), "@青灯夜读(1000字以内)");
    EXPECT_EQ(editor->textColor, DefaultColor::defaultTextColor());
    EXPECT_FALSE(composer->text());

    // "发送" over the untouched prompt sends nothing.
    ASSERT_TRUE(driver->tap(Composer::kSendTitle));
    EXPECT_TRUE(onScreen(Composer::kRefusedToast));
    EXPECT_EQ(server.requestCount(kSendPath), 0u);

    ASSERT_TRUE(driver->type("你"));
    EXPECT_EQ(editor->text(), "你");
    EXPECT_EQ(editor->textColor, ui::Color::black());
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_EQ(editor->text(), "@青灯夜读(1000字以内)");
    EXPECT_EQ(editor->textColor, DefaultColor::defaultTextColor());
    EXPECT_EQ(composer->text(), std::optional<std::string>(""));

    // Deleting over the prompt leaves the prompt; "发送" then refuses again.
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_EQ(editor->text(), "@青灯夜读(1000字以内)");
    advance(3);
    ASSERT_TRUE(driver->tap(Composer::kSendTitle));
    EXPECT_TRUE(onScreen(Composer::kRefusedToast));
    EXPECT_EQ(server.requestCount(kSendPath), 0u);

    // Typing again starts from nothing: the prompt never becomes part of the letter.
    ASSERT_TRUE(driver->type("好"));
    EXPECT_EQ(editor->text(), "好");
}

TEST_F(MessageDetailTest, LettersOfOneToAThousandUnitsAreSentAsTyped)
{
    server.route(kSendPath, test::FakeAnswer::success());
    const std::string thousand(1000, 'a');
    const struct {
        const char* name;
        std::string letter;
        bool sent;
    } cases[] = {
        {"1000 units", thousand, true},
        {"1001 units", thousand + "b", false},
        // A character outside the basic plane counts two units: 999 + 2 is too long.
        {"999 units and a wide character", std::string(999, 'a') + "\xF0\x9F\x98\x80", false},
        {"spaces only", "   ", true},
        {"spaces around", "  你好 \n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = server.requestCount(kSendPath);
        auto composer = showComposer();
        ASSERT_TRUE(driver->type(c.letter));
        send();
        if (c.sent) {
            ASSERT_EQ(server.requestCount(kSendPath), before + 1);
            const auto request = server.lastRequestTo(kSendPath);
            EXPECT_EQ(request->field("message_content"), c.letter);
            EXPECT_EQ(request->field("reader_id"), "90007");
            EXPECT_EQ(request->field("account"), "reader1");
            EXPECT_EQ(request->field("login_token"), "token1");
            EXPECT_TRUE(onScreen(Composer::kSentToast));
            advance(1);
            EXPECT_EQ(navigation->topViewController(), owner) << "the composer closes";
            EXPECT_FALSE(composer->textView()->isFirstResponder());
        } else {
            EXPECT_EQ(server.requestCount(kSendPath), before);
            EXPECT_TRUE(onScreen(Composer::kRefusedToast));
            EXPECT_EQ(navigation->topViewController(), composer);
            navigation->popViewController(ui::Animated::No);
        }
        advance(3);
    }
}

TEST_F(MessageDetailTest, OneTapSendsOneLetterAndAFailedSendKeepsIt)
{
    server.route(kSendPath, test::FakeAnswer::failure("300500", "服务器繁忙").withDelay(std::chrono::milliseconds(1000)));
    auto composer = showComposer();
    ASSERT_TRUE(driver->type("在吗"));
    ASSERT_TRUE(driver->tap(Composer::kSendTitle));
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kSendPath) == 1; }));
    EXPECT_TRUE(composer->isSending());
    ASSERT_TRUE(driver->tap(Composer::kSendTitle));
    runUntilIdle();
    passTime(1.5);
    EXPECT_EQ(server.requestCount(kSendPath), 1u) << "a second tap while sending sends nothing";
    EXPECT_TRUE(clientToast("服务器繁忙"));
    EXPECT_FALSE(composer->isSending());
    EXPECT_EQ(navigation->topViewController(), composer);
    EXPECT_EQ(composer->textView()->text(), "在吗");

    // The same letter goes once the server takes it.
    server.route(kSendPath, test::FakeAnswer::success());
    send();
    EXPECT_EQ(server.requestCount(kSendPath), 2u);
    EXPECT_EQ(server.lastRequestTo(kSendPath)->field("message_content"), "在吗");
    advance(1);
    EXPECT_EQ(navigation->topViewController(), owner);
}

// A letter whose connection closes after the server took it: nothing can tell whether it
// went, so it is sent once and called not known, never failed, and the draft stays.
TEST_F(MessageDetailTest, ALetterWhoseAnswerIsLostIsNotKnownAndKeepsTheDraft)
{
    test::DroppingProxy proxy(server.port());
    EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(proxy.baseURL())));
    server.route(kSendPath, test::FakeAnswer::success());
    proxy.dropAnswers(kSendPath);
    auto composer = showComposer();
    ASSERT_TRUE(driver->type("在吗"));
    send();
    ASSERT_TRUE(runUntil([&] { return !composer->isSending(); }));
    EXPECT_EQ(proxy.requestCount(kSendPath), 1u);
    EXPECT_TRUE(clientToast(std::string(QMStateChange::kUnknownOutcomeText)));
    for (const auto& text : app->toastMessages()) EXPECT_NE(text, QMWebInstance::kNetworkFailureText);
    EXPECT_EQ(navigation->topViewController(), composer);
    EXPECT_EQ(composer->textView()->text(), "在吗");
}

TEST_F(MessageDetailTest, TheEditorTakesWhatTheKeyboardLeaves)
{
    auto composer = showComposer();
    const auto& editor = composer->textView();
    EXPECT_EQ(editor->textContainerInset, (ui::EdgeInsets{15, 10, 0, 15}));
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_DOUBLE_EQ(editor->frame().height(), 667 - ui::Keyboard::shared().height() - 64);
    EXPECT_DOUBLE_EQ(editor->frame().width(), 375);
}

} // namespace
