#pragma once
// The login screen: a reader logs into an existing account with a phone number or an
// e-mail address and a password, or through QQ or WeChat. Opened from the gender
// screen (isLogin, the first-run road: the five-tab frame is then presented over it)
// or from the personal centre (a change of account: the other screens hear the
// notifications and the screen pops). Every login is a change of account
// (QMAccountChange). The forgotten-password link opens the bind screen's reset.
// Owns its views and its QQ login object; main thread.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/signal/Disposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class TJQQShareLogin;

class QMChangeAccountViewController : public SubBaseViewController {
public:
    static constexpr const char* kLoginTitle = "已有账户登陆";
    static constexpr const char* kChangeTitle = "切换账号";
    static constexpr const char* kAccountHint = "请输入手机号或邮箱";
    static constexpr const char* kPasswordHint = "请输入密码";
    static constexpr const char* kLoginButtonTitle = "登录";
    static constexpr const char* kForgetTitle = "忘记密码？";
    static constexpr const char* kQQTitle = "QQ登录";
    static constexpr const char* kWeChatTitle = "微信登录";
    static constexpr const char* kLoginPath = QMServerPaths::kLogin;
    static constexpr const char* kOAuthPath = QMServerPaths::kAutoRegister;
    static constexpr const char* kRootScene = "TJRootController";
    static constexpr const char* kLoginFailedToast = "登陆失败，请重试";
    // Where the QQ and WeChat buttons (or the cover over them) start in the form.
    static constexpr double kPlatformAreaY = 230;

    ~QMChangeAccountViewController() override;

    bool isLogin() const { return m_isLogin; }
    // Set by the opener before the screen loads.
    void setIsLogin(bool isLogin) { m_isLogin = isLogin; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void keyboardFrameChange(const ns::Notification& notification);
    void tencentQQClicked();
    void weChatClicked();
    // Logs in with a platform open id: WeChat when `weChat`, else QQ.
    void tencentOAuthPermissionsLogin(bool weChat, const std::string& openId);
    void loginBtnClicked();
    // The toast that refuses the typed account and password, or nothing when they may
    // be sent. Any text gets an answer, however long.
    static std::optional<std::string> inputRefusal(const std::string& account, const std::string& password);
    // The wipe, the new reader and what follows on this road; an answer without a
    // reader record is a failed login.
    void accountHadChangedWithData(const nlohmann::json& data);
    void forgetPasswd();

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<ui::TextField>& accountTextFiled() const { return m_accountTextFiled; }
    const std::shared_ptr<ui::TextField>& passwdTextFiled() const { return m_passwdTextFiled; }
    const std::shared_ptr<ui::Button>& loginBtn() const { return m_loginBtn; }
    const std::shared_ptr<ui::Button>& qqLoginBtn() const { return m_qqLoginBtn; }
    const std::shared_ptr<ui::Button>& weChatLoginBtn() const { return m_weChatLoginBtn; }
    // The background-coloured cover over the platform buttons when neither app is usable.
    const std::shared_ptr<ui::View>& platformCover() const { return m_platformCover; }
    const std::shared_ptr<TJQQShareLogin>& qqLogin() const { return m_qqLogin; }

    std::string className() const override { return "QMChangeAccountViewController"; }

private:
    void setUpPlatformButtons();
    void platformRequestEnded();

    bool m_isLogin = false;
    // A password or platform login is under way.
    bool m_loginUnderWay = false;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::TextField> m_accountTextFiled;
    std::shared_ptr<ui::TextField> m_passwdTextFiled;
    std::shared_ptr<ui::Button> m_loginBtn;
    std::shared_ptr<ui::Button> m_forgetBtn;
    std::shared_ptr<ui::Button> m_qqLoginBtn;
    std::shared_ptr<ui::Button> m_weChatLoginBtn;
    std::shared_ptr<ui::View> m_platformCover;
    std::shared_ptr<TJQQShareLogin> m_qqLogin;
    ns::ObserverToken m_keyboardObserver;
    sig::Disposable m_platformRequest;
};
