/*
 * Builds a strip holding one centred button and passes its taps to a delegate. Creation runs in
 * two stages: the factory first puts the object under shared ownership, then adds the button,
 * whose target registration needs a weak reference to the strip. Layout re-centres the button
 * whenever the strip's bounds change.
 */
#include "reader/menus/TJReaderBottomBar.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"

TJReaderBottomBar::TJReaderBottomBar(ui::Rect frame)
    : ui::View(frame)
{
}

std::shared_ptr<TJReaderBottomBar> TJReaderBottomBar::create(ui::Rect frame,
                                                             std::weak_ptr<TJReaderBottomBarDelegate> delegate)
{
    kMainQueue.check();
    auto bar = std::make_shared<TJReaderBottomBar>(frame);
    bar->setBackgroundColor(ui::Color::white());
    bar->delegate = std::move(delegate);
    // Can't move into the constructor: weak_from_this() is still empty there.
    bar->setButton();
    return bar;
}

void TJReaderBottomBar::setButton()
{
    const bool pad = ns::Device::current().isPad();
    button = ui::Button::create({0, 0, pad ? 67.0 : 52.0, pad ? 18.0 : 14.0});
    button->setTitle(std::string(kOpenBarrageTitle));
    button->setTitleColor(DefaultColor::defaultGreenColor());
    button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(pad ? 12 : 10));
    button->setBorderColor(DefaultColor::defaultGreenColor());
    button->setBorderWidth(0.5);
    // Half the button's height, 18 / 2 or 14 / 2, which makes its ends semicircles.
    button->setCornerRadius(pad ? 9 : 7);
    button->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this](ui::Control&) {
        // The delegate is looked up at the tap, so one assigned later is used and one already
        // destroyed is skipped.
        if (auto owner = delegate.lock()) owner->openBarrage();
    });
    addSubview(button);
    setNeedsLayout();
    // Centres the button at once instead of waiting for the next layout pass.
    layoutIfNeeded();
}

void TJReaderBottomBar::layoutSubviews()
{
    kMainQueue.check();
    // A strip made through the constructor alone has no button yet.
    if (!button) return;
    const bool pad = ns::Device::current().isPad();
    // On a phone the 14-point button spans 16 to 30 from the top, on a tablet the 18-point one 56
    // to 74.
    button->setCenter({bounds().size.width / 2, pad ? 65.0 : 23.0});
    setNeedsDisplay();
}

void TJReaderBottomBar::updateCurrentPosition(const std::string& position)
{
    kMainQueue.check();
    m_pageSting = position;
    setNeedsDisplay();
}
