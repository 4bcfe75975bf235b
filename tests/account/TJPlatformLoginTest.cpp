// Logging in through QQ and WeChat: the outcomes QQ reports, and WeChat's code
// exchanged at the token address for the open id, with the state of each request
// checked on its return.
#include "core/QMConfig.h"
#include "core/QMKitKeys.h"
#include "platform/foundation/Sandbox.h"
#include "tests/account/ShareFixture.h"
#include "tests/support/FakeBookServer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using test::FakeAnswer;
using Kit = kits::WeChatShareKit;

// Written without a leading slash: the config line adds the slash itself, and the server's route
// and lookups take the bare path.
constexpr const char* kWeChatTokenPath = "sns/oauth2/access_token";

// What each login callback heard, in order.
struct Heard {
    // Comparing the whole list catches an extra or repeated callback as well as a missing one.
    std::vector<std::string> events;
    void add(std::string event) { events.push_back(std::move(event)); }
};

class TJPlatformLoginTest : public sharetest::ShareFixture {
protected:
    TJPlatformLoginTest()
    {
        // The unnamed stream closes at the end of this statement, so the file is complete on disk
        // before load reads it.
        std::ofstream(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName)
            << "wechat_token_url = " << server.baseURL() << "/" << kWeChatTokenPath << "\n";
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        // The open id is made from the code received, so the code "late" gives "open-late" and a
        // test can tell which code was exchanged.
        server.route(kWeChatTokenPath, [](const test::FakeRequest& request) {
            return FakeAnswer::raw(nlohmann::json{{"access_token", "t"}, {"openid", "open-" + request.field("code")}}.dump())
                .withContentType("application/json");
        });
    }
    ~TJPlatformLoginTest() override
    {
        // Comes first so that requests under way finish while the server, a member destroyed after
        // this body, can still answer.
        settleRequests();
        auto& weChat = TJWeChatShareLogin::shareInstance();
        // The shared instance outlives the test, while its callbacks refer to a Heard on the
        // test's stack; left set, a later response would write to an object that is gone.
        weChat.login = nullptr;
        weChat.loginError = nullptr;
        // Loading again without the file keeps this server's address from reaching the next test.
        std::filesystem::remove(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName);
        (void)QMConfig::load();
    }

    // Both callbacks hold heard by reference, so it must live until the answers are in. The copied
    // who is put before each event, which tells two overlapping requests apart.
    void weChatLogin(Heard& heard, const std::string& who = "")
    {
        TJWeChatShareLogin::shareInstance().tj_WeChatLogin([&heard, who](const std::string& openId) { heard.add(who + "login " + openId); },
                                                           [&heard, who] { heard.add(who + "error"); });
    }
    // Lets the return links and the exchanges come back.
    void answersReturn() { settleRequests(); runUntilIdle(); settleRequests(); }

    test::FakeBookServer server;
};

TEST_F(TJPlatformLoginTest, QQReportsEachOutcomeToItsCallback)
{
    using Answer = kits::QQKit::LoginAnswer;
    struct Case {
        Answer answer;
        std::string openId;
        std::string heard;
    };
    // A grant with an empty open id counts as a plain failure. Only a cancel passes true to the
    // error callback, and a missing network goes to the third callback instead of the error one.
    const std::vector<Case> cases = {
        {Answer::Granted, "qq-open-1", "login qq-open-1"},
        {Answer::Granted, "", "error NO"}, // no reader to send on
        {Answer::NoToken, "qq-open-1", "error NO"},
        {Answer::Cancelled, "", "error YES"},
        {Answer::Failed, "", "error NO"},
        {Answer::NoNetwork, "", "no network"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard + " " + c.openId);
        kits::QQKit::setLoginAnswer(c.answer, c.openId);
        Heard heard;
        auto qq = TJQQShareLogin::create();
        qq->tj_QQGetPermissionDidLogin([&](const std::string& openId) { heard.add("login " + openId); },
                                       [&](bool cancelled) { heard.add(cancelled ? "error YES" : "error NO"); },
                                       [&] { heard.add("no network"); });
        // The outcome must not be reported from inside the call itself; it comes with the return.
        EXPECT_TRUE(heard.events.empty());
        answersReturn();
        EXPECT_EQ(heard.events, std::vector<std::string>{c.heard});
        ASSERT_TRUE(qq->tencentOAuth);
        EXPECT_EQ(qq->tencentOAuth->permissions(),
                  (std::vector<std::string>{"get_user_info", "get_simple_userinfo", "add_share"}));
    }
    // Callbacks left unset: the outcome is dropped quietly.
    kits::QQKit::setLoginAnswer(Answer::Cancelled);
    auto quiet = TJQQShareLogin::create();
    // Calling an empty std::function throws, so getting through answersReturn without an exception
    // is the whole check.
    quiet->tj_QQGetPermissionDidLogin({}, {}, {});
    answersReturn();
}

TEST_F(TJPlatformLoginTest, WeChatExchangesTheCodeAtTheTokenAddressForTheOpenId)
{
    Heard heard;
    weChatLogin(heard);
    // The request is recorded as soon as the login is asked for, before any answer; the assertion
    // also guards the indexing below.
    ASSERT_EQ(Kit::sentAuthRequests().size(), 1u);
    EXPECT_EQ(Kit::sentAuthRequests()[0].scope, "snsapi_userinfo");
    // The state differs from one request to the next, so only its length can be checked here.
    EXPECT_GE(Kit::sentAuthRequests()[0].state.size(), 16u);
    answersReturn();
    EXPECT_EQ(heard.events, std::vector<std::string>{"login open-wechat-demo-code"});
    const auto exchange = server.lastRequestTo(kWeChatTokenPath);
    ASSERT_TRUE(exchange);
    EXPECT_EQ(exchange->method, "GET");
    EXPECT_EQ(exchange->field("appid"), kWeChatAppID());
    EXPECT_EQ(exchange->field("secret"), kWeChatAppSecret());
    EXPECT_EQ(exchange->field("code"), "wechat-demo-code");
    EXPECT_EQ(exchange->field("grant_type"), "authorization_code");

    // Each request has a state of its own.
    weChatLogin(heard);
    answersReturn();
    ASSERT_EQ(Kit::sentAuthRequests().size(), 2u);
    // Equal states would let the return of one request pass for the answer to another.
    EXPECT_NE(Kit::sentAuthRequests()[0].state, Kit::sentAuthRequests()[1].state);
    EXPECT_EQ(heard.events.size(), 2u);
}

TEST_F(TJPlatformLoginTest, WeChatRefusalsAndAnswersWithoutAReaderEndInTheErrorCallback)
{
    struct Case {
        const char* name;
        int errCode;
        std::optional<FakeAnswer> token; // the token address's answer; none: not asked
    };
    // A non-zero errCode ends the login before the token address is asked. With errCode 0 the code
    // is exchanged, and an answer without a usable text open id must still end in one error.
    const std::vector<Case> cases = {
        {"cancelled", -2, std::nullopt},
        {"refused", -4, std::nullopt},
        {"WeChat's error answer", 0, FakeAnswer::raw(R"({"errcode":40029,"errmsg":"invalid code"})")},
        {"an empty open id", 0, FakeAnswer::raw(R"({"access_token":"t","openid":""})")},
        {"an open id that is no text", 0, FakeAnswer::raw(R"({"openid":12})")},
        {"not JSON", 0, FakeAnswer::raw("<html>busy</html>")},
        {"a JSON array", 0, FakeAnswer::raw("[1]")},
        {"a server error", 0, FakeAnswer::raw("").withStatus(500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no state given, the return carries the one the request was sent with, so it passes
        // the state check and the case turns on errCode and the token answer.
        Kit::setAuthAnswer({c.errCode, "c1", std::nullopt});
        // The two refusals run before any route is replaced, so an exchange made by mistake would
        // get the fixture's good answer and show up as a login.
        if (c.token) server.route(kWeChatTokenPath, *c.token);
        server.clearRequests();
        Heard heard;
        weChatLogin(heard);
        answersReturn();
        EXPECT_EQ(heard.events, std::vector<std::string>{"error"});
        EXPECT_EQ(server.requestCount(kWeChatTokenPath), c.token ? 1u : 0u);
    }
}

TEST_F(TJPlatformLoginTest, AForgedOrStaleReturnIsDroppedAndOnlyTheLatestRequestHearsTheAnswer)
{
    // A return with a state this app never sent: nothing happens, nothing is exchanged.
    Heard heard;
    // The third value replaces the state in the return; the code itself would be exchanged
    // successfully if the state were not compared.
    Kit::setAuthAnswer({0, "forged-code", std::string("not-our-state")});
    weChatLogin(heard);
    answersReturn();
    EXPECT_TRUE(heard.events.empty());
    EXPECT_EQ(server.requestCount(kWeChatTokenPath), 0u);
    // Nor does a return read a second time.
    Kit::setAuthAnswer({});
    weChatLogin(heard);
    answersReturn();
    ASSERT_EQ(openedLinks.size(), 2u);
    // Replays the link just handled. Its state was right the first time, so the single login
    // expected below shows that a state is good for one return.
    kits::ReturnLink::openLater(openedLinks.back());
    answersReturn();
    EXPECT_EQ(heard.events, std::vector<std::string>{"login open-wechat-demo-code"});

    // Two screens ask one after the other: the first one's return is stale by the time it
    // comes, the second's reaches the second screen only.
    Heard first;
    Heard second;
    // Both requests go out before either return is read, so the second state has replaced the
    // first when the first return arrives.
    weChatLogin(first, "first ");
    weChatLogin(second, "second ");
    answersReturn();
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(second.events, std::vector<std::string>{"second login open-wechat-demo-code"});
    // One exchange for the login before the replay and one for the second screen; the forged,
    // replayed and stale returns add none.
    EXPECT_EQ(server.requestCount(kWeChatTokenPath), 2u);
}

TEST_F(TJPlatformLoginTest, WithoutACurrentWeChatAppNoLoginStartsAndTheSecretNeverShows)
{
    Heard earlier;
    weChatLogin(earlier, "earlier ");
    answersReturn();
    Kit::setAppSupportsApi(false);
    Heard heard;
    weChatLogin(heard);
    EXPECT_TRUE(dismissAlert(TJWeChatShareLogin::kTooOldMessage));
    // API support is still off here, so the message expected next also shows that a missing app is
    // reported ahead of an outdated one.
    Kit::setAppInstalled(false);
    weChatLogin(heard);
    EXPECT_TRUE(dismissAlert(TJWeChatShareLogin::kNotInstalledMessage));
    // The one request is the earlier login's; neither refused attempt reached the kit.
    EXPECT_EQ(Kit::sentAuthRequests().size(), 1u);
    // The callbacks of the earlier request stay: a late response still reaches them.
    Kit::setAppInstalled(true);
    Kit::setAppSupportsApi(true);
    // Capturing starts before the exchange because that request carries the app secret, so
    // anything printed along the way is searched for it.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Hands over a code directly, without a return link or state, so the answer goes to whichever
    // callbacks are set.
    TJWeChatShareLogin::shareInstance().tj_WeChatGetUsersInfoWithCode(std::string("late"));
    answersReturn();
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_TRUE(heard.events.empty());
    EXPECT_EQ(earlier.events, (std::vector<std::string>{"earlier login open-wechat-demo-code", "earlier login open-late"}));
    EXPECT_EQ(output.find(kWeChatAppSecret()), std::string::npos);
}

} // namespace
