#include "store/search/TJSearchBar.h"

TJSearchBar::TJSearchBar(ui::Rect frame) : ui::SearchBar(frame)
{
    // No background strip around the field: the field fills the bar, fully rounded.
    barTintColor.reset();
    fieldInsets = {0, 0, 0, 0};
    searchField()->setCornerRadius(frame.size.height / 2);
    searchField()->setClipsToBounds(true);
}

std::shared_ptr<TJSearchBar> TJSearchBar::create(ui::Rect frame)
{
    kMainQueue.check();
    auto bar = std::make_shared<TJSearchBar>(frame);
    // Puts the field in and connects its events to the bar's hooks.
    bar->ui::SearchBar::layoutSubviews();
    return bar;
}

void TJSearchBar::setBackgroundColor(ui::Color color)
{
    kMainQueue.check();
    barTintColor = color;
    textField()->setBackgroundColor(color);
    setNeedsDisplay();
}

void TJSearchBar::setFont(ui::Font font)
{
    kMainQueue.check();
    // The field draws its placeholder in its own font.
    textField()->font = std::move(font);
    textField()->setNeedsDisplay();
}

void TJSearchBar::setTextColor(ui::Color color)
{
    kMainQueue.check();
    textField()->textColor = color;
    textField()->setNeedsDisplay();
}

void TJSearchBar::setPlaceholderColor(ui::Color color)
{
    kMainQueue.check();
    textField()->placeholderColor = color;
    textField()->setNeedsDisplay();
}
