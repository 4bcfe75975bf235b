#pragma once
// One row of the page-turn chooser: a 15-point title and, when chosen, the check mark
// "General_OK_L" as accessory. Main queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class TJPageSettingCell : public TJBaseCell {
public:
    static constexpr const char* kCheckImage = "General_OK_L";

    explicit TJPageSettingCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});
    static std::shared_ptr<TJPageSettingCell> initWithStyle(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<ui::Label> titleLabel;

    void refreshCellWithTitle(const std::string& title, bool selected);

    void layoutSubviews() override;
    std::string className() const override { return "TJPageSettingCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJPageSettingCell"};
};
