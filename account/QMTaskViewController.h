#pragma once
// The task page, for now the least its opener needs: a screen titled "任务", made
// with plain initialisation and pushed. Main queue only.
#include "frame/kit/SubBaseViewController.h"

class QMTaskViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "任务";

    void viewDidLoad() override
    {
        SubBaseViewController::viewDidLoad();
        setNavigationBarTitle(kTitle);
    }
    std::string className() const override { return "QMTaskViewController"; }
};
