// The message centre against the demo server itself, as a new reader finds it: the
// system greeting and a letter from a demo reader; the letter in full, "回复", a letter
// written and sent; back in the centre, the system message deleted by a swipe. The
// personal centre's messages row opens the centre, and the demo tour walks that road;
// this binary holds no personal centre, so the test pushes the centre as that row
// does. The screenshots are the walk a new reader takes.
#include "community/QMMessageCenterTableViewCell.h"
#include "community/QMMessageCenterViewController.h"
#include "community/QMMessageDetailViewController.h"
#include "community/QMSendPrivateViewController.h"
#include "core/TJCacheFlag.h"
#include "core/dal/QMMessageDAL.h"
#include "server/CommentStore.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using MessageCentreTourTest = test::DemoServerScreenFixture;

TEST_F(MessageCentreTourTest, ALetterAnsweredAndTheGreetingDeleted)
{
    registerDevice();
    show(std::make_shared<SubBaseViewController>());
    const std::string letterSender = server::CommentStore::demoReader("90002")->name;

    auto centre = QMMessageCenterViewController::create();
    navigation->pushViewController(centre, ui::Animated::No);
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->waitUntil([&] { return centre->dateArray().size() == 2; }, 5));
    advance(1);
    EXPECT_TRUE(driver->expectText(QMMessageCenterTableViewCell::kSystemName));
    EXPECT_TRUE(driver->expectText(letterSender));
    EXPECT_EQ(centre->dateArray()[0]->message_type, "2") << "the newest, the letter, first";
    EXPECT_EQ(TJCacheFlag::tj_integerForKey(TJCacheFlag::kMaxMessageLastId), centre->dateArray()[0]->message_id);
    // The server keeps the app's clock: the letter came ten minutes before the centre was
    // opened, the greeting an hour before, as the tour's clock tells them.
    EXPECT_TRUE(driver->expectText("10分钟前"));
    EXPECT_TRUE(driver->expectText("1小时前"));
    expectScreenshot("message-centre", {"系统消息", "消息中心"});

    // The letter in full, and the answer to it.
    ASSERT_TRUE(driver->tap(letterSender));
    advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<QMMessageDetailViewController>(navigation->topViewController()));
    EXPECT_TRUE(driver->expectText(QMMessageDetailViewController::kTitle));
    expectScreenshot("message-letter", {"消息详情", "回复"});
    ASSERT_TRUE(driver->tap(QMMessageDetailViewController::kReplyTitle));
    advance(1);
    auto composer = std::dynamic_pointer_cast<QMSendPrivateViewController>(navigation->topViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->readerID(), "90002");
    ASSERT_TRUE(driver->type("谢谢推荐，我正在读第一本诗集。"));
    expectScreenshot("message-reply", {"谢谢推荐，我正在读第一本诗集。", "写私信"});
    ASSERT_TRUE(driver->tap(QMSendPrivateViewController::kSendTitle));
    ASSERT_TRUE(driver->expectText(QMSendPrivateViewController::kSentToast, 5));
    advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<QMMessageDetailViewController>(navigation->topViewController()))
        << "the composer closed on success";

    // Back in the centre, the greeting goes by a swipe and stays gone.
    navigation->popViewController(ui::Animated::No);
    advance(3);
    ASSERT_EQ(navigation->topViewController(), centre);
    auto greeting = std::dynamic_pointer_cast<QMMessageCenterTableViewCell>(
        centre->kxtableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(greeting);
    const std::int64_t greetingId = centre->dateArray()[1]->message_id;
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left, greeting));
    advance(0.5);
    const auto buttons = centre->kxtableView()->swipeActionButtons();
    ASSERT_EQ(buttons.size(), 1u);
    expectScreenshot("message-swiped", {"系统消息", "清空"});
    ASSERT_TRUE(driver->tapView(buttons[0]));
    advance(1);
    EXPECT_TRUE(driver->expectNoText(QMMessageCenterTableViewCell::kSystemName));
    EXPECT_EQ(centre->dateArray().size(), 1u);
    EXPECT_EQ(QMMessageDAL::getMessageWith(greetingId), nullptr);
    expectScreenshot("message-deleted", {"消息中心", "清空"});
}

} // namespace
