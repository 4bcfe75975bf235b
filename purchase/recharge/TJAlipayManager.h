#pragma once
// The app's thin layer over the payment kit: pays a server-signed order, returning to
// the app under the scheme "FolivoAlipay", and reads the result links the payment app
// opens the app with. Each call forwards one result dictionary ({"resultStatus",
// "memo"}); what a status means is the caller's decision. Stateless; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class TJAlipayManager {
public:
    using Callback = std::function<void(const nlohmann::json& result)>;

    static constexpr const char* kScheme = "FolivoAlipay";
    static constexpr const char* kSafepayHost = "safepay";
    static constexpr const char* kPlatformapiHost = "platformapi";

    TJAlipayManager() = delete;

    static void alipayOrder(std::string_view order, Callback callback);
    // A link whose host is "safepay" or "platformapi" goes to the kit, whose result
    // reaches `callback`; any other link: nothing.
    static void alipayOrderResultURL(std::string_view url, Callback callback);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJAlipayManager"};
};
