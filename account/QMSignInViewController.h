#pragma once
// The sign-in page: an empty screen under its title "签到". Main queue only.
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"

class QMSignInViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "签到";

    void viewDidLoad() override
    {
        kMainQueue.check();
        SubBaseViewController::viewDidLoad();
        setNavigationBarTitle(kTitle);
    }
    std::string className() const override { return "QMSignInViewController"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMSignInViewController"};
};
