#pragma once
// The bind screen: one form for four jobs chosen by `vcType` before the screen loads
// (0 forgotten password, 1 bind a phone number, 2 bind an e-mail address, 3 change the
// bound phone number). So far it shows the job's title and its account and code
// fields; asking for a code and submitting come with the rest of the account area.
// Main thread.
#include "frame/kit/SubBaseViewController.h"

#include "platform/ui/TextField.h"

#include <cstdint>
#include <memory>
#include <string>

class QMBindViewController : public SubBaseViewController {
public:
    static constexpr std::uint64_t kForgetPassword = 0;
    static constexpr std::uint64_t kBindPhone = 1;
    static constexpr std::uint64_t kBindEmail = 2;
    static constexpr std::uint64_t kChangePhone = 3;
    static constexpr const char* kCodeHint = "请输入验证码";

    static std::shared_ptr<QMBindViewController> create();

    std::uint64_t vcType() const { return m_vcType; }
    void setVcType(std::uint64_t vcType) { m_vcType = vcType; }

    // The title and the account hint of a kind (those of kind 1 for an unknown kind).
    static std::string titleForType(std::uint64_t vcType);
    static std::string accountHintForType(std::uint64_t vcType);

    void viewDidLoad() override;

    const std::shared_ptr<ui::TextField>& accountTextFiled() const { return m_accountTextFiled; }
    const std::shared_ptr<ui::TextField>& codeTextField() const { return m_codeTextField; }

    std::string className() const override { return "QMBindViewController"; }

private:
    std::uint64_t m_vcType = kBindPhone;
    std::shared_ptr<ui::TextField> m_accountTextFiled;
    std::shared_ptr<ui::TextField> m_codeTextField;
};
