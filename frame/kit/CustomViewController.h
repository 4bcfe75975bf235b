#pragma once
// An older screen base that draws its own navigation bar view (a CustomNavigationBarView
// pinned to the top of its view, 64 points high) instead of styling the hosting bar.
// Owns the bar view. Main thread.
#include "frame/kit/CustomNavigationBarView.h"
#include "platform/ui/ViewController.h"

class CustomViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    const std::shared_ptr<CustomNavigationBarView>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<CustomNavigationBarView> view) { m_customView = std::move(view); }
    std::string className() const override { return "CustomViewController"; }

private:
    std::shared_ptr<CustomNavigationBarView> m_customView;
};
