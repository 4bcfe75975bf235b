#pragma once
// A screen whose subsystem is not here yet: the light background and its title in the
// middle, in the place the real screen takes, and under it, when given, the values the
// screen was opened with. Owns its labels; main thread.
#include "frame/kit/SubBaseViewController.h"

class TJPlaceholderViewController : public SubBaseViewController {
public:
    explicit TJPlaceholderViewController(std::string screenTitle) : m_screenTitle(std::move(screenTitle)) {}

    void viewDidLoad() override;
    const std::string& screenTitle() const { return m_screenTitle; }
    void setScreenTitle(std::string title) { m_screenTitle = std::move(title); }
    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    // The line under the title; set before the view loads.
    void setDetailText(std::string text) { m_detailText = std::move(text); }
    const std::string& detailText() const { return m_detailText; }

private:
    std::string m_screenTitle;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::string m_detailText;
};
