#pragma once
// Sharing to WeChat. So far only what the comment screens use: a picture shared to the
// WeChat timeline. The outcome comes back later through the app's WeChat return
// link, not to the caller. Main thread.
#include "platform/ui/base/Image.h"

class TJWeChatShareLogin {
public:
    static constexpr const char* kAlertTitle = "温馨提示";
    static constexpr const char* kNotInstalledMessage = "您还未安装过微信客户端，暂不能进行此操作";
    static constexpr const char* kTooOldMessage = "当前微信客户端版本过低，暂不能进行此操作";
    static constexpr const char* kAlertButton = "好";
    // Title, description and text of a picture share.
    static constexpr const char* kShareTitle = "青芒书舍";

    static bool tj_WeChatAppIsInstalled();
    static bool tj_WeChatAppIsSupportAPI();
    // Installed and current: true; otherwise the alert that says which, and false.
    static bool tj_WeChatCheckAuth();
    // Shares `image` as PNG to the WeChat timeline; a picture share is no app-link
    // share, so the task flag "share_url_to_WXSceneTimeline" goes to NO. Nothing for
    // a missing image or a picture that cannot be encoded.
    static void tj_WeChatShareImage(const ui::Image::Ptr& image);
};
