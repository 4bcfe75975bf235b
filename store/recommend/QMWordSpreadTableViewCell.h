#pragma once
// A one-line text row of a module: "【category】introduction", the bracketed category
// in orange, the rest in black. 44 points high. Main queue only.
#include "core/model/QMBaseBook.h"
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"

#include <memory>

class QMWordSpreadTableViewCell : public TJBaseCell {
public:
    static constexpr double kRowHeight = 44;

    explicit QMWordSpreadTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                       std::string reuseIdentifier = {});

    void refreshWordCellWithModel(const QMBaseBook& book);

    std::shared_ptr<ui::Label> titleLabel;

    std::string className() const override { return "QMWordSpreadTableViewCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMWordSpreadTableViewCell"};
};
