// Shares to WeChat: what each share hands the WeChat app, the alerts when the app is
// missing or too old, and what the answer coming back through the return link does:
// the toast, and the timeline task's notification only for the app-link share.
#include "core/TJUserDefaults.h"
#include "frame/share/TJShareInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/base/Image.h"
#include "tests/account/ShareFixture.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

namespace {

using Kit = kits::WeChatShareKit;

// Each test makes a share call, reads the request recorded by the kit, then lets the answer come
// back and checks what it did. The kit's settings choose whether the app is installed, whether it
// supports the call and how it answers, so they must be set before the share. A stored flag ties
// the app-link share to its answer: that share raises it, and the answer posts the task
// notification only if it is still raised. The fixture counts those posts from construction on.
class TJWeChatShareTest : public sharetest::ShareFixture {
protected:
    TJWeChatShareTest()
    {
        m_token = ns::NotificationCenter::defaultCenter().addObserver(
            std::string(TJWeChatShareLogin::kShareTimelineNotification), [this](const ns::Notification&) { ++taskNotifications; });
        // The app-link share reads its link from this setting, so the value must be stored before
        // a test shares.
        TJUserDefaults::shareInstance().tj_setValue(nlohmann::json("https://share.example/app"), TJUserDefaults::kShareUrl);
    }
    // True from the app-link share until an answer has been handled or another kind of share has
    // been sent.
    static bool flag() { return TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kShareUrlToWXSceneTimeline); }
    static std::shared_ptr<TJShareInfo> book(const std::string& description = "好书")
    {
        auto info = TJShareInfo::info({{"book_name", "唐诗"}, {"author_name", "佚名"}, {"description", description},
                                       {"share_url", "https://share.example/b1"}});
        // These bytes are no real picture. The book share passes them on unchanged, so a test can
        // compare the thumbnail with this text.
        info->imageData = "jpeg-bytes";
        return info;
    }
    // Lets the return links of the shares sent so far come back.
    void answersReturn() { runUntilIdle(); }

    int taskNotifications = 0;

private:
    ns::ObserverToken m_token;
};

TEST_F(TJWeChatShareTest, TheAppLinkShareCarriesTheLinkSloganAndIconAndItsSuccessCompletesTheTask)
{
    TJWeChatShareLogin::tj_WeChatShareURLToWXSceneTimeline();
    EXPECT_TRUE(flag());
    ASSERT_EQ(Kit::sentRequests().size(), 1u);
    // A copy, so the later book share in this test cannot change what is checked here.
    const auto sent = Kit::sentRequests()[0];
    EXPECT_EQ(sent.kind, Kit::MessageKind::WebPage);
    EXPECT_EQ(sent.scene, Kit::Scene::Timeline);
    EXPECT_EQ(sent.webpageURL, "https://share.example/app");
    EXPECT_EQ(sent.title, "免费小说阅读神器，弹幕小说书友必备\n免费小说最全，弹幕吐槽最爽");
    EXPECT_TRUE(sent.description.empty());
    ASSERT_FALSE(sent.thumbData.empty());
    EXPECT_LE(sent.thumbData.size(), Kit::kMaxThumbBytes);
    // Being under the size limit is not enough: the bytes must still decode to a picture with a
    // width.
    auto icon = ui::Image::fromData(sent.thumbData);
    ASSERT_TRUE(icon);
    EXPECT_GT(icon->pixelWidth(), 0);

    answersReturn();
    ASSERT_EQ(openedLinks.size(), 1u);
    EXPECT_TRUE(toastShows(TJWeChatShareLogin::kShareSucceededToast));
    EXPECT_EQ(taskNotifications, 1);
    // The answer lowers the flag, which is why the book share below can succeed without a second
    // notification.
    EXPECT_FALSE(flag());

    // A later book share's success shows its toast but completes no task.
    test::clearToast();
    TJWeChatShareLogin::tj_WeChatShareInfo(book(), false);
    answersReturn();
    EXPECT_TRUE(toastShows(TJWeChatShareLogin::kShareSucceededToast));
    EXPECT_EQ(taskNotifications, 1);
}

TEST_F(TJWeChatShareTest, OnlyTheAppLinkSharesOwnSuccessPostsTheTaskNotification)
{
    struct Case {
        const char* name;
        std::function<void()> after; // what happens between the app-link share and its answer
        int answer;
        bool toast;
        int notifications;
    };
    // Answer 0 is success and -2 a cancel. In the two "meanwhile" cases both shares succeed, so
    // the toast shows, but the second share has already lowered the flag and the count stays 0.
    const std::vector<Case> cases = {
        {"cancelled", [] {}, -2, false, 0},
        {"a book share sent meanwhile", [] { TJWeChatShareLogin::tj_WeChatShareInfo(book(), true); }, 0, true, 0},
        {"a picture share sent meanwhile",
         [] { TJWeChatShareLogin::tj_WeChatShareImage(ui::Image::solidColor(ui::Color::white(), {4, 4})); }, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        taskNotifications = 0;
        test::clearToast();
        // Set before the share, and again on each pass, because the cases need different answers.
        Kit::setMessageAnswer(c.answer);
        TJWeChatShareLogin::tj_WeChatShareURLToWXSceneTimeline();
        EXPECT_TRUE(flag());
        c.after();
        answersReturn();
        EXPECT_EQ(toastShows(TJWeChatShareLogin::kShareSucceededToast), c.toast);
        EXPECT_EQ(taskNotifications, c.notifications);
        EXPECT_FALSE(flag());
    }
}

TEST_F(TJWeChatShareTest, ABookSharesTitleAndDescriptionDependOnTheScene)
{
    TJWeChatShareLogin::tj_WeChatShareInfo(book(), false);
    TJWeChatShareLogin::tj_WeChatShareInfo(book(), true);
    TJWeChatShareLogin::tj_WeChatShareInfo(book(""), true);
    const auto sent = Kit::sentRequests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].scene, Kit::Scene::Session);
    EXPECT_EQ(sent[0].title, "《唐诗》 佚名 著 | 青芒书舍");
    EXPECT_EQ(sent[0].description, "好书");
    EXPECT_EQ(sent[1].scene, Kit::Scene::Timeline);
    // The timeline request carries the description inside the title, after a line break, and
    // leaves its own description field empty.
    EXPECT_EQ(sent[1].title, "《唐诗》 佚名 著 | 青芒书舍\n好书");
    EXPECT_TRUE(sent[1].description.empty());
    // An empty description leaves the line break at the end of the title.
    EXPECT_EQ(sent[2].title, "《唐诗》 佚名 著 | 青芒书舍\n");
    for (const auto& request : sent) {
        EXPECT_EQ(request.kind, Kit::MessageKind::WebPage);
        EXPECT_EQ(request.webpageURL, "https://share.example/b1");
        EXPECT_EQ(request.thumbData, "jpeg-bytes");
    }
    // The WeChat app refuses a thumbnail over 32 KB: nothing is sent, nothing answers.
    auto big = book();
    // One byte over the limit is the smallest thumbnail that must be refused.
    big->imageData = std::string(Kit::kMaxThumbBytes + 1, 'j');
    TJWeChatShareLogin::tj_WeChatShareInfo(big, false);
    EXPECT_EQ(Kit::sentRequests().size(), 3u);
    answersReturn();
    // Four shares were tried but three were sent, so three return links open.
    EXPECT_EQ(openedLinks.size(), 3u);
}

TEST_F(TJWeChatShareTest, AMissingOrOldWeChatAppStopsEveryShareWithItsAlert)
{
    const std::vector<std::pair<const char*, std::function<void()>>> shares = {
        {"app link", [] { TJWeChatShareLogin::tj_WeChatShareURLToWXSceneTimeline(); }},
        {"book", [] { TJWeChatShareLogin::tj_WeChatShareInfo(book(), true); }},
        {"picture", [] { TJWeChatShareLogin::tj_WeChatShareImage(ui::Image::solidColor(ui::Color::white(), {4, 4})); }},
    };
    for (const auto& [installed, message] :
         {std::pair{false, TJWeChatShareLogin::kNotInstalledMessage}, std::pair{true, TJWeChatShareLogin::kTooOldMessage}}) {
        Kit::setAppInstalled(installed);
        // Support is off in both passes. With the app not installed too, the first pass shows that
        // the installation check comes first.
        Kit::setAppSupportsApi(false);
        for (const auto& [name, share] : shares) {
            SCOPED_TRACE(std::string(name) + (installed ? " (too old)" : " (not installed)"));
            // Raised beforehand, so that a book or picture share going too far would be seen
            // lowering it.
            TJUserDefaults::shareInstance().tj_setBool(true, TJUserDefaults::kShareUrlToWXSceneTimeline);
            share();
            EXPECT_TRUE(dismissAlert(message));
            // The first alert is closed by now, so a title still on screen would mean a second
            // alert.
            EXPECT_FALSE(driver->expectText(TJWeChatShareLogin::kAlertTitle).ok);
            // The share stopped before it touched the task flag.
            EXPECT_TRUE(flag());
        }
    }
    EXPECT_TRUE(Kit::sentRequests().empty());
}

} // namespace
