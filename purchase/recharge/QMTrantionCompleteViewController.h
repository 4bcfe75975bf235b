#pragma once
// The recharge complete screen, for now the least the payment screen needs: the title
// "充值完成", the reader's new balance from the shared reader record, and a right
// button "完成" that returns to the payment screen. Main queue only.
#include "frame/kit/SubBaseViewController.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class QMTrantionCompleteViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "充值完成";
    static constexpr const char* kDoneTitle = "完成";

    std::shared_ptr<ui::Label> moneyLabel;

    void viewDidLoad() override;
    void rightBtnClicked() override;
    // Fills the balance line from the reader record.
    void updateSubViews();
    // "您的余额: <balance> 青芒币"
    static std::string moneyText(const std::string& balance);

    std::string className() const override { return "QMTrantionCompleteViewController"; }
};
