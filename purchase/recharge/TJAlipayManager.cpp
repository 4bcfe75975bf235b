/*
 * Hands orders and returning result links to the payment kit, and the kit's results to the
 * caller's callback.
 */
#include "purchase/recharge/TJAlipayManager.h"

#include "platform/foundation/RunLoop.h"
#include "platform/kits/AlipayKit.h"
#include "platform/kits/ReturnLink.h"

void TJAlipayManager::alipayOrder(std::string_view order, Callback callback)
{
    kMainQueue.check();
    kits::AlipayKit::defaultService().payOrder(order, kScheme, [callback = std::move(callback)](const nlohmann::json& result) {
        // An empty callback is allowed here: the order is still paid and its result dropped.
        if (callback) callback(result);
    });
}

void TJAlipayManager::alipayOrderResultURL(std::string_view url, Callback callback)
{
    kMainQueue.check();
    const auto link = kits::ReturnLink::parse(url);
    // Here a missing callback stops the work: the link does not reach the kit.
    if (!link || !callback) return;
    if (link->host == kSafepayHost) {
        kits::AlipayKit::defaultService().processOrderWithPaymentResult(url, std::move(callback));
    } else if (link->host == kPlatformapiHost) {
        kits::AlipayKit::defaultService().processAuthResult(url, std::move(callback));
    }
}
