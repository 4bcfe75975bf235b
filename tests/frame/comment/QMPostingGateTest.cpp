/*
 * Checks the gate that stands between a reader and a post. A reader whose shared account record
 * has a phone or an email passes; otherwise the gate returns false and raises an alert whose
 * second button pushes the bind-phone screen. The tests set the shared reader first, then call the
 * gate directly or let a composer's delegate call it. The reader record and the visible alerts are
 * shared state, so the order of these steps matters.
 */
#include "frame/comment/QMPostingGate.h"
#include "tests/community/CommunityFixture.h"

#include "account/QMBindViewController.h"
#include "frame/comment/QMCommentView.h"
#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

namespace {

// A screen that posts paragraph comments behind the gate, as every owner does.
class GatedOwner : public SubBaseViewController, public QMCommentDelegate {
public:
    void postComment(const std::string& text) override
    {
        // shared_from_this needs the screen to be held by a shared_ptr already, so create it with
        // make_shared as the test does. Returning here drops the text before it is recorded.
        if (!checkAccountBoundBeforePosting(std::static_pointer_cast<GatedOwner>(shared_from_this()))) return;
        sent.push_back(text);
    }
    std::vector<std::string> sent;
};

class QMPostingGateTest : public test::CommunityFixture {
protected:
    // Overwrites the shared user with a fresh record, so call it before the gate runs. The id
    // stays "100" and just the two contact fields differ.
    static void useReader(std::optional<std::string> phone, std::optional<std::string> email)
    {
        QMUserBase reader;
        reader.reader_id = "100";
        reader.phone_num = std::move(phone);
        reader.email = std::move(email);
        QMUserBase::shareInstance()->setuserBaseWith(reader);
    }
    // Titles keep the order of the alert's actions; with no alert up the result is an empty list.
    static std::vector<std::string> alertButtons()
    {
        std::vector<std::string> titles;
        if (auto alert = ui::AlertController::topAlert())
            for (const auto& action : alert->actions()) titles.push_back(action.title);
        return titles;
    }
};

TEST_F(QMPostingGateTest, APhoneOrAnEmailLetsTheReaderPost)
{
    struct Case {
        std::optional<std::string> phone;
        std::optional<std::string> email;
        bool bound;
    };
    // The last case holds the words "(null)" and "null", which must count as no phone and no email
    // even though both strings have characters.
    const Case cases[] = {
        {"13800000000", std::nullopt, true}, {std::nullopt, "a@b.cn", true}, {"13800000000", "a@b.cn", true},
        {std::nullopt, std::nullopt, false}, {"", "", false}, {"(null)", "null", false},
    };
    for (const Case& c : cases) {
        useReader(c.phone, c.email);
        EXPECT_EQ(QMPostingGate::isAccountBound(), c.bound) << c.phone.value_or("-") << " " << c.email.value_or("-");
        EXPECT_EQ(checkAccountBoundBeforePosting(owner), c.bound);
        EXPECT_EQ(ui::AlertController::visibleAlerts().empty(), c.bound);
        // An alert left from one unbound case would let the next one pass the check above even if
        // the gate raised nothing.
        ui::AlertController::dismissAll();
    }
}

TEST_F(QMPostingGateTest, AnUnboundReaderIsOfferedTheBindScreen)
{
    useReader(std::nullopt, std::nullopt);
    EXPECT_FALSE(checkAccountBoundBeforePosting(owner));
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "");
    EXPECT_EQ(alert->message(), "为了保证您的账号安全，发帖前需要绑定安全手机");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"以后再说", "立即绑定"}));

    // "以后再说" only closes.
    EXPECT_TRUE(driver->tap("以后再说"));
    EXPECT_TRUE(ui::AlertController::visibleAlerts().empty());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // "立即绑定" pushes the bind-phone screen.
    EXPECT_FALSE(checkAccountBoundBeforePosting(owner));
    EXPECT_TRUE(driver->tap("立即绑定"));
    advance(0.5);
    auto bind = std::dynamic_pointer_cast<QMBindViewController>(navigation->topViewController());
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->vcType(), QMBindViewController::kBindPhone);
    EXPECT_TRUE(driver->expectText("绑定手机号"));
    EXPECT_EQ(bind->hintOf(bind->accountTextFiled())->text(), "请输入手机号");
    EXPECT_EQ(bind->hintOf(bind->codeTextField())->text(), "请输入验证码");
    expectScreenshot("bind-phone", {"绑定手机号", "确认绑定"});
}

TEST_F(QMPostingGateTest, TheComposersOwnerSendsOnlyForABoundReader)
{
    auto gated = std::make_shared<GatedOwner>();
    navigation->pushViewController(gated, ui::Animated::No);
    auto composer = QMCommentView::create();
    composer->setDelegate(gated);

    useReader("13800000000", std::nullopt);
    composer->show();
    advance(0.3);
    EXPECT_TRUE(driver->type("第一条吐槽"));
    EXPECT_TRUE(driver->tapName("General_OK"));
    EXPECT_EQ(gated->sent, (std::vector<std::string>{"第一条吐槽"}));
    EXPECT_TRUE(ui::AlertController::visibleAlerts().empty());

    // The road a new (silently registered) reader takes: the gate, then the bind screen.
    useReader(std::nullopt, std::nullopt);
    composer->show();
    advance(0.3);
    EXPECT_TRUE(driver->expectText("吐槽这一段(50字以内)"));
    EXPECT_TRUE(driver->type("好看"));
    EXPECT_TRUE(driver->tapName("General_OK"));
    EXPECT_TRUE(driver->expectText("为了保证您的账号安全，发帖前需要绑定安全手机"));
    EXPECT_EQ(gated->sent.size(), 1u);
    EXPECT_TRUE(driver->tap("立即绑定"));
    EXPECT_TRUE(driver->expectText("绑定手机号", 1));
    EXPECT_TRUE(driver->tapName("Left_Back"));
    advance(0.5);
    EXPECT_EQ(navigation->topViewController(), gated);
    // Coming back from the bind screen does not send the blocked text: the count is still 1, from
    // the first post.
    EXPECT_EQ(gated->sent.size(), 1u);
}

} // namespace
