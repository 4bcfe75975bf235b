#pragma once
// The bind screen: one form for four jobs chosen by `vcType` before the screen loads
// (0 forgotten password, 1 bind a phone number, 2 bind an e-mail address, 3 change the
// bound phone number). The reader enters the address, asks for a verification code (a
// 60-second countdown then runs on the code button), enters the code and, where the
// job needs one, a password, and submits. A binding or a phone change updates the
// reader record; a password reset logs into the reset account, which is a change of
// account (QMAccountChange), and leaves the screens that led to it. Main thread.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct QMCodeCountdown;

class QMBindViewController : public SubBaseViewController {
public:
    static constexpr std::uint64_t kForgetPassword = 0;
    static constexpr std::uint64_t kBindPhone = 1;
    static constexpr std::uint64_t kBindEmail = 2;
    static constexpr std::uint64_t kChangePhone = 3;
    static constexpr const char* kCodeHint = "请输入验证码";
    static constexpr const char* kCodeButtonTitle = "获取验证码";
    static constexpr const char* kResendTitle = "重发";
    static constexpr const char* kSendCodePath = QMServerPaths::kSendVerifyCode;
    static constexpr double kRowHeight = 48;

    static std::shared_ptr<QMBindViewController> create();
    ~QMBindViewController() override;

    std::uint64_t vcType() const { return m_vcType; }
    void setVcType(std::uint64_t vcType) { m_vcType = vcType; }
    // On the first-run road the reset ends by presenting the five-tab frame over the
    // screen it returns to; set by the login screen before the push.
    void setPresentsRootAfterReset(bool presents) { m_presentsRootAfterReset = presents; }
    bool presentsRootAfterReset() const { return m_presentsRootAfterReset; }

    // The texts of a kind (those of kind 1 for an unknown kind).
    static std::string titleForType(std::uint64_t vcType);
    static std::string accountHintForType(std::uint64_t vcType);
    static std::string submitTitleForType(std::uint64_t vcType);
    static std::string accountIconForType(std::uint64_t vcType);
    static std::string verifyTypeForType(std::uint64_t vcType);
    static std::string submitPathForType(std::uint64_t vcType);
    // Why `account` is refused for the kind, or nothing when it is accepted.
    static std::optional<std::string> accountRefusal(std::uint64_t vcType, const std::string& account);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void keyboardFrameChange(const ns::Notification& notification);
    void codeBtnClicked();
    // One second of the countdown shown on the code button.
    void updateCodeBtn();
    void confirmBtnClicked();

    // Seconds left in the countdown of the last code asked for. The countdown runs on
    // after the screen closes; a bind screen opened meanwhile shows it and asks for no
    // code before it ends.
    std::int64_t currentTime() const;
    bool countdownRuns() const;
    // Whether the password rows are asked for (vcType 1 and 2 only for a reader with
    // neither phone nor e-mail).
    bool needsPassword() const;

    const std::shared_ptr<ui::TextField>& accountTextFiled() const { return m_accountTextFiled; }
    const std::shared_ptr<ui::TextField>& codeTextField() const { return m_codeTextField; }
    const std::shared_ptr<ui::TextField>& passwdTextField() const { return m_passwdTextField; }
    const std::shared_ptr<ui::TextField>& passwdOKTextField() const { return m_passwdOKTextField; }
    const std::shared_ptr<ui::Button>& codeBtn() const { return m_codeBtn; }
    const std::shared_ptr<ui::Button>& confirmBtn() const { return m_confirmBtn; }
    const std::shared_ptr<ui::ImageView>& accountImageView() const { return m_accountImageView; }
    // The row (icon, field, hairline) that holds `field`.
    std::shared_ptr<ui::View> rowOf(const std::shared_ptr<ui::TextField>& field) const;
    // The hint label inside `field`.
    std::shared_ptr<ui::Label> hintOf(const std::shared_ptr<ui::TextField>& field) const;

    std::string className() const override { return "QMBindViewController"; }

private:
    void setOtherViews();
    std::shared_ptr<ui::TextField> addRow(double y, const std::string& iconName, const std::string& hint, const char* name,
                                          double fieldRightInset);
    void submitSucceeded(const nlohmann::json& data);
    void passwordWasReset(const nlohmann::json& data);
    nlohmann::json addressParameters(const std::string& account) const;
    void startCountdown();
    // Takes over the countdown still running from an earlier bind screen.
    void showRunningCountdown();

    std::uint64_t m_vcType = kBindPhone;
    bool m_presentsRootAfterReset = false;
    std::shared_ptr<QMCodeCountdown> m_countdown;
    // A submission is under way: a second tap sends nothing.
    bool m_submitting = false;
    std::shared_ptr<ui::ScrollView> m_bottomScrollView;
    std::shared_ptr<ui::ImageView> m_accountImageView;
    std::shared_ptr<ui::TextField> m_accountTextFiled;
    std::shared_ptr<ui::Button> m_codeBtn;
    std::shared_ptr<ui::TextField> m_codeTextField;
    std::shared_ptr<ui::TextField> m_passwdTextField;
    std::shared_ptr<ui::TextField> m_passwdOKTextField;
    std::shared_ptr<ui::Button> m_confirmBtn;
    ns::ObserverToken m_keyboardObserver;
    ns::ObserverToken m_changeKnownObserver;
};
