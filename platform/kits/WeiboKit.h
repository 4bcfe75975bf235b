#pragma once
// The Weibo kit stand-in: the app registers with its app key, and a return link the
// Weibo app opens ("wb<app key>://response?statusCode=N" after a share or login,
// "wb<app key>://request?..." when Weibo asks something of the app) is handed to the
// app's request or response handler. Nothing leaves the machine. Main queue only.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kits {

class WeiboKit {
public:
    struct Request {
        std::map<std::string, std::string> userInfo;
    };
    struct Response {
        int statusCode = 0; // 0 success
        std::map<std::string, std::string> userInfo;
    };
    using RequestHandler = std::function<void(const Request&)>;
    using ResponseHandler = std::function<void(const Response&)>;

    // Registers the app (the key is a secret of the app: never printed).
    static bool registerApp(std::string_view appKey);
    static std::optional<std::string> registeredAppKey();

    // Reads a return link of the registered app: host "request" goes to `onRequest`,
    // any other host to `onResponse`. NO (and no call) when no app is registered or
    // the link is not one of its links.
    static bool handleOpenURL(std::string_view url, const RequestHandler& onRequest, const ResponseHandler& onResponse);

    static void reset();
};

} // namespace kits
