#pragma once
// The Weibo kit stand-in: the app registers with its app key, and a return link the
// Weibo app opens ("wb<app key>://response?statusCode=N" after a share or login,
// "wb<app key>://request?..." when Weibo asks something of the app) is handed to the
// app's request or response handler. A message shared through the Weibo app is kept,
// in order, and the Weibo app answers it with such a response link, handed to the app's
// link handling (ReturnLink::openLater). A test or the demo's settings say whether the
// app is there, can sign on and can share, and the status it answers; by default it is
// installed, able and answers 0. Nothing leaves the machine. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    // A message to share: its text and picture.
    struct Message {
        std::string text;
        std::string imageData;
    };

    static bool isWeiboAppInstalled();
    static bool isCanSSOInWeiboApp();
    static bool isCanShareInWeiboApp();
    // Hands the message to the Weibo app; false (nothing kept, no answer) when it
    // cannot share or no app is registered (there would be nowhere to answer).
    static bool sendRequest(const Message& message);
    static std::vector<Message> sentMessages();

    static void setAppInstalled(bool installed);
    static void setCanSSO(bool can);
    static void setCanShare(bool can);
    // The status code of the answers from now on (0 success).
    static void setResponseStatus(int statusCode);

    // Forgets the registration and the messages and plays the default app again.
    static void reset();
private:
    static constexpr ns::MainQueueChecker kMainQueue{"WeiboKit"};
};

} // namespace kits
