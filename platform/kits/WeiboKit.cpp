/*
 * Keeps the app's Weibo registration, plays the Weibo app that receives shares, and reads the
 * links that come back. Registration has to come first: without a key sendRequest refuses and
 * handleOpenURL recognises no link. A sent message is stored and answered with a link whose scheme
 * is "wb" plus the key, the same scheme handleOpenURL compares against, so the answer finds its
 * way to the response handler. All of it rests on one WeiboState, the key included.
 */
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

WeiboState& weiboState()
{
    static WeiboState shared;
    return shared;
}

// Returned by reference so that registerApp can store the key through it.
std::optional<std::string>& weiboAppKey() { return weiboState().appKey; }

} // namespace

bool WeiboKit::registerApp(std::string_view appKey)
{
    kMainQueue.check();
    if (appKey.empty()) return false;
    weiboAppKey() = std::string(appKey);
    return true;
}

std::optional<std::string> WeiboKit::registeredAppKey() { kMainQueue.check(); return weiboAppKey(); }

bool WeiboKit::handleOpenURL(std::string_view url, const RequestHandler& onRequest, const ResponseHandler& onResponse)
{
    kMainQueue.check();
    if (!weiboAppKey()) return false;
    auto link = ReturnLink::parse(url);
    // For the key "123" only the scheme "wb123" passes. The comparison uses the key registered
    // now, so a link made under an earlier key is turned away.
    if (!link || link->scheme != "wb" + *weiboAppKey()) return false;
    if (link->host == "request") {
        // An empty handler is skipped, yet the link still counts as handled.
        if (onRequest) onRequest(Request{link->query});
        return true;
    }
    long long status = link->integerValue("statusCode", -1);
    // A status outside int's range becomes -1 instead of being narrowed, since 4294967296 would
    // otherwise turn into 0, which means success.
    Response response{status < INT_MIN || status > INT_MAX ? -1 : int(status), link->query};
    if (onResponse) onResponse(response);
    return true;
}

bool WeiboKit::isWeiboAppInstalled() { kMainQueue.check(); return weiboState().installed; }
bool WeiboKit::isCanSSOInWeiboApp() { kMainQueue.check(); return weiboState().installed && weiboState().canSSO; }
bool WeiboKit::isCanShareInWeiboApp() { kMainQueue.check(); return weiboState().installed && weiboState().canShare; }

bool WeiboKit::sendRequest(const Message& message)
{
    kMainQueue.check();
    if (!isCanShareInWeiboApp() || !weiboAppKey()) return false;
    weiboState().sent.push_back(message);
    ReturnLink::openLater("wb" + *weiboAppKey() + "://response?statusCode=" + std::to_string(weiboState().status));
    return true;
}

std::vector<WeiboKit::Message> WeiboKit::sentMessages() { kMainQueue.check(); return weiboState().sent; }

void WeiboKit::setAppInstalled(bool installed) { kMainQueue.check(); weiboState().installed = installed; }
void WeiboKit::setCanSSO(bool can) { kMainQueue.check(); weiboState().canSSO = can; }
void WeiboKit::setCanShare(bool can) { kMainQueue.check(); weiboState().canShare = can; }
void WeiboKit::setResponseStatus(int statusCode) { kMainQueue.check(); weiboState().status = statusCode; }

// The key lives in the same state, so the app must register again before it can share or read
// links.
void WeiboKit::reset() { kMainQueue.check(); weiboState() = WeiboState(); }

} // namespace kits
