#pragma once
// The payment screen's table footer: a gap band on top, then the reader's name
// ("充值账号：...") and balance ("账户余额：..."), each caption grey and the value black
// or green. Owns its labels. Main queue only.
#include "frame/kit/TJBaseView.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <memory>
#include <string>

class TJPayFooterView : public ui::TableViewHeaderFooterView {
public:
    static constexpr const char* kNameFormat = "充值账号：";
    static constexpr const char* kFinanceFormat = "账户余额：";
    static constexpr double kLabelTop = 26;
    static constexpr double kLabelGap = 8;
    static constexpr double kLabelHeight = 15;

    explicit TJPayFooterView(std::string reuseIdentifier = {});

    const std::shared_ptr<TJBaseView>& topView();
    const std::shared_ptr<ui::Label>& nameLabel();
    const std::shared_ptr<ui::Label>& financeLabel();

    void updateReaderName(const std::string& name, const std::string& money);

    std::string className() const override { return "TJPayFooterView"; }

private:
    std::shared_ptr<TJBaseView> m_topView;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_financeLabel;
    static constexpr ns::MainQueueChecker kMainQueue{"TJPayFooterView"};
};
