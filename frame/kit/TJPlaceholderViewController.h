#pragma once
// A tab screen whose subsystem is not here yet: the light background and its title in
// the middle, in the place the real screen takes. Owns its label; main thread.
#include "frame/kit/SubBaseViewController.h"

class TJPlaceholderViewController : public SubBaseViewController {
public:
    explicit TJPlaceholderViewController(std::string screenTitle) : m_screenTitle(std::move(screenTitle)) {}

    void viewDidLoad() override;
    const std::string& screenTitle() const { return m_screenTitle; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }

private:
    std::string m_screenTitle;
    std::shared_ptr<ui::Label> m_titleLabel;
};
