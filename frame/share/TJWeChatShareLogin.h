#pragma once
// WeChat login and sharing. A login asks the WeChat app to authorise the reader; its
// answer (a code) comes back through the app's WeChat return link and is exchanged, by
// a plain GET to the token address of the settings, for the reader's open id, which
// goes to the callbacks of the latest login request. Shares (a book's web page to a
// friend chat or the timeline, the app's own link or a picture to the timeline) are
// handed to the WeChat app; their outcome comes back the same way: a success shows a
// toast, and the success of an app-link share posts "share_url_to_WXSceneTimeline"
// (the task list completes its timeline task). Every response reaches
// tj_WeChatHandleOnResp through the application delegate. One instance serves the
// process. Main thread.
#include "platform/kits/WeChatKit.h"
#include "platform/ui/base/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TJShareInfo;

class TJWeChatShareLogin {
public:
    static constexpr const char* kAlertTitle = "温馨提示";
    static constexpr const char* kNotInstalledMessage = "您还未安装过微信客户端，暂不能进行此操作";
    static constexpr const char* kTooOldMessage = "当前微信客户端版本过低，暂不能进行此操作";
    static constexpr const char* kAlertButton = "好";
    // Title, description and text of a picture share.
    static constexpr const char* kShareTitle = "青芒书舍";
    // The two lines of an app-link share's title.
    static constexpr const char* kAppLinkTitle = "免费小说阅读神器，弹幕小说书友必备\n免费小说最全，弹幕吐槽最爽";
    static constexpr const char* kShareSucceededToast = "恭喜您,分享成功";
    // Posted, without object, when an app-link share to the timeline succeeded.
    static constexpr std::string_view kShareTimelineNotification = "share_url_to_WXSceneTimeline";

    static constexpr const char* kAuthScope = "snsapi_userinfo";

    static TJWeChatShareLogin& shareInstance();

    // The latest login request's callbacks: the open id after the code exchange, or the
    // failure (refused, cancelled, the exchange failed or named no reader).
    std::function<void(const std::string& openId)> login;
    std::function<void()> loginError;

    static bool tj_WeChatAppIsInstalled();
    static bool tj_WeChatAppIsSupportAPI();
    // Installed and current: true; otherwise the alert that says which, and false.
    static bool tj_WeChatCheckAuth();

    // A book's web page (the record's link, title, description and thumbnail) to the
    // timeline (`timeline`) or to a friend chat.
    static void tj_WeChatShareInfo(const std::shared_ptr<TJShareInfo>& info, bool timeline);
    // The app's own share link (stored from the public data) to the timeline, with the
    // app's slogan and icon. Only this share's success posts the task notification.
    static void tj_WeChatShareURLToWXSceneTimeline();
    // Shares `image` as PNG to the WeChat timeline. Nothing for a missing image or a
    // picture that cannot be encoded.
    static void tj_WeChatShareImage(const ui::Image::Ptr& image);

    // A response of the WeChat app (delivered through its return link). A login
    // response that does not carry the state of the latest request is dropped.
    void tj_WeChatHandleOnResp(const kits::WeChatKit::Response& response);
    // Exchanges a login code for the reader's open id.
    void tj_WeChatGetUsersInfoWithCode(const std::optional<std::string>& code);
    // Asks the WeChat app to authorise the reader; `login` and `loginError` replace the
    // callbacks of any earlier request. Nothing (no callback kept) when the app is
    // missing or too old: the alert says so.
    void tj_WeChatLogin(std::function<void(const std::string& openId)> login, std::function<void()> loginError);

private:
    TJWeChatShareLogin() = default;
    void failLogin() const;

    // The state sent with the latest login request, until its response came.
    std::optional<std::string> m_pendingState;
};
