#pragma once
// The QQ kit stand-in: a return link the QQ app opens after a login or share
// ("tencent<app id>://..."), handled for the app id the app's login class gives.
// The links it handled are kept in order so that the app's login class (and tests)
// can read the answer back. Nothing leaves the machine. Main queue only.
#include <string>
#include <string_view>
#include <vector>

namespace kits {

class QQKit {
public:
    // YES when `url` is a return link of the app `appId`.
    static bool handleOpenURL(std::string_view url, std::string_view appId);
    static std::vector<std::string> handledURLs();
    static void reset();
};

} // namespace kits
