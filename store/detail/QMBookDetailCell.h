#pragma once
// A row of the book detail page's "作品相关" block: the system row (title at the left,
// value at the right, arrow) with nothing of its own. Main queue only.
#include "frame/kit/QMSystemCell.h"
#include "platform/foundation/MainQueueChecker.h"

class QMBookDetailCell : public QMSystemCell {
public:
    explicit QMBookDetailCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                              std::string reuseIdentifier = {})
        : QMSystemCell(style, std::move(reuseIdentifier))
    {
    }
    std::string className() const override { return "QMBookDetailCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMBookDetailCell"};
};
