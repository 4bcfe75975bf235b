// The demo tour's steps on a paragraph's comments, driven as the script drives them:
// a tap on the marker of paragraph 1 of a page, then a post by a device reader, whom
// the posting gate stops.
#include "tests/reader/comment/PostBarFixture.h"

#include "platform/ui/Button.h"

#include <gtest/gtest.h>

namespace postbartest {
namespace {

class ShowPostBarTourTest : public PostBarFixture {};

TEST_F(ShowPostBarTourTest, APageMarkerOpensTheCommentsAndAPostMeetsTheGate)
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
        screen->setChapter_id("c1");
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
    expectScreenshot("tour-posting-gate");
    ASSERT_TRUE(driver->tap("以后再说"));
    driver->wait(1);
    ASSERT_TRUE(driver->tap("关闭"));
    driver->wait(1);
    EXPECT_EQ(navigation->topViewController(), host);
    EXPECT_EQ(server.requestCount(ShowPostBarViewController::kAddPath), 0u);
}

} // namespace
} // namespace postbartest
