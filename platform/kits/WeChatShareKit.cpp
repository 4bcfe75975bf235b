/*
 * Plays the WeChat app's side of a share or login inside the process. One function-local
 * ShareState holds the settings, the answers to give and the requests received, and every public
 * method reads or changes it after the main-queue check. A send first tests that the app can take
 * it, then keeps a copy, then builds the return link from the answer set at that moment, so
 * changing an answer afterwards affects later sends only.
 */
#include "platform/kits/WeChatShareKit.h"

#include "platform/kits/ReturnLink.h"
#include "platform/kits/WeChatKit.h"

namespace kits {

namespace {

struct ShareState {
    bool installed = true;
    bool supportsApi = true;
    WeChatShareKit::AuthAnswer authAnswer;
    int messageAnswer = 0;
    std::vector<WeChatShareKit::SendMessageRequest> sent;
    std::vector<WeChatShareKit::AuthRequest> auths;
};

ShareState& shareState()
{
    static ShareState shared;
    return shared;
}

// The WeChat app returns to the app it was opened from: without a registered app
// there is nowhere to return to.
void answer(const std::string& rest)
{
    // With no registered app id the link is dropped silently: the request has already been kept
    // and the send still returns true, so a caller waiting for the return link gets none.
    if (auto appId = WeChatKit::registeredAppId()) ReturnLink::openLater(*appId + "://" + rest);
}

} // namespace

bool WeChatShareKit::isWXAppInstalled() { kMainQueue.check(); return shareState().installed; }

// Support counts only while the app is installed, so one false setting is enough to make both
// sends refuse.
bool WeChatShareKit::isWXAppSupportApi() { kMainQueue.check(); return shareState().installed && shareState().supportsApi; }

bool WeChatShareKit::sendReq(const SendMessageRequest& request)
{
    kMainQueue.check();
    if (!isWXAppSupportApi()) return false;
    if (request.thumbData.size() > kMaxThumbBytes) return false;
    shareState().sent.push_back(request);
    answer("platformId=wechat?ret=" + std::to_string(shareState().messageAnswer));
    return true;
}

std::vector<WeChatShareKit::SendMessageRequest> WeChatShareKit::sentRequests() { kMainQueue.check(); return shareState().sent; }

bool WeChatShareKit::sendAuthReq(const AuthRequest& request)
{
    kMainQueue.check();
    if (!isWXAppSupportApi()) return false;
    shareState().auths.push_back(request);
    const AuthAnswer& reply = shareState().authAnswer;
    std::string link = "oauth?errCode=" + std::to_string(reply.errCode);
    // The code goes out only on success. An errCode of -2 for a request with state "s1" gives
    // "oauth?errCode=-2&state=s1".
    if (reply.errCode == 0) link += "&code=" + ReturnLink::percentEncoded(reply.code);
    // An unset state echoes the request's own; one that is set replaces it, even when it is an
    // empty string.
    link += "&state=" + ReturnLink::percentEncoded(reply.state.value_or(request.state));
    answer(link);
    return true;
}

std::vector<WeChatShareKit::AuthRequest> WeChatShareKit::sentAuthRequests() { kMainQueue.check(); return shareState().auths; }

void WeChatShareKit::setAppInstalled(bool installed) { kMainQueue.check(); shareState().installed = installed; }

void WeChatShareKit::setAppSupportsApi(bool supports) { kMainQueue.check(); shareState().supportsApi = supports; }

void WeChatShareKit::setAuthAnswer(AuthAnswer answer) { kMainQueue.check(); shareState().authAnswer = std::move(answer); }

void WeChatShareKit::setMessageAnswer(int errCode) { kMainQueue.check(); shareState().messageAnswer = errCode; }

// The registered app id belongs to WeChatKit and survives this.
void WeChatShareKit::reset() { kMainQueue.check(); shareState() = ShareState(); }

} // namespace kits
