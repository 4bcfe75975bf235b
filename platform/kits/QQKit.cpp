#include "platform/kits/QQKit.h"

#include "platform/kits/ReturnLink.h"

namespace kits {

namespace {

std::vector<std::string>& handled()
{
    static std::vector<std::string> urls;
    return urls;
}

} // namespace

bool QQKit::handleOpenURL(std::string_view url, std::string_view appId)
{
    if (appId.empty()) return false;
    auto link = ReturnLink::parse(url);
    if (!link || link->scheme != "tencent" + std::string(appId)) return false;
    handled().emplace_back(url);
    return true;
}

std::vector<std::string> QQKit::handledURLs() { return handled(); }

void QQKit::reset() { handled().clear(); }

} // namespace kits
