// The outside kits' stand-ins: how return links are read, and the push service's
// delivery to the app's handler.
#include "tests/support/FolvaneTest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/PushService.h"
#include "platform/kits/QQKit.h"
#include "platform/kits/ReturnLink.h"
#include "platform/kits/WeChatKit.h"
#include "platform/kits/WeiboKit.h"

#include <gtest/gtest.h>

namespace {

TEST(ReturnLinkTest, PartsOfALink)
{
    // One link covers the reading rules: the scheme becomes lower case, %2F is decoded, a plus is
    // a space, a name without an equals sign is present but empty, and the fragment stays out of
    // the last value, so n reads as -3.
    auto link = kits::ReturnLink::parse("WX00://oauth/path?code=a%2Fb&state=x+y&flag&n=-3#frag");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->scheme, "wx00");
    EXPECT_EQ(link->host, "oauth");
    EXPECT_EQ(link->value("code"), "a/b");
    EXPECT_EQ(link->value("state"), "x y");
    EXPECT_EQ(link->value("flag"), "");
    EXPECT_EQ(link->integerValue("n", 0), -3);
    // The value is there but a/b is no number, so the caller's fallback is returned, as for a
    // missing name.
    EXPECT_EQ(link->integerValue("code", 7), 7);
    EXPECT_EQ(link->integerValue("missing", 9), 9);

    // In turn: empty, no separator, an empty scheme, and a single slash where two are needed.
    for (const char* bad : {"", "no-scheme", "://host", "folvane:/x"}) EXPECT_FALSE(kits::ReturnLink::parse(bad)) << bad;
    // A broken escape at the end is kept as it is.
    EXPECT_EQ(kits::ReturnLink::parse("a://h?k=%4")->value("k"), "%4");
}

TEST(SocialKitsTest, OnlyTheRegisteredAppsLinksAreTaken)
{
    kits::WeChatKit::reset();
    kits::WeiboKit::reset();
    kits::QQKit::reset();
    int calls = 0;
    // Counts the answers handed on, so that the total below also proves that refused links never
    // reached the handler.
    auto count = [&](const auto&) { ++calls; };
    EXPECT_FALSE(kits::WeChatKit::handleOpenURL("wx1://oauth?code=c", count)); // nothing registered
    ASSERT_TRUE(kits::WeChatKit::registerApp("wx1"));
    EXPECT_FALSE(kits::WeChatKit::handleOpenURL("wx2://oauth?code=c", count));
    // The app id counts only as the scheme, not elsewhere in the link.
    EXPECT_FALSE(kits::WeChatKit::handleOpenURL("https://x/wx1", count));
    EXPECT_TRUE(kits::WeChatKit::handleOpenURL("wx1://oauth?code=c", count));
    EXPECT_EQ(calls, 1);
    kits::WeChatKit::Response cancelled;
    // The handler runs before handleOpenURL returns, so the copy can be read on the next line.
    kits::WeChatKit::handleOpenURL("wx1://oauth", [&](const auto& r) { cancelled = r; });
    EXPECT_EQ(cancelled.errCode, -2); // a login answer without a code

    EXPECT_FALSE(kits::WeiboKit::registerApp(""));
    ASSERT_TRUE(kits::WeiboKit::registerApp("123"));
    // Starts at a value no answer here gives, so the -1 must have come from the handler.
    int status = 99;
    EXPECT_TRUE(kits::WeiboKit::handleOpenURL("wb123://response?statusCode=x", {}, [&](const auto& r) { status = r.statusCode; }));
    EXPECT_EQ(status, -1); // an unreadable status is no success
    // The scheme must match whole: wb1234 begins with the registered wb123 but belongs to another
    // app.
    EXPECT_FALSE(kits::WeiboKit::handleOpenURL("wb1234://response?statusCode=0", {}, {}));

    // This kit has no registration step here; the app id comes with each call.
    EXPECT_TRUE(kits::QQKit::handleOpenURL("tencent55://qzapp", "55"));
    EXPECT_FALSE(kits::QQKit::handleOpenURL("tencent555://qzapp", "55"));
    // With an empty id the expected scheme would be just tencent, which this link has, so an empty
    // id must be refused by itself.
    EXPECT_FALSE(kits::QQKit::handleOpenURL("tencent://qzapp", ""));
    EXPECT_EQ(kits::QQKit::handledURLs().size(), 1u);
    // Registrations and handled links are static and would otherwise carry over into later tests.
    kits::WeChatKit::reset();
    kits::WeiboKit::reset();
    kits::QQKit::reset();
}

class PushServiceTest : public test::FolvaneTest {
protected:
    // The handler set in a test refers to that test's local variables, so it must not stay
    // installed once the test is over.
    ~PushServiceTest() override { kits::PushService::reset(); }
};

TEST_F(PushServiceTest, DeliveryReachesTheHandlerOrIsDropped)
{
    kits::PushService::reset();
    // With no handler the message is dropped, not kept for later: the handler set next receives
    // one message, not two.
    EXPECT_FALSE(kits::PushService::deliverRemoteNotification({{"msg_type", 1}}));
    std::vector<nlohmann::json> received;
    kits::PushService::setRemoteNotificationHandler([&](const nlohmann::json& p) { received.push_back(p); });
    EXPECT_TRUE(kits::PushService::deliverRemoteNotification({{"msg_type", 1}}));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["msg_type"], 1);

    int code = -1;
    kits::PushService::setTags({"a"}, "alias", [&](int c) { code = c; });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kits::PushService::alias(), "alias");
    kits::PushService::registerDeviceToken("token");
    EXPECT_EQ(kits::PushService::deviceToken(), "token");

    nlohmann::json message;
    // Custom messages take another way than remote ones: they are posted as a notification with
    // the content in its userInfo, and the observer has run by the time deliverCustomMessage
    // returns.
    auto token = ns::NotificationCenter::defaultCenter().addObserver(
        kits::PushService::kNetworkDidReceiveMessageNotification, [&](const ns::Notification& n) { message = n.userInfo; });
    kits::PushService::deliverCustomMessage({{"content", "c"}});
    EXPECT_EQ(message["content"], "c");
}

} // namespace
