#pragma once
// The QQ kit stand-in. The app's login object (QQKit::OAuth, made with the app's QQ id
// and a delegate) asks the QQ app to authorise; the QQ app answers later with a return
// link ("tencent<app id>://qzapp/mqzone/0?result=...&openid=...&access_token=..."),
// handed to the app's link handling (ReturnLink::openLater), which gives it back to
// QQKit::handleOpenURL: the login object that asked last hears the outcome through its
// delegate. News messages to QQ or QZone go the same way and are kept, in order. A test
// or the demo's settings say which apps are there and how the next logins end; by
// default QQ and QZone are installed, support single sign-on and grant every login.
// Nothing leaves the machine. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kits {

class QQKit {
public:
    // What the QQ app answers to a login.
    enum class LoginAnswer { Granted, NoToken, Cancelled, Failed, NoNetwork };

    class OAuthDelegate {
    public:
        virtual ~OAuthDelegate() = default;
        virtual void tencentDidLogin() = 0;
        virtual void tencentDidNotLogin(bool cancelled) = 0;
        virtual void tencentDidNotNetWork() = 0;
    };

    // The login object: one per caller; the delegate is held weakly.
    class OAuth : public std::enable_shared_from_this<OAuth> {
    public:
        static std::shared_ptr<OAuth> create(std::string appId, std::weak_ptr<OAuthDelegate> delegate);
        // Hands the login to the QQ app; false (no answer) when the app cannot take it.
        bool authorize(const std::vector<std::string>& permissions, bool inSafari);
        const std::string& accessToken() const { return m_accessToken; }
        const std::string& openId() const { return m_openId; }
        const std::string& appId() const { return m_appId; }
        const std::vector<std::string>& permissions() const { return m_permissions; }

        OAuth(std::string appId, std::weak_ptr<OAuthDelegate> delegate);

    private:
        friend class QQKit;
        void answer(std::string_view result, std::string openId, std::string accessToken);

        std::string m_appId;
        std::weak_ptr<OAuthDelegate> m_delegate;
        std::vector<std::string> m_permissions;
        std::string m_accessToken;
        std::string m_openId;
    };

    // A news message: a link with its title, description and preview picture address.
    struct NewsMessage {
        std::string url;
        std::string title;
        std::string description;
        std::string previewImageURL;
        bool toQZone = false;
    };

    static bool isQQInstalled();
    static bool isQQSupportSSOLogin();
    static bool isQZoneInstalled();
    static bool isQZoneSupportSSOLogin();

    // Hands a news message to QQ (or QZone); false when the app it goes to is not there
    // or no login object was ever made (the message goes out under its app id).
    static bool sendNews(const NewsMessage& message);
    static std::vector<NewsMessage> sentMessages();

    // YES when `url` is a return link of the app `appId`; a login answer in it goes to
    // the login object that asked last.
    static bool handleOpenURL(std::string_view url, std::string_view appId);
    static std::vector<std::string> handledURLs();

    static void setQQInstalled(bool installed);
    static void setQQSupportsSSO(bool supports);
    static void setQZoneInstalled(bool installed);
    static void setQZoneSupportsSSO(bool supports);
    // How the logins from now on end; a granted one carries `openId` and a token.
    static void setLoginAnswer(LoginAnswer answer, std::string openId = "qq-demo-openid");
    // Forgets the links, messages and login objects and plays the default apps again.
    static void reset();
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QQKit"};
};

} // namespace kits
