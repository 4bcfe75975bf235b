#pragma once
// The recommendation tab, the first of the five tabs.
// Holds only its title for now; main thread.
#include "frame/kit/TJPlaceholderViewController.h"

class QMRecommendViewController : public TJPlaceholderViewController {
public:
    static constexpr const char* kTitle = "推荐";
    QMRecommendViewController() : TJPlaceholderViewController(kTitle) {}
    std::string className() const override { return "QMRecommendViewController"; }
};
