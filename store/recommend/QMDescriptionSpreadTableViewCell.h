#pragma once
// A description row of a module: name, "author / category", the start of the
// description and the click count at the right. 105 points high. Main queue only.
#include "core/model/QMBaseBook.h"
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <memory>

class QMDescriptionSpreadTableViewCell : public TJBaseCell {
public:
    static constexpr double kRowHeight = 105;

    explicit QMDescriptionSpreadTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                              std::string reuseIdentifier = {});

    void refreshDescriptionCellWithModel(const QMBaseBook& book);

    std::shared_ptr<ui::Label> bookNameLabel;
    std::shared_ptr<ui::Label> authorLabel;
    std::shared_ptr<ui::Label> introduceLabel;
    std::shared_ptr<ui::Button> loveBtn;

    std::string className() const override { return "QMDescriptionSpreadTableViewCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMDescriptionSpreadTableViewCell"};
};
