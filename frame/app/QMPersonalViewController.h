#pragma once
// The personal centre, the fifth of the five tabs.
// Holds only its title for now; main thread.
#include "frame/kit/TJPlaceholderViewController.h"

class QMPersonalViewController : public TJPlaceholderViewController {
public:
    static constexpr const char* kTitle = "我的";
    QMPersonalViewController() : TJPlaceholderViewController(kTitle) {}
    std::string className() const override { return "QMPersonalViewController"; }
};
