#pragma once
// The sending half of the WeChat kit stand-in: whether the WeChat app is there and
// speaks the open API, the send-message request that hands a share to it and the
// authorisation request of a login. Nothing leaves the machine: every request sent is
// kept, in order, so that tests (and the demo) can read it back, and the WeChat app's
// answer comes back later as its return link ("<app id>://oauth?..." for a login,
// "<app id>://platformId=wechat?ret=N" for a message), handed to the app's link
// handling (ReturnLink::openLater), which reads it with WeChatKit::handleOpenURL.
// A test or the demo's settings say what the app is and answers; by default it is
// installed and current, grants every login and takes every message. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kits {

class WeChatShareKit {
public:
    enum class Scene { Session, Timeline };
    enum class MessageKind { Image, WebPage };
    // The most bytes a message's thumbnail may have: a larger one is refused.
    static constexpr std::size_t kMaxThumbBytes = 32768;

    // A media message as the send-message request carries it.
    struct SendMessageRequest {
        MessageKind kind = MessageKind::Image;
        std::string text;        // the request's own text
        std::string title;
        std::string description;
        std::string imagePNG;    // an image message: the picture's PNG bytes
        std::string thumbData;   // the preview picture's bytes, at most kMaxThumbBytes
        std::string webpageURL;  // a web-page message: its link
        Scene scene = Scene::Session;
    };

    struct AuthRequest {
        std::string scope;
        std::string state;
    };

    // What the WeChat app answers to a login: with errCode 0 the code (and the state
    // it was sent, unless `state` says another, as a forged return would); -2 the
    // reader cancelled; any other code it failed.
    struct AuthAnswer {
        int errCode = 0;
        std::string code = "wechat-demo-code";
        std::optional<std::string> state;
    };

    static bool isWXAppInstalled();
    static bool isWXAppSupportApi();
    // Hands the request to the WeChat app; false (nothing kept, no answer) when no
    // current app is there or the thumbnail is over kMaxThumbBytes.
    static bool sendReq(const SendMessageRequest& request);
    static std::vector<SendMessageRequest> sentRequests();
    // Hands a login to the WeChat app; false when no current app is there.
    static bool sendAuthReq(const AuthRequest& request);
    static std::vector<AuthRequest> sentAuthRequests();

    static void setAppInstalled(bool installed);
    static void setAppSupportsApi(bool supports);
    // The answers to the logins and messages from now on.
    static void setAuthAnswer(AuthAnswer answer);
    static void setMessageAnswer(int errCode);
    // Forgets the requests and plays an installed, current, agreeing app again.
    static void reset();
private:
    static constexpr ns::MainQueueChecker kMainQueue{"WeChatShareKit"};
};

} // namespace kits
