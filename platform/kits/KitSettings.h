#pragma once
// What the demo's settings say of the QQ, WeChat and Weibo stand-ins: which apps are
// there and what they answer. One "key = value" setting at a time:
//   qq_app, qzone_app     installed | no_sso | missing
//   qq_login              granted | no_token | cancelled | failed | no_network
//   wechat_app            installed | old | missing
//   wechat_login          granted | cancelled | failed
//   wechat_share          success | cancelled | failed
//   weibo_app             installed | no_sso | no_share | missing
//   weibo_share           success | cancelled | failed
// Unset keys keep the kits' defaults (installed, granting, succeeding). Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <optional>
#include <string>
#include <string_view>

namespace kits {

class KitSettings {
public:
    static bool isKitKey(std::string_view key);
    // Nothing when `value` is one that `key` takes, else why it is refused.
    [[nodiscard]] static std::optional<std::string> check(std::string_view key, std::string_view value);
    // Sets the kit as check() allows; a refused value changes nothing.
    [[nodiscard]] static std::optional<std::string> apply(std::string_view key, std::string_view value);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"KitSettings"};
};

} // namespace kits
