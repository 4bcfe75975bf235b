// The login screen on both roads against the fake book server: the input toasts, the
// password login with its notifications and where it ends, QQ and WeChat logins with
// the enciphered open id, refusals that give the form back, answers without a reader,
// which platform buttons show, and the password reset reached from either road.
#include "account/QMBindViewController.h"
#include "account/login/QMChangeAccountViewController.h"
#include "account/login/SelectSexViewController.h"
#include "app/MainStoryboard.h"
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/app/QMNotificationNames.h"
#include "core/app/QMUUIDCenter.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "frame/kit/LoadingView.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/QMAppServicesFrame.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Storyboard.h"
#include "tests/account/ShareFixture.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// Drives the login screen by simulated taps and typing against a local fake server, then judges
// each run by the requests received, the stored reader, the notifications posted and the screen on
// top. The fixture first logs in "old-reader" with a font size setting, so a wipe, or its absence,
// shows afterwards. A test sets the server's route and the platform kits' answers before the tap
// that needs them, opens a fresh login screen, fills it and waits for the outcome. The reset tests
// reuse this fixture and go on from the login screen to the bind screen.
json changeAccountAnswer(const std::string& account, const std::string& token)
{
    return {{"reader_info", {{"account", account}, {"reader_id", "88"}, {"reader_name", "老读者"}, {"phone_num", "13800138000"}}},
            {"prop_info", {{"rest_qmb", "5"}}},
            {"login_token", token},
            {"user_code", "code-" + account + "-0123456789"}};
}

// Each test gets its own server, previous reader and list of posted notifications. Logins in the
// same test share them: request counts and the posted list keep growing, so later checks have to
// allow for what earlier logins left.
class QMChangeAccountTest : public sharetest::ShareFixture {
protected:
    QMChangeAccountTest()
    {
        // The server's address is known only at run time, so the token URL is written to the
        // config file here. The temporary stream closes at the end of the statement, which puts
        // the text on disk before the load below reads it.
        std::ofstream(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName)
            << "wechat_token_url = " << server.baseURL() << "/sns/oauth2/access_token\n";
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        // The open id is built from the code the screen sends, so a test can tell that the code
        // made the whole trip: "wechat-demo-code" comes back as "wx-wechat-demo-code".
        server.route("sns/oauth2/access_token", [](const test::FakeRequest& request) {
            return FakeAnswer::raw(json{{"access_token", "t"}, {"openid", "wx-" + request.field("code")}}.dump())
                .withContentType("application/json");
        });
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        ui::Storyboard::removeAll();
        MainStoryboard::registerScenes();
        kits::Analytics::reset();
        // The previous reader: logged in, with a setting of the user defaults.
        QMUserBase old = *QMUserBase::modelWithJSON(changeAccountAnswer("old-reader", "old-token-0123456789"));
        // The previous reader goes both into the shared instance and into the database, because
        // the tests look at the two separately: login_token in memory, the account through
        // storedAccount.
        QMUserBase::shareInstance()->setuserBaseWith(old);
        QMUserBaseDAL::updateUserBaseWithModel(*QMUserBase::shareInstance());
        ns::UserDefaults::standard().setString("22", "font_size");
        // Registered last, so nothing the setup itself posts gets into the list. One list serves
        // the four names, which lets a test check their order as well as their presence. The
        // handlers capture this and must be removed before the fixture goes.
        for (const char* name : {"user_code", "kUsersDidLogined", "account_have_changed", "refresh_bookshelf"})
            observers.push_back(ns::NotificationCenter::defaultCenter().addObserver(
                name, [this, name](const ns::Notification&) { posted.push_back(name); }));
    }
    ~QMChangeAccountTest() override
    {
        // Requests are settled first, while the screen, the observers and the database are still
        // there for a late answer to work on. The observers go next, since their handlers write to
        // a member of this fixture.
        settleRequests();
        for (const auto& token : observers) ns::NotificationCenter::defaultCenter().removeObserver(token);
        window->setRootViewController(nullptr);
        ui::Storyboard::removeAll();
        QMDataBase::resetShareInstance();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        // The file goes before the reload; otherwise the configuration would still name the
        // address of a server that ends with this fixture.
        std::filesystem::remove(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName);
        (void)QMConfig::load();
    }

    // The login screen on its road: over the gender screen (isLogin) or over a plain
    // screen standing for the personal centre.
    std::shared_ptr<QMChangeAccountViewController> openLogin(bool isLogin)
    {
        // Kept in a member because the tests recognise a finished login by this very object being
        // on top again. Each call replaces it, so the comparison holds for the latest login screen
        // only.
        opener = isLogin ? std::shared_ptr<ui::ViewController>(std::make_shared<SelectSexViewController>())
                         : std::make_shared<ui::ViewController>();
        show(opener);
        auto login = std::make_shared<QMChangeAccountViewController>();
        // The road is set before the push, so the screen already knows it when the navigation
        // shows it.
        login->setIsLogin(isLogin);
        navigation->pushViewController(login, ui::Animated::No);
        runUntilIdle();
        return login;
    }

    // Types the password last, which leaves the caret in the password field; the toast overlay
    // test depends on that. A failing ASSERT here ends only this helper: the failure is recorded,
    // and the test body carries on.
    void fill(const std::string& account, const std::string& password)
    {
        ASSERT_TRUE(driver->tapName("login_account"));
        ASSERT_TRUE(driver->type(account));
        ASSERT_TRUE(driver->tapName("login_password"));
        ASSERT_TRUE(driver->type(password));
    }

    // Reads the database, not the shared instance. A missing record and a record without an
    // account both give "", which differs from every account name used here, so a lost reader
    // fails the comparison with "old-reader".
    static std::string storedAccount()
    {
        auto stored = QMUserBaseDAL::getUserInfomationFromDB();
        return stored ? stored->account.value_or("") : "";
    }
    // The loading view is on the window while it shows (it fades for 0.25 s on stopping).
    bool spinning(const std::shared_ptr<SubBaseViewController>& screen) { return screen->loadingView()->superview() != nullptr; }
    bool stopsSpinning(const std::shared_ptr<SubBaseViewController>& screen)
    {
        // One second leaves room for the 0.25 s fade after the answer has been handled.
        return passTimeUntil([&] { return !spinning(screen); }, 1);
    }
    // A toast of the screen (on the window) or of the request client (recorded).
    bool sawToast(const std::string& text, double seconds = 3)
    {
        // Both places are polled until one has the text. A recorded toast must match it exactly;
        // the window is asked again on each pass, because a toast there shows only for a while.
        return passTimeUntil(
            [&] {
                const auto recorded = app->toastMessages();
                return std::find(recorded.begin(), recorded.end(), text) != recorded.end()
                       || driver->expectText(text).ok;
            },
            seconds);
    }
    // The setting is there only because the fixture wrote it, so its absence means the user
    // defaults were wiped during the test.
    static bool oldSettingsKept() { return ns::UserDefaults::standard().stringForKey("font_size").has_value(); }

    // The members are ready before the constructor body runs, which already needs the server's
    // address. They are destroyed in reverse order after the destructor body, so the server
    // outlives the settling of requests.
    test::RecordingAppServicesScope app;
    test::FakeBookServer server;
    std::shared_ptr<ui::ViewController> opener;
    std::vector<ns::ObserverToken> observers;
    // Names in the order they arrived, never cleared during a test. Comparing the whole list
    // therefore also catches a notification posted twice.
    std::vector<std::string> posted;
};

TEST_F(QMChangeAccountTest, EachRoadHasItsTitleAndAPasswordFieldWithSecureEntry)
{
    auto login = openLogin(true);
    EXPECT_TRUE(driver->expectText(QMChangeAccountViewController::kLoginTitle));
    EXPECT_TRUE(login->passwdTextFiled()->secureTextEntry);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    auto change = openLogin(false);
    EXPECT_TRUE(driver->expectText(QMChangeAccountViewController::kChangeTitle));
    EXPECT_TRUE(driver->expectText("请输入手机号或邮箱"));
    EXPECT_TRUE(driver->expectText("请输入密码"));
}

TEST_F(QMChangeAccountTest, BadInputIsToldAndNothingIsSent)
{
    struct Case {
        std::string account, password, toast;
    };
    // Each row has one fault, and the other field is acceptable, so the toast can only come from
    // the check meant. "1380013800" is ten digits, one short of the eleven in "13800138000";
    // "reader@" has nothing after the sign.
    const std::vector<Case> cases = {
        {"", "secret1", "手机号或邮箱不能为空"},
        {"1380013800", "secret1", "手机号或邮箱格式不正确"}, // "1" and nine digits
        {"reader@", "secret1", "手机号或邮箱格式不正确"},
        {"13800138000", "", "密码不能为空"},
    };
    // The route would let a login through. If a bad input were sent after all, both the request
    // count and the stored account would change.
    server.route("signup/login", FakeAnswer::success(changeAccountAnswer("new-reader", "token-t1-0123456789")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account + "/" + c.password);
        auto login = openLogin(false);
        // An empty value means the field is never touched, as when a reader goes straight to the
        // button.
        if (!c.account.empty()) {
            ASSERT_TRUE(driver->tapName("login_account"));
            ASSERT_TRUE(driver->type(c.account));
        }
        if (!c.password.empty()) {
            ASSERT_TRUE(driver->tapName("login_password"));
            ASSERT_TRUE(driver->type(c.password));
        }
        ASSERT_TRUE(driver->tapName("login_button"));
        EXPECT_TRUE(driver->expectText(c.toast));
        // Gives the toast time to go. The second and third rows expect the same words, and a toast
        // left from one would satisfy the check of the next.
        passTime(3);
    }
    EXPECT_EQ(server.requestCount("signup/login"), 0u);
    EXPECT_EQ(storedAccount(), "old-reader");
}

TEST_F(QMChangeAccountTest, AnyTypedOrPastedAccountGetsTheFormatToast)
{
    // Inputs that a loose check might let pass or choke on. "1380013800" with the control
    // character has eleven characters, like a real number, so counting them is not enough. The
    // mail address would be well formed without its last byte, and the format strings must be
    // handled as plain text.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"100k letters", std::string(100000, 'a')},
        {"100k digits after a 1", "1" + std::string(100000, '3')},
        {"a control character in a number", "1380013800\x01"},
        {"an escape sequence", "\x1b[31m13800138000"},
        {"a control character after a mail address", "reader@example.com\x7f"},
        {"format strings", "%s%s%n%@{}"},
    };
    server.route("signup/login", FakeAnswer::success(changeAccountAnswer("new-reader", "token-t1-0123456789")));
    for (const auto& [name, account] : cases) {
        SCOPED_TRACE(name);
        openLogin(false);
        fill(account, "secret1");
        ASSERT_TRUE(driver->tapName("login_button"));
        EXPECT_TRUE(driver->expectText("手机号或邮箱格式不正确"));
        passTime(3);
    }
    EXPECT_EQ(server.requestCount("signup/login"), 0u);
    EXPECT_EQ(storedAccount(), "old-reader");
}

TEST_F(QMChangeAccountTest, ASecondTapWhileALoginIsUnderWaySendsNothing)
{
    // A refused login gives the button back: the next tap sends again.
    server.route("signup/login", FakeAnswer::failure("300010", "密码错误").withDelay(std::chrono::milliseconds(500)));
    auto login = openLogin(false);
    fill("13800138000", "secret1");
    ASSERT_TRUE(driver->tapName("login_button"));
    ASSERT_TRUE(driver->tapName("login_button"));
    EXPECT_TRUE(sawToast("密码错误"));
    EXPECT_EQ(server.requestCount("signup/login"), 1u);

    // Setting the route again replaces the answer but not the count: one request from the refused
    // login and one from this pair of taps make the 2 expected below.
    server.route("signup/login", FakeAnswer::success(changeAccountAnswer("new-reader", "token-t1-0123456789")).withDelay(std::chrono::milliseconds(500)));
    ASSERT_TRUE(driver->tapName("login_button"));
    ASSERT_TRUE(driver->tapName("login_button"));
    ASSERT_TRUE(passTimeUntil([&] { return navigation->topViewController() == opener; }));
    // Waits for anything still on its way before counting, so a second request sent late could not
    // escape the check.
    settleRequests();
    EXPECT_EQ(server.requestCount("signup/login"), 2u);
    EXPECT_EQ(posted, (std::vector<std::string>{"account_have_changed", "user_code", "refresh_bookshelf"})) << "one change of account";
}

TEST_F(QMChangeAccountTest, APasswordLoginOnTheFirstRunRoadWipesStoresAndPresentsTheFrame)
{
    // The delay leaves a span in which the loading view can be seen; with an immediate answer it
    // might be gone before the check.
    server.route("signup/login", FakeAnswer::success(changeAccountAnswer("new-reader", "token-t1-0123456789")).withDelay(std::chrono::milliseconds(200)));
    auto login = openLogin(true);
    // "1" and ten digits is a mobile number; a password of spaces counts as entered.
    fill("13800138000", "   ");
    ASSERT_TRUE(driver->tapName("login_button"));
    EXPECT_TRUE(spinning(login));
    EXPECT_TRUE(login->view()->isUserInteractionEnabled()) << "the form stays usable during a password login";
    ASSERT_TRUE(passTimeUntil([&] { return navigation->presentedViewController() != nullptr; }))
        << server.requestCount() << " requests; " << ::testing::PrintToString(driver->visibleTexts())
        << ::testing::PrintToString(app->toastMessages());
    EXPECT_TRUE(stopsSpinning(login));

    const auto request = server.lastRequestTo("signup/login");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("login_name"), "13800138000");
    // The three spaces must arrive as typed: trimming them would send an empty password, which the
    // input check refuses.
    EXPECT_EQ(request->field("passwd"), "   ");
    // A password login on this road carries neither the account nor the token, although the
    // previous reader is still logged in when it is sent.
    EXPECT_FALSE(request->hasField("account"));
    EXPECT_FALSE(request->hasField("login_token"));

    // This road posts two names, without account_have_changed and refresh_bookshelf, which the
    // change of account posts.
    EXPECT_EQ(posted, (std::vector<std::string>{"user_code", "kUsersDidLogined"}));
    EXPECT_EQ(storedAccount(), "new-reader");
    EXPECT_EQ(QMUserBase::shareInstance()->login_token, "token-t1-0123456789");
    EXPECT_FALSE(oldSettingsKept()) << "the previous reader's settings were wiped";
    ASSERT_FALSE(kits::Analytics::recordedEvents().empty());
    // The fixture resets the analytics, so the first event recorded belongs to this login.
    EXPECT_EQ(kits::Analytics::recordedEvents().front().name, "login_login");
}

TEST_F(QMChangeAccountTest, AChangeOfAccountPostsItsNotificationsAndPops)
{
    // Logging into the account already logged in still wipes and stores the answer.
    server.route("signup/login", FakeAnswer::success(changeAccountAnswer("old-reader", "token-t2-0123456789")));
    openLogin(false);
    fill("reader@example.com", "secret1");
    ASSERT_TRUE(driver->tapName("login_button"));
    ASSERT_TRUE(passTimeUntil([&] { return navigation->topViewController() == opener; }))
        << server.requestCount() << " requests; " << ::testing::PrintToString(posted)
        << ::testing::PrintToString(app->toastMessages());
    EXPECT_EQ(posted, (std::vector<std::string>{"account_have_changed", "user_code", "refresh_bookshelf"}));
    // The account has the same name before and after, so only the token shows that the answer was
    // stored: it goes from "old-token-0123456789" to "token-t2-0123456789".
    EXPECT_EQ(QMUserBase::shareInstance()->login_token, "token-t2-0123456789");
    EXPECT_FALSE(oldSettingsKept());
}

TEST_F(QMChangeAccountTest, ARefusedOrEmptyAnswerKeepsThePreviousReader)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        std::string toast;
    };
    // The second row is a success by its envelope, but its reader_info is empty. The screen has to
    // notice this itself and shows its own toast, while in the first row the server's words are
    // shown.
    const std::vector<Case> cases = {
        {"wrong password", FakeAnswer::failure("300010", "密码错误"), "密码错误"},
        {"no reader record", FakeAnswer::success(json{{"reader_info", json::object()}}), "登陆失败，请重试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("signup/login", c.answer);
        auto login = openLogin(false);
        fill("13800138000", "secret1");
        ASSERT_TRUE(driver->tapName("login_button"));
        EXPECT_TRUE(sawToast(c.toast));
        EXPECT_TRUE(stopsSpinning(login));
        EXPECT_EQ(navigation->topViewController(), login) << "the screen stays";
        EXPECT_EQ(storedAccount(), "old-reader");
        EXPECT_TRUE(oldSettingsKept());
        // The list is never cleared, so after the second row this holds for both refusals
        // together.
        EXPECT_TRUE(posted.empty());
        passTime(3);
    }
}

TEST_F(QMChangeAccountTest, QQAndWeChatLogInWithTheEncipheredOpenIdAndAFreshIdentifier)
{
    server.route("signup/auto_reg", FakeAnswer::success(changeAccountAnswer("qq-reader", "token-t3-0123456789")));
    kits::QQKit::setLoginAnswer(kits::QQKit::LoginAnswer::Granted, "qq-open-7");
    auto login = openLogin(false);
    ASSERT_TRUE(driver->tap(QMChangeAccountViewController::kQQTitle));
    ASSERT_TRUE(passTimeUntil([&] { return navigation->topViewController() == opener; }));
    auto request = server.lastRequestTo("signup/auto_reg");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("oauth_type"), "qq");
    // The field is deciphered with the app's pass phrase and compared as plain text, so the test
    // does not depend on what the enciphered form looks like.
    EXPECT_EQ(QMDecipherText(request->field("oauth_open_id"), kAESPassPhrase()), "qq-open-7");
    EXPECT_EQ(request->field("channel"), "App Store");
    EXPECT_TRUE(request->field("uuid").starts_with("iPhone-"));
    EXPECT_NE(request->field("uuid"), QMUUIDCenter::getUUID()) << "a fresh identifier, not the device's";
    // The request still names the reader logged in before it; the new account is known only from
    // the answer.
    EXPECT_EQ(request->field("account"), "old-reader");
    EXPECT_EQ(storedAccount(), "qq-reader");

    openLogin(false);
    ASSERT_TRUE(driver->tap(QMChangeAccountViewController::kWeChatTitle));
    // The count reaches two as soon as the server has the request, and that is enough here: the
    // checks below look only at its fields.
    ASSERT_TRUE(passTimeUntil([&] { return server.requestCount("signup/auto_reg") == 2; }));
    request = server.lastRequestTo("signup/auto_reg");
    EXPECT_EQ(request->field("oauth_type"), "weixin");
    EXPECT_EQ(QMDecipherText(request->field("oauth_open_id"), kAESPassPhrase()), "wx-wechat-demo-code");
    // Entry 0 is the QQ request from above. Two logins in one run carry different identifiers, so
    // none is made once and kept.
    EXPECT_NE(request->field("uuid"), server.requestsTo("signup/auto_reg")[0].field("uuid"));
}

TEST_F(QMChangeAccountTest, PlatformFailuresAreToldAndSendNothing)
{
    using Answer = kits::QQKit::LoginAnswer;
    struct Case {
        Answer answer;
        std::string openId;
        std::string toast;
    };
    // A grant alone does not do: NoToken comes with an open id and Granted without one, and both
    // end in the same toast as an outright failure.
    const std::vector<Case> cases = {
        {Answer::Cancelled, "", "用户取消"},
        {Answer::Failed, "", "QQ授权登陆失败"},
        {Answer::NoToken, "qq-open-1", "QQ授权登陆失败"},
        {Answer::Granted, "", "QQ授权登陆失败"}, // no open id to send
        {Answer::NoNetwork, "", "网络连接错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast + c.openId);
        kits::QQKit::setLoginAnswer(c.answer, c.openId);
        auto login = openLogin(false);
        ASSERT_TRUE(driver->tap(QMChangeAccountViewController::kQQTitle));
        EXPECT_TRUE(sawToast(c.toast));
        EXPECT_TRUE(login->view()->isUserInteractionEnabled());
        passTime(3);
    }
    kits::WeChatShareKit::setAuthAnswer({-2, "c", std::nullopt});
    openLogin(false);
    ASSERT_TRUE(driver->tap(QMChangeAccountViewController::kWeChatTitle));
    EXPECT_TRUE(driver->expectText("微信授权登陆失败", 3));
    EXPECT_EQ(server.requestCount("signup/auto_reg"), 0u);
    // An empty open id straight from a caller is refused the same way.
    auto login = openLogin(false);
    login->tencentOAuthPermissionsLogin(true, "");
    EXPECT_EQ(server.requestCount("signup/auto_reg"), 0u);
}

TEST_F(QMChangeAccountTest, ARefusedOrFailedPlatformLoginGivesTheFormBack)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        std::string toast; // the last toast the reader sees
    };
    const std::string failed = QMChangeAccountViewController::kLoginFailedToast;
    // Only the refusal brings words of its own from the server. The other two rows have none to
    // show and expect the screen's general toast.
    const std::vector<Case> cases = {
        {"refused", FakeAnswer::failure("300010", "授权信息无效"), "授权信息无效"},
        {"no reader record (330003 as data)", FakeAnswer::envelope("330003", "", json::object()), failed},
        {"transport failure", FakeAnswer::raw("").withStatus(500), failed},
    };
    // The request client's toasts on the one toast panel, as in the app, so that the
    // screen shows what the reader reads last.
    const auto recorder = QMAppServices::install(std::make_shared<QMAppServicesFrame>());
    kits::QQKit::setLoginAnswer(kits::QQKit::LoginAnswer::Granted, "qq-open-2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("signup/auto_reg", c.answer.withDelay(std::chrono::milliseconds(100)));
        auto login = openLogin(false);
        ASSERT_TRUE(driver->tap(QMChangeAccountViewController::kQQTitle));
        // Unlike a password login, a platform login locks the form while it runs. The 100 ms delay
        // of the answer makes that state long enough to be seen before the wait for its release.
        ASSERT_TRUE(passTimeUntil([&] { return !login->view()->isUserInteractionEnabled(); }, 3));
        EXPECT_TRUE(spinning(login));
        ASSERT_TRUE(passTimeUntil([&] { return login->view()->isUserInteractionEnabled(); }));
        EXPECT_TRUE(stopsSpinning(login));
        EXPECT_TRUE(driver->expectText(c.toast));
        // The general toast must not follow the server's reason, or the reader would be left with
        // the less useful of the two.
        if (c.toast != failed) {
            EXPECT_TRUE(driver->expectNoText(failed)) << "the server's reason is replaced";
        }
        EXPECT_EQ(storedAccount(), "old-reader");
        EXPECT_TRUE(oldSettingsKept());
        passTime(3);
    }
    QMAppServices::install(recorder);
}

TEST_F(QMChangeAccountTest, OnlyUsablePlatformsShowTheirButtons)
{
    struct Case {
        bool qq, weChat;
    };
    // All four combinations, each with a new login screen after the kits are set, so that the
    // screen lays out its buttons for that state.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.qq) + std::to_string(c.weChat));
        kits::QQKit::setQQInstalled(c.qq);
        kits::WeChatShareKit::setAppInstalled(c.weChat);
        auto login = openLogin(false);
        EXPECT_EQ(login->qqLoginBtn()->isHidden(), !c.qq);
        EXPECT_EQ(login->weChatLoginBtn()->isHidden(), !c.weChat);
        const double middle = ns::Device::current().screenWidth() / 2;
        // A button standing alone moves to the middle: on a screen 320 wide its centre would be at
        // 160. With both or neither shown, no position is checked.
        if (c.qq != c.weChat) {
            EXPECT_DOUBLE_EQ((c.qq ? login->qqLoginBtn() : login->weChatLoginBtn())->center().x, middle);
        }
        // The cover exists only when neither platform can be used; in the other three cases the
        // pointer is null.
        EXPECT_EQ(login->platformCover() != nullptr, !c.qq && !c.weChat);
        if (login->platformCover()) {
            EXPECT_DOUBLE_EQ(login->platformCover()->frame().origin.y, QMChangeAccountViewController::kPlatformAreaY);
            EXPECT_DOUBLE_EQ(login->platformCover()->frame().size.height, 200);
        }
    }
}

// The format toast lies over the password row (the upper quarter, where the keyboard
// leaves the form free): the row's dots and caret are under it, each of the toast's
// pixels there the toast's own black at its alpha over what the row shows beneath.
TEST_F(QMChangeAccountTest, TheFormatToastLiesOverThePasswordsDotsAndCaret)
{
    auto login = openLogin(false);
    // "12345" fails the format check and brings up the toast, while the password has characters
    // enough to draw dots beneath it.
    fill("12345", "reader123");
    ASSERT_TRUE(driver->tapName("login_button"));
    ASSERT_TRUE(driver->expectText("手机号或邮箱格式不正确"));
    const auto field = login->passwdTextFiled();
    ASSERT_TRUE(field->isFirstResponder()) << "the caret stays in the password";
    const auto toast = QMAlertView::shareInstance();
    ASSERT_EQ(toast->superview(), window);
    const double alpha = toast->presentationAlpha();
    ASSERT_NEAR(alpha, 0.8, 1e-9) << "before its fade";
    // Inside the rounded corners, beside the toast's words.
    const ui::Rect area = field->convertRectToView(field->bounds(), window).intersection(toast->frame().insetBy(10, 10));
    ASSERT_FALSE(area.isEmpty()) << "the toast lies over the password row";
    std::vector<ui::Rect> words;
    // The toast's words are not black and would count as mismatches. Each label's area is noted
    // one unit larger on every side, so the soft edges of the letters are left out too.
    for (const auto& label : toast->subviews()) words.push_back(label->convertRectToView(label->bounds(), window).insetBy(-1, -1));

    // Two pictures of the same moment, without and with the toast. No time is passed between them,
    // so the toast should be the only difference.
    toast->setHidden(true);
    const test::PixelProbe under = test::PixelProbe::ofWindow(*window);
    toast->setHidden(false);
    const test::PixelProbe over = test::PixelProbe::ofWindow(*window);
    const auto isCaret = [&](ui::Color c) { return test::PixelProbe::near(c, field->caretColor); };
    const auto isDot = [](ui::Color c) { return c.red < 0.2 && c.green < 0.2 && c.blue < 0.2; };
    // Without a caret and dots in the area, the comparison below would pass while proving nothing
    // about them.
    ASSERT_GT(under.countWhere(isCaret, area), 0u) << "the caret lies under the toast";
    ASSERT_GT(under.countWhere(isDot, area), 0u) << "dots lie under the toast";

    // Black at 0.8 leaves a fifth of what lies beneath: a white channel of 1.0 must come out as
    // 0.2. A caret or dot drawn above the toast would keep its own colour and be reported; an
    // empty string means no mismatch.
    EXPECT_EQ(test::PixelProbe::coverMismatches(under, over, area, ui::Color::black(), alpha,
                                                [&](ui::Point p) {
                                                    return std::any_of(words.begin(), words.end(),
                                                                       [&](const ui::Rect& w) { return w.contains(p); });
                                                }),
              "");
    passTime(3);
}

// The reset from either road: forgotten password, a code, the new password twice.
class PasswordResetTest : public QMChangeAccountTest {
protected:
    // Walks from the login screen to the submitted reset and returns the bind screen, or null if
    // another screen is on top. It uses EXPECT because ASSERT needs a function returning void, so
    // callers must assert the result. The answer to the submission is not awaited here.
    std::shared_ptr<QMBindViewController> reset(bool isLogin)
    {
        server.route("signup/send_verify_code", FakeAnswer::success());
        server.route("signup/modify_passwd", FakeAnswer::success(changeAccountAnswer("reset-reader", "token-t9-0123456789")));
        openLogin(isLogin);
        EXPECT_TRUE(driver->tap(QMChangeAccountViewController::kForgetTitle));
        driver->wait(1);
        EXPECT_TRUE(driver->expectText("忘记密码")) << ::testing::PrintToString(driver->visibleTexts());
        auto bind = std::dynamic_pointer_cast<QMBindViewController>(navigation->topViewController());
        EXPECT_TRUE(bind);
        if (!bind) return nullptr;
        EXPECT_EQ(bind->vcType(), QMBindViewController::kForgetPassword);
        EXPECT_TRUE(driver->expectText("忘记密码"));
        EXPECT_TRUE(driver->tapName("bind_account"));
        EXPECT_TRUE(driver->type("reader@example.com"));
        EXPECT_TRUE(driver->tapName("bind_code_button"));
        // The running countdown is the sign that asking for a code has gone through; the code is
        // typed only after that.
        EXPECT_TRUE(passTimeUntil([&] { return bind->countdownRuns(); }, 3))
            << server.requestCount() << " requests; " << ::testing::PrintToString(app->toastMessages())
            << bind->accountTextFiled()->text();
        for (const auto& [name, text] : {std::pair{"bind_code", "123456"}, {"bind_password", "newpass1"}, {"bind_password_ok", "newpass1"}}) {
            EXPECT_TRUE(driver->tapName(name));
            EXPECT_TRUE(driver->type(text));
        }
        EXPECT_TRUE(driver->tap("提交并登录"));
        return bind;
    }
};

TEST_F(PasswordResetTest, OnTheFirstRunRoadItReturnsToTheGenderScreenAndPresentsTheFrame)
{
    ASSERT_TRUE(reset(true));
    ASSERT_TRUE(passTimeUntil([&] { return navigation->presentedViewController() != nullptr; }));
    // Both the login and the bind screen have left the stack, so the gender screen lies directly
    // under the frame.
    EXPECT_EQ(navigation->topViewController(), opener);
    // A reset on this road posts the names of both kinds of login: those of a change of account
    // and kUsersDidLogined.
    EXPECT_EQ(posted, (std::vector<std::string>{"account_have_changed", "user_code", "kUsersDidLogined", "refresh_bookshelf"}));
    EXPECT_EQ(storedAccount(), "reset-reader");
    EXPECT_FALSE(oldSettingsKept());
    const auto code = server.lastRequestTo("signup/send_verify_code");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->field("email"), "reader@example.com");
    EXPECT_EQ(code->field("verify_type"), "2");
    const auto request = server.lastRequestTo("signup/modify_passwd");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("ver_code"), "123456");
    EXPECT_EQ(request->field("passwd"), "newpass1");
    // Unlike the password login, the reset is sent with the account and token of the reader logged
    // in before it.
    EXPECT_EQ(request->field("account"), "old-reader");
    EXPECT_EQ(request->field("login_token"), "old-token-0123456789");
}

TEST_F(PasswordResetTest, FromThePersonalCentreItReturnsThereWithoutAFrameOnTop)
{
    ASSERT_TRUE(reset(false));
    ASSERT_TRUE(passTimeUntil([&] { return navigation->topViewController() == opener; }));
    // A frame could still be presented shortly after the return, so a second passes before its
    // absence is checked.
    passTime(1);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(storedAccount(), "reset-reader");
}

} // namespace
