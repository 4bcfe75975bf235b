#pragma once
// One row of the more-menu: an icon and a white title, and on the switch row an on/off
// switch whose flips are reported through `stateOn`. The switch is made the first time
// the cell serves the switch row and kept for reuse. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

class TJReaderMenuCell : public ui::TableViewCell {
public:
    using StateBlock = std::function<void(bool)>;

    explicit TJReaderMenuCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> titileLabel;
    std::shared_ptr<ui::Switch> switchView;
    StateBlock stateOn;

    void refreshCellWithTitle(const std::string& title, const std::string& imageName, bool switchFlag);
    // Sets the switch (animated) and the title's colour; keeps `block` only when given.
    void setSwitchState(bool state, StateBlock block);

    void layoutSubviews() override;
    std::string className() const override { return "TJReaderMenuCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJReaderMenuCell"};
};
