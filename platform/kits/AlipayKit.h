#pragma once
// The payment kit stand-in: pays a server-signed order and reads the result links the
// payment app returns with. Nothing leaves the machine: paying answers the result a
// test (or the demo) set, {"resultStatus", "memo"}; a result link carries the same two
// keys in its query ("<scheme>://safepay/?resultStatus=9000&memo=..."). The orders paid
// are kept in order so that tests can read them back. Main queue only; callbacks come
// on the main run loop (paying) or at once (links).
#include "platform/foundation/MainQueueChecker.h"
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kits {

class AlipayKit {
public:
    using Callback = std::function<void(const nlohmann::json& result)>;

    struct PaidOrder {
        std::string order;
        std::string scheme;
    };

    static AlipayKit& defaultService();

    void payOrder(std::string_view order, std::string_view fromScheme, Callback callback);
    // The result of a link whose host is "safepay" / "platformapi"; `callback` gets
    // {"resultStatus", "memo"} read from the link (empty texts for missing keys).
    void processOrderWithPaymentResult(std::string_view url, Callback standbyCallback);
    void processAuthResult(std::string_view url, Callback standbyCallback);

    // ---- set by tests and the demo.
    // What the next payments answer (until set again); "6001" (cancelled) at first.
    static void setPayResult(std::string resultStatus, std::string memo);
    static std::vector<PaidOrder> paidOrders();
    static void reset();
private:
    static constexpr ns::MainQueueChecker kMainQueue{"AlipayKit"};
};

} // namespace kits
