/*
 * Lays out the account and password fields when the view loads, and picks the title from the login
 * flag. The same flag decides whether the screen touches the navigation bar: shown on loading,
 * hidden on disappearing. So the flag must be set before loading and left alone afterwards.
 */
#include "frame/app/QMChangeAccountViewController.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/NavigationController.h"

void QMChangeAccountViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    if (m_isLogin) {
        if (auto nav = navigationController()) nav->setNavigationBarHidden(false, ui::Animated::No);
    }
    const std::string title = m_isLogin ? kLoginTitle : kChangeTitle;
    setTitle(title);
    setNavigationBarTitle(title);
    setLeftBtnWith(kBackImageName);
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());

    // Both fields keep a margin of 15 on each side: a view 375 wide gives fields 345 wide.
    const double w = view()->bounds().size.width;
    m_accountTextFiled = ui::TextField::create(ui::Rect{15, 30, w - 30, 44});
    m_accountTextFiled->setPlaceholder("请输入手机号或邮箱");
    m_passwdTextFiled = ui::TextField::create(ui::Rect{15, 84, w - 30, 44});
    m_passwdTextFiled->setPlaceholder("请输入密码");
    m_passwdTextFiled->secureTextEntry = true;
    for (const auto& field : {m_accountTextFiled, m_passwdTextFiled}) {
        field->setBackgroundColor(ui::Color::white());
        view()->addSubview(field);
    }
}

void QMChangeAccountViewController::viewWillDisappear(bool animated)
{
    SubBaseViewController::viewWillDisappear(animated);
    if (m_isLogin) {
        if (auto nav = navigationController()) nav->setNavigationBarHidden(true, ui::Animated::No);
    }
    // The fields exist only once viewDidLoad has run, hence the null checks.
    if (m_accountTextFiled) m_accountTextFiled->resignFirstResponder();
    if (m_passwdTextFiled) m_passwdTextFiled->resignFirstResponder();
}
