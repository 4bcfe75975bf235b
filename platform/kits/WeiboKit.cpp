#include "platform/kits/WeiboKit.h"

#include "platform/kits/ReturnLink.h"

#include <climits>

namespace kits {

namespace {

struct WeiboState {
    std::optional<std::string> appKey;
    bool installed = true;
    bool canSSO = true;
    bool canShare = true;
    int status = 0;
    std::vector<WeiboKit::Message> sent;
};

WeiboState& state()
{
    static WeiboState shared;
    return shared;
}

std::optional<std::string>& registered() { return state().appKey; }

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

bool WeiboKit::isWeiboAppInstalled() { return state().installed; }
bool WeiboKit::isCanSSOInWeiboApp() { return state().installed && state().canSSO; }
bool WeiboKit::isCanShareInWeiboApp() { return state().installed && state().canShare; }

bool WeiboKit::sendRequest(const Message& message)
{
    if (!isCanShareInWeiboApp() || !registered()) return false;
    state().sent.push_back(message);
    ReturnLink::openLater("wb" + *registered() + "://response?statusCode=" + std::to_string(state().status));
    return true;
}

std::vector<WeiboKit::Message> WeiboKit::sentMessages() { return state().sent; }

void WeiboKit::setAppInstalled(bool installed) { state().installed = installed; }
void WeiboKit::setCanSSO(bool can) { state().canSSO = can; }
void WeiboKit::setCanShare(bool can) { state().canShare = can; }
void WeiboKit::setResponseStatus(int statusCode) { state().status = statusCode; }

void WeiboKit::reset() { state() = WeiboState(); }

} // namespace kits
