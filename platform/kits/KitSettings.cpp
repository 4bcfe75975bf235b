/*
 * Turns a "key = value" setting into calls on the static setters of the QQ, WeChat and Weibo kits.
 * One table maps a key to its values in order, and a value to the function that sets it. check()
 * and apply() share one lookup, find(), which gives either that function or an error text; check()
 * drops the function and apply() runs it. Only the table is kept here, so the effect of a setting
 * lives in the kits.
 */
#include "platform/kits/KitSettings.h"

#include "platform/kits/QQKit.h"
#include "platform/kits/WeChatShareKit.h"
#include "platform/kits/WeiboKit.h"

#include <functional>
#include <map>
#include <variant>
#include <vector>

namespace kits {

namespace {

using Setter = std::function<void()>;
using Choices = std::vector<std::pair<std::string_view, Setter>>;

void qqApp(bool installed, bool sso) { QQKit::setQQInstalled(installed), QQKit::setQQSupportsSSO(sso); }
void qzoneApp(bool installed, bool sso) { QQKit::setQZoneInstalled(installed), QQKit::setQZoneSupportsSSO(sso); }
void weChatApp(bool installed, bool api) { WeChatShareKit::setAppInstalled(installed), WeChatShareKit::setAppSupportsApi(api); }
void weChatLogin(int errCode)
{
    // Starts from a fresh AuthAnswer and sets only errCode, so no field carries over from an
    // earlier setting.
    WeChatShareKit::AuthAnswer answer;
    answer.errCode = errCode;
    WeChatShareKit::setAuthAnswer(answer);
}
void weiboApp(bool installed, bool sso, bool share)
{
    WeiboKit::setAppInstalled(installed);
    WeiboKit::setCanSSO(sso);
    WeiboKit::setCanShare(share);
}

const std::map<std::string_view, Choices>& table()
{
    // Built on the first call and only read afterwards. Keys and value names are views of string
    // literals, which outlive the table; a name put together at run time would need storage of its
    // own.
    static const std::map<std::string_view, Choices> settings = {
        {"qq_app", {{"installed", [] { qqApp(true, true); }}, {"no_sso", [] { qqApp(true, false); }},
                    {"missing", [] { qqApp(false, false); }}}},
        {"qzone_app", {{"installed", [] { qzoneApp(true, true); }}, {"no_sso", [] { qzoneApp(true, false); }},
                       {"missing", [] { qzoneApp(false, false); }}}},
        {"qq_login", {{"granted", [] { QQKit::setLoginAnswer(QQKit::LoginAnswer::Granted); }},
                      {"no_token", [] { QQKit::setLoginAnswer(QQKit::LoginAnswer::NoToken); }},
                      {"cancelled", [] { QQKit::setLoginAnswer(QQKit::LoginAnswer::Cancelled); }},
                      {"failed", [] { QQKit::setLoginAnswer(QQKit::LoginAnswer::Failed); }},
                      {"no_network", [] { QQKit::setLoginAnswer(QQKit::LoginAnswer::NoNetwork); }}}},
        {"wechat_app", {{"installed", [] { weChatApp(true, true); }}, {"old", [] { weChatApp(true, false); }},
                        {"missing", [] { weChatApp(false, false); }}}},
        {"wechat_login", {{"granted", [] { weChatLogin(0); }}, {"cancelled", [] { weChatLogin(-2); }},
                          {"failed", [] { weChatLogin(-4); }}}},
        {"wechat_share", {{"success", [] { WeChatShareKit::setMessageAnswer(0); }},
                          {"cancelled", [] { WeChatShareKit::setMessageAnswer(-2); }},
                          {"failed", [] { WeChatShareKit::setMessageAnswer(-1); }}}},
        {"weibo_app", {{"installed", [] { weiboApp(true, true, true); }}, {"no_sso", [] { weiboApp(true, false, true); }},
                       {"no_share", [] { weiboApp(true, true, false); }}, {"missing", [] { weiboApp(false, false, false); }}}},
        {"weibo_share", {{"success", [] { WeiboKit::setResponseStatus(0); }},
                         {"cancelled", [] { WeiboKit::setResponseStatus(-1); }},
                         {"failed", [] { WeiboKit::setResponseStatus(-2); }}}},
    };
    return settings;
}

} // namespace

// Looks at the key alone; the value still has to pass check() or apply().
bool KitSettings::isKitKey(std::string_view key) { kMainQueue.check(); return table().contains(key); }

namespace {

// The setter of `value`, or why there is none.
std::variant<Setter, std::string> find(std::string_view key, std::string_view value)
{
    auto found = table().find(key);
    if (found == table().end()) return std::string("KitSettings: unknown key");
    std::string known;
    for (const auto& [name, set] : found->second) {
        if (name == value) return set;
        // Gathers the names passed over, in table order, for the refusal: wechat_app with "new"
        // gives "KitSettings: wechat_app takes one of installed, old, missing".
        known += (known.empty() ? "" : ", ") + std::string(name);
    }
    return "KitSettings: " + std::string(key) + " takes one of " + known;
}

} // namespace

std::optional<std::string> KitSettings::check(std::string_view key, std::string_view value)
{
    kMainQueue.check();
    auto found = find(key, value);
    if (auto* error = std::get_if<std::string>(&found)) return *error;
    return std::nullopt;
}

std::optional<std::string> KitSettings::apply(std::string_view key, std::string_view value)
{
    kMainQueue.check();
    auto found = find(key, value);
    if (auto* error = std::get_if<std::string>(&found)) return *error;
    // Past the error test the variant can only hold the Setter, so std::get does not throw. A
    // refused value has returned above, before a kit was touched.
    std::get<Setter>(found)();
    return std::nullopt;
}

} // namespace kits
