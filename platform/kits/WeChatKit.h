#pragma once
// The WeChat kit stand-in: the app registers with its app id, and a return link that
// the WeChat app opens after a login or a share is read into a response handed to the
// app's response handler. A return link's scheme is the registered app id; the host
// "oauth" carries a login answer ("code", "state", "errCode"), any other host a share
// answer ("ret", 0 when absent). Nothing leaves the machine. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kits {

class WeChatKit {
public:
    struct Response {
        enum class Kind { Auth, Share };
        Kind kind = Kind::Share;
        int errCode = 0;   // 0 success, -2 cancelled by the reader, other: failed
        std::string code;  // login: the code to exchange for the open id
        std::string state; // login: the state sent with the request
    };
    using ResponseHandler = std::function<void(const Response&)>;

    // Registers the app (the id is a secret of the app: never printed).
    static bool registerApp(std::string_view appId);
    static std::optional<std::string> registeredAppId();

    // Reads a return link of the registered app and hands its response to `onResp`;
    // NO (and no call) when no app is registered or the link is not one of its links.
    static bool handleOpenURL(std::string_view url, const ResponseHandler& onResp);

    static void reset();
private:
    static constexpr ns::MainQueueChecker kMainQueue{"WeChatKit"};
};

} // namespace kits
