#include "purchase/recharge/QMTrantionCompleteViewController.h"

#include "core/model/QMUserBase.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"

std::string QMTrantionCompleteViewController::moneyText(const std::string& balance)
{
    return "您的余额: " + balance + " 青芒币";
}

void QMTrantionCompleteViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    setRightBtnWith(kDoneTitle);
    moneyLabel = std::make_shared<ui::Label>();
    moneyLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    moneyLabel->setTextAlignment(text::TextAlignment::Center);
    moneyLabel->setFrame({0, 160, ns::Device::current().screenWidth(), 20});
    view()->addSubview(moneyLabel);
    updateSubViews();
}

void QMTrantionCompleteViewController::updateSubViews()
{
    if (!moneyLabel) return;
    moneyLabel->setText(moneyText(QMUserBase::shareInstance()->rest_qmb.value_or("0")));
}

void QMTrantionCompleteViewController::rightBtnClicked()
{
    if (auto navigation = navigationController()) (void)navigation->popViewController(ui::Animated::Yes);
}
