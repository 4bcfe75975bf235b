// The recharge calls of the demo server. "recharge/get_recharge_coupon_list" lists the
// six currency packages; "recharge/verify_recharge" reads the store receipt the app
// sends (Base64 of the store stand-in's receipt JSON) and credits each of its
// transactions once, with its package's currency and bonus, to the balance the reader
// calls keep; "recharge/get_recharge_record_list" lists what was credited to the
// reader; "recharge/alipay_order" hands out an order text for a package.
#include "server/DemoRoutes.h"

#include "core/QMEnvelope.h"

#include "core/QMCipher.h"
#include "platform/foundation/UUID.h"
#include "server/DemoLibrary.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace server {

namespace {

using nlohmann::json;

// The six currency packages the store sells, by store product identifier: what the
// recharge centre lists and what a verified purchase credits (qmb + bonusQmb).
struct Package {
    const char* productId;
    int64_t rmb;
    int64_t qmb;
    int64_t bonusQmb;
    int64_t bonusYp;
    int64_t bonusRecommend;
};
constexpr Package kPackages[] = {
    {"first0", 6, 600, 0, 0, 0},          {"second1", 30, 3000, 300, 0, 2},     {"third2", 68, 6800, 1000, 1, 5},
    {"forth3", 128, 12800, 2500, 2, 10}, {"fifth4", 198, 19800, 5000, 3, 15}, {"sixth5", 328, 32800, 10000, 5, 30},
};
// The channel code of a store recharge in the records.
constexpr const char* kRechargeTypeAppStore = "1";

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

// "recharge/get_recharge_coupon_list": the packages, numbers as texts like every
// number the server sends.
Envelope rechargeCouponList(DemoService&, const DemoService::Call&)
{
    json list = json::array();
    for (const auto& p : kPackages)
        list.push_back({{"rmb", std::to_string(p.rmb)},
                        {"qmb", std::to_string(p.qmb)},
                        {"bonus_qmb", std::to_string(p.bonusQmb)},
                        {"bonus_yp", std::to_string(p.bonusYp)},
                        {"bonus_recommend", std::to_string(p.bonusRecommend)},
                        {"product_id", p.productId}});
    return Envelope::success(json{{"recharge_coupon_list", list}});
}

// "recharge/get_recharge_record_list": the reader's verified store recharges, newest
// first, each with its package's price and bonus and the time it was credited.
Envelope rechargeRecordList(DemoService& service, const DemoService::Call& call)
{
    const std::string& readerId = call.reader->readerId;
    json list = json::array();
    for (const auto& recharge : readerRecharges(service, readerId)) {
        const Package* bought = package(recharge.productId);
        const int64_t bonus = bought ? bought->bonusQmb : 0;
        list.push_back({{"recharge_id", recharge.transactionId},
                        {"reader_id", readerId},
                        {"recharge_type", kRechargeTypeAppStore},
                        {"rmb", std::to_string(bought ? bought->rmb : 0)},
                        {"qmb", std::to_string(bought ? bought->qmb : recharge.qmb)},
                        {"bonus_qmb", std::to_string(bonus)},
                        {"bonus_recommend", std::to_string(bought ? bought->bonusRecommend : 0)},
                        {"bonus_yp", std::to_string(bought ? bought->bonusYp : 0)},
                        {"ctime", DemoLibrary::timeText(recharge.ctime)}});
    }
    return Envelope::success(json{{"recharge_record_list", list}});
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

int64_t rechargedYuan(const DemoService& service, const std::string& readerId)
{
    int64_t yuan = 0;
    for (const auto& recharge : readerRecharges(service, readerId))
        if (const Package* bought = package(recharge.productId)) yuan += bought->rmb;
    return yuan;
}

std::vector<DemoService::Route> rechargeRoutes()
{
    return {
        {"recharge/get_recharge_coupon_list", DemoService::Login::Required, rechargeCouponList},
        {"recharge/verify_recharge", DemoService::Login::Required, verifyRecharge},
        // The app sends this path with a trailing "?"; the server sees it without.
        {"recharge/get_recharge_record_list", DemoService::Login::Required, rechargeRecordList},
        {"recharge/alipay_order", DemoService::Login::Required, alipayOrder},
    };
}

} // namespace server
