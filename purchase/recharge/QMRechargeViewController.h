#pragma once
// The recharge centre: for now the least its openers need, a screen titled "充值中心"
// that they push. Made with make_shared. Main queue only.
#include "frame/kit/SubBaseViewController.h"

class QMRechargeViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "充值中心";
    void viewDidLoad() override;
    std::string className() const override { return "QMRechargeViewController"; }
};
