#pragma once
// The sending half of the WeChat kit stand-in: whether the WeChat app is there and
// speaks the open API, and the send-message request that hands a share to it. Nothing
// leaves the machine: every request sent is kept, in order, so that the app's share
// class (and tests) can read it back; the answer would come back later through the
// app's WeChat return link (WeChatKit::handleOpenURL). Main queue only.
#include <optional>
#include <string>
#include <vector>

namespace kits {

class WeChatShareKit {
public:
    enum class Scene { Session, Timeline };

    // A media message with a picture, as the send-message request carries it.
    struct SendMessageRequest {
        std::string text;
        std::string title;
        std::string description;
        std::string imagePNG; // the picture's PNG bytes
        Scene scene = Scene::Session;
    };

    static bool isWXAppInstalled();
    static bool isWXAppSupportApi();
    // Hands the request to the WeChat app; false when none is there.
    static bool sendReq(const SendMessageRequest& request);
    static std::vector<SendMessageRequest> sentRequests();

    // The stand-in plays an installed, current WeChat app unless told otherwise.
    static void setAppInstalled(bool installed);
    static void setAppSupportsApi(bool supports);
    // Forgets the requests and plays an installed, current app again.
    static void reset();
};

} // namespace kits
