#pragma once
// A settings row whose arrow can be hidden: with the arrow hidden the value text ends at
// the side margin, with it shown the value text ends at the arrow. Main queue only.
#include "frame/kit/QMSystemCell.h"
#include "platform/foundation/MainQueueChecker.h"

class TJArrowCell : public QMSystemCell {
public:
    explicit TJArrowCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1, std::string reuseIdentifier = {});

    void refreshCellWithLeftTitle(const std::string& leftTitle, const std::string& rightContent, bool arrowHidden);

    std::string className() const override { return "TJArrowCell"; }

protected:
    double contentRightEdge() const override;

private:
    bool m_refreshed = false;
    static constexpr ns::MainQueueChecker kMainQueue{"TJArrowCell"};
};
