#include "purchase/recharge/QMRechargeViewController.h"

void QMRechargeViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
}
