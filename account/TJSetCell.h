#pragma once
// A settings row with a switch instead of the arrow: the title at the left, the
// switch 15 pt (25 on a tablet) from the right edge, centred. No selection highlight.
// A change of the switch calls changeBlock with its new state. Main queue only.
#include "frame/kit/QMSystemCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Switch.h"

#include <functional>
#include <memory>
#include <string>

class TJSetCell : public QMSystemCell {
public:
    static constexpr double kSwitchBoxWidth = 30;
    static constexpr double kSwitchBoxHeight = 50;

    explicit TJSetCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1, std::string reuseIdentifier = {});

    std::shared_ptr<ui::Switch> switchView;
    std::function<void(bool on)> changeBlock;

    // The title, the switch's state (animated) and the block its changes call.
    void refreshCellWithTitle(const std::string& title, bool switchState, std::function<void(bool on)> changed);
    void switchStateChange();

    std::string className() const override { return "TJSetCell"; }

protected:
    void layoutRow(ui::Size content) override;

private:
    bool m_wired = false;
    static constexpr ns::MainQueueChecker kMainQueue{"TJSetCell"};
};
