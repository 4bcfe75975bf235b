// The recharge calls of the demo server. "recharge/verify_recharge" reads the store
// receipt the app sends (Base64 of the store stand-in's receipt JSON) and credits each
// of its transactions once, with its package's currency, to the balance the reader
// calls keep; "recharge/alipay_order" hands out an order text for a package.
#include "server/DemoRoutes.h"

#include "core/QMEnvelope.h"

#include "core/QMCipher.h"
#include "platform/foundation/UUID.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace server {

namespace {

using nlohmann::json;

// The six currency packages the store sells, by store product identifier.
struct Package {
    const char* productId;
    int64_t rmb;
    int64_t qmb;
    int64_t bonusQmb;
};
constexpr Package kPackages[] = {
    {"first0", 6, 600, 0},        {"second1", 30, 3000, 300},    {"third2", 68, 6800, 1000},
    {"forth3", 128, 12800, 2500}, {"fifth4", 198, 19800, 5000}, {"sixth5", 328, 32800, 10000},
};

const Package* package(const std::string& productId)
{
    for (const auto& p : kPackages)
        if (productId == p.productId) return &p;
    return nullptr;
}

constexpr std::string_view kCodeNothingNew = "330003";
constexpr std::string_view kTipNothingNew = "该订单已充值，请勿重复提交";
constexpr std::string_view kCodeOtherReader = "330008";
constexpr std::string_view kTipOtherReader = "该订单已为其他账号充值";
constexpr std::string_view kCodeBadReceipt = "330001";
constexpr std::string_view kTipBadReceipt = "购买凭证无法识别，请稍后重试";

// The transactions of a receipt that buy one of the packages; nothing when the receipt
// cannot be read or buys none of them.
std::optional<std::vector<RechargeItem>> receiptItems(const std::string& receiptData)
{
    const std::string bytes = QMBase64Decode(receiptData);
    const json receipt = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!receipt.is_object() || !receipt.contains("in_app") || !receipt["in_app"].is_array()) return std::nullopt;
    std::vector<RechargeItem> items;
    for (const auto& entry : receipt["in_app"]) {
        if (!entry.is_object()) continue;
        const auto id = entry.find("transaction_id");
        const auto product = entry.find("product_id");
        if (id == entry.end() || !id->is_string() || id->get<std::string>().empty() || product == entry.end() ||
            !product->is_string())
            continue;
        const Package* bought = package(product->get<std::string>());
        if (!bought) continue;
        items.push_back({id->get<std::string>(), bought->productId, bought->qmb + bought->bonusQmb});
    }
    if (items.empty()) return std::nullopt;
    return items;
}

// "recharge/verify_recharge": the reader's new information once something was credited.
Envelope verifyRecharge(DemoService& service, const DemoService::Call& call)
{
    const auto items = receiptItems(call.field("receipt_data"));
    if (!items) return Envelope::failure(kCodeBadReceipt, kTipBadReceipt);
    const RechargeOutcome outcome = creditRecharges(service, call.reader->readerId, *items);
    if (!outcome.saved) return Envelope::failure(kCodeServerError, "服务器繁忙，请稍后再试");
    if (outcome.credited > 0) return Envelope::success(service.readerData(*call.reader));
    // Nothing new: either all of it went to another reader (and never will to this
    // one), or this reader has had it.
    if (outcome.creditedBefore == 0) return Envelope::failure(kCodeOtherReader, kTipOtherReader);
    return Envelope::failure(kCodeNothingNew, kTipNothingNew);
}

// "recharge/alipay_order": an order text for one package, in the payment kit's form.
Envelope alipayOrder(DemoService&, const DemoService::Call& call)
{
    const Package* bought = package(call.field("product_id"));
    if (!bought) return Envelope::failure(kCodeNotFound, "充值套餐不存在");
    const std::string amount = std::to_string(bought->rmb) + ".00";
    std::string order;
    auto pair = [&order](const char* key, const std::string& value) {
        if (!order.empty()) order += "&";
        order += std::string(key) + "=\"" + value + "\"";
    };
    pair("partner", "2088000000000000");
    pair("seller_id", "demo@folvane.invalid");
    pair("out_trade_no", ns::UUID::make());
    pair("subject", std::to_string(bought->qmb) + "青芒币");
    pair("body", std::to_string(bought->rmb) + "元充值");
    pair("total_fee", amount);
    pair("service", "mobile.securitypay.pay");
    pair("payment_type", "1");
    pair("_input_charset", "utf-8");
    pair("it_b_pay", "30m");
    return Envelope::success(order);
}

} // namespace

std::vector<DemoService::Route> rechargeRoutes()
{
    return {
        {"recharge/verify_recharge", DemoService::Login::Required, verifyRecharge},
        {"recharge/alipay_order", DemoService::Login::Required, alipayOrder},
    };
}

} // namespace server
