#pragma once
// The discover tab, the fourth of the five tabs; the tab bar only selects it.
// Holds only its title for now; main thread.
#include "frame/kit/TJPlaceholderViewController.h"

class QMFindViewController : public TJPlaceholderViewController {
public:
    static constexpr const char* kTitle = "发现";
    QMFindViewController() : TJPlaceholderViewController(kTitle) {}
    std::string className() const override { return "QMFindViewController"; }
};
