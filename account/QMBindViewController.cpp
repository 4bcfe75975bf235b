#include "account/QMBindViewController.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"

std::shared_ptr<QMBindViewController> QMBindViewController::create()
{
    return std::make_shared<QMBindViewController>();
}

std::string QMBindViewController::titleForType(std::uint64_t vcType)
{
    switch (vcType) {
    case kForgetPassword: return "忘记密码";
    case kBindEmail: return "绑定邮箱";
    case kChangePhone: return "更换手机号";
    default: return "绑定手机号";
    }
}

std::string QMBindViewController::accountHintForType(std::uint64_t vcType)
{
    switch (vcType) {
    case kForgetPassword: return "请输入手机号或邮箱";
    case kBindEmail: return "请输入邮箱";
    case kChangePhone: return "请输入新手机号";
    default: return "请输入手机号";
    }
}

void QMBindViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    const std::string title = titleForType(m_vcType);
    setTitle(title);
    setNavigationBarTitle(title);

    const double width = ns::Device::current().screenWidth();
    auto row = [&](double y, const std::string& hint) {
        auto container = ui::View::create(ui::Rect{0, y, width, 50});
        container->setBackgroundColor(ui::Color::white());
        auto field = ui::TextField::create(ui::Rect{15, 0, width - 30, 49.5});
        field->font = UIFontCategory::defaultFontWithSize(15);
        field->setPlaceholder(hint);
        container->addSubview(field);
        auto line = ui::View::create(ui::Rect{0, 49.5, width, 0.5});
        line->setBackgroundColor(DefaultColor::defaultLineColor());
        container->addSubview(line);
        view()->addSubview(container);
        return field;
    };
    const double top = 0;
    m_accountTextFiled = row(top + 10, accountHintForType(m_vcType));
    m_codeTextField = row(top + 60, kCodeHint);
}
