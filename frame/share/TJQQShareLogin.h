#pragma once
// QQ login and sharing to QQ or QZone. A login asks the QQ app to authorise the reader
// with this object's QQ login object; the answer comes back through the app's QQ return
// link (handleOpenURL) to the login object's delegate, this object, which calls the
// callback of the outcome: the reader's open id, a failure (cancelled or not), or no
// network. Each caller makes its own instance and keeps it while a login runs; a share
// needs none kept. Main thread.
#include "platform/kits/QQKit.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TJShareInfo;

class TJQQShareLogin : public kits::QQKit::OAuthDelegate, public std::enable_shared_from_this<TJQQShareLogin> {
public:
    static constexpr const char* kAlertTitle = "温馨提示";
    static constexpr const char* kAlertButton = "好";
    static constexpr const char* kQQNoSSOMessage = "您的手机QQ不支持SSO登录，暂不能进行此操作";
    static constexpr const char* kQQMissingMessage = "您还未安装手机QQ，暂不能进行此操作";
    static constexpr const char* kQZoneNoSSOMessage = "您的手机QZone不支持SSO登录，暂不能进行此操作";
    static constexpr const char* kQZoneMissingMessage = "您还未安装手机QZone，暂不能进行此操作";

    static std::shared_ptr<TJQQShareLogin> create();

    std::function<void(const std::string& openId)> login;
    // YES when the reader cancelled.
    std::function<void(bool cancelled)> loginError;
    std::function<void()> netWorkError;
    // Made on first use with the app's QQ id and this object as its delegate.
    std::shared_ptr<kits::QQKit::OAuth> tencentOAuth;

    // A return link of the QQ app; YES when it was one.
    static bool handleOpenURL(std::string_view url);

    // Stores the callbacks and asks the QQ app to authorise the reader.
    void tj_QQGetPermissionDidLogin(std::function<void(const std::string&)> onLogin,
                                    std::function<void(bool)> onError, std::function<void()> onNoNetwork);
    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;

    // A book's link as a news message to QQ or (`qzone`) QZone, when the app can take
    // it; otherwise the alert that says why.
    void tj_QQShareInfo(const std::shared_ptr<TJShareInfo>& info, bool qzone);

    TJQQShareLogin() = default;

private:
    void makeOAuth();
};
