// Where a share record goes by its type, and what QQ, QZone and Weibo are handed or
// say when their apps cannot take it.
#include "frame/share/TJQQShareLogin.h"
#include "frame/share/TJShareManager.h"
#include "frame/share/TJWeiboShareLogin.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/kits/QQKit.h"
#include "platform/kits/WeiboKit.h"
#include "tests/account/ShareFixture.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

namespace {

class TJShareManagerTest : public sharetest::ShareFixture {
protected:
    TJShareManagerTest()
    {
        info = TJShareInfo::info({{"book_name", "唐诗"}, {"author_name", "佚名"}, {"description", "好书"},
                                  {"cover", "https://img.example/c.png"}, {"share_url", "https://share.example/b1"}});
        // Set by hand because a record built from the dictionary starts with no image data.
        info->imageData = "jpeg-bytes";
    }
    void share(std::int64_t type)
    {
        info->shareType = type;
        TJShareManager::tj_shareInfo(info);
    }

    std::shared_ptr<TJShareInfo> info;
};

TEST_F(TJShareManagerTest, EachTypeReachesItsTarget)
{
    // A known text makes an unwanted copy visible: it must still be there after the types that
    // have no target.
    ns::Pasteboard::general().setString("before");
    // 0 is the type a new record holds until a target is chosen, so sharing it must do nothing.
    for (std::int64_t type : {std::int64_t{99}, std::int64_t{106}, std::int64_t{0}}) share(type);
    EXPECT_TRUE(kits::QQKit::sentMessages().empty());
    EXPECT_TRUE(kits::WeChatShareKit::sentRequests().empty());
    EXPECT_TRUE(kits::WeiboKit::sentMessages().empty());
    EXPECT_EQ(ns::Pasteboard::general().string().value_or(""), "before");
    // Nothing to compare: a null record just has to be ignored without a crash.
    TJShareManager::tj_shareInfo(nullptr);

    share(TJShareInfo::kQQFriend);
    share(TJShareInfo::kQZone);
    const auto qq = kits::QQKit::sentMessages();
    // Stops the test before the indexing below if a message is missing.
    ASSERT_EQ(qq.size(), 2u);
    EXPECT_FALSE(qq[0].toQZone);
    EXPECT_TRUE(qq[1].toQZone);
    for (const auto& message : qq) {
        EXPECT_EQ(message.url, "https://share.example/b1");
        EXPECT_EQ(message.title, "《唐诗》 佚名 著 | 青芒书舍");
        EXPECT_EQ(message.description, "好书");
        EXPECT_EQ(message.previewImageURL, "https://img.example/c.png");
    }

    share(TJShareInfo::kWeChatFriend);
    share(TJShareInfo::kWeChatTimeline);
    const auto weChat = kits::WeChatShareKit::sentRequests();
    ASSERT_EQ(weChat.size(), 2u);
    EXPECT_EQ(weChat[0].scene, kits::WeChatShareKit::Scene::Session);
    EXPECT_EQ(weChat[1].scene, kits::WeChatShareKit::Scene::Timeline);

    share(TJShareInfo::kWeibo);
    const auto weibo = kits::WeiboKit::sentMessages();
    ASSERT_EQ(weibo.size(), 1u);
    // The text is the title, a line break, then the description with the address directly after
    // it.
    EXPECT_EQ(weibo[0].text, "《唐诗》 佚名 著 | 青芒书舍\n好书https://share.example/b1");
    EXPECT_EQ(weibo[0].imageData, "jpeg-bytes");

    share(TJShareInfo::kCopyLink);
    EXPECT_EQ(ns::Pasteboard::general().string().value_or(""), "https://share.example/b1");
    EXPECT_FALSE(toastShows("分享成功"));
}

TEST_F(TJShareManagerTest, QQAndQZoneAlertWhenNoAppCanSignOn)
{
    struct Case {
        bool qq, qqSSO, qzone, qzoneSSO;
        std::int64_t type;
        const char* alert; // none: the message goes out
    };
    // A share to a QQ friend needs QQ itself with sign-on; QZone's app does not stand in for it. A
    // share to QZone goes out if either app can sign on. When neither can, the alert depends on
    // whether QZone is installed: the sixth case has it without sign-on, the seventh lacks it
    // although QQ is there.
    const std::vector<Case> cases = {
        {true, true, false, false, TJShareInfo::kQQFriend, nullptr},
        {true, false, true, true, TJShareInfo::kQQFriend, TJQQShareLogin::kQQNoSSOMessage},
        {false, false, true, true, TJShareInfo::kQQFriend, TJQQShareLogin::kQQMissingMessage},
        {true, true, false, false, TJShareInfo::kQZone, nullptr},
        {false, false, true, true, TJShareInfo::kQZone, nullptr},
        {true, false, true, false, TJShareInfo::kQZone, TJQQShareLogin::kQZoneNoSSOMessage},
        {true, false, false, false, TJShareInfo::kQZone, TJQQShareLogin::kQZoneMissingMessage},
    };
    // Running total over the cases: the first, fourth and fifth send, so it ends at 3, and an
    // alert case must leave it unchanged.
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.alert ? std::string(" ") + c.alert : std::string(" sent")));
        kits::QQKit::setQQInstalled(c.qq);
        kits::QQKit::setQQSupportsSSO(c.qqSSO);
        kits::QQKit::setQZoneInstalled(c.qzone);
        kits::QQKit::setQZoneSupportsSSO(c.qzoneSSO);
        share(c.type);
        if (c.alert) {
            // Closing the alert also clears the screen for the next case, which may expect no
            // alert title.
            EXPECT_TRUE(dismissAlert(c.alert));
        } else {
            ++sent;
            EXPECT_FALSE(driver->expectText(TJQQShareLogin::kAlertTitle).ok);
        }
        EXPECT_EQ(kits::QQKit::sentMessages().size(), sent);
    }
}

TEST_F(TJShareManagerTest, WeiboAlertsWhenItCannotShareAndToastsOnlyASuccess)
{
    // The flags are installed, sign-on and can share. The first case fails all three yet names the
    // missing app, so installation is checked first; the second fails only sign-on and the third
    // only sharing.
    const std::vector<std::tuple<bool, bool, bool, const char*>> refusals = {
        {false, false, false, TJWeiboShareLogin::kMissingMessage},
        {true, false, true, TJWeiboShareLogin::kNoSSOMessage},
        {true, true, false, TJWeiboShareLogin::kNoShareMessage},
    };
    for (const auto& [installed, sso, canShare, message] : refusals) {
        SCOPED_TRACE(message);
        kits::WeiboKit::setAppInstalled(installed);
        kits::WeiboKit::setCanSSO(sso);
        kits::WeiboKit::setCanShare(canShare);
        share(TJShareInfo::kWeibo);
        EXPECT_TRUE(dismissAlert(message));
    }
    EXPECT_TRUE(kits::WeiboKit::sentMessages().empty());

    kits::WeiboKit::setAppInstalled(true);
    kits::WeiboKit::setCanSSO(true);
    kits::WeiboKit::setCanShare(true);
    // The failure runs first, and the toast is cleared each round, so a toast seen for 0 cannot be
    // left over from -1.
    for (int status : {-1, 0}) {
        SCOPED_TRACE(status);
        test::clearToast();
        kits::WeiboKit::setResponseStatus(status);
        share(TJShareInfo::kWeibo);
        // The response arrives by return link, so the toast can be judged only after the pending
        // work has run.
        runUntilIdle();
        EXPECT_EQ(toastShows(TJWeiboShareLogin::kShareSucceededToast), status == 0);
    }
    // One link for each of the two shares sent, the failed one included; the three refusals opened
    // none.
    EXPECT_EQ(openedLinks.size(), 2u);
    EXPECT_TRUE(std::all_of(openedLinks.begin(), openedLinks.end(), [](const std::string& link) { return link.starts_with("wb"); }));
    // A request from Weibo asks nothing of the app.
    EXPECT_TRUE(kits::WeiboKit::handleOpenURL("wb" + kWeiboAppKey() + "://request?id=1",
                                              TJWeiboShareLogin::tj_WeiboRequest, TJWeiboShareLogin::tj_WeiboResponse));
}

} // namespace
