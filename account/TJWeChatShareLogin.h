#pragma once
// Sharing to WeChat: a book's web page to a friend chat or the timeline, the app's own
// link to the timeline and a picture to the timeline. Each share is handed to the
// WeChat app; its outcome comes back later through the app's WeChat return link, as a
// response the application delegate hands to tj_WeChatHandleOnResp: a success shows a
// toast, and the success of an app-link share posts "share_url_to_WXSceneTimeline"
// (the task list completes its timeline task). One instance serves the process.
// Main thread.
#include "platform/kits/WeChatKit.h"
#include "platform/ui/base/Image.h"

#include <memory>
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

    static TJWeChatShareLogin& shareInstance();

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

    // A response of the WeChat app (delivered through its return link).
    void tj_WeChatHandleOnResp(const kits::WeChatKit::Response& response);

private:
    TJWeChatShareLogin() = default;
};
