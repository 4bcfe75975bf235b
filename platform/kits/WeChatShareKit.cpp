#include "platform/kits/WeChatShareKit.h"

namespace kits {

namespace {

struct ShareState {
    bool installed = true;
    bool supportsApi = true;
    std::vector<WeChatShareKit::SendMessageRequest> sent;
};

ShareState& state()
{
    static ShareState shared;
    return shared;
}

} // namespace

bool WeChatShareKit::isWXAppInstalled() { return state().installed; }

bool WeChatShareKit::isWXAppSupportApi() { return state().installed && state().supportsApi; }

bool WeChatShareKit::sendReq(const SendMessageRequest& request)
{
    if (!isWXAppSupportApi()) return false;
    state().sent.push_back(request);
    return true;
}

std::vector<WeChatShareKit::SendMessageRequest> WeChatShareKit::sentRequests() { return state().sent; }

void WeChatShareKit::setAppInstalled(bool installed) { state().installed = installed; }

void WeChatShareKit::setAppSupportsApi(bool supports) { state().supportsApi = supports; }

void WeChatShareKit::reset() { state() = ShareState(); }

} // namespace kits
