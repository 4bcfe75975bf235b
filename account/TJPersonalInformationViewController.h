#pragma once
// The personal information screen, for now the least its opener needs: a screen
// titled "个人信息", made with plain initialisation and pushed. Main queue only.
#include "frame/kit/SubBaseViewController.h"

class TJPersonalInformationViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "个人信息";

    void viewDidLoad() override
    {
        SubBaseViewController::viewDidLoad();
        setNavigationBarTitle(kTitle);
    }
    std::string className() const override { return "TJPersonalInformationViewController"; }
};
