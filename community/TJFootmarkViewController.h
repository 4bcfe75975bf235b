#pragma once
// The reader's own footmark lists, for now the least their opener needs: a screen
// titled "我的足迹", made with plain initialisation and pushed. Main queue only.
#include "frame/kit/SubBaseViewController.h"

class TJFootmarkViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "我的足迹";

    void viewDidLoad() override
    {
        SubBaseViewController::viewDidLoad();
        setNavigationBarTitle(kTitle);
    }
    std::string className() const override { return "TJFootmarkViewController"; }
};
