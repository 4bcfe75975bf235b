// The personal centre's calls of the demo server: the version the server offers
// ("setting/get_version"), gift codes ("reader/use_gift_code": each demo code grants
// currency and tickets once per reader, the code kept as used in the same save of the
// reader's wallet as the grant; codes used earlier, when they were kept in
// "gift_codes.json" under the server's data folder, stay used) and the plain pages of
// the settings screen ("setting/view_about", "setting/view_guide").
#include "server/DemoRoutes.h"

#include "core/QMEnvelope.h"

#include "platform/foundation/Sandbox.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace server {

namespace {

using nlohmann::json;

constexpr const char* kGiftCodesFile = "gift_codes.json";
constexpr std::string_view kCodeBadGiftCode = "300010";
constexpr std::string_view kTipUnknownGiftCode = "兑换码无效";
constexpr std::string_view kTipUsedGiftCode = "您已使用过该兑换码";

struct GiftGrant {
    int64_t qmb = 0;
    int64_t yp = 0;
    int64_t recommend = 0;
};

// The codes each reader used while they were kept in a file of their own; they stay
// used. New uses are kept with the reader's wallet. Read once, never changed.
class GiftLedger {
public:
    explicit GiftLedger(DemoService& service)
    {
        const auto text = ns::readFile(service.dataDirectory() / kGiftCodesFile);
        if (!text) return;
        const json stored = json::parse(*text, nullptr, false);
        if (!stored.is_object()) return;
        for (const auto& [reader, codes] : stored.items()) {
            if (!codes.is_array()) continue;
            for (const auto& code : codes)
                if (code.is_string()) used_[reader].insert(code.get<std::string>());
        }
    }

    bool used(const std::string& readerId, const std::string& code) const
    {
        const auto found = used_.find(readerId);
        return found != used_.end() && found->second.count(code) != 0;
    }

private:
    std::map<std::string, std::set<std::string>> used_;
};

const std::map<std::string, GiftGrant>& demoGiftCodes()
{
    static const std::map<std::string, GiftGrant> codes = {
        {std::string(kDemoGiftCode), {100, 0, 2}},
        {"YUEPIAO3", {0, 3, 0}},
    };
    return codes;
}

Envelope getVersion(DemoService&, const DemoService::Call&)
{
    return Envelope::success({{"ios_version", std::string(kDemoIosVersion)}});
}

Envelope useGiftCode(DemoService& service, const DemoService::Call& call)
{
    const std::string code = call.field("gift_code");
    const auto grant = demoGiftCodes().find(code);
    if (grant == demoGiftCodes().end()) return Envelope::failure(kCodeBadGiftCode, kTipUnknownGiftCode);
    const std::string& readerId = call.reader->readerId;
    if (service.areaState<GiftLedger>().used(readerId, code)) return Envelope::failure(kCodeBadGiftCode, kTipUsedGiftCode);
    const GiftGrant gift = grant->second;
    Envelope answer = changeWallet(service, readerId, [&](DemoWallet& wallet) {
        // Used up in the same save that credits it: never one without the other.
        if (!wallet.grants.insert("gift:" + code).second) return Envelope::failure(kCodeBadGiftCode, kTipUsedGiftCode);
        wallet.balance += gift.qmb;
        wallet.monthTickets += gift.yp;
        wallet.recommendTickets += gift.recommend;
        return Envelope::success(json::object());
    });
    if (answer.code != kResultCodeSuccess) return answer;
    json data = service.readerData(*call.reader);
    data["gift_info"] = {{"user_bonus_qmb", std::to_string(gift.qmb)},
                         {"user_bonus_yp", std::to_string(gift.yp)},
                         {"user_bonus_recommend", std::to_string(gift.recommend)}};
    return Envelope::success(std::move(data));
}

std::string page(const char* title, const char* body)
{
    return std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title + "</title></head><body><h1>"
           + title + "</h1>" + body + "</body></html>";
}

std::string aboutPage(const DemoService&)
{
    return page("关于青芒书舍", "<p>青芒书舍：连载小说阅读。书架、阅读、间贴与书评，都在这里。</p>"
                                "<p>书库收录历代诗词、格言与经典，由青芒书舍的编辑选编校对，陪你读好每一页。</p>");
}

std::string guidePage(const DemoService&)
{
    return page("用户须知", "<p>1、请文明发言，勿发布违法或侵权的内容。</p>"
                            "<p>2、青芒币、月票与推荐票仅限本账户使用，不可转让。</p>");
}

} // namespace

std::vector<DemoService::Route> accountRoutes()
{
    return {
        {"setting/get_version", DemoService::Login::NotNeeded, getVersion},
        {"reader/use_gift_code", DemoService::Login::Required, useGiftCode},
    };
}

std::vector<DemoService::Page> accountPages()
{
    return {
        {"setting/view_about", "text/html; charset=utf-8", aboutPage},
        {"setting/view_guide", "text/html; charset=utf-8", guidePage},
    };
}

} // namespace server
