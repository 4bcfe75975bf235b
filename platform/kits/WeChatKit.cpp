/*
 * Remembers one registered app id and turns a return link whose scheme equals it into a response,
 * handed to the caller's handler before handleOpenURL returns. The host picks the kind of answer
 * and the query fields that are read. Registering again replaces the id, and links for the former
 * one are then refused.
 */
#include "platform/kits/WeChatKit.h"

#include "platform/kits/ReturnLink.h"

#include <climits>

namespace kits {

namespace {

std::optional<std::string>& weChatAppId()
{
    static std::optional<std::string> appId;
    return appId;
}

// Limits instead of wrapping: 3000000000 becomes 2147483647 where int has 32 bits, so a large
// error code cannot turn into 0, which means success.
int clampedCode(long long value)
{
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int(value);
}

} // namespace

bool WeChatKit::registerApp(std::string_view appId)
{
    kMainQueue.check();
    if (appId.empty()) return false;
    weChatAppId() = std::string(appId);
    return true;
}

std::optional<std::string> WeChatKit::registeredAppId() { kMainQueue.check(); return weChatAppId(); }

bool WeChatKit::handleOpenURL(std::string_view url, const ResponseHandler& onResp)
{
    kMainQueue.check();
    if (!weChatAppId()) return false;
    auto link = ReturnLink::parse(url);
    if (!link || link->scheme != *weChatAppId()) return false;
    Response response;
    if (link->host == "oauth") {
        response.kind = Response::Kind::Auth;
        response.code = link->value("code").value_or("");
        response.state = link->value("state").value_or("");
        // Without a readable errCode the login code decides: a link with a code counts as success
        // (0), one without as cancelled (-2). An errCode in the link wins over both.
        response.errCode = clampedCode(link->integerValue("errCode", response.code.empty() ? -2 : 0));
    } else {
        response.kind = Response::Kind::Share;
        response.errCode = clampedCode(link->integerValue("ret", 0));
    }
    if (onResp) onResp(response);
    return true;
}

void WeChatKit::reset() { kMainQueue.check(); weChatAppId().reset(); }

} // namespace kits
