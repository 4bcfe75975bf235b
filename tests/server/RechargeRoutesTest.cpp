// The demo server's recharge calls: a store receipt's transactions are credited once,
// to one reader, with their package; a receipt with nothing new, one that went to
// another reader and an unreadable one each get their own answer; credits survive a
// restart; the payment order names the package.
#include "core/QMCipher.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Builds store receipts as Base64-encoded JSON, sends them through the service's request handler
// and judges the result by the answer code and the reader's balance. A test logs its readers in
// first, because their fields go with the calls made in their name. The balance is read back with
// a separate information call, so a credit is checked in the reader's account as well as in the
// recharge answer. What was credited lives in the fixture's service and is carried over when it is
// opened again.
std::string receipt(const std::vector<std::pair<std::string, std::string>>& purchases)
{
    json inApp = json::array();
    for (const auto& [id, product] : purchases)
        inApp.push_back({{"transaction_id", id}, {"product_id", product}, {"quantity", 1}, {"purchase_date", 1}});
    return QMBase64Encode(json{{"bundle_id", "folvane"}, {"in_app", inApp}}.dump());
}

class RechargeRoutesTest : public test::DemoServiceTest {
protected:
    server::Envelope verify(const Fields& reader, const std::string& receiptData)
    {
        return service->handle("recharge/verify_recharge", with(reader, {{"receipt_data", receiptData}}));
    }
    // A missing rest_qmb gives an empty string, on which the std::stoll in the tests throws, so a
    // lost field fails the test instead of counting as zero.
    std::string balance(const Fields& reader)
    {
        return service->handle("reader/get_my_info", reader).data["prop_info"].value("rest_qmb", "");
    }
};

TEST_F(RechargeRoutesTest, EachTransactionIsCreditedOnceToOneReader)
{
    const Fields a = login("device-a");
    const Fields b = login("device-b");
    // Amounts are checked as differences from this reading, so the tests do not depend on what a
    // new reader starts with.
    const long long start = std::stoll(balance(a));

    server::Envelope reply = verify(a, receipt({{"t1", "first0"}}));
    ASSERT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
    EXPECT_EQ(reply.data["prop_info"]["rest_qmb"], std::to_string(start + 600)) << "the answer is the reader's new information";
    EXPECT_EQ(balance(a), std::to_string(start + 600));

    // The same receipt again: nothing new.
    reply = verify(a, receipt({{"t1", "first0"}}));
    EXPECT_EQ(reply.code, "330003");
    EXPECT_FALSE(reply.tip.empty());
    // A receipt that also holds a new purchase credits only that one (3000 + 300 bonus).
    reply = verify(a, receipt({{"t1", "first0"}, {"t2", "second1"}}));
    ASSERT_EQ(reply.code, kResultCodeSuccess);
    // t1 adds nothing the second time, so the sum is 600 + 3300 = 3900 above the start.
    EXPECT_EQ(balance(a), std::to_string(start + 600 + 3300));

    // Another reader with a receipt that went wholly to the first: never credited.
    reply = verify(b, receipt({{"t1", "first0"}, {"t2", "second1"}}));
    EXPECT_EQ(reply.code, "330008");
    EXPECT_FALSE(reply.tip.empty());
    EXPECT_EQ(balance(b), std::to_string(start));

    // A restart keeps what was credited.
    open();
    // The fields from before the restart are used again, so the login has to survive it too: a
    // forgotten login would answer 200100. The receipt holds t2 alone, which shows that purchases
    // are remembered by transaction and not by whole receipt.
    EXPECT_EQ(verify(a, receipt({{"t2", "second1"}})).code, "330003");
    EXPECT_EQ(balance(a), std::to_string(start + 600 + 3300));
}

TEST_F(RechargeRoutesTest, AnUnreadableReceiptGetsAnotherCode)
{
    const Fields a = login("device-a");
    const std::string before = balance(a);
    // Each entry fails for a different reason: empty text, text that is not Base64, JSON that is
    // not an object, an in_app that is no array, an unknown product, and an empty transaction id
    // beside a known product.
    for (const std::string& bad : {std::string(), std::string("not base64 at all!"), QMBase64Encode("[1,2]"),
                                   QMBase64Encode("{\"in_app\": 3}"), receipt({{"t9", "unknown9"}}),
                                   receipt({{"", "first0"}})}) {
        const server::Envelope reply = verify(a, bad);
        EXPECT_NE(reply.code, kResultCodeSuccess) << bad;
        EXPECT_NE(reply.code, "330003") << bad;
        EXPECT_NE(reply.code, "330008") << bad;
        EXPECT_FALSE(reply.tip.empty());
    }
    // One comparison after the loop is enough, since a credit from any of the six receipts would
    // still show here.
    EXPECT_EQ(balance(a), before);
    // The receipt itself is good and t1 is unused in this test, so only the missing login can
    // explain the refusal.
    EXPECT_EQ(service->handle("recharge/verify_recharge", {{"receipt_data", receipt({{"t1", "first0"}})}}).code, "200100")
        << "a call without a login credits nobody";
}

TEST_F(RechargeRoutesTest, TheAlipayOrderNamesThePackage)
{
    const Fields a = login("device-a");
    const server::Envelope reply = service->handle("recharge/alipay_order", with(a, {{"product_id", "third2"}}));
    ASSERT_EQ(reply.code, kResultCodeSuccess);
    ASSERT_TRUE(reply.data.is_string());
    const std::string order = reply.data.get<std::string>();
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(order.rfind("partner=\"", 0), 0u) << order;
    EXPECT_NE(order.find("&total_fee=\"68.00\""), std::string::npos) << order;
    EXPECT_NE(service->handle("recharge/alipay_order", with(a, {{"product_id", "nope"}})).code, kResultCodeSuccess);
}

TEST_F(RechargeRoutesTest, TheCouponListIsTheTableThatVerificationCredits)
{
    const Fields a = login("device-a");
    const server::Envelope reply = service->handle("recharge/get_recharge_coupon_list", a);
    ASSERT_EQ(reply.code, kResultCodeSuccess);
    const json list = reply.data["recharge_coupon_list"];
    ASSERT_TRUE(list.is_array());
    // This must stop the test on failure, because the loop and the purchase below index the list
    // without checking its length.
    ASSERT_EQ(list.size(), 6u);
    const std::vector<std::string> ids = {"first0", "second1", "third2", "forth3", "fifth4", "sixth5"};
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(list[i]["product_id"], ids[i]);
        for (const char* key : {"rmb", "qmb", "bonus_qmb", "bonus_yp", "bonus_recommend"})
            EXPECT_TRUE(list[i][key].is_string()) << key;
    }
    // Buying the second package credits what its tile says: qmb and bonus.
    const long long start = std::stoll(balance(a));
    ASSERT_EQ(verify(a, receipt({{"t1", "second1"}})).code, kResultCodeSuccess);
    // The expected credit comes from the list's own second entry, so a price table that differs
    // from the one used for verification fails here. With the figures of the first test this is
    // 3000 + 300.
    EXPECT_EQ(std::stoll(balance(a)),
              start + std::stoll(list[1]["qmb"].get<std::string>()) + std::stoll(list[1]["bonus_qmb"].get<std::string>()));
}

TEST_F(RechargeRoutesTest, TheRecordsListTheReadersOwnRechargesNewestFirst)
{
    const Fields a = login("device-a");
    const Fields b = login("device-b");
    // The check inside is an EXPECT because the lambda returns a value, and a failing ASSERT
    // leaves with a plain return.
    auto records = [&](const Fields& reader) {
        const server::Envelope reply = service->handle("recharge/get_recharge_record_list", reader);
        EXPECT_EQ(reply.code, kResultCodeSuccess);
        return reply.data["recharge_record_list"];
    };
    EXPECT_TRUE(records(a).empty());

    ASSERT_EQ(verify(a, receipt({{"t1", "first0"}})).code, kResultCodeSuccess);
    // Moving the fixture's clock an hour gives the two recharges different times, which the order
    // and ctime checks below need.
    now += 3600;
    // Only t2 is new here, so t1 keeps its first record and time, and the list ends with two
    // records, not three.
    ASSERT_EQ(verify(a, receipt({{"t1", "first0"}, {"t2", "third2"}})).code, kResultCodeSuccess);
    ASSERT_EQ(verify(b, receipt({{"t3", "second1"}})).code, kResultCodeSuccess);

    const json list = records(a);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["recharge_id"], "t2");
    EXPECT_EQ(list[0]["qmb"], "6800");
    EXPECT_EQ(list[0]["bonus_qmb"], "1000");
    EXPECT_EQ(list[0]["rmb"], "68");
    EXPECT_EQ(list[0]["recharge_type"], "1");
    EXPECT_EQ(list[1]["recharge_id"], "t1");
    EXPECT_EQ(list[0]["ctime"].get<std::string>().size(), std::string("2026-01-01 00:00:00").size());
    // The times have a fixed width with the year first, so comparing them as text compares them as
    // times.
    EXPECT_GT(list[0]["ctime"].get<std::string>(), list[1]["ctime"].get<std::string>());
    EXPECT_EQ(records(b).size(), 1u);
    EXPECT_EQ(service->handle("recharge/get_recharge_record_list", {}).code, "200100");
}

} // namespace
