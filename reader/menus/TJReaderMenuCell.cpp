/*
 * Draws an icon, a title and, on request, a switch whose state also colours the title. For a
 * switch row the refresh comes first, as it creates or re-attaches the switch and resets the
 * colour, and the state setter follows with value and callback. A flip by the user then recolours
 * the title and runs the stored callback. Frames are worked out in the layout pass.
 */
#include "reader/menus/TJReaderMenuCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMMenuIcons.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"

TJReaderMenuCell::TJReaderMenuCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    // NOTE: the row's colour is the cell's own; a coloured content view would cover
    // the separator the cell draws along its bottom.
    setBackgroundColor(DefaultColor::defaultNavigationBarColor());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    iconView = std::make_shared<ui::ImageView>();
    titileLabel = std::make_shared<ui::Label>();
    titileLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    titileLabel->setTextColor(ui::Color::white());
    contentView()->addSubview(iconView);
    contentView()->addSubview(titileLabel);
}

void TJReaderMenuCell::refreshCellWithTitle(const std::string& title, const std::string& imageName, bool switchFlag)
{
    kMainQueue.check();
    iconView->setImage(QMMenuIcons::imageNamed(imageName));
    titileLabel->setText(title);
    // Resets the green a reused cell may have kept from a switched-on row; the state setter puts
    // it back where it belongs.
    titileLabel->setTextColor(ui::Color::white());
    if (!switchFlag) {
        // Detached but not destroyed, so the cell can take it up again with its handler still in
        // place.
        if (switchView) switchView->removeFromSuperview();
        return;
    }
    // Made here and not in the constructor, because the handler below needs shared_from_this(),
    // which works only once a shared_ptr owns the cell.
    if (!switchView) {
        switchView = ui::Switch::create({0, 0, 50, 30});
        switchView->onTintColor = DefaultColor::defaultGreenColor();
        switchView->tintColor = DefaultColor::rgb255(46, 52, 58);
        switchView->setBackgroundColor(DefaultColor::rgb255(98, 105, 111));
        // Half of the 30-point height, so the background is rounded like the switch itself.
        switchView->setCornerRadius(15);
        switchView->setAccessibilityIdentifier("TJReaderMenuSwitch");
        // The cell owns the switch and the switch its handler; a strong reference back to the cell
        // would close a cycle and none of them would be freed.
        std::weak_ptr<TJReaderMenuCell> weak = std::static_pointer_cast<TJReaderMenuCell>(shared_from_this());
        switchView->addTarget(weak, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            auto self = weak.lock();
            if (!self || !self->switchView) return;
            const bool on = self->switchView->isOn();
            self->titileLabel->setTextColor(on ? DefaultColor::defaultGreenColor() : ui::Color::white());
            // Read at the time of the flip, so a callback replaced on reuse takes effect without
            // registering the handler again.
            if (self->stateOn) self->stateOn(on);
        });
    }
    contentView()->addSubview(switchView);
    // A newly attached switch gets its place at the right edge only in the layout pass.
    setNeedsLayout();
}

void TJReaderMenuCell::setSwitchState(bool state, StateBlock block)
{
    kMainQueue.check();
    if (switchView) switchView->setOn(state, true);
    titileLabel->setTextColor(state ? DefaultColor::defaultGreenColor() : ui::Color::white());
    // An empty block leaves the earlier one in force, which lets a caller change just the state.
    if (block) stateOn = std::move(block);
}

void TJReaderMenuCell::layoutSubviews()
{
    kMainQueue.check();
    ui::TableViewCell::layoutSubviews();
    const double margin = layout::sideMargin();
    const double width = contentView()->bounds().size.width;
    const double height = contentView()->bounds().size.height;
    iconView->setFrame({margin, (height - 21) / 2, 21, 21});
    // With a margin of 15, a width of 375 and a height of 44, the icon starts at x 15, the title
    // at 51 and the switch at 375 - 15 - 50 = 310; their tops are 11.5, 12 and 7.
    titileLabel->setFrame({margin + 21 + 15, (height - 20) / 2, 160, 20});
    if (switchView) switchView->setFrame({width - margin - 50, (height - 30) / 2, 50, 30});
}
