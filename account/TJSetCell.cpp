#include "account/TJSetCell.h"

#include <algorithm>

TJSetCell::TJSetCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : QMSystemCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    arrawImageView->removeFromSuperview();
    switchView = ui::Switch::create();
    switchView->setAccessibilityIdentifier("set_switch");
    contentView()->addSubview(switchView);
}

void TJSetCell::refreshCellWithTitle(const std::string& title, bool switchState, std::function<void(bool on)> changed)
{
    kMainQueue.check();
    refreshLeftLabel(title, "");
    switchView->setOn(switchState, true);
    changeBlock = std::move(changed);
    // The action is wired once, on the first fill (the row is shared by then).
    if (!m_wired) {
        m_wired = true;
        std::weak_ptr<ui::View> weak = shared_from_this();
        switchView->addAction(ui::ControlEventValueChanged, [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<TJSetCell>(weak.lock())) self->switchStateChange();
        });
    }
}

void TJSetCell::switchStateChange()
{
    kMainQueue.check();
    if (changeBlock) changeBlock(switchView->isOn());
}

void TJSetCell::layoutRow(ui::Size content)
{
    QMSystemCell::layoutRow(content);
    // The switch is centred in a 30 x 50 box whose right edge is the margin from the row's end.
    const ui::Size size = switchView->sizeThatFits({});
    const double boxRight = content.width - sideMargin();
    const double boxCentreX = boxRight - kSwitchBoxWidth / 2;
    switchView->setFrame({std::min(boxCentreX - size.width / 2, boxRight - size.width), (content.height - size.height) / 2,
                          size.width, size.height});
}
