/*
 * Answers payments from memory: payOrder records the order and queues the preset result on the
 * main queue, while the two link methods parse the URL and call back before they return. The
 * preset result and the paid orders live in one function-local static, which has no lock, so each
 * public method checks for the main queue before touching it.
 */
#include "platform/kits/AlipayKit.h"

#include "platform/foundation/Dispatch.h"
#include "platform/kits/ReturnLink.h"

namespace kits {

namespace {

struct AlipayState {
    std::string resultStatus = "6001";
    std::string memo;
    std::vector<AlipayKit::PaidOrder> paid;
};

AlipayState& alipayState()
{
    static AlipayState value;
    return value;
}

nlohmann::json resultOfLink(std::string_view url)
{
    const auto link = ReturnLink::parse(url);
    nlohmann::json result = {{"resultStatus", ""}, {"memo", ""}};
    // A link that does not parse gives the same answer as one lacking both keys: two empty texts.
    if (!link) return result;
    result["resultStatus"] = link->value("resultStatus").value_or("");
    result["memo"] = link->value("memo").value_or("");
    return result;
}

} // namespace

AlipayKit& AlipayKit::defaultService()
{
    kMainQueue.check();
    static AlipayKit service;
    return service;
}

void AlipayKit::payOrder(std::string_view order, std::string_view fromScheme, Callback callback)
{
    kMainQueue.check();
    alipayState().paid.push_back({std::string(order), std::string(fromScheme)});
    // Built now and captured by value, so a setPayResult or reset made before the callback runs
    // does not change this payment's answer.
    nlohmann::json result = {{"resultStatus", alipayState().resultStatus}, {"memo", alipayState().memo}};
    if (!callback) return;
    ns::DispatchQueue::main()->async([callback = std::move(callback), result] { callback(result); });
}

void AlipayKit::processOrderWithPaymentResult(std::string_view url, Callback standbyCallback)
{
    kMainQueue.check();
    if (standbyCallback) standbyCallback(resultOfLink(url));
}

void AlipayKit::processAuthResult(std::string_view url, Callback standbyCallback)
{
    kMainQueue.check();
    if (standbyCallback) standbyCallback(resultOfLink(url));
}

void AlipayKit::setPayResult(std::string resultStatus, std::string memo)
{
    kMainQueue.check();
    alipayState().resultStatus = std::move(resultStatus);
    alipayState().memo = std::move(memo);
}

std::vector<AlipayKit::PaidOrder> AlipayKit::paidOrders()
{
    kMainQueue.check();
    return alipayState().paid;
}

void AlipayKit::reset()
{
    kMainQueue.check();
    // Assigning a fresh state also brings the preset status back to "6001".
    alipayState() = AlipayState();
}

} // namespace kits
