#include "core/net/QMWebInstance.h"

#include "core/app/QMNotificationNames.h"
#include "core/app/QMUUIDCenter.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMActionHold.h"
#include "core/net/TJRequestManager.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/ActionScope.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/signal/ScopedDisposable.h"
#include "tests/core/net/NetClientTest.h"

#include <gtest/gtest.h>

#include <mutex>

using nlohmann::json;
using test::FakeAnswer;
using test::RecordingAppServices;

namespace {

// What one call of the client brought: which block ran, with what, in what order
// relative to the client's toasts.
struct Outcome {
    int successes = 0;
    int failures = 0;
    bool onMainThread = true;
    json data;
    QMRequestFailure failure;
    size_t toastsBeforeFailure = 0;

    bool done() const { return successes + failures > 0; }
};

class QMWebInstanceTest : public nettest::NetClientTest {
protected:
    // Sends one POST and runs the loop until a block has run.
    Outcome post(const std::string& path, const json& parameters = json::object())
    {
        auto outcome = std::make_shared<Outcome>();
        client->asynPostWithDict(parameters, path, successBlock(outcome), failureBlock(outcome));
        runUntil([&] { return outcome->done(); });
        runUntilIdle();
        return *outcome;
    }

    QMWebInstance::Success successBlock(const std::shared_ptr<Outcome>& outcome)
    {
        return [outcome](const json& data) {
            ++outcome->successes;
            outcome->onMainThread = outcome->onMainThread && ns::RunLoop::isMainThread();
            outcome->data = data;
        };
    }
    QMWebInstance::Failure failureBlock(const std::shared_ptr<Outcome>& outcome)
    {
        return [outcome, recorder = &*app](const QMRequestFailure& failure) {
            ++outcome->failures;
            outcome->onMainThread = outcome->onMainThread && ns::RunLoop::isMainThread();
            outcome->failure = failure;
            outcome->toastsBeforeFailure = recorder->toasts.size();
        };
    }

    // How often the client started a POST (each one shows the activity indicator).
    size_t postsStarted() const
    {
        return size_t(std::count(app->activityIndicatorChanges.begin(), app->activityIndicatorChanges.end(), true));
    }

    std::vector<RecordingAppServices::Toast> toastsAt(unsigned location) const
    {
        std::vector<RecordingAppServices::Toast> found;
        for (const auto& toast : app->toasts)
            if (toast.location == location) found.push_back(toast);
        return found;
    }

    static json autoLoginData()
    {
        return {
            {"reader_info", {{"account", "dev_42"}, {"reader_id", 42}, {"reader_name", "书友42"},
                             {"category_prefer", {3, 4}}}},
            {"prop_info", {{"rest_qmb", 7}}},
            {"login_token", "fresh-token-5f2b9c0e"},
            {"user_code", "uc42-5f2b9c0e7a1d"},
        };
    }

    // A read of the reader's own answered "200100": either the device's silent login took
    // the reader's place (autoLoginData's account), or the reader `stays` was told to log
    // in again by hand and is still the one logged in, as stored.
    void expectAnExpiry(bool silentLogin, const std::string& stays)
    {
        server.route("reader/get_my_info", FakeAnswer::failure("200100", "登录已过期"));
        EXPECT_EQ(post("reader/get_my_info").failure.code(), "200100");
        ASSERT_TRUE(settleRequests());
        const std::vector<std::string> toasts = app->toastMessages();
        const auto reader = QMUserBase::shareInstance();
        EXPECT_EQ(server.requestCount("signup/auto_login"), silentLogin ? 1u : 0u);
        EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "请个人中心重新登陆"), silentLogin ? 0 : 1);
        EXPECT_EQ(reader->account, silentLogin ? std::string("dev_42") : stays);
        EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->account, reader->account) << "as stored";
    }

    std::shared_ptr<QMWebInstance> client = std::make_shared<QMWebInstance>(http, reachability);
};

TEST_F(QMWebInstanceTest, SuccessHandsOverDataAndSendsTheCommonParameters)
{
    server.route("book/get_info_by_id", FakeAnswer::success({{"book_info", {{"book_id", "7"}}}}));
    const Outcome outcome = post("book/get_info_by_id", {{"account", ""}, {"login_token", "t"}, {"book_id", 7},
                                                         {"app_version", "0.0.1"}});

    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(outcome.data, (json{{"book_info", {{"book_id", "7"}}}}));

    const auto request = server.lastRequestTo("book/get_info_by_id");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->form, (std::map<std::string, std::string>{{"account", ""},
                                                                 {"login_token", "t"},
                                                                 {"book_id", "7"},
                                                                 {"app_version", ns::Bundle::main().version()}}))
        << "the caller's app_version is overwritten; a phone sends no device";
    EXPECT_TRUE(app->toasts.empty());
    EXPECT_EQ(app->activityIndicatorChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(client->isAllowed());
}

TEST_F(QMWebInstanceTest, TheReadersAccountAndTokenGoUnderTheCallersParameters)
{
    server.route("book/a", FakeAnswer::success());
    auto reader = QMUserBase::shareInstance();
    struct Case {
        const char* name;
        std::optional<std::string> account, token;
        json parameters;
        std::string sentAccount, sentToken;
    };
    const Case cases[] = {
        {"logged in", "13800000000", "tok", {{"book_id", 7}}, "13800000000", "tok"},
        {"the caller's value wins", "13800000000", "tok", {{"account", "other"}, {"login_token", ""}}, "other", ""},
        {"no reader sends neither", std::nullopt, "", json::object(), "(not sent)", "(not sent)"},
        {"an account without a token", "dev_1", std::nullopt, json::object(), "dev_1", "(not sent)"},
    };
    for (const auto& c : cases) {
        reader->account = c.account;
        reader->login_token = c.token;
        post("book/a", c.parameters);
        const auto request = server.lastRequestTo("book/a");
        ASSERT_TRUE(request) << c.name;
        EXPECT_EQ(fieldOf(*request, "account"), c.sentAccount) << c.name;
        EXPECT_EQ(fieldOf(*request, "login_token"), c.sentToken) << c.name;
    }

    // A login names its reader itself.
    reader->account = "13800000000";
    reader->login_token = "tok";
    server.route("signup/login", FakeAnswer::success());
    post("signup/login", {{"login_name", "13900000000"}});
    EXPECT_EQ(fieldOf(*server.lastRequestTo("signup/login"), "account"), "(not sent)");
    EXPECT_EQ(fieldOf(*server.lastRequestTo("signup/login"), "login_token"), "(not sent)");

    // An upload carries them as text parts too.
    reader->account = "13800000000";
    reader->login_token = "tok";
    const auto file = ns::Sandbox::cachesDirectory() / "avatar.jpg";
    ASSERT_TRUE(ns::writeFileAtomically(file, std::string("\xff\xd8 jpeg \xff\xd9", 10)));
    server.route("reader/upload_avatar", FakeAnswer::success());
    auto outcome = std::make_shared<Outcome>();
    client->asynPostUploadUserInfoWith(json::object(), file, "reader/upload_avatar", successBlock(outcome),
                                       failureBlock(outcome));
    runUntil([&] { return outcome->done(); });
    const auto upload = server.lastRequestTo("reader/upload_avatar");
    ASSERT_TRUE(upload);
    EXPECT_EQ(fieldOf(*upload, "account"), "13800000000");
    EXPECT_EQ(fieldOf(*upload, "login_token"), "tok");
}

TEST_F(QMWebInstanceTest, TabletSendsDeviceOverTheCallersValue)
{
    server.route("book/a", FakeAnswer::success());
    useTablet();
    post("book/a", {{"device", "iPhone"}});
    EXPECT_EQ(fieldOf(*server.lastRequestTo("book/a"), "device"), "iPad");

    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    post("book/a");
    EXPECT_EQ(fieldOf(*server.lastRequestTo("book/a"), "device"), "(not sent)");
}

TEST_F(QMWebInstanceTest, GetIsThePostToo)
{
    server.route("meta/get_meta_data", FakeAnswer::success({{"url_list", json::object()}}));
    auto outcome = std::make_shared<Outcome>();
    client->asynGetWithDict({{"account", "a"}}, "meta/get_meta_data", successBlock(outcome), failureBlock(outcome));
    runUntil([&] { return outcome->done(); });
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(server.lastRequestTo("meta/get_meta_data")->method, "POST");
    EXPECT_EQ(fieldOf(*server.lastRequestTo("meta/get_meta_data"), "app_version"), ns::Bundle::main().version());
}

// Answers that reach the envelope step but are not success: which failure value the
// block gets and which toast follows it.
TEST_F(QMWebInstanceTest, ResultCodesOtherThanSuccessFailWithTheirEnvelope)
{
    struct Case {
        std::string name;
        FakeAnswer answer;
        bool hasEnvelope;
        std::string code;
        std::vector<std::string> toasts; // all at the upper quarter
    };
    // An answer without words is told as the network's failure, never as an empty toast.
    const std::string kNoTip(QMWebInstance::kNetworkFailureText);
    const std::vector<Case> cases = {
        {"caller reports 330008", FakeAnswer::failure("330008", "余额不足"), true, "330008", {}},
        {"caller reports 330003", FakeAnswer::failure("330003", "已购买"), true, "330003", {}},
        {"any other code", FakeAnswer::failure("320001", "书籍不存在"), true, "320001", {"书籍不存在"}},
        {"empty code", FakeAnswer::failure("", "出错了"), true, "", {"出错了"}},
        {"object without code", FakeAnswer::encipheredJSON({{"tip", "无码"}}), true, "", {"无码"}},
        {"not cipher text", FakeAnswer::raw("<html>gateway</html>"), false, "", {kNoTip}},
        {"deciphers to null", FakeAnswer::encipheredJSON(nullptr), false, "", {kNoTip}},
        {"deciphers to an array", FakeAnswer::encipheredJSON(json::array({1, 2})), false, "", {kNoTip}},
        {"deciphers to text that is no JSON", FakeAnswer::enciphered("code=100000"), false, "", {kNoTip}},
        {"empty body", FakeAnswer::raw(""), false, "", {kNoTip}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->clear();
        server.route("book/x", c.answer);
        const Outcome outcome = post("book/x");
        EXPECT_EQ(outcome.successes, 0);
        ASSERT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.failure.envelope.has_value(), c.hasEnvelope);
        EXPECT_FALSE(outcome.failure.error);
        EXPECT_EQ(outcome.failure.code(), c.code);
        EXPECT_EQ(outcome.toastsBeforeFailure, 0u) << "the caller hears first";
        EXPECT_EQ(app->toastMessages(), c.toasts);
        EXPECT_EQ(toastsAt(kToastLocationUpperQuarter).size(), c.toasts.size());
        EXPECT_TRUE(client->isAllowed());
        EXPECT_TRUE(app->rootSwaps.empty());
    }
}

TEST_F(QMWebInstanceTest, NumericSuccessCodeIsSuccess)
{
    server.route("book/x", FakeAnswer::encipheredJSON({{"code", 100000}, {"tip", ""}, {"data", {{"n", 1}}}}));
    const Outcome outcome = post("book/x");
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.data, (json{{"n", 1}}));
}

TEST_F(QMWebInstanceTest, ServerErrorWhileConnectedFailsWithTheErrorAndTheNetworkToast)
{
    struct Case {
        std::string name;
        FakeAnswer answer;
        net::HTTPErrorCode code;
        long status;
    };
    const std::vector<Case> cases = {
        {"status 500 with a valid envelope", FakeAnswer::success().withStatus(500),
         net::HTTPErrorCode::BadServerResponse, 500},
        {"unacceptable content type", FakeAnswer::success().withContentType("image/png"),
         net::HTTPErrorCode::UnacceptableContentType, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->clear();
        server.route("book/x", c.answer);
        const Outcome outcome = post("book/x");
        ASSERT_EQ(outcome.failures, 1);
        ASSERT_TRUE(outcome.failure.error);
        EXPECT_EQ(outcome.failure.error->code, c.code);
        EXPECT_EQ(outcome.failure.error->statusCode, c.status);
        EXPECT_FALSE(outcome.failure.envelope);
        EXPECT_EQ(outcome.toastsBeforeFailure, 0u);
        ASSERT_EQ(app->toasts.size(), 1u);
        EXPECT_EQ(app->toasts[0].message, "网络连接失败");
        EXPECT_EQ(app->toasts[0].location, kToastLocationUpperQuarter);
        EXPECT_EQ(app->activityIndicatorChanges, (std::vector<bool>{true, false}));
    }
}

TEST_F(QMWebInstanceTest, OfflineMessageShowsOncePerStretchOfFailures)
{
    reachability->setStatus(net::NetworkStatus::NotReachable);
    server.route("book/x", FakeAnswer::success().withStatus(503));
    for (int i = 0; i < 3; ++i) {
        const Outcome outcome = post("book/x");
        ASSERT_EQ(outcome.failures, 1);
        EXPECT_TRUE(outcome.failure.isNothing()) << "offline failures carry nothing";
    }
    ASSERT_EQ(app->toasts.size(), 1u);
    EXPECT_EQ(app->toasts[0].message, "您的网络已断开连接\n请检查后重新尝试");
    EXPECT_EQ(app->toasts[0].location, kToastLocationUpperQuarter);
    EXPECT_FALSE(client->isAllowed());

    // Any answer that reaches the envelope, whatever its code, allows the message again.
    server.route("book/x", FakeAnswer::failure("330008"));
    post("book/x");
    EXPECT_TRUE(client->isAllowed());

    server.route("book/x", FakeAnswer::success().withStatus(503));
    post("book/x");
    post("book/x");
    EXPECT_EQ(app->toastMessages(),
              (std::vector<std::string>{"您的网络已断开连接\n请检查后重新尝试", "您的网络已断开连接\n请检查后重新尝试"}));
}

TEST_F(QMWebInstanceTest, UnreachableServerWhileOnlineIsANetworkFailure)
{
    // Point the client at a port where nothing listens.
    ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>("http://127.0.0.1:1")));
    const Outcome outcome = post("book/x");
    ASSERT_TRUE(outcome.failure.error);
    EXPECT_EQ(outcome.failure.error->code, net::HTTPErrorCode::CannotConnectToHost);
    EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{"网络连接失败"}));
}

TEST_F(QMWebInstanceTest, ExpiredTokenOfADeviceAccountLogsInSilently)
{
    logIn("dev_old", "stale-token");
    const std::string identifier = QMUUIDCenter::getUUID();
    server.route("reader/get_my_info", FakeAnswer::failure("200100", "登录已过期"));
    server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
    int userCodePosts = 0;
    auto observer = ns::NotificationCenter::defaultCenter().addObserver(std::string(kUserCodeNotification),
                                                                         [&](const ns::Notification& notification) {
                                                                             EXPECT_EQ(notification.object, nullptr);
                                                                             ++userCodePosts;
                                                                         });

    const Outcome outcome = post("reader/get_my_info", {{"account", "dev_old"}, {"login_token", "stale-token"}});
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.failure.code(), "200100");
    runUntil([&] { return app->publicDataFetches > 0; });

    const auto login = server.lastRequestTo("signup/auto_login");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->form, (std::map<std::string, std::string>{{"uuid", identifier},
                                                               {"channel", "App Store"},
                                                               {"app_version", ns::Bundle::main().version()}}));
    EXPECT_EQ(server.requestCount("reader/get_my_info"), 1u) << "the failed request is not repeated";
    EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{"登录已过期"}));

    const auto reader = QMUserBase::shareInstance();
    EXPECT_EQ(reader->account, "dev_42");
    EXPECT_EQ(reader->login_token, "fresh-token-5f2b9c0e");
    EXPECT_EQ(reader->rest_qmb, "7");
    EXPECT_EQ(reader->category_prefer, "3,4");
    EXPECT_EQ(reader->email, "") << "fields the answer lacks become empty";
    const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->account, "dev_42");
    EXPECT_EQ(stored->user_code, "uc42-5f2b9c0e7a1d");
    EXPECT_EQ(userCodePosts, 1);
    EXPECT_EQ(app->publicDataFetches, 1);
}

TEST_F(QMWebInstanceTest, ExpiredTokenOfABoundAccountAsksForALoginByHand)
{
    for (const auto& [phone, email] : {std::pair<std::string, std::string>{"13800000000", ""}, {"", "a@b.c"}}) {
        SCOPED_TRACE(phone + email);
        app->clear();
        logIn("bound", "stale", phone, email);
        server.route("reader/get_my_info", FakeAnswer::failure("200100", "登录已过期"));
        const Outcome outcome = post("reader/get_my_info");
        EXPECT_EQ(outcome.failure.code(), "200100");
        ASSERT_EQ(app->toasts.size(), 2u);
        EXPECT_EQ(app->toasts[0].operation, "showAlertViewWith");
        EXPECT_EQ(app->toasts[0].message, "请个人中心重新登陆");
        EXPECT_EQ(app->toasts[0].location, kToastLocationMiddle);
        EXPECT_EQ(app->toasts[1].message, "登录已过期");
        EXPECT_EQ(app->toasts[1].location, kToastLocationUpperQuarter);
        EXPECT_EQ(postsStarted(), 1u) << "no silent login was started";
        EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
        EXPECT_EQ(QMUserBase::shareInstance()->login_token, "stale");
    }
}

// A registration or login answer whose values all fit their kinds (every one
// 2147483648, a phone among them) makes a record the server may never have made. Until a
// success of the reader's own has carried its token, its phone is the answer's claim,
// not a bound account: an expiry logs the device in silently, as for a device account,
// across a restart too. Once the server has taken the token, or for a reader an earlier
// build stored, the phone means a bound reader, who logs in again only by hand.
TEST_F(QMWebInstanceTest, AnExpiryBeforeTheServerTookALoginsTokenLogsTheDeviceIn)
{
    const json registration = {
        {"reader_info", {{"account", "2147483648"}, {"reader_id", 2147483648LL}, {"phone_num", "2147483648"}}},
        {"login_token", "2147483648"},
    };
    struct Case {
        const char* name;
        bool fromTheAnswer;     // else a reader stored by a build before this one
        const char* succeeded;  // a path answered with a success before the expiry, or null
        bool silentLogin;
    };
    for (const Case& c : {Case{"a registration's reader after a restart", true, nullptr, true},
                          Case{"after a read any visitor gets", true, "bookcity/get_rank_book_list", true},
                          Case{"after a read of his own", true, "bookshelf/get_shelf_list", false},
                          Case{"a reader stored by an earlier build", false, nullptr, false}}) {
        SCOPED_TRACE(c.name);
        app->clear();
        server.clearRequests();
        client = std::make_shared<QMWebInstance>(http, reachability);
        const auto reader = QMUserBase::shareInstance();
        if (c.fromTheAnswer) {
            const auto record = QMUserBase::loginRecordWithJSON(registration, QMLoginOrigin::Device);
            ASSERT_TRUE(record) << "2147483648 is a sound reader id";
            reader->setuserBaseWith(*record);
        } else {
            reader->setuserBaseWith(QMUserBase());
            logIn("2147483648", "2147483648", "2147483648");
        }
        QMUserBaseDAL::updateUserBaseWithModel(*reader);
        // The app starts again: the stored row is the reader.
        const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
        ASSERT_TRUE(stored);
        reader->setuserBaseWith(*stored);
        server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
        if (c.succeeded) {
            server.route(c.succeeded, FakeAnswer::success());
            ASSERT_EQ(post(c.succeeded).successes, 1);
        }
        expectAnExpiry(c.silentLogin, "2147483648");
    }
}

// A reader who logged in by hand (his phone, his e-mail, a password reset, his QQ or
// WeChat) is in his own account, not the device's: an expiry, before or after any read
// of his own succeeded, through either client, tells him to log in again and leaves him
// where he is. Only a record the device's own registration or silent login made gives
// way to the device's silent login; a row an earlier build stored, without its origin,
// gives way as long as it has no phone and no e-mail.
TEST_F(QMWebInstanceTest, AnExpiryLeavesAReaderWhoLoggedInByHandInHisAccount)
{
    enum class Before { Nothing, OwnReadLost, OwnReadExpired, PublicRead, OwnRead };
    struct Case {
        const char* name;
        const char* phone;
        const char* email;
        std::optional<QMLoginOrigin> origin; // none: a row an earlier build stored
        Before before;
        bool signalClient;  // the read before the expiry goes through the signal client
        bool silentLogin;
        const char* boundFlag = "";  // a third-party binding the login's record holds
    };
    const Case cases[] = {
        {"a phone login, nothing read yet", "13800138000", "", QMLoginOrigin::ByHand, Before::Nothing, false, false},
        {"an e-mail login, nothing read yet", "", "reader@example.com", QMLoginOrigin::ByHand, Before::Nothing, false, false},
        {"a third-party login, no phone, no e-mail", "", "", QMLoginOrigin::ByHand, Before::Nothing, false, false},
        {"a phone login whose first read was lost", "13800138000", "", QMLoginOrigin::ByHand, Before::OwnReadLost, true, false},
        {"a phone login whose first read expired", "13800138000", "", QMLoginOrigin::ByHand, Before::OwnReadExpired, true, false},
        {"a phone login after a read any visitor gets", "13800138000", "", QMLoginOrigin::ByHand, Before::PublicRead, false, false},
        {"a phone login after a read of his own", "13800138000", "", QMLoginOrigin::ByHand, Before::OwnRead, true, false},
        {"a registration, nothing read yet", "", "", QMLoginOrigin::Device, Before::Nothing, false, true},
        {"a registration whose first read was lost", "", "", QMLoginOrigin::Device, Before::OwnReadLost, true, true},
        {"an earlier build's row, no phone, no e-mail", "", "", std::nullopt, Before::Nothing, false, true},
        {"an earlier build's row with a phone", "13800138000", "", std::nullopt, Before::Nothing, false, false},
        // A QQ or WeChat login of an earlier build: no phone, no e-mail, its binding set.
        {"an earlier build's QQ login", "", "", std::nullopt, Before::Nothing, false, false, "is_bind_qq"},
        {"an earlier build's WeChat login", "", "", std::nullopt, Before::Nothing, false, false, "is_bind_weixin"},
        {"an earlier build's WeChat login after a read of his own", "", "", std::nullopt, Before::OwnRead, true, false,
         "is_bind_weixin"},
        {"an earlier build's row whose bindings are unset", "", "", std::nullopt, Before::Nothing, false, true,
         "is_bind_none"},
    };
    auto signal = std::make_shared<TJRequestManager>(http, reachability);
    const auto read = [&](bool viaSignal, const std::string& path) {
        if (!viaSignal) {
            (void)post(path);
            return;
        }
        bool ended = false;
        sig::ScopedDisposable subscription(signal->signalPOSTWithMatchString(path, json::object())
                                               .subscribeNext([](const json&) {}, [&](const sig::Error&) { ended = true; },
                                                              [&] { ended = true; }));
        runUntil([&] { return ended; });
        runUntilIdle();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->clear();
        server.clearRequests();
        client = std::make_shared<QMWebInstance>(http, reachability);
        json answer = {
            {"reader_info", {{"account", "hand_7"}, {"reader_id", 7}, {"phone_num", c.phone}, {"email", c.email}}},
            {"login_token", "hand-token-7"},
        };
        if (*c.boundFlag) {
            answer["reader_info"]["is_bind_qq"] = std::string(c.boundFlag) == "is_bind_qq" ? "1" : "0";
            answer["reader_info"]["is_bind_weixin"] = std::string(c.boundFlag) == "is_bind_weixin" ? "1" : "0";
        }
        auto record = QMUserBase::loginRecordWithJSON(answer, c.origin.value_or(QMLoginOrigin::Device));
        ASSERT_TRUE(record);
        if (!c.origin) {
            record->login_origin = "";
            record->untaken_login_token = "";
        }
        const auto reader = QMUserBase::shareInstance();
        reader->setuserBaseWith(*record);
        QMUserBaseDAL::updateUserBaseWithModel(*reader);
        // The app starts again between the login and the expiry: the stored row is the reader.
        const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
        ASSERT_TRUE(stored);
        reader->setuserBaseWith(*stored);
        server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
        switch (c.before) {
        case Before::Nothing:
            break;
        case Before::OwnReadLost:
            server.route("bookshelf/get_shelf_list", FakeAnswer::success().withStatus(502));
            break;
        case Before::OwnReadExpired:
            server.route("bookshelf/get_shelf_list", FakeAnswer::failure("200100", "登录已过期"));
            break;
        case Before::PublicRead:
            server.route("bookcity/get_rank_book_list", FakeAnswer::success());
            break;
        case Before::OwnRead:
            server.route("bookshelf/get_shelf_list", FakeAnswer::success());
            break;
        }
        if (c.before == Before::PublicRead)
            read(c.signalClient, "bookcity/get_rank_book_list");
        else if (c.before != Before::Nothing)
            read(c.signalClient, "bookshelf/get_shelf_list");
        expectAnExpiry(c.silentLogin, "hand_7");
    }
}

TEST_F(QMWebInstanceTest, ExpiredAnswersShareOneSilentLogin)
{
    logIn("dev_old", "stale");
    server.route("book/x", FakeAnswer::failure("200100", "登录已过期"));
    server.route("signup/auto_login", FakeAnswer::success(autoLoginData()).withDelay(std::chrono::milliseconds(50)));
    auto first = std::make_shared<Outcome>();
    auto second = std::make_shared<Outcome>();
    client->asynPostWithDict({}, "book/x", successBlock(first), failureBlock(first));
    client->asynPostWithDict({}, "book/x", successBlock(second), failureBlock(second));
    // The login's answer is held back by the manual clock.
    passTimeUntil([&] { return first->done() && second->done() && app->publicDataFetches == 1; });
    runUntilIdle();
    EXPECT_EQ(server.requestCount("signup/auto_login"), 1u);
    EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{"登录已过期"}));
    EXPECT_EQ(QMUserBase::shareInstance()->login_token, "fresh-token-5f2b9c0e");

    // A later tap that expires again logs in again, with no sound answer between.
    client->asynPostWithDict({}, "book/x", successBlock(first), failureBlock(first));
    passTimeUntil([&] { return app->publicDataFetches == 2; });
    EXPECT_EQ(server.requestCount("signup/auto_login"), 2u);
}

// Two expiries of one path with a tap between: each tap is a new intent and gets its
// own reaction (a silent login, a repair of the device identifier), with no sound
// answer put between; the second may wait a moment, never for good.
TEST_F(QMWebInstanceTest, TwoExpiriesWithATapBetweenReactTwice)
{
    struct Row {
        const char* code;
        std::function<std::size_t(RecordingAppServices&)> reactions;
    };
    for (const Row& row : {Row{"200100", [](RecordingAppServices& app) { return std::size_t(app.publicDataFetches); }},
                           Row{"310001", [](RecordingAppServices& app) { return app.rootSwaps.size(); }}}) {
        SCOPED_TRACE(row.code);
        app->clear();
        client = std::make_shared<QMWebInstance>(http, reachability);
        logIn("dev_old", "stale");
        server.route("reader/get_my_info", FakeAnswer::failure(row.code, "登录已失效"));
        server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
        for (std::size_t tap = 1; tap <= 3; ++tap) {
            EXPECT_EQ(post("reader/get_my_info").failure.code(), row.code);
            EXPECT_TRUE(passTimeUntil([&] { return row.reactions(*app) == tap; }, 60)) << "tap " << tap;
        }
    }
}

// A loop the client cannot see (the path asked again a moment after each login, by
// work the login's answer only scheduled) slows down: the logins come further and
// further apart, and the reader's next tap still gets one.
TEST_F(QMWebInstanceTest, RepeatedReactionsWaitLongerEachTime)
{
    logIn("dev_old", "stale");
    server.route("book/x", FakeAnswer::failure("200100", "登录已过期"));
    server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
    std::vector<double> logins;
    app->onPublicDataFetch = [&] {
        logins.push_back(ns::now());
        ns::DispatchQueue::main()->after(0.5, [&] { client->asynPostWithDict({}, "book/x", nullptr, nullptr); });
    };
    post("book/x");
    passTime(20 * 60);
    ASSERT_GE(logins.size(), 3u);
    EXPECT_LE(logins.size(), 12u) << "twenty minutes of a stuck server";
    for (std::size_t i = 2; i < logins.size(); ++i)
        EXPECT_GT(logins[i] - logins[i - 1], logins[i - 1] - logins[i - 2] - 1) << i;
}

// A server stuck on one answer, asked again by the reaction's own work: the metadata
// fetched after the login, the reader record the login's notification asks for, the
// screen the repaired identifier's new root shows. The reaction runs once; the answer
// to its own request gets the failure and sets off nothing.
TEST_F(QMWebInstanceTest, AReactionToAnAnswerRunsOnceWhileTheServerSaysTheSameAgain)
{
    struct Row {
        const char* path;
        const char* code;
        const char* askedBy; // "metadata", "notification" or "root"
    };
    for (const Row& row : {Row{"meta/get_meta_data", "200100", "metadata"},
                           Row{"reader/get_my_info", "200100", "notification"},
                           Row{"meta/get_meta_data", "310001", "root"}}) {
        SCOPED_TRACE(std::string(row.path) + " " + row.code);
        app->clear();
        server.clearRequests();
        client = std::make_shared<QMWebInstance>(http, reachability);
        logIn("dev_old", "stale");
        server.route(row.path, FakeAnswer::failure(row.code, "再试一次"));
        server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
        const std::string path = row.path;
        auto askAgain = [this, path] { client->asynPostWithDict({}, path, nullptr, nullptr); };
        const std::string askedBy = row.askedBy;
        if (askedBy == "metadata") app->onPublicDataFetch = askAgain;
        if (askedBy == "root") app->onRootSwap = askAgain;
        auto observer = ns::NotificationCenter::defaultCenter().addObserver(
            std::string(kUserCodeNotification), [&](const ns::Notification&) {
                if (askedBy == "notification") askAgain();
            });
        const Outcome outcome = post(row.path);
        EXPECT_EQ(outcome.failure.code(), row.code);
        for (int minute = 0; minute < 5; ++minute) advance(60);
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(server.requestCount("signup/auto_login") + app->rootSwaps.size(), 1u);
        EXPECT_EQ(server.requestCount(row.path), 2u);
        EXPECT_EQ(app->toastMessages().back(), "再试一次") << "the reader is told";
        ns::NotificationCenter::defaultCenter().removeObserver(observer);
    }
}

// A request that went out with the token a login has since replaced is answered
// "expired": the reader is logged in already, so no second login follows, and no toast;
// the request goes once more with the token held now.
TEST_F(QMWebInstanceTest, AnExpiredAnswerToARequestSentBeforeALoginStartsNoOther)
{
    logIn("dev_old", "stale-token");
    server.route("bookshelf/get_shelf_book_list", [](const test::FakeRequest& request) {
        return request.field("login_token") == "stale-token" ? FakeAnswer::failure("200100", "登录已过期")
                                                             : FakeAnswer::success({{"book_list", json::array()}});
    });
    server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
    auto outcome = std::make_shared<Outcome>();
    client->asynPostWithDict({{"account", "dev_old"}, {"login_token", "stale-token"}}, "bookshelf/get_shelf_book_list",
                             successBlock(outcome), failureBlock(outcome));
    // The login that another answer set off lands while the request is under way.
    QMUserBase::shareInstance()->login_token = "fresh-token-5f2b9c0e";
    runUntil([&] { return outcome->done(); });
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(server.lastRequestTo("bookshelf/get_shelf_book_list")->field("login_token"), "fresh-token-5f2b9c0e");
    EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
    EXPECT_TRUE(app->toastMessages().empty());

    // Sent with the token the reader holds, the same answer logs in silently.
    server.route("bookshelf/get_shelf_book_list", FakeAnswer::failure("200100", "登录已过期"));
    const Outcome current = post("bookshelf/get_shelf_book_list", {{"account", "dev_old"}, {"login_token", "fresh-token-5f2b9c0e"}});
    EXPECT_EQ(current.failure.code(), "200100");
    runUntil([&] { return server.requestCount("signup/auto_login") == 1; });
}

// A server that takes only the token it holds as live at `path`: any other is answered
// "200100".
class WebInstanceTokenServer {
public:
    WebInstanceTokenServer(test::FakeBookServer& server, std::string live, const std::string& path = "book/x")
        : m_state(std::make_shared<State>())
    {
        m_state->live = std::move(live);
        server.route(path, [state = m_state](const test::FakeRequest& request) {
            std::lock_guard lock(state->mutex);
            if (request.field("login_token") != state->live) return FakeAnswer::failure("200100", "登录已过期");
            return FakeAnswer::success({{"ok", 1}});
        });
    }
    // The server hands out `token` and retires the one it held.
    void rotateTo(std::string token)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->live = std::move(token);
    }

private:
    struct State {
        std::mutex mutex;
        std::string live;
    };
    std::shared_ptr<State> m_state;
};

// A token an answer about the reader hands out is tried: when the server refuses it
// ("200100" to a request that carried it), the held one goes back and the request goes
// once more with it, before any login. A damaged value of the token's kind ("undefined"
// for "tok123456", 2147483648 for a 14-digit token) so costs the reader nothing: a bound
// reader is not logged out, a device account does not log in again.
TEST_F(QMWebInstanceTest, ARefusedNewTokenGoesBackToTheHeldOneBeforeAnyLogin)
{
    struct Row {
        const char* held;
        json handedOut;
        const char* phone;
    };
    for (const Row& row : {Row{"tok123456", "undefined", "13800000000"}, Row{"20261215093012", 2147483648LL, ""}}) {
        SCOPED_TRACE(row.held);
        app->clear();
        server.clearRequests();
        client = std::make_shared<QMWebInstance>(http, reachability);
        logIn("reader1", row.held, row.phone);
        WebInstanceTokenServer tokens(server, row.held);
        server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
        QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", row.handedOut}});

        const Outcome outcome = post("book/x");
        EXPECT_EQ(outcome.successes, 1) << "the request went once more with the held token";
        ASSERT_TRUE(settleRequests());
        const auto sent = server.requestsTo("book/x");
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].field("login_token"), row.held);
        EXPECT_EQ(QMUserBase::shareInstance()->login_token, row.held);
        EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
        EXPECT_TRUE(app->toastMessages().empty());
    }
}

// Most servers answer their public reads (a ranking, the shelf's recommendations, a
// search) whatever token a request carries: a damaged token on trial ("-1", "undefined")
// succeeds there and proves nothing. It stays on trial beside the held one, so the next
// read of the reader's own that the server refuses it brings the held one back: a bound
// reader is not told to log in again, a device account spends no login.
TEST_F(QMWebInstanceTest, APublicReadsSuccessLeavesATokenOnTrial)
{
    for (const auto& [handedOut, phone] : {std::pair<json, std::string>{"-1", "13800000000"}, {"undefined", ""}}) {
        SCOPED_TRACE(handedOut.dump());
        app->clear();
        server.clearRequests();
        client = std::make_shared<QMWebInstance>(http, reachability);
        logIn("reader1", "tok123456", phone);
        serveReadsAsAPublicServer("tok123456");
        server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
        const auto reader = QMUserBase::shareInstance();
        reader->setModelValueWithDict({{"login_token", handedOut}});

        for (const char* open : {"bookcity/get_rank_book_list", "bookshelf/get_bookself_reommend_list"})
            EXPECT_EQ(post(open).successes, 1) << open;
        EXPECT_EQ(server.lastRequestTo("bookcity/get_rank_book_list")->field("login_token"), handedOut.get<std::string>());
        EXPECT_EQ(QMSafeString(reader->held_login_token), "tok123456") << "a read any visitor gets takes nothing";

        const Outcome own = post("reader/get_my_info");
        EXPECT_EQ(own.successes, 1);
        ASSERT_TRUE(settleRequests());
        const auto sent = server.requestsTo("reader/get_my_info");
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].field("login_token"), "tok123456");
        EXPECT_EQ(reader->login_token, "tok123456");
        EXPECT_EQ(QMSafeString(reader->held_login_token), "");
        EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
        EXPECT_TRUE(app->toastMessages().empty()) << app->toastMessages().front();
        const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->login_token, "tok123456");
    }
}

// The other side: a new token that a read of the reader's own succeeds with is his for
// good, stored; the public reads before it changed nothing.
TEST_F(QMWebInstanceTest, ANewTokenIsTakenByASuccessOfTheReadersOwn)
{
    logIn("reader1", "tok123456", "13800000000");
    const std::string rotated = "eyJhbGciOiJIUzI1NiJ9.e30.c2ln";
    serveReadsAsAPublicServer(rotated);
    const auto reader = QMUserBase::shareInstance();
    reader->setModelValueWithDict({{"login_token", rotated}});
    EXPECT_EQ(post("bookcity/get_search_book_list").successes, 1);
    EXPECT_EQ(QMSafeString(reader->held_login_token), "tok123456");
    EXPECT_EQ(post("bookshelf/get_shelf_list").successes, 1);
    EXPECT_EQ(server.requestCount("bookshelf/get_shelf_list"), 1u);
    EXPECT_EQ(reader->login_token, rotated);
    EXPECT_EQ(QMSafeString(reader->held_login_token), "");
    const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored) << "the trial's outcome is stored";
    EXPECT_EQ(stored->login_token, rotated);
    EXPECT_TRUE(app->toastMessages().empty());
}

// A server that retires a token the moment it hands out another: a request already on
// its way with the old one is answered "200100". It goes once more with the token now
// held and is answered; no login follows.
TEST_F(QMWebInstanceTest, ARequestCarryingARetiredTokenGoesOnceMoreWithTheHeldOne)
{
    logIn("dev_old", "5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f");
    WebInstanceTokenServer tokens(server, "5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f");
    server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
    // The server has handed out a new token and retired the old one; the request goes
    // out with the old one before the answer that hands out the new one is handled.
    const std::string rotated = "0a9d2c7b1e4f5f2b9c0e7a1d4c3b8e6f";
    tokens.rotateTo(rotated);
    auto outcome = std::make_shared<Outcome>();
    client->asynPostWithDict({{"account", "dev_old"}, {"login_token", "5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f"}}, "book/x",
                             successBlock(outcome), failureBlock(outcome));
    QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", rotated}});
    runUntil([&] { return outcome->done(); });
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
    const auto sent = server.requestsTo("book/x");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].field("login_token"), rotated) << "the caller's own token is replaced by the held one";
    EXPECT_TRUE(app->toastMessages().empty());
}

// The same server when its "expired" to a request after the rotation comes before the
// answer that hands out the new token (the requests of a launch go out together): the
// expiry waits for that answer, then the request goes once more with the new token. No
// login is spent on a rotation, whichever answer comes first.
TEST_F(QMWebInstanceTest, AnExpiryBeforeTheAnswerThatHandsOutANewTokenWaitsForIt)
{
    logIn("dev_old", "20261215093012");
    WebInstanceTokenServer tokens(server, "3f2504e0-4f89-41d3-9a0c-0305e82c3301", "bookshelf/get_shelf_book_list");
    server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
    server.route("reader/get_my_info",
                 FakeAnswer::success({{"login_token", "3f2504e0-4f89-41d3-9a0c-0305e82c3301"}})
                     .withDelay(std::chrono::milliseconds(500)));
    auto profile = std::make_shared<Outcome>();
    auto shelf = std::make_shared<Outcome>();
    client->asynPostWithDict({}, "reader/get_my_info",
                             [profile](const json& data) {
                                 QMUserBase::shareInstance()->setModelValueWithDict(data);
                                 ++profile->successes;
                             },
                             failureBlock(profile));
    client->asynPostWithDict({}, "bookshelf/get_shelf_book_list", successBlock(shelf), failureBlock(shelf));
    // The shelf's "expired" is in; the profile's answer is held back by the clock.
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(server.requestCount("bookshelf/get_shelf_book_list"), 1u);
    EXPECT_FALSE(shelf->done()) << "told before the profile's answer";
    passTimeUntil([&] { return profile->done() && shelf->done(); });
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(shelf->successes, 1);
    const auto sent = server.requestsTo("bookshelf/get_shelf_book_list");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].field("login_token"), "3f2504e0-4f89-41d3-9a0c-0305e82c3301");
    EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
    EXPECT_TRUE(app->toastMessages().empty());
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->held_login_token), "") << "the server took the new token";
    const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored) << "the trial's outcome is stored";
    EXPECT_EQ(stored->login_token, "3f2504e0-4f89-41d3-9a0c-0305e82c3301");
}

TEST_F(QMWebInstanceTest, ExpiredAnswerToTheSilentLoginEndsIt)
{
    logIn("dev_old", "stale");
    QMUserBaseDAL::updateUserBaseWithModel(*QMUserBase::shareInstance());
    server.routeEverything(FakeAnswer::failure("200100", "登录已过期"));

    const Outcome outcome = post("book/x");
    EXPECT_EQ(outcome.failure.code(), "200100");
    runUntil([&] { return server.requestCount("signup/auto_login") == 1; });
    runUntilIdle();
    // Minutes go by: nothing asks again.
    for (int minute = 0; minute < 5; ++minute) advance(60);
    runUntilIdle();

    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requestCount("signup/auto_login"), 1u);
    EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{"登录已过期"}));
    EXPECT_EQ(app->publicDataFetches, 0);
    const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored) << "the stored reader stays";
    EXPECT_EQ(stored->account, "dev_old");
    EXPECT_EQ(QMUserBase::shareInstance()->login_token, "stale");
}

TEST_F(QMWebInstanceTest, FailedSilentLoginChangesNothing)
{
    logIn("dev_old", "stale");
    server.route("book/x", FakeAnswer::failure("200100", "登录已过期"));
    server.route("signup/auto_login", FakeAnswer::failure("310002", "设备异常"));
    post("book/x");
    runUntil([&] { return app->toasts.size() == 2; });
    runUntilIdle();
    EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{"登录已过期", "设备异常"}));
    EXPECT_EQ(QMUserBase::shareInstance()->account, "dev_old");
    EXPECT_EQ(QMUserBase::shareInstance()->login_token, "stale");
    EXPECT_FALSE(QMUserBaseDAL::getUserInfomationFromDB());
    EXPECT_EQ(app->publicDataFetches, 0);
}

// After a failed silent login the next one waits for its pace; meanwhile every
// request answered "expired" still fails with its tip shown, never in silence. A silent
// login that succeeds ends the wait: the next expiry logs in at once.
TEST_F(QMWebInstanceTest, WhileTheSilentLoginIsPacedAnExpiryIsStillTold)
{
    logIn("dev_old", "stale");
    server.route("book/x", FakeAnswer::failure("200100", "登录已过期"));
    server.route("signup/auto_login", FakeAnswer::failure("310002", "服务器繁忙"));
    post("book/x");
    ASSERT_TRUE(passTimeUntil([&] { return server.requestCount("signup/auto_login") == 1 && app->toasts.size() == 2; }));
    // The next expiry sets off a login that waits for its pace.
    post("book/x");
    ASSERT_TRUE(settleRequests());
    ASSERT_EQ(server.requestCount("signup/auto_login"), 1u) << "the second login waits";
    for (int tap = 0; tap < 3; ++tap) {
        const Outcome outcome = post("book/x");
        EXPECT_EQ(outcome.failure.code(), "200100");
    }
    const std::vector<std::string> toasts = app->toastMessages();
    const auto told = std::count(toasts.begin(), toasts.end(), "登录已过期");
    EXPECT_EQ(told, 5) << "each expired answer is told while the login waits";

    server.route("signup/auto_login", FakeAnswer::success(autoLoginData()));
    ASSERT_TRUE(passTimeUntil([&] { return app->publicDataFetches == 1; }, 60));
    // A sound login ends the pace: the next expiry logs in without waiting.
    post("book/x");
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(server.requestCount("signup/auto_login"), 3u) << "a login after a sound one waits for nothing";
}

TEST_F(QMWebInstanceTest, AnswersOverTheLimitFailAsTransportFailures)
{
    limitAnswersTo(64 * 1024);
    // One long text, as a damaged or hostile server might send.
    server.route("book/x", FakeAnswer::success({{"text", std::string(512 * 1024, 'x')}}));
    const Outcome outcome = post("book/x");
    EXPECT_EQ(outcome.successes, 0);
    ASSERT_TRUE(outcome.failure.error);
    EXPECT_EQ(outcome.failure.error->code, net::HTTPErrorCode::ResponseTooLarge);
    EXPECT_LE(outcome.failure.error->body.size(), 64u * 1024) << "no more than the limit was kept";
    EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{"网络连接失败"}));

    // Just under the limit passes; a download gives its own limit.
    server.route("book/y", FakeAnswer::success({{"text", std::string(30 * 1024, 'y')}}));
    EXPECT_EQ(post("book/y").successes, 1);
    server.route("files/big.bin", FakeAnswer::raw(std::string(8 * 1024, 'z')));
    for (const auto& [limit, fits] : {std::pair<std::size_t, bool>{4 * 1024, false}, {16 * 1024, true}}) {
        std::optional<std::string> body;
        std::optional<QMRequestFailure> failed;
        client->downloadFileWithDict(
            {}, server.baseURL() + "/files/big.bin", [&](const std::string& bytes) { body = bytes; },
            [&](const QMRequestFailure& failure) { failed = failure; }, {}, limit);
        runUntil([&] { return body || failed; });
        EXPECT_EQ(body.has_value(), fits) << limit;
        if (!fits) {
            ASSERT_TRUE(failed && failed->error);
            EXPECT_EQ(failed->error->code, net::HTTPErrorCode::ResponseTooLarge);
        }
    }
}

// A "100000" answer of the silent login that does not name the reader's account and
// token is a failed login: the stored reader stays, in memory and in the table.
TEST_F(QMWebInstanceTest, DamagedSilentLoginAnswersLeaveTheStoredReader)
{
    const json damaged[] = {
        json::object(),
        json::array(),
        nullptr,
        {{"reader_info", {{"account", nullptr}, {"reader_name", nullptr}}}, {"login_token", nullptr}},
        {{"reader_info", {{"account", ""}}}, {"login_token", "fresh-token-5f2b9c0e"}},
        {{"reader_info", {{"account", "dev_42"}}}},
        {{"reader_info", {{"account", "dev_42"}}}, {"login_token", "null"}},
        {{"reader_info", nullptr}, {"login_token", "fresh-token-5f2b9c0e"}, {"user_code", "uc42-5f2b9c0e7a1d"}},
    };
    for (const json& data : damaged) {
        SCOPED_TRACE(data.dump());
        logIn("dev_old", "stale");
        QMUserBase::shareInstance()->reader_name = "老书友";
        QMUserBaseDAL::updateUserBaseWithModel(*QMUserBase::shareInstance());
        int userCodePosts = 0;
        auto observer = ns::NotificationCenter::defaultCenter().addObserver(
            std::string(kUserCodeNotification), [&](const ns::Notification&) { ++userCodePosts; });
        server.route("book/x", FakeAnswer::failure("200100", "登录已过期"));
        server.route("signup/auto_login", FakeAnswer::success(data));
        const auto& indicator = app->activityIndicatorChanges;
        const auto ended = [&] { return std::count(indicator.begin(), indicator.end(), false); };
        const auto endedBefore = ended();
        post("book/x");
        // Both requests answered: the indicator was hidden twice more (the login of a
        // later row waits its pace).
        passTimeUntil([&] { return ended() >= endedBefore + 2; }, QMReactionPace::kLongestWait);
        runUntilIdle();

        const auto reader = QMUserBase::shareInstance();
        EXPECT_EQ(reader->account, "dev_old");
        EXPECT_EQ(reader->login_token, "stale");
        EXPECT_EQ(reader->reader_name, "老书友");
        const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->account, "dev_old");
        EXPECT_EQ(stored->login_token, "stale");
        EXPECT_EQ(stored->reader_name, "老书友");
        EXPECT_EQ(userCodePosts, 0);
        EXPECT_EQ(app->publicDataFetches, 0);
    }
}

TEST_F(QMWebInstanceTest, RefusedDeviceIdentifierIsDeletedAndTheGenderChoiceBecomesRoot)
{
    logIn("dev_old", "token");
    (void)QMUUIDCenter::getUUID();
    ASSERT_FALSE(QMUUIDCenter::isFirstLogined());
    server.route("book/x", FakeAnswer::failure("310001", "设备号无效"));

    const Outcome outcome = post("book/x");
    EXPECT_EQ(outcome.failure.code(), "310001");
    EXPECT_TRUE(QMUUIDCenter::isFirstLogined());
    ASSERT_EQ(app->rootSwaps.size(), 1u);
    EXPECT_EQ(app->rootSwaps[0].storyboard, "Main");
    EXPECT_EQ(app->rootSwaps[0].identifier, "SelectSexViewController");
    EXPECT_EQ(app->rootSwaps[0].container, QMRootContainer::NavigationController);
    EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{"设备号无效"}));
    EXPECT_EQ(QMUserBase::shareInstance()->account, "dev_old") << "the reader record stays";
    EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
}

// A code sets off its own reaction whatever request it answers: the silent login
// answered "310001" repairs the identifier; the repair's own work answered "310001"
// again, or the login's answered "200100" again, sets off nothing more.
TEST_F(QMWebInstanceTest, ASilentLoginAnsweredWithARefusedIdentifierRepairsIt)
{
    logIn("dev_old", "stale");
    (void)QMUUIDCenter::getUUID();
    server.route("book/x", FakeAnswer::failure("200100", "登录已过期"));
    server.route("signup/auto_login", FakeAnswer::failure("310001", "设备号无效"));
    server.route("meta/get_meta_data", FakeAnswer::failure("310001", "设备号无效"));
    app->onRootSwap = [this] { client->asynPostWithDict({}, "meta/get_meta_data", nullptr, nullptr); };

    EXPECT_EQ(post("book/x").failure.code(), "200100");
    ASSERT_TRUE(passTimeUntil([&] { return app->rootSwaps.size() == 1; }));
    EXPECT_TRUE(QMUUIDCenter::isFirstLogined()) << "the refused identifier is deleted";
    EXPECT_EQ(app->rootSwaps[0].identifier, "SelectSexViewController");
    for (int minute = 0; minute < 10; ++minute) advance(60);
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(app->rootSwaps.size(), 1u);
    EXPECT_EQ(server.requestCount("signup/auto_login"), 1u);
    EXPECT_EQ(server.requestCount("meta/get_meta_data"), 1u);
}

TEST_F(QMWebInstanceTest, DownloadGetsTheRawBodyOfAFullAddress)
{
    const std::string bytes("\x00\x01page\xff", 7);
    server.route("files/page.bin", FakeAnswer::raw(bytes).withContentType("application/octet-stream"));
    std::optional<std::string> body;
    std::vector<double> progress;
    client->downloadFileWithDict({{"ignored", 1}}, server.baseURL() + "/files/page.bin",
                                 [&](const std::string& received) { body = received; },
                                 [&](const QMRequestFailure&) { ADD_FAILURE() << "no failure expected"; },
                                 [&](double fraction) { progress.push_back(fraction); });
    runUntil([&] { return body.has_value(); });
    EXPECT_EQ(*body, bytes);
    const auto request = server.lastRequestTo("files/page.bin");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_TRUE(app->activityIndicatorChanges.empty());
    EXPECT_TRUE(app->toasts.empty());
}

TEST_F(QMWebInstanceTest, DownloadFailuresToastOnlyWhenOffline)
{
    server.route("files/gone", FakeAnswer::raw("").withStatus(404));
    auto download = [&] {
        auto outcome = std::make_shared<Outcome>();
        client->downloadFileWithDict({}, server.baseURL() + "/files/gone", [outcome](const std::string&) { ++outcome->successes; },
                                     failureBlock(outcome), {});
        runUntil([&] { return outcome->done(); });
        return *outcome;
    };
    const Outcome online = download();
    ASSERT_TRUE(online.failure.error);
    EXPECT_EQ(online.failure.error->statusCode, 404);
    EXPECT_TRUE(app->toasts.empty());

    reachability->setStatus(net::NetworkStatus::NotReachable);
    EXPECT_TRUE(download().failure.isNothing());
    download();
    EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{"您的网络已断开连接\n请检查后重新尝试"}));
    EXPECT_FALSE(client->isAllowed());

    // A download that succeeds allows the message again.
    server.route("files/here", FakeAnswer::raw("ok"));
    bool done = false;
    client->downloadFileWithDict({}, server.baseURL() + "/files/here", [&](const std::string&) { done = true; }, {}, {});
    runUntil([&] { return done; });
    EXPECT_TRUE(client->isAllowed());
}

TEST_F(QMWebInstanceTest, UploadSendsTheFileAndDeletesIt)
{
    const auto file = ns::Sandbox::cachesDirectory() / "avatar.jpg";
    const std::string jpeg("\xff\xd8\xff\xe0 jpeg bytes \xff\xd9", 18);
    ASSERT_TRUE(ns::writeFileAtomically(file, jpeg));
    server.route("reader/upload_avatar", FakeAnswer::success({{"avatar_url", "http://x/a.jpg"}}));

    auto outcome = std::make_shared<Outcome>();
    client->asynPostUploadUserInfoWith({{"account", "a"}}, file, "reader/upload_avatar", successBlock(outcome),
                                       failureBlock(outcome));
    EXPECT_FALSE(std::filesystem::exists(file)) << "deleted once its bytes are read";
    runUntil([&] { return outcome->done(); });
    EXPECT_EQ(outcome->data, (json{{"avatar_url", "http://x/a.jpg"}}));

    const auto request = server.lastRequestTo("reader/upload_avatar");
    ASSERT_TRUE(request);
    EXPECT_EQ(fieldOf(*request, "account"), "a");
    EXPECT_EQ(fieldOf(*request, "app_version"), ns::Bundle::main().version());
    ASSERT_EQ(request->files.size(), 1u);
    EXPECT_EQ(request->files[0].name, "avatar");
    EXPECT_EQ(request->files[0].filename, "photo.jpg");
    EXPECT_EQ(request->files[0].contentType, "image/jpeg");
    EXPECT_EQ(request->files[0].bytes, jpeg);
    EXPECT_TRUE(app->activityIndicatorChanges.empty());
}

TEST_F(QMWebInstanceTest, UploadToastsEveryRefusalButTheTwoReactions)
{
    const auto file = ns::Sandbox::cachesDirectory() / "avatar.jpg";
    struct Case {
        FakeAnswer answer;
        std::vector<std::string> toasts;
    };
    logIn("bound", "t", "13800000000");
    for (const Case& c : std::vector<Case>{{FakeAnswer::failure("330008", "图片过大"), {"图片过大"}},
                                           {FakeAnswer::failure("330003", "审核中"), {"审核中"}},
                                           {FakeAnswer::failure("200100", "过期"), {"请个人中心重新登陆"}}}) {
        app->clear();
        ASSERT_TRUE(ns::writeFileAtomically(file, "jpeg"));
        server.route("reader/upload_avatar", c.answer);
        auto outcome = std::make_shared<Outcome>();
        client->asynPostUploadUserInfoWith({}, file, "reader/upload_avatar", successBlock(outcome), failureBlock(outcome));
        runUntil([&] { return outcome->done(); });
        EXPECT_EQ(outcome->failures, 1);
        EXPECT_EQ(app->toastMessages(), c.toasts);
    }

    // A file that cannot be read fails at once, without a request.
    auto outcome = std::make_shared<Outcome>();
    EXPECT_EQ(client->asynPostUploadUserInfoWith({}, file.parent_path() / "missing.jpg", "reader/upload_avatar",
                                                 successBlock(outcome), failureBlock(outcome)),
              nullptr);
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_TRUE(outcome->failure.isNothing());
}

TEST_F(QMWebInstanceTest, ARequestThatChangesSomethingHoldsTheTapThatSentItUntilItsAnswerIsHandled)
{
    for (const auto& [url, changes] : std::vector<std::pair<std::string, bool>>{
             {"http://h/reader/follow", true}, {"http://h/book/give_yp?x=1", true},
             {"http://h/bookshelf/delete_shelf_book", true}, {"http://h/book/get_info_by_id", false},
             {"http://h/chapter/get_chapter_info", false}, {"http://h/reader/get_personal_task_bonus", true},
             {"http://h/reader/get_daily_task_bonus", true}, {"http://h/reader/get_task_list", false},
             {"/reader/follow", true}, {"", false}}) {
        EXPECT_EQ(QMActionHold::changesServer(url), changes) << url;
    }

    server.route("reader/follow", FakeAnswer::success());
    server.route("book/get_info_by_id", FakeAnswer::success());
    for (const auto& [path, held] : std::vector<std::pair<std::string, bool>>{{"reader/follow", true},
                                                                              {"book/get_info_by_id", false}}) {
        SCOPED_TRACE(path);
        std::weak_ptr<void> hold;
        bool heldInTheBlock = false;
        auto outcome = std::make_shared<Outcome>();
        {
            ns::ActionScope tap([&]() -> ns::ActionScope::Hold {
                auto made = std::make_shared<int>(0);
                hold = made;
                return made;
            });
            client->asynPostWithDict(json::object(), path,
                                     [&, outcome](const json&) {
                                         ++outcome->successes;
                                         // What the answer's block starts belongs to the same tap.
                                         heldInTheBlock = ns::ActionScope::hold() != nullptr;
                                     },
                                     failureBlock(outcome));
            EXPECT_EQ(tap.wasTaken(), held);
        }
        EXPECT_EQ(!hold.expired(), held) << "the request under way holds the tap";
        runUntil([&] { return outcome->done(); });
        runUntilIdle();
        EXPECT_EQ(outcome->successes, 1);
        EXPECT_EQ(heldInTheBlock, held);
        EXPECT_TRUE(hold.expired()) << "the hold outlived the answer";
    }
}

} // namespace

TEST_F(QMWebInstanceTest, ALostAnswerToAListedChangeIsToldAsNotKnownYetAndAReadsAsANetworkFailure)
{
    struct Case {
        std::string name;
        std::string path;
        FakeAnswer answer;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"a post answered 502", "bbs/add_bbs", FakeAnswer::success().withStatus(502), "正在处理中"},
        {"a letter answered with no envelope", "reader/send_message", FakeAnswer::raw("oops"), "正在处理中"},
        {"a paragraph comment answered with a cut cipher", "chapter/add_tsukkomi", FakeAnswer::raw("QUJD"),
         "正在处理中"},
        {"a read answered 502", "book/x", FakeAnswer::success().withStatus(502), "网络连接失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->clear();
        server.route(c.path, c.answer);
        const Outcome outcome = post(c.path);
        ASSERT_EQ(outcome.failures, 1);
        EXPECT_TRUE(outcome.failure.answerLost());
        ASSERT_EQ(app->toasts.size(), 1u);
        EXPECT_EQ(app->toasts[0].message, c.told);
    }

    // A sound answer to a listed change is the answer, with nothing told.
    app->clear();
    server.route("bbs/add_bbs", FakeAnswer::success({{"bbs_id", "7"}}));
    const Outcome sound = post("bbs/add_bbs");
    EXPECT_EQ(sound.successes, 1);
    EXPECT_TRUE(app->toasts.empty());
}
