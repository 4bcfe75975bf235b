#pragma once
// Sharing a book to Weibo: its title, description and link as text with its cover
// thumbnail, handed to the Weibo app when the app can take it (otherwise the alert that
// says why). The Weibo app's answer comes back through the app's Weibo return link;
// a success shows a toast. Stateless; main thread.
#include "platform/kits/WeiboKit.h"

#include <memory>

class TJShareInfo;

class TJWeiboShareLogin {
public:
    static constexpr const char* kAlertTitle = "温馨提示";
    static constexpr const char* kAlertButton = "好";
    static constexpr const char* kMissingMessage = "您还未安装微博客户端，暂不能进行此操作";
    static constexpr const char* kNoSSOMessage = "您的微博客户端不能进行SSO授权，暂不能进行此操作";
    static constexpr const char* kNoShareMessage = "您的微博客户端不支持分享功能，暂不能进行此操作";
    static constexpr const char* kShareSucceededToast = "分享成功";

    static void tj_WeiboShareInfo(const std::shared_ptr<TJShareInfo>& info);
    // The text (title, a line break, the description, then the link) and the thumbnail.
    static kits::WeiboKit::Message messageToShare(const TJShareInfo& info);
    // Requests from the Weibo app ask nothing of the app.
    static void tj_WeiboRequest(const kits::WeiboKit::Request& request);
    static void tj_WeiboResponse(const kits::WeiboKit::Response& response);
};
