#pragma once
// The request format that both request clients share: the address of a path, the
// common parameters each client adds, the form body and the answers accepted as
// such. Reads the bundle version and the device idiom, so main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/net/HTTPRequest.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

class QMRequestFormat {
public:
    static constexpr std::string_view kAppVersionKey = "app_version";
    static constexpr std::string_view kDeviceKey = "device";
    static constexpr std::string_view kDeviceTablet = "iPad";
    static constexpr std::string_view kAccountKey = "account";
    static constexpr std::string_view kLoginTokenKey = "login_token";
    static constexpr std::string_view kUUIDKey = "uuid";
    static constexpr std::string_view kChannelKey = "channel";

    static constexpr std::array<std::string_view, 5> kAcceptableContentTypes = {
        "application/json", "text/json", "text/javascript", "text/plain", "text/html",
    };

    // kServerBaseURL + "/" + path ("reader/get_my_info").
    static std::string urlForPath(std::string_view path);

    // The caller's parameters with "app_version" and, on a tablet, "device" = "iPad"
    // written over them (the callback client).
    static nlohmann::json callbackParameters(const nlohmann::json& parameters);
    // The same, with "account" and "login_token" when non-empty under the caller's
    // parameters (the caller's value wins).
    static nlohmann::json callbackParameters(std::string_view account, std::string_view loginToken,
                                             const nlohmann::json& parameters);

    // "account" and "login_token" when non-empty, "app_version", "device" on a tablet,
    // then the caller's parameters laid over them: the caller's value wins (the signal
    // client).
    static nlohmann::json signalParameters(std::string_view account, std::string_view loginToken,
                                           const nlohmann::json& parameters);

    // Every value of `parameters` as text: texts as they are, other values through
    // QMSafeString (numbers in decimal, null as ""). Anything but an object gives no
    // parameters.
    static nlohmann::json textParameters(const nlohmann::json& parameters);

    // The parameters as the ordered text fields the HTTP client sends (name order).
    static net::FormFields formFields(const nlohmann::json& parameters);
    // The media types an answer of the book server may have, for the HTTP request.
    static std::vector<std::string> acceptableContentTypes();
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMRequestFormat"};
};
