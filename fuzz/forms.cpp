// The account checks of the login and bind forms over typed or pasted text: the input
// is the account field's text. Every text gets one of the forms' own answers, however
// long or strange; an accepted text is a mobile number or a mail address by the forms'
// patterns (checked against a pattern matcher for texts short enough for one); and each
// bind kind accepts exactly what its kind allows.
#include "account/QMBindViewController.h"
#include "account/login/QMChangeAccountViewController.h"
#include "frame/kit/QMHandle.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

namespace {

// The patterns the hand-written checks follow; only for short texts, as a matcher that
// recurses per character would overflow the stack on long ones.
constexpr std::size_t kPatternLimit = 256;

bool mailPattern(const std::string& text)
{
    static const std::regex pattern(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})");
    return std::regex_match(text, pattern);
}

bool mobilePattern(const std::string& text)
{
    static const std::regex pattern(R"(1[0-9]{10})");
    return std::regex_match(text, pattern);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string account(reinterpret_cast<const char*>(data), size);
    const bool mobile = QMHandle::isValidateMobile(account);
    const bool mail = QMHandle::isValidateEmail(account);
    if (size <= kPatternLimit) {
        if (mobile != mobilePattern(account)) fuzz::fail("the mobile check differs from its pattern", account);
        if (mail != mailPattern(account)) fuzz::fail("the mail check differs from its pattern", account);
    }

    const auto login = QMChangeAccountViewController::inputRefusal(account, "secret1");
    const std::optional<std::string> expected =
        account.empty() ? std::optional<std::string>("手机号或邮箱不能为空")
        : !mobile && !mail ? std::optional<std::string>("手机号或邮箱格式不正确")
                           : std::nullopt;
    if (login != expected) fuzz::fail("the login form's answer is not its own", login.value_or("<sent>"));

    for (std::uint64_t kind : {QMBindViewController::kForgetPassword, QMBindViewController::kBindPhone,
                               QMBindViewController::kBindEmail, QMBindViewController::kChangePhone}) {
        const auto refusal = QMBindViewController::accountRefusal(kind, account);
        const bool allowed = kind == QMBindViewController::kForgetPassword ? mobile || mail
                             : kind == QMBindViewController::kBindEmail    ? mail
                                                                           : mobile;
        if (refusal.has_value() == allowed) fuzz::fail("a bind kind accepts what it should not", std::to_string(kind));
    }
    return 0;
}
