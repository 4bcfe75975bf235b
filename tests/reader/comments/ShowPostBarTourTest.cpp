// The demo tour's steps on a paragraph's comments, driven as the script drives them:
// a tap on the marker of paragraph 1 of a page, then a post by a device reader, whom
// the posting gate stops; its "立即绑定" binds a phone (a code, a password of the
// reader's own), and the reader comes back to the comments, bound, the composer
// holding what was typed before.
#include "tests/reader/comments/PostBarFixture.h"

#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMPostingGate.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

namespace postbartest {
namespace {

class ShowPostBarTourTest : public PostBarFixture {};

TEST_F(ShowPostBarTourTest, APageMarkerOpensTheCommentsAndAPostMeetsTheGateWhereAPhoneIsBound)
{
    // A device reader: no phone and no e-mail.
    QMUserBase::shareInstance()->phone_num = std::nullopt;
    setList(kShortParagraph, comments(2));
    // The page's marker as the page engine pushes the screen from it.
    auto marker = ui::Button::create(ui::Rect{300, 300, 30, 30});
    marker->setAccessibilityIdentifier("paragraph-1");
    std::weak_ptr<ui::NavigationController> weakNavigation = navigation;
    marker->addTarget(marker, ui::ControlEventTouchUpInside, [this, weakNavigation](ui::Control&) {
        auto nav = weakNavigation.lock();
        if (!nav) return;
        screen = ShowPostBarViewController::create();
        screen->setChapter_id("10010100001");
        screen->setParagraph_index("1");
        qmPushViewController(*nav, screen);
    });
    host->view()->addSubview(marker);

    ASSERT_TRUE(driver->tapName("paragraph-1"));
    driver->wait(1);
    ASSERT_TRUE(driver->expectText("关闭", 5));
    ASSERT_TRUE(driver->expectText("吐槽这一段"));
    EXPECT_EQ(server.lastRequestTo(ShowPostBarViewController::kListPath)->field("paragraph_index"), "1");

    ASSERT_TRUE(driver->tapName("postbar-comment"));
    driver->wait(1);
    ASSERT_TRUE(driver->type("写得真好"));
    ASSERT_TRUE(driver->tapName("General_OK"));
    ASSERT_TRUE(driver->expectText("为了保证您的账号安全，发帖前需要绑定安全手机"));
    expectScreenshot("tour-posting-gate", {"为了保证您的账号安全，发帖前需要绑定安全手机"});

    server.route("signup/send_verify_code", test::FakeAnswer::success());
    server.route("signup/check_bind",
                 test::FakeAnswer::success({{"reader_info", {{"account", "reader1"}, {"phone_num", "13900139000"}}},
                                            {"login_token", "token1"}}));
    ASSERT_TRUE(driver->tap("立即绑定"));
    driver->wait(1);
    ASSERT_TRUE(driver->expectText("绑定手机号"));
    ASSERT_TRUE(driver->tapName("bind_account"));
    ASSERT_TRUE(driver->type("13900139000"));
    ASSERT_TRUE(driver->tapName("bind_code_button"));
    // The code button counts down.
    ASSERT_TRUE(passTimeUntil([&] { return driver->findByText("59s") != nullptr; }, 3));
    for (const auto& [field, text] : std::vector<std::pair<const char*, const char*>>{
             {"bind_code", "123456"}, {"bind_password", "reader456"}, {"bind_password_ok", "reader456"}}) {
        ASSERT_TRUE(driver->tapName(field));
        ASSERT_TRUE(driver->type(text));
    }
    ASSERT_TRUE(driver->tapName("bind_confirm"));
    ASSERT_TRUE(driver->expectText("绑定成功", 3));
    driver->wait(1);
    const auto request = server.lastRequestTo("signup/check_bind");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("phone_num"), "13900139000");
    EXPECT_EQ(request->field("ver_code"), "123456");
    EXPECT_EQ(request->field("passwd"), "reader456");
    EXPECT_TRUE(QMPostingGate::isAccountBound());
    EXPECT_EQ(navigation->topViewController(), screen) << "back on the comments";
    ASSERT_TRUE(driver->expectText("吐槽这一段"));
    // What the reader typed before the detour is back in the composer.
    ASSERT_TRUE(driver->tapName("postbar-comment"));
    driver->wait(1);
    ASSERT_TRUE(driver->expectText("写得真好"));
    ASSERT_TRUE(driver->tapName(QMCommentView::kCancelImageName));
    driver->wait(1);

    ASSERT_TRUE(driver->tap("关闭"));
    driver->wait(1);
    EXPECT_EQ(navigation->topViewController(), host);
    EXPECT_EQ(server.requestCount(ShowPostBarViewController::kAddPath), 0u);
}

} // namespace
} // namespace postbartest
