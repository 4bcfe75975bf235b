#pragma once
// The rankings tab, the second of the five tabs.
// Holds only its title for now; main thread.
#include "frame/kit/TJPlaceholderViewController.h"

class QMChartsViewController : public TJPlaceholderViewController {
public:
    static constexpr const char* kTitle = "排行";
    QMChartsViewController() : TJPlaceholderViewController(kTitle) {}
    std::string className() const override { return "QMChartsViewController"; }
};
