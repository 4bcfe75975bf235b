// The demo server's accounts: login by password, the codes it sends, binding, changing
// the bound phone, the password reset and the QQ or WeChat login, each refusal with its
// tip and nothing changed.
#include "core/QMCipher.h"
#include "platform/foundation/Sandbox.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

namespace {

using server::Envelope;

// Accounts are exercised end to end here: a login or a verification code goes in, and the reply's
// tip, reader and token are checked. A flow that needs a code first calls sendCode(), then sends
// kCode with the change it confirms, and usually ends with passwordLogin() to prove that the
// stored account really changed. Account and token from one reply are passed on as the login
// fields of the next call. Refusals are placed before the successful call in the same test, so
// that success also shows they left the code usable.
constexpr const char* kPhone = "13800138000";
constexpr const char* kEmail = "reader@example.com";
constexpr const char* kPassword = "reader123";
constexpr const char* kCode = "123456";
// The service and the test must hold the same phrase: SetUp gives it to the service and the
// open-id test enciphers with it.
constexpr const char* kSignupPassPhrase = "0123456789abcdef0123456789abcdef";

class SignupRoutesTest : public test::DemoServiceTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the next line already uses the service.
        DemoServiceTest::SetUp();
        service->setPassPhrase(kSignupPassPhrase);
    }
    Envelope call(const std::string& path, const Fields& fields) { return service->handle(path, fields); }
    Envelope passwordLogin(const std::string& name, const std::string& password)
    {
        return call("signup/login", {{"login_name", name}, {"passwd", password}});
    }
    void sendCode(const Fields& fields)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // and its next step with the code is checked as well.
        ASSERT_EQ(call("signup/send_verify_code", fields).code, kResultCodeSuccess);
    }
};

TEST_F(SignupRoutesTest, ADemoAccountLogsInByPhoneOrEmailWithAFreshTokenEachTime)
{
    const Envelope byPhone = passwordLogin(kPhone, kPassword);
    ASSERT_EQ(byPhone.code, kResultCodeSuccess) << byPhone.tip;
    EXPECT_EQ(byPhone.data["reader_info"]["phone_num"], kPhone);
    EXPECT_EQ(byPhone.data["reader_info"]["email"], kEmail);
    const std::string account = byPhone.data["reader_info"]["account"];
    const Envelope byEmail = passwordLogin(kEmail, kPassword);
    ASSERT_EQ(byEmail.code, kResultCodeSuccess);
    EXPECT_EQ(byEmail.data["reader_info"]["account"], account) << "one account, one reader";
    // Both logins have to happen before the shelf calls below, since it is the second login that
    // makes the first token stale.
    EXPECT_NE(byEmail.data["login_token"], byPhone.data["login_token"]);
    // The earlier token went stale; the new one reads the shelf of the account's own.
    EXPECT_EQ(call("bookshelf/get_shelf_list", {{"account", account}, {"login_token", byPhone.data["login_token"]}}).code,
              kResultCodeLoginTokenOutTime);
    EXPECT_EQ(call("bookshelf/get_shelf_list", {{"account", account}, {"login_token", byEmail.data["login_token"]}}).code,
              kResultCodeSuccess);
    // Logging in by phone and then by email leaves one stored reader, not two.
    EXPECT_EQ(service->readers().readerCount(), 1u);

    // The password is kept only as a salted digest.
    const auto text = ns::readFile(service->readers().path());
    ASSERT_TRUE(text);
    // The raw text of the readers' file is searched, so the plain password would be found under
    // whatever field it was written.
    EXPECT_EQ(text->find(kPassword), std::string::npos);
}

TEST_F(SignupRoutesTest, RefusalsCarryATipAndLogNobodyIn)
{
    struct Case {
        std::string name, password, tip;
    };
    // Each row fails for one reason: a wrong password for a known phone, a good password for an
    // unknown phone, and an empty password, which is answered as missing input and not as a wrong
    // password.
    for (const Case& c : std::vector<Case>{{kPhone, "wrong1", "密码错误"},
                                          {"13900000000", kPassword, "账号不存在"},
                                          {kPhone, "", "请输入账号和密码"}}) {
        SCOPED_TRACE(c.name + "/" + c.password);
        const Envelope reply = passwordLogin(c.name, c.password);
        EXPECT_NE(reply.code, kResultCodeSuccess);
        EXPECT_NE(reply.code, "330003");
        EXPECT_EQ(reply.tip, c.tip);
    }
}

TEST_F(SignupRoutesTest, BindingNeedsTheCodeSentToThatAddressAndAFreeAddress)
{
    const Fields device = login("device-1");
    // A taken phone is refused before any code goes out.
    const Envelope taken = call("signup/send_verify_code", with(device, {{"phone_num", kPhone}, {"verify_type", "1"}}));
    EXPECT_EQ(taken.tip, "该手机号已被绑定");

    // The later calls add to these fields; the one with the short password relies on with()
    // letting an added field replace one already there.
    const Fields bind = with(device, {{"phone_num", "13911112222"}, {"passwd", "abc123"}});
    EXPECT_EQ(call("signup/check_bind", with(bind, {{"ver_code", kCode}})).tip, "验证码错误") << "no code was sent yet";
    sendCode(with(device, {{"phone_num", "13911112222"}, {"verify_type", "1"}}));
    // A wrong code does not use up the right one, which is still accepted below.
    EXPECT_EQ(call("signup/check_bind", with(bind, {{"ver_code", "000000"}})).tip, "验证码错误");
    // The code is right here, so the refusal comes from the password: two characters where at
    // least six are needed. This refusal does not spend the code either.
    EXPECT_EQ(call("signup/check_bind", with(bind, {{"ver_code", kCode}, {"passwd", "ab"}})).tip, "密码为6-15位数字或字母");
    const Envelope bound = call("signup/check_bind", with(bind, {{"ver_code", kCode}}));
    ASSERT_EQ(bound.code, kResultCodeSuccess) << bound.tip;
    EXPECT_EQ(bound.data["reader_info"]["phone_num"], "13911112222");
    // The fields are the same as in the call that just succeeded; a spent code gets the same tip
    // as a wrong one.
    EXPECT_EQ(call("signup/check_bind", with(bind, {{"ver_code", kCode}})).tip, "验证码错误") << "a code is used once";
    // The bound phone logs in with the password given at binding.
    EXPECT_EQ(passwordLogin("13911112222", "abc123").code, kResultCodeSuccess);
}

TEST_F(SignupRoutesTest, ThePhoneChangesOnlyWithTheLoginPassword)
{
    const Envelope me = passwordLogin(kPhone, kPassword);
    const Fields acct = {{"account", me.data["reader_info"]["account"]}, {"login_token", me.data["login_token"]}};
    // The verify_type goes with the purpose of the code: 1 before check_bind, 2 before
    // modify_passwd and 3 before this change.
    sendCode(with(acct, {{"phone_num", "13977778888"}, {"verify_type", "3"}}));
    const Fields change = with(acct, {{"phone_num", "13977778888"}, {"ver_code", kCode}});
    // Even with the right code the change is refused, and the code stays good for the next call.
    EXPECT_EQ(call("signup/change_bind_phone_num", with(change, {{"passwd", "nope12"}})).tip, "登录密码错误");
    const Envelope changed = call("signup/change_bind_phone_num", with(change, {{"passwd", kPassword}}));
    ASSERT_EQ(changed.code, kResultCodeSuccess) << changed.tip;
    EXPECT_EQ(changed.data["is_success"], "1");
    // The new phone logs in with the old password: changing the phone leaves the password alone.
    EXPECT_EQ(passwordLogin("13977778888", kPassword).code, kResultCodeSuccess);
}

TEST_F(SignupRoutesTest, APasswordResetLogsIntoTheAccountWithTheNewPassword)
{
    // An address without an account is turned down when the code is asked for, before any reset is
    // tried.
    EXPECT_EQ(call("signup/send_verify_code", {{"email", "nobody@example.com"}, {"verify_type", "2"}}).tip, "该账号不存在");
    sendCode({{"email", kEmail}, {"verify_type", "2"}});
    // No login fields are sent: the address and its code are enough, and the reply carries a
    // token, so the caller is logged in at once.
    const Envelope reset = call("signup/modify_passwd", {{"email", kEmail}, {"ver_code", kCode}, {"passwd", "newpass9"}});
    ASSERT_EQ(reset.code, kResultCodeSuccess) << reset.tip;
    EXPECT_EQ(reset.data["reader_info"]["email"], kEmail);
    EXPECT_FALSE(reset.data.value("login_token", "").empty());
    EXPECT_EQ(passwordLogin(kEmail, kPassword).tip, "密码错误");
    // The reset was made by email but the new password works by phone too, as both names lead to
    // one account.
    EXPECT_EQ(passwordLogin(kPhone, "newpass9").code, kResultCodeSuccess);
}

TEST_F(SignupRoutesTest, AnOpenIdLogsIntoTheSameReaderEachTime)
{
    // Inside this test the name open means this lambda and not the fixture's restart. It enciphers
    // the id, as the call expects.
    const auto open = [&](const std::string& type, const std::string& openId) {
        return call("signup/auto_reg", {{"oauth_type", type},
                                        {"oauth_open_id", QMEncipherText(openId, kSignupPassPhrase)},
                                        {"channel", "App Store"},
                                        {"uuid", "iPhone-x"}});
    };
    const Envelope first = open("qq", "qq-open-1");
    ASSERT_EQ(first.code, kResultCodeSuccess) << first.tip;
    EXPECT_EQ(first.data["reader_info"]["is_bind_qq"], "1");
    EXPECT_EQ(open("qq", "qq-open-1").data["reader_info"]["account"], first.data["reader_info"]["account"]);
    // The same id under another type is another reader, so an account is found by type and id
    // together.
    EXPECT_NE(open("weixin", "qq-open-1").data["reader_info"]["account"], first.data["reader_info"]["account"]);
    // An empty id is refused although it is properly enciphered; the next call is refused for an
    // id that was not enciphered at all.
    EXPECT_NE(open("qq", "").code, kResultCodeSuccess);
    EXPECT_NE(call("signup/auto_reg", {{"oauth_type", "qq"}, {"oauth_open_id", "not-enciphered"}}).code, kResultCodeSuccess);
}

} // namespace
