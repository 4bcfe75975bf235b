#pragma once
// The outside kits' app keys: WeChat, Weibo, QQ, push notifications and usage
// analytics. Each is a built-in default that a setting replaces: the environment
// variable named below, when it is set and has the key's form (an empty or ill-formed
// value keeps the default, since an empty key would match every link). The keys are
// secrets of the app: nothing of this class prints them, and callers never log them.
// Resolved on first use; read from any thread afterwards.
#include <string>

// "wx" followed by 16 lower-case hexadecimal digits (FOLVANE_WECHAT_APP_ID).
const std::string& kWeChatAppID();
// 10 digits (FOLVANE_WEIBO_APP_KEY).
const std::string& kWeiboAppKey();
// 10 digits (FOLVANE_QQ_APP_ID).
const std::string& kQQAppID();
// The secret WeChat shares with the app for the login's code exchange: 32 lower-case
// hexadecimal digits (FOLVANE_WECHAT_APP_SECRET).
const std::string& kWeChatAppSecret();
// 24 lower-case hexadecimal digits (FOLVANE_PUSH_APP_KEY).
const std::string& kPushAppKey();
// 24 lower-case hexadecimal digits (FOLVANE_ANALYTICS_APP_KEY).
const std::string& kAnalyticsAppKey();

class QMKitKeys {
public:
    // YES when `value` has the form of the key `kind` ("wechat", "wechat_secret",
    // "weibo", "qq", "push", "analytics"); NO for an unknown kind.
    static bool hasKeyForm(const std::string& kind, const std::string& value);
};
