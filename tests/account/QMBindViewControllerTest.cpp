// The bind screen's four kinds against the fake book server: each kind's texts, rows and
// account checks, the code request with its countdown on the manual clock, binding,
// and the phone change answered with is_success 1 and 0.
#include "account/QMBindViewController.h"
#include "core/QMConfig.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "frame/kit/QMAlertView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/text/CaretStops.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/ScrollBarProbe.h"
#include "tests/support/DroppingProxy.h"
#include "tests/support/EmptyBoxCaret.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/RecordingAppServices.h"

#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// Gives each test its own fake book server, recorded app services, freshly created user table and
// a signed-in reader "reader-1" with neither phone nor e-mail. The singletons it touches outlive a
// test, so the destructor puts them back.
class QMBindViewControllerTest : public test::KitScreenFixture {
protected:
    QMBindViewControllerTest()
    {
        // The members are built before this body runs, so the server already has its address. The
        // configuration must point there before a screen sends its first request.
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        QMDataBase::resetShareInstance();
        // The table has to exist before setReader, which writes the reader's row through
        // QMUserBaseDAL.
        QMDataBase::shareInstance()->creatTable();
        setReader("", "");
        // The observer captures this, so the destructor must remove it before the fixture's memory
        // goes away. Otherwise a later "user_code" would count into a dead object.
        userCodeObserver = ns::NotificationCenter::defaultCenter().addObserver("user_code", [this](const ns::Notification&) { ++userCodes; });
    }
    ~QMBindViewControllerTest() override
    {
        // Outstanding requests finish first, while the server, the screens and the observer still
        // exist. The members are destroyed only after this body.
        settleRequests();
        ns::NotificationCenter::defaultCenter().removeObserver(userCodeObserver);
        // Three seconds let a toast run out before the shared alert view is taken off the window.
        passTime(3);
        QMAlertView::shareInstance()->removeFromSuperview();
        window->setRootViewController(nullptr);
        QMDataBase::resetShareInstance();
        // An empty reader replaces the signed-in one, so the next test does not start with this
        // one's phone or token.
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        (void)QMConfig::load();
    }

    // Sets the reader in memory first and then writes the stored row from that shared instance, so
    // both agree when a screen opens. An empty phone is stored as a present but empty text, not as
    // an absent value.
    static void setReader(const std::string& phone, const std::string& email)
    {
        QMUserBase reader;
        reader.account = "reader-1";
        reader.login_token = "token-1";
        reader.phone_num = phone;
        reader.email = email;
        QMUserBase::shareInstance()->setuserBaseWith(reader);
        QMUserBaseDAL::updateUserBaseWithModel(*QMUserBase::shareInstance());
    }

    // Opens the bind screen of the given kind above a plain controller, so there is something to
    // pop to and a test can tell from topViewController whether the screen closed. The kind is set
    // before the push, because the rows and texts depend on it.
    std::shared_ptr<QMBindViewController> open(std::uint64_t vcType)
    {
        show(std::make_shared<ui::ViewController>());
        auto bind = QMBindViewController::create();
        bind->setVcType(vcType);
        navigation->pushViewController(bind, ui::Animated::No);
        runUntilIdle();
        return bind;
    }
    // Taps the field for focus and then types into whatever has it. A failed ASSERT here leaves
    // only this helper: the calling test records the failure and goes on.
    void typeInto(const char* name, const std::string& text)
    {
        ASSERT_TRUE(driver->tapName(name));
        ASSERT_TRUE(driver->type(text));
    }
    // Unused rows stay in the form and are hidden, so the row is asked for its hidden state, not
    // looked up by presence.
    static bool rowShows(const std::shared_ptr<QMBindViewController>& bind, const std::shared_ptr<ui::TextField>& field)
    {
        return !bind->rowOf(field)->isHidden();
    }

    // A toast of the screen (on the window) or of the request client (recorded).
    bool sawToast(const std::string& text, double seconds = 3)
    {
        // Looks again as the clock moves, not once at the end, because a toast on the window
        // disappears by itself and could be missed.
        return passTimeUntil(
            [&] {
                const auto recorded = app->toastMessages();
                return std::find(recorded.begin(), recorded.end(), text) != recorded.end()
                       || driver->expectText(text).ok;
            },
            seconds);
    }

    // Members are destroyed in reverse order, so the recorded services outlive the server declared
    // after them.
    test::RecordingAppServicesScope app;
    test::FakeBookServer server;
    ns::ObserverToken userCodeObserver;
    // Counts the "user_code" notifications posted since the fixture was built. GoogleTest builds a
    // new fixture for each test, so it starts at zero.
    int userCodes = 0;
};

TEST_F(QMBindViewControllerTest, EachKindShowsItsTextsAndRows)
{
    // One kind of screen for one reader, with what it must show. Kind 1 appears twice, because a
    // reader who already has a phone gets no password rows.
    struct Case {
        std::uint64_t vcType;
        std::string phone;
        const char* title;
        const char* hint;
        const char* submit;
        // Whether the password row and the confirmation row are visible. Kind 3 shows the first
        // without the second.
        bool password, confirmation;
        // Null where the password row is hidden; no hint is looked for then.
        const char* passwordHint;
    };
    const std::vector<Case> cases = {
        {0, "", "忘记密码", "请输入手机号或邮箱", "提交并登录", true, true, "请输入密码(6-15位，仅限数字字母)"},
        {1, "", "绑定手机号", "请输入手机号", "确认绑定", true, true, "请输入密码(6-15位，仅限数字字母)"},
        {1, "13800138000", "绑定手机号", "请输入手机号", "确认绑定", false, false, nullptr},
        {2, "", "绑定邮箱", "请输入邮箱", "确认绑定", true, true, "请输入密码(6-15位，仅限数字字母)"},
        {3, "13800138000", "更换手机号", "请输入新手机号", "确认更换", true, false, "请输入登陆密码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + c.phone);
        // The reader is set before the screen opens, as the rows are chosen from the reader's
        // record as well as from the kind.
        setReader(c.phone, "");
        auto bind = open(c.vcType);
        for (const char* text : {c.title, c.hint, c.submit, "请输入验证码"}) EXPECT_TRUE(driver->expectText(text)) << text;
        EXPECT_EQ(rowShows(bind, bind->passwdTextField()), c.password);
        EXPECT_EQ(rowShows(bind, bind->passwdOKTextField()), c.confirmation);
        if (c.passwordHint) {
            EXPECT_TRUE(driver->expectText(c.passwordHint));
        }
        EXPECT_TRUE(bind->passwdTextField()->secureTextEntry);
        EXPECT_TRUE(bind->passwdOKTextField()->secureTextEntry);
        // The submit row moves up by the rows hidden above it.
        const int hidden = !c.password + !c.confirmation;
        // With all rows shown the button starts at 10 + 192 + 30 = 232. The phone change hides one
        // row and gives 184; binding by a reader with a phone hides two and gives 136.
        EXPECT_DOUBLE_EQ(bind->confirmBtn()->frame().origin.y, 10 + 4 * 48 + 30 - hidden * 48.0);
        EXPECT_TRUE(bind->accountImageView() && bind->accountImageView()->image());
    }
}

// Kind 0 takes a phone or an e-mail address, kinds 1 and 3 want a phone and kind 2 an e-mail
// address. A wrong account must be stopped on the screen, before the server hears of it.
TEST_F(QMBindViewControllerTest, TheAccountIsCheckedForItsKindBeforeACodeIsAskedFor)
{
    struct Case {
        std::uint64_t vcType;
        std::string account, toast;
    };
    // The phone in the kind 3 case has ten digits, one short. The accounts given to kinds 1 and 2
    // are well formed but belong to the other sort.
    const std::vector<Case> cases = {
        {0, "", "输入账户不能为空"},
        {0, "12345", "手机号或邮箱格式不正确"},
        {1, "reader@example.com", "手机号格式不正确"},
        {3, "1380013800", "手机号格式不正确"},
        {2, "13800138000", "邮箱格式不正确"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast + " " + c.account);
        auto bind = open(c.vcType);
        // The field starts empty, so the empty case is made by typing nothing.
        if (!c.account.empty()) typeInto("bind_account", c.account);
        ASSERT_TRUE(driver->tapName("bind_code_button"));
        EXPECT_TRUE(driver->expectText(c.toast));
        EXPECT_TRUE(bind->codeBtn()->isUserInteractionEnabled()) << "the button takes touches again";
        // Lets the toast go before the next case. Two neighbouring cases expect the same text, and
        // a toast left over from the first would satisfy the second.
        passTime(3);
    }
    // Checked after the loop, so a single request from any of the cases fails the test.
    EXPECT_EQ(server.requestCount("signup/send_verify_code"), 0u);
}

// Feeds the account check oversized and odd input, once through the code button and once through
// the submit button. Both ways must end in the same toast and send nothing.
TEST_F(QMBindViewControllerTest, AnyTypedOrPastedAccountGetsItsKindsToast)
{
    struct Case {
        std::uint64_t vcType;
        std::string account, toast;
    };
    const std::string many(100000, 'a');
    // Several entries are near misses: a long number that starts like a phone, ten digits plus a
    // control character that bring the length to eleven, and a good address followed by a carriage
    // return. The last holds format specifiers, which must be treated as plain text.
    const std::vector<Case> cases = {
        {0, many, "手机号或邮箱格式不正确"},
        {1, many, "手机号格式不正确"},
        {2, many, "邮箱格式不正确"},
        {0, "1" + std::string(100000, '3'), "手机号或邮箱格式不正确"},
        {2, "reader@" + std::string(100000, '.'), "邮箱格式不正确"},
        {1, "1380013800\x7f", "手机号格式不正确"},
        {2, "reader@example.com\r", "邮箱格式不正确"},
        {0, "%s%n%@{}", "手机号或邮箱格式不正确"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast + " " + std::to_string(c.account.size()));
        open(c.vcType);
        typeInto("bind_account", c.account);
        ASSERT_TRUE(driver->tapName("bind_code_button"));
        EXPECT_TRUE(driver->expectText(c.toast));
        // The first toast has to be gone, or the second expectation below would find it and prove
        // nothing about the submit button.
        passTime(3);
        // The code is filled in but the visible password fields stay empty. Seeing the account's
        // toast therefore also shows that the account is checked before the passwords.
        typeInto("bind_code", "123456");
        ASSERT_TRUE(driver->tapName("bind_confirm"));
        EXPECT_TRUE(driver->expectText(c.toast));
        passTime(3);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(QMBindViewControllerTest, TheCodeButtonCountsDownBySecondsThenOffersToResend)
{
    server.route("signup/send_verify_code", FakeAnswer::success());
    auto bind = open(1);
    typeInto("bind_account", "13911112222");
    ASSERT_TRUE(driver->tapName("bind_code_button"));
    // The countdown begins with the server's answer, so once it runs the request has surely been
    // recorded and can be read below.
    ASSERT_TRUE(passTimeUntil([&] { return bind->countdownRuns(); }, 2));
    const auto request = server.lastRequestTo("signup/send_verify_code");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("phone_num"), "13911112222");
    EXPECT_EQ(request->field("account"), "reader-1");
    EXPECT_EQ(request->field("verify_type"), "1");
    // The code request names the reader by account but carries no login token, although the reader
    // set up by the fixture has one.
    EXPECT_FALSE(request->hasField("login_token"));

    EXPECT_EQ(bind->codeBtn()->currentTitle(), "60s");
    EXPECT_FALSE(bind->codeBtn()->isUserInteractionEnabled());
    std::vector<std::string> titles;
    // Steps one second at a time and keeps each title. After n seconds the title is 60 - n, so
    // titles[0] is "59s", titles[58] is "1s" and titles[59], at zero, is the offer to resend.
    for (int second = 1; second <= 60; ++second) {
        advance(1);
        titles.push_back(bind->codeBtn()->currentTitle());
    }
    EXPECT_EQ(titles.front(), "59s");
    EXPECT_EQ(titles[58], "1s");
    EXPECT_EQ(titles.back(), "重发");
    EXPECT_TRUE(bind->codeBtn()->isUserInteractionEnabled());
    EXPECT_FALSE(bind->countdownRuns());
    // The count is still one after the full minute: reaching zero offers a new code but does not
    // ask for it.
    EXPECT_EQ(server.requestCount("signup/send_verify_code"), 1u);

    // A failed request gives the button back at once.
    server.route("signup/send_verify_code", FakeAnswer::failure("300010", "该手机号已被绑定"));
    // The account typed earlier is still in the field, so this tap passes the check and reaches
    // the server, which now refuses.
    ASSERT_TRUE(driver->tapName("bind_code_button"));
    EXPECT_TRUE(sawToast("该手机号已被绑定"));
    EXPECT_TRUE(bind->codeBtn()->isUserInteractionEnabled());
    // The title did not go back to "60s", so a refused request starts no new countdown.
    EXPECT_EQ(bind->codeBtn()->currentTitle(), "重发");
}

TEST_F(QMBindViewControllerTest, TheCountdownGoesOnAfterTheScreenCloses)
{
    server.route("signup/send_verify_code", FakeAnswer::success());
    auto bind = open(1);
    typeInto("bind_account", "13911112222");
    ASSERT_TRUE(driver->tapName("bind_code_button"));
    ASSERT_TRUE(passTimeUntil([&] { return bind->countdownRuns(); }, 2));
    passTime(10);
    navigation->popViewController(ui::Animated::No);
    // Drops the test's own reference as well, so the popped screen is not kept alive from here and
    // the countdown has to survive without it.
    bind.reset();
    runUntilIdle();
    // Ten seconds before the pop and twenty after it leave about thirty of the sixty.
    passTime(20);

    // Opened again, the screen shows the same countdown and asks for no code before it ends.
    auto again = QMBindViewController::create();
    // Opened as kind 0 although the code was asked for from kind 1: the countdown is shared
    // between the kinds.
    again->setVcType(0);
    navigation->pushViewController(again, ui::Animated::No);
    runUntilIdle();
    EXPECT_TRUE(again->countdownRuns());
    EXPECT_FALSE(again->codeBtn()->isUserInteractionEnabled());
    // About 30 of the 60 seconds are left (the clock moves in steps).
    const std::string shown = again->codeBtn()->currentTitle();
    // Must come before std::stoi, which reads the leading digits of "30s" but throws on a title
    // without any, such as the resend text.
    ASSERT_TRUE(shown.ends_with("s")) << shown;
    EXPECT_NEAR(std::stoi(shown), 30, 1) << shown;
    // A valid account, so that the running countdown is the one thing that can hold the tap back.
    typeInto("bind_account", "13911112222");
    (void)driver->tapName("bind_code_button");
    // Gives a request sent by mistake the time to arrive, so the count below would show it.
    settleRequests();
    EXPECT_EQ(server.requestCount("signup/send_verify_code"), 1u);
    // The result is not checked here, because the expectations that follow fail if the countdown
    // has not ended. 31 seconds cover the 30 left and the one-second tolerance above.
    passTimeUntil([&] { return again->codeBtn()->currentTitle() == "重发"; }, 31);
    EXPECT_TRUE(again->codeBtn()->isUserInteractionEnabled());
    EXPECT_FALSE(again->countdownRuns());
    ASSERT_TRUE(driver->tapName("bind_code_button"));
    EXPECT_TRUE(passTimeUntil([&] { return server.requestCount("signup/send_verify_code") == 2u; }, 2));
}

TEST_F(QMBindViewControllerTest, ASecondTapWhileASubmitIsUnderWaySendsNothing)
{
    // The e-mail address spares this reader the password rows, so account and code are enough to
    // submit.
    setReader("", "reader@example.com");
    // The answer is held back for half a second, so the second tap surely falls while the first
    // request is still open.
    server.route("signup/check_bind", FakeAnswer::failure("300010", "验证码错误").withDelay(std::chrono::milliseconds(500)));
    auto bind = open(1);
    typeInto("bind_account", "13911112222");
    typeInto("bind_code", "123456");
    ASSERT_TRUE(driver->tapName("bind_confirm"));
    // The tap itself must succeed: the button is still there to be touched, and it is the screen
    // that ignores the repeat.
    ASSERT_TRUE(driver->tapName("bind_confirm"));
    EXPECT_TRUE(sawToast("验证码错误"));
    // Waits for whatever is still under way, so a second request could not slip in after the
    // count.
    settleRequests();
    EXPECT_EQ(server.requestCount("signup/check_bind"), 1u);
    // A refusal gives the form back.
    ASSERT_TRUE(driver->tapName("bind_confirm"));
    EXPECT_TRUE(passTimeUntil([&] { return server.requestCount("signup/check_bind") == 2u; }, 2));
}

// The order is code, password, confirmation, then whether the two passwords match. Each case fills
// what comes before the expected fault correctly, so the toast shows which check stopped it.
TEST_F(QMBindViewControllerTest, SubmitChecksEachFieldInTurn)
{
    struct Case {
        std::uint64_t vcType;
        std::string code, password, confirmation, toast;
    };
    const std::vector<Case> cases = {
        {1, "", "abc123", "abc123", "请输入验证码"},
        {1, "123456", "", "", "请输入密码"},
        {1, "123456", "abc123", "", "请确认密码"},
        {1, "123456", "abc123", "abc124", "两次输入的密码不一致"},
    };
    // The server would accept the bind, so the zero count at the end comes from the screen's
    // checks and not from a refusal.
    server.route("signup/check_bind", FakeAnswer::success());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        open(c.vcType);
        typeInto("bind_account", "13911112222");
        if (!c.code.empty()) typeInto("bind_code", c.code);
        if (!c.password.empty()) typeInto("bind_password", c.password);
        if (!c.confirmation.empty()) typeInto("bind_password_ok", c.confirmation);
        ASSERT_TRUE(driver->tapName("bind_confirm"));
        EXPECT_TRUE(driver->expectText(c.toast));
        passTime(3);
    }
    EXPECT_EQ(server.requestCount("signup/check_bind"), 0u);
}

TEST_F(QMBindViewControllerTest, BindingStoresTheAnswerAndPops)
{
    // A reader who has an e-mail address binds a phone without a password.
    setReader("", "reader@example.com");
    server.route("signup/check_bind",
                 FakeAnswer::success({{"reader_info", {{"account", "reader-1"}, {"phone_num", "13911112222"}, {"email", "reader@example.com"}}}}));
    // The answer's reader_info is the record the screen has to store; its phone is compared with
    // the database below.
    auto bind = open(1);
    typeInto("bind_account", "13911112222");
    typeInto("bind_code", "123456");
    ASSERT_TRUE(driver->tapName("bind_confirm"));
    EXPECT_TRUE(driver->expectText("绑定成功", 3));
    // The toast appears before the screen closes, so the pop is waited for separately.
    ASSERT_TRUE(passTimeUntil([&] { return navigation->topViewController() != bind; }));
    const auto request = server.lastRequestTo("signup/check_bind");
    ASSERT_TRUE(request);
    // With the password rows hidden the field is left out of the request altogether, not sent
    // empty.
    EXPECT_FALSE(request->hasField("passwd"));
    // Unlike the request for a code, the bind itself carries the login token.
    EXPECT_EQ(request->field("login_token"), "token-1");
    EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->phone_num, "13911112222");
    EXPECT_EQ(QMUserBase::shareInstance()->account, "reader-1");
    // One bind must announce the changed reader once, neither silently nor twice.
    EXPECT_EQ(userCodes, 1);
}

// A bind whose connection closes: sent once, and the reader's record read after it
// tells. A record that still shows no phone is not final (the bind may still arrive):
// not known yet, the screen stays. Once a late bind would have arrived, the record is
// read again by itself; it shows the phone bound, and the screen ends as answered.
TEST_F(QMBindViewControllerTest, ABindWhoseAnswerIsLostIsToldByTheReadersRecord)
{
    // The proxy stands between the app and the fake server, so the server can handle a bind whose
    // answer never gets back. The configuration is loaded again to send requests through it.
    test::DroppingProxy proxy(server.port());
    EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(proxy.baseURL())));
    setReader("", "reader@example.com");
    // Used twice: as the bind's answer, which gets lost, and later as the reader's record that
    // shows the phone.
    const nlohmann::json bound = {
        {"reader_info", {{"account", "reader-1"}, {"phone_num", "13911112222"}, {"email", "reader@example.com"}}}};
    server.route("signup/check_bind", FakeAnswer::success(bound));
    server.route("reader/get_my_info",
                 FakeAnswer::success({{"reader_info", {{"account", "reader-1"}, {"email", "reader@example.com"}}}}));
    auto bind = open(1);
    typeInto("bind_account", "13911112222");
    typeInto("bind_code", "123456");
    // Switched on just before the submit, and for this path alone, so the reading of the record
    // still gets its answer.
    proxy.dropAnswers("signup/check_bind");
    ASSERT_TRUE(driver->tapName("bind_confirm"));
    EXPECT_TRUE(sawToast(std::string(QMStateChange::kUnknownOutcomeText), 5));
    EXPECT_EQ(navigation->topViewController(), bind);
    // Nothing may be assumed while the outcome is open: the phone in memory stays empty.
    EXPECT_EQ(QMUserBase::shareInstance()->phone_num.value_or(""), "");

    server.route("reader/get_my_info", FakeAnswer::success(bound));
    // Waits out the whole late-arrival time plus five seconds for the second reading and its
    // answer.
    EXPECT_TRUE(sawToast("绑定成功", QMChangeJournal::kLateArrivalSeconds + 5));
    ASSERT_TRUE(passTimeUntil([&] { return navigation->topViewController() != bind; }));
    // The proxy saw one bind. The outcome was found by reading the record, never by sending the
    // change again.
    EXPECT_EQ(proxy.requestCount("signup/check_bind"), 1u);
    EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->phone_num, "13911112222");
}

TEST_F(QMBindViewControllerTest, APhoneChangeTakesTheNewPhoneOnlyWhenTheServerSaysSo)
{
    setReader("13800138000", "");
    struct Case {
        // Kept as JSON so that the type reaches the screen unchanged: 1, "1", 1.0 and true are
        // four different answers here.
        json isSuccess;
        const char* toast;
        bool changed;
    };
    // is_success read as a flag: a text, a whole number or a boolean; a whole number in
    // another form or a word is none of its values.
    const std::vector<Case> cases = {
        {"0", "更换失败", false}, {1, "更换成功", true},  {"1", "更换成功", true},   {true, "更换成功", true},
        {false, "更换失败", false}, {2, "更换失败", false}, {1.0, "更换失败", false}, {"yes", "更换失败", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isSuccess.dump());
        // A case that succeeds stores the new phone, so the old one is put back before each case.
        setReader("13800138000", "");
        server.route("signup/change_bind_phone_num", FakeAnswer::success({{"is_success", c.isSuccess}}));
        auto bind = open(3);
        typeInto("bind_account", "13977778888");
        typeInto("bind_code", "123456");
        typeInto("bind_password", "reader123"); // no confirmation needed
        ASSERT_TRUE(driver->tapName("bind_confirm"));
        EXPECT_TRUE(driver->expectText(c.toast, 3));
        passTime(1);
        // The screen is still on top exactly when nothing changed. For the answer 2, changed is
        // false and the screen must stay; for "1" it must be gone.
        EXPECT_EQ(navigation->topViewController() == bind, !c.changed);
        EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->phone_num, c.changed ? "13977778888" : "13800138000");
        EXPECT_EQ(server.lastRequestTo("signup/change_bind_phone_num")->field("passwd"), "reader123");
        passTime(3);
    }

    // An answer without the flag is no answer of the change's own: the reader's record
    // tells, here that the phone stayed.
    setReader("13800138000", "");
    // A JSON null counts as a missing flag, unlike 0 or false, which are a clear refusal.
    server.route("signup/change_bind_phone_num", FakeAnswer::success({{"is_success", nullptr}}));
    server.route("reader/get_my_info", FakeAnswer::success({{"reader_info", {{"phone_num", "13800138000"}}}}));
    // Remembers the count beforehand, so the wait below looks for a new reading and not one left
    // from the cases above.
    const size_t records = server.requestCount("reader/get_my_info");
    auto bind = open(3);
    typeInto("bind_account", "13977778888");
    typeInto("bind_code", "123456");
    typeInto("bind_password", "reader123");
    ASSERT_TRUE(driver->tapName("bind_confirm"));
    EXPECT_TRUE(passTimeUntil([&] { return server.requestCount("reader/get_my_info") > records; }));
    passTime(1);
    // The success toast must not appear, since the record still shows the old phone.
    EXPECT_EQ(driver->findByText("更换成功"), nullptr);
    EXPECT_EQ(navigation->topViewController(), bind);
    EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->phone_num, "13800138000");
}

TEST_F(QMBindViewControllerTest, AFieldsHintShowsExactlyWhileItIsEmpty)
{
    auto bind = open(0);
    const auto hint = bind->hintOf(bind->codeTextField());
    ASSERT_TRUE(hint);
    EXPECT_FALSE(hint->isHidden());
    typeInto("bind_code", "12");
    EXPECT_TRUE(hint->isHidden());
    ASSERT_TRUE(driver->deleteBackward());
    // One of the two characters is left, so the hint must stay hidden until the next deletion.
    EXPECT_TRUE(hint->isHidden());
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_FALSE(hint->isHidden()) << "deleting the last character shows the hint again";
}

TEST_F(QMBindViewControllerTest, TheCaretOfAnEmptyFieldStandsBeforeItsHint)
{
    // Focused and empty, each field of the password reset shows its caret where the first
    // character will begin, before the hint's first glyph ("请", "确"), never across it, and
    // the first character typed takes the hint's place.
    auto bind = open(0);
    for (const char* name : {"bind_account", "bind_code", "bind_password", "bind_password_ok"}) {
        SCOPED_TRACE(name);
        auto field = std::dynamic_pointer_cast<ui::TextField>(driver->findByName(name));
        ASSERT_TRUE(field);
        ASSERT_TRUE(driver->tapName(name));
        ASSERT_TRUE(field->isFirstResponder());
        const std::string hint = bind->hintOf(field)->text();
        // Takes the hint's first whole character, not its first byte: "请" is three bytes in UTF-8,
        // and a cut inside it would leave invalid text to type.
        const std::string first = hint.substr(0, text::nextCaretStop(hint, 0));
        // A password shows dots for what is typed: only its caret against the hint.
        const bool dots = field->secureTextEntry;
        // The helper returns a description of the problem, empty when there is none. It gets a
        // function that types the first character, or an empty one for password fields, whose dots
        // cannot be compared with the hint's glyph.
        EXPECT_EQ(test::emptyBoxCaretProblem(*window, field, field->caretColor,
                                             dots ? std::function<bool()>() : [&] { return bool(driver->type(first)); }),
                  "");
        if (!dots) {
            EXPECT_EQ(field->text(), first);
            // Empties the field again, so it is left as it was found before the next one is tried.
            ASSERT_TRUE(driver->deleteBackward());
        }
    }
}

TEST_F(QMBindViewControllerTest, AKeyInALongFieldCostsWhatItAddsNotTheTextBeforeIt)
{
    // A flood of keys (a stuck key, a paste typed out) into any of the form's fields: each
    // key walks what it adds, never the text before it, and the hint stays away.
    auto bind = open(0);
    const std::string longText(100000, '1');
    for (const char* name : {"bind_account", "bind_code", "bind_password", "bind_password_ok"}) {
        SCOPED_TRACE(name);
        auto field = std::dynamic_pointer_cast<ui::TextField>(driver->findByName(name));
        ASSERT_TRUE(field);
        // Gives the field focus and hides the hint by a real key, before the long text is put in
        // directly.
        typeInto(name, "1");
        field->setText(longText);
        // bytesWalked is a running total, so only the difference across the two keys counts.
        const std::size_t before = text::bytesWalked();
        ASSERT_TRUE(driver->type("2"));
        ASSERT_TRUE(driver->deleteBackward());
        // 64 bytes for two keys, against a text of 100,000: a single pass over the text would
        // exceed the limit many times.
        EXPECT_LE(text::bytesWalked() - before, 64u) << "a key walked the text before it";
        EXPECT_TRUE(bind->hintOf(field)->isHidden());
        EXPECT_EQ(field->text(), longText);
    }
}

} // namespace

// The form's content is its rows and its button: above the keyboard it shows no bar and
// does not move where they fit, and scrolls exactly to the button where they do not.
TEST_F(QMBindViewControllerTest, TheFormsContentIsItsRowsAndButton)
{
    // One screen to lay out. The height of 480 is the case meant to leave too little room above
    // the keyboard.
    struct Case {
        const char* what;
        std::uint64_t vcType;
        std::string phone;
        double screenHeight;
    };
    for (const auto& c : std::vector<Case>{{"the password reset", 0, "", 667},
                                           {"a phone change, a row fewer", 3, "13800138000", 667},
                                           {"the password reset on a short screen", 0, "", 480}}) {
        SCOPED_TRACE(c.what);
        ns::Device::current().setScreen(375, c.screenHeight, 2);
        // The window is made after the screen size is set, and the driver is made again because
        // the old one still points to the previous window.
        window = ui::Window::create();
        window->makeKeyAndVisible();
        driver = std::make_unique<render::UIDriver>(window);
        setReader(c.phone, "");
        auto bind = open(c.vcType);
        // The account field takes the focus by itself on opening, so the keyboard comes up without
        // a tap.
        ASSERT_TRUE(bind->accountTextFiled()->isFirstResponder());
        // The form's height is settled only after the keyboard has finished moving, so the
        // measuring waits for the animation and a little more.
        passTime(ui::Keyboard::kAnimationDuration + 0.05);
        auto form = std::dynamic_pointer_cast<ui::ScrollView>(bind->confirmBtn()->superview());
        ASSERT_TRUE(form);
        const double bottom = bind->confirmBtn()->frame().maxY();
        EXPECT_DOUBLE_EQ(form->contentSize().height, bottom);
        const bool fits = bottom <= form->bounds().size.height;
        // Where the form is too short the furthest scroll is just the missing part: a button
        // ending at 300 in a form 260 high would give 40.
        EXPECT_EQ(form->maximumContentOffset().y, fits ? 0 : bottom - form->bounds().size.height);
        // Counts the scroll bar's points in the drawn window, so a bar that is really painted is
        // caught whatever the view's settings say.
        const auto bar = test::scrollBarPoints(test::PixelProbe::ofWindow(*window), driver->visibleRect(form));
        if (fits)
            EXPECT_EQ(bar, 0u);
        else
            EXPECT_GE(bar, test::kLeastScrollBarPoints);
        EXPECT_EQ(driver->wholeScreenProblems(), std::vector<std::string>{});
        window->setRootViewController(nullptr);
    }
    // The device is shared, so the usual size is put back for the tests that run afterwards.
    ns::Device::current().setScreen(375, 667, 2);
}
