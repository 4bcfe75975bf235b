// The demo server's calls of the first start, straight through DemoService: device
// registration and silent login, the profile, the public metadata and the search
// suggestions, each checked against the login token the server issued.
#include "core/QMEnvelope.h"
#include "server/DemoService.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

using nlohmann::json;
using server::DemoLibrary;
using server::DemoService;
using server::Envelope;

namespace {

// Each search case below that finds something must match one name or author only, so a character
// shared by both books would change the expected lists.
std::shared_ptr<const DemoLibrary> twoBooks()
{
    std::vector<server::FortuneSource> sources = {
        {"s1", "春江花月", "张若虚", "1", "诗", "简介", 3001, "第一句话\n%\n第二句话\n"},
        {"s2", "秋兴八首", "杜甫", "1", "诗", "简介", 3002, "第一句话\n%\n第二句话\n"},
    };
    return std::make_shared<const DemoLibrary>(DemoLibrary::fromSources(sources, {}));
}

// Has its own set-up with a clock fixed at 1700000000, so two logins in one test happen in the
// same second. Tokens that differ between them cannot owe that to the time.
class DemoStartRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        auto readers = server::ReaderStore::open(sandbox.root() / "server", error);
        ASSERT_TRUE(readers) << error;
        service = std::make_unique<DemoService>(twoBooks(), std::move(readers), [] { return int64_t{1700000000}; });
    }

    // Picks the two login fields from a registration or login reply: the account sits inside
    // reader_info, the token beside it. The result can be passed straight on as the fields of a
    // later call.
    static DemoService::Fields tokenOf(const Envelope& reply)
    {
        return {{"account", reply.data["reader_info"].value("account", "")}, {"login_token", reply.data.value("login_token", "")}};
    }

    // Declared before the service, so it is destroyed after it: the service lets go of its store
    // before the folder's owner goes.
    test::TempSandbox sandbox;
    std::unique_ptr<DemoService> service;
};

TEST_F(DemoStartRoutesTest, RegistrationGivesTheWholeReaderRecordAndTheSilentLoginTheSameAccount)
{
    const Envelope reg = service->handle("signup/auto_reg", {{"uuid", "iPhone-A1"}, {"gender", "2"}, {"channel", "App Store"}});
    ASSERT_EQ(reg.code, kResultCodeSuccess);
    EXPECT_FALSE(reg.data.value("login_token", "").empty());
    EXPECT_FALSE(reg.data.value("user_code", "").empty());
    EXPECT_EQ(reg.data["reader_info"].value("gender", ""), "2");
    const auto first = tokenOf(reg);

    // The login sends the same device identifier but no gender, so the 2 expected below has to
    // come from the stored reader and not from the request.
    const Envelope again = service->handle("signup/auto_login", {{"uuid", "iPhone-A1"}});
    ASSERT_EQ(again.code, kResultCodeSuccess);
    EXPECT_EQ(again.data["reader_info"].value("account", ""), first.at("account"));
    EXPECT_EQ(again.data["reader_info"].value("gender", ""), "2") << "a login keeps the gender";
    const auto second = tokenOf(again);
    // A login issues a new token and ends the old one, so a reader has one working token at a
    // time, as the two calls below show.
    EXPECT_NE(second.at("login_token"), first.at("login_token"));

    EXPECT_EQ(service->handle("reader/get_my_info", second).code, kResultCodeSuccess);
    EXPECT_EQ(service->handle("reader/get_my_info", first).code, kResultCodeLoginTokenOutTime) << "the old token is gone";
}

TEST_F(DemoStartRoutesTest, UnusableDeviceIdentifiersAreRefusedWithTheDeviceCode)
{
    for (const std::string& uuid : std::vector<std::string>{"", "with space", std::string(200, 'x')}) {
        SCOPED_TRACE(uuid);
        EXPECT_EQ(service->handle("signup/auto_reg", {{"uuid", uuid}, {"gender", "1"}}).code, kResultCodeUUIDMistoken);
        EXPECT_EQ(service->handle("signup/auto_login", {{"uuid", uuid}}).code, kResultCodeUUIDMistoken);
    }
    // Neither call may leave a reader behind when it refuses the identifier; auto_login is tried
    // as well, since it too could create one.
    EXPECT_EQ(service->readers().readerCount(), 0u);
}

TEST_F(DemoStartRoutesTest, MetadataNeedsNoLogin)
{
    const Envelope meta = service->handle("meta/get_meta_data", {});
    ASSERT_EQ(meta.code, kResultCodeSuccess);
    EXPECT_TRUE(meta.data["category_list"].is_array());
    EXPECT_TRUE(meta.data["hot_key_list"].is_array());
}

TEST_F(DemoStartRoutesTest, SearchSuggestionsMatchNamesAndAuthorsForALoggedInReaderOnly)
{
    const auto account = tokenOf(service->handle("signup/auto_reg", {{"uuid", "iPhone-B2"}, {"gender", "1"}}));
    // Works on a copy of the login fields, so the key of one case does not stay for the next.
    auto ask = [&](const std::string& key) {
        auto fields = account;
        fields["key"] = key;
        return service->handle("bookcity/get_search_keys", fields);
    };
    struct Case {
        std::string key;
        json expected;
    };
    // The answer is the text that matched, not the book: part of an author's name gives the
    // author, not the title. A match may lie anywhere, as the third case is the last character of
    // its title.
    const std::vector<Case> cases = {
        {"春江", json::array({"春江花月"})},
        {"杜", json::array({"杜甫"})},
        {"首", json::array({"秋兴八首"})},
        {"没有的", json::array()},
        {"", json::array()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Envelope reply = ask(c.key);
        ASSERT_EQ(reply.code, kResultCodeSuccess);
        EXPECT_EQ(reply.data["key_list"], c.expected);
    }
    // The key would find a book here, so only the login can be the reason for the refusal. The
    // second call has a real account with a wrong token: knowing the account is not enough.
    EXPECT_EQ(service->handle("bookcity/get_search_keys", {{"key", "春"}}).code, kResultCodeLoginTokenOutTime);
    EXPECT_EQ(service->handle("bookcity/get_search_keys", {{"account", account.at("account")}, {"login_token", "forged"}, {"key", "春"}}).code,
              kResultCodeLoginTokenOutTime);
}

} // namespace
