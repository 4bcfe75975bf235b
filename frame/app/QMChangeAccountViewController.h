#pragma once
// The login screen, in its least form: titled "已有账户登陆" on the first-run road
// (isLogin) and "切换账号" otherwise, with the account and password fields. Leaving it
// on the first-run road hides the navigation bar again for the gender choice. Owns its
// views; main thread.
#include "frame/kit/SubBaseViewController.h"
#include "platform/ui/TextField.h"

class QMChangeAccountViewController : public SubBaseViewController {
public:
    static constexpr const char* kLoginTitle = "已有账户登陆";
    static constexpr const char* kChangeTitle = "切换账号";

    bool isLogin() const { return m_isLogin; }
    // Set by the opener before the screen loads.
    void setIsLogin(bool isLogin) { m_isLogin = isLogin; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    const std::shared_ptr<ui::TextField>& accountTextFiled() const { return m_accountTextFiled; }
    const std::shared_ptr<ui::TextField>& passwdTextFiled() const { return m_passwdTextFiled; }

    std::string className() const override { return "QMChangeAccountViewController"; }

private:
    bool m_isLogin = false;
    std::shared_ptr<ui::TextField> m_accountTextFiled;
    std::shared_ptr<ui::TextField> m_passwdTextFiled;
};
