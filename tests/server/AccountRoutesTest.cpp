// The personal centre's calls of the demo server: the version offered, gift codes
// (each demo code once per reader, across restarts) and the two plain pages.
#include "platform/foundation/Sandbox.h"
#include "server/DemoRoutes.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

namespace {

using server::Envelope;

// Calls the demo service directly through handle() and page() and checks the reply envelopes for
// the version, the gift codes and the two HTML pages. The gift-code tests share state through the
// service's data directory: open() stands for a restart, after which a login with the same device
// name must lead back to the same reader. Refusals are judged by code and tip, grants also by the
// balances in the reader's profile.
class AccountRoutesTest : public test::DemoServiceTest {};

TEST_F(AccountRoutesTest, TheVersionOfferedIsTheAppsOwnWithoutALogin)
{
    const Envelope reply = service->handle("setting/get_version", {});
    ASSERT_EQ(reply.code, kResultCodeSuccess);
    EXPECT_EQ(reply.data.value("ios_version", ""), server::kDemoIosVersion);
}

TEST_F(AccountRoutesTest, AGiftCodeGrantsItsBonusOncePerReaderAcrossRestarts)
{
    const auto first = login("dev-gift-1");
    const Envelope granted = service->handle("reader/use_gift_code", with(first, {{"gift_code", std::string(server::kDemoGiftCode)}}));
    // Stops the test here on a refusal, as the lines below index into a const answer, where a
    // missing key is undefined.
    ASSERT_EQ(granted.code, kResultCodeSuccess) << granted.tip;
    const auto& gift = granted.data["gift_info"];
    // Amounts travel as strings; a JSON number here would make value() throw instead of comparing.
    EXPECT_EQ(gift.value("user_bonus_qmb", ""), "100");
    EXPECT_EQ(gift.value("user_bonus_yp", ""), "0");
    EXPECT_EQ(gift.value("user_bonus_recommend", ""), "2");
    // The answer is the reader's profile with the new balance.
    const auto wallet = server::DemoWallet{};
    // A default DemoWallet holds the starting balance, so the sum fits only a reader who has spent
    // nothing yet.
    EXPECT_EQ(granted.data["prop_info"].value("rest_qmb", ""), std::to_string(wallet.balance + 100));
    EXPECT_EQ(granted.data["prop_info"].value("rest_recommend", ""), std::to_string(wallet.recommendTickets + 2));
    EXPECT_FALSE(granted.data["reader_info"].value("account", "").empty());

    // Used again, also after a restart: refused with a tip, nothing granted.
    open();
    const auto again = login("dev-gift-1");
    const Envelope refused = service->handle("reader/use_gift_code", with(again, {{"gift_code", std::string(server::kDemoGiftCode)}}));
    EXPECT_NE(refused.code, kResultCodeSuccess);
    EXPECT_FALSE(refused.tip.empty());
    const Envelope info = service->handle("reader/get_my_info", again);
    // Exact equality catches both a grant lost in the restart and a second one, which would give
    // +200.
    EXPECT_EQ(info.data["prop_info"].value("rest_qmb", ""), std::to_string(wallet.balance + 100));

    // Another reader may use the same code; an unknown code, an empty one and no login are refused.
    const auto second = login("dev-gift-2");
    EXPECT_EQ(service->handle("reader/use_gift_code", with(second, {{"gift_code", std::string(server::kDemoGiftCode)}})).code,
              kResultCodeSuccess);
    for (const char* code : {"NOPE", "", "qingmang100"}) {
        const Envelope bad = service->handle("reader/use_gift_code", with(second, {{"gift_code", code}}));
        EXPECT_NE(bad.code, kResultCodeSuccess) << code;
        EXPECT_FALSE(bad.tip.empty()) << code;
    }
    // A valid code without account fields, so the missing login alone causes 200100.
    EXPECT_EQ(service->handle("reader/use_gift_code", {{"gift_code", std::string(server::kDemoGiftCode)}}).code, "200100");
}

TEST_F(AccountRoutesTest, ACodeUsedWhenCodesWereKeptInTheirOwnFileStaysUsed)
{
    const auto first = login("dev-gift-old");
    const std::string readerId = service->handle("reader/get_my_info", first).data["reader_info"].value("reader_id", "");
    ASSERT_FALSE(readerId.empty());
    // Builds an object from reader id to an array of used codes, {"<id>": ["<code>"]}.
    const nlohmann::json used = {{readerId, {std::string(server::kDemoGiftCode)}}};
    // Must be on disk before open(), so that the service starts with it in place.
    ASSERT_TRUE(ns::writeFileAtomically(service->dataDirectory() / "gift_codes.json", used.dump()));
    open();
    const auto again = login("dev-gift-old");
    // The exact code matters: a lost login would also refuse, but with 200100.
    EXPECT_EQ(service->handle("reader/use_gift_code", with(again, {{"gift_code", std::string(server::kDemoGiftCode)}})).code, "300010");
    EXPECT_EQ(service->handle("reader/use_gift_code", with(again, {{"gift_code", "YUEPIAO3"}})).code, kResultCodeSuccess)
        << "another code is not used";
}

TEST_F(AccountRoutesTest, TheAboutPageAndTheUserNoticeArePlainPages)
{
    // One path has a leading slash and the other none; page() must find both.
    for (const auto& [path, title] : std::vector<std::pair<std::string, std::string>>{
             {"setting/view_about", "关于青芒书舍"}, {"/setting/view_guide", "用户须知"}}) {
        const auto page = service->page(path);
        ASSERT_TRUE(page) << path;
        EXPECT_NE(page->contentType.find("text/html"), std::string::npos);
        EXPECT_NE(page->body.find(title), std::string::npos) << path;
    }
}

} // namespace
