#include "platform/kits/WeiboKit.h"

#include "platform/kits/ReturnLink.h"

#include <climits>

namespace kits {

namespace {

std::optional<std::string>& registered()
{
    static std::optional<std::string> appKey;
    return appKey;
}

} // namespace

bool WeiboKit::registerApp(std::string_view appKey)
{
    if (appKey.empty()) return false;
    registered() = std::string(appKey);
    return true;
}

std::optional<std::string> WeiboKit::registeredAppKey() { return registered(); }

bool WeiboKit::handleOpenURL(std::string_view url, const RequestHandler& onRequest, const ResponseHandler& onResponse)
{
    if (!registered()) return false;
    auto link = ReturnLink::parse(url);
    if (!link || link->scheme != "wb" + *registered()) return false;
    if (link->host == "request") {
        if (onRequest) onRequest(Request{link->query});
        return true;
    }
    long long status = link->integerValue("statusCode", -1);
    Response response{status < INT_MIN || status > INT_MAX ? -1 : int(status), link->query};
    if (onResponse) onResponse(response);
    return true;
}

void WeiboKit::reset() { registered().reset(); }

} // namespace kits
