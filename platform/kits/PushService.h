#pragma once
// The push-notification service stand-in: registration for remote notifications, the
// device token, the set-up with app key and channel, the tags and alias under which
// the service addresses this device, and delivery of a payload to the app's handler
// as the service would deliver it. Nothing leaves the machine; what the app told the
// service is kept so that tests and the demo can read it back. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kits {

class PushService {
public:
    // The service's notifications on the default notification centre.
    static constexpr const char* kNetworkDidSetupNotification = "kJPFNetworkDidSetupNotification";
    static constexpr const char* kNetworkDidCloseNotification = "kJPFNetworkDidCloseNotification";
    static constexpr const char* kNetworkDidRegisterNotification = "kJPFNetworkDidRegisterNotification";
    static constexpr const char* kNetworkDidLoginNotification = "kJPFNetworkDidLoginNotification";
    static constexpr const char* kNetworkDidReceiveMessageNotification = "kJPFNetworkDidReceiveMessageNotification";
    static constexpr const char* kServiceErrorNotification = "kJPFServiceErrorNotification";

    // Notification kinds of registerForRemoteNotificationTypes.
    static constexpr unsigned kTypeBadge = 1;
    static constexpr unsigned kTypeSound = 2;
    static constexpr unsigned kTypeAlert = 4;

    struct Setup {
        nlohmann::json launchOptions;
        std::string appKey; // a secret of the app: never printed
        std::string channel;
        bool production = false;
    };

    // Receives a remote notification's payload.
    using Handler = std::function<void(const nlohmann::json& payload)>;

    static void registerForRemoteNotificationTypes(unsigned types);
    static std::optional<unsigned> registeredTypes();
    static void setupWithOption(const nlohmann::json& launchOptions, std::string_view appKey,
                                std::string_view channel, bool production);
    static std::optional<Setup> setup();
    static void registerDeviceToken(std::string_view deviceToken);
    static std::optional<std::string> deviceToken();
    // Replaces the tags and the alias; `callback`, when given, gets 0 (success).
    static void setTags(const std::set<std::string>& tags, std::string_view alias,
                        const std::function<void(int code)>& callback = {});
    static std::set<std::string> tags();
    static std::optional<std::string> alias();
    // The app hands every payload it received here; the payloads are kept in order.
    static void handleRemoteNotification(const nlohmann::json& payload);
    static std::vector<nlohmann::json> handledPayloads();

    // The app's handler for remote notifications (its application delegate's entry).
    static void setRemoteNotificationHandler(Handler handler);
    // Delivers `payload` to the app's handler as the service would; NO when no handler
    // is set (the payload is then dropped).
    static bool deliverRemoteNotification(const nlohmann::json& payload);
    // Delivers a custom (in-app) message: posts kNetworkDidReceiveMessageNotification
    // with the message as user information.
    static void deliverCustomMessage(const nlohmann::json& message);

    // Forgets everything (tests).
    static void reset();
private:
    static constexpr ns::MainQueueChecker kMainQueue{"PushService"};
};

} // namespace kits
