/*
 * Builds one button per tab item and keeps the buttons in step with the items and the selection.
 * setItems hooks up two callbacks: an item's onChange refreshes its button, and a button's tap
 * passes its index to onSelect. A tap by itself doesn't move the selection; the owner does that
 * through setSelectedIndex, which restyles the buttons. Button i belongs to item i, so both lists
 * are rebuilt together.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {
constexpr Color kDefaultBarColor = Color::hex(0xF7F7F7);
constexpr double kImageSize = 25;
} // namespace

std::shared_ptr<TabBarButton> TabBarButton::create(TabBarItem::Ptr item)
{
    // The subviews are added once make_shared has returned, since weak_from_this is still empty
    // inside a constructor.
    auto button = std::make_shared<TabBarButton>(std::move(item));
    button->setUp();
    return button;
}

void TabBarButton::setUp()
{
    m_imageView = ImageView::create();
    m_imageView->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(m_imageView);
    m_titleLabel = Label::create();
    m_titleLabel->setTextAlignment(text::TextAlignment::Center);
    addSubview(m_titleLabel);
    m_badge = Label::create();
    m_badge->setTextAlignment(text::TextAlignment::Center);
    m_badge->setTextColor(Color::white());
    m_badge->setFont(Font::systemFontOfSize(11));
    m_badge->setBackgroundColor(Color::hex(0xFF3B30));
    m_badge->setClipsToBounds(true);
    addSubview(m_badge);
    refresh();
}

void TabBarButton::refresh()
{
    if (!m_imageView) return;
    const bool selected = isSelected();
    // A selected tab without a selected image falls back to the normal one.
    Image::Ptr image = selected && m_item->selectedImage() ? m_item->selectedImage() : m_item->image();
    m_imageView->setImage(image);
    const auto& attributes = m_item->titleAttributes(selected);
    m_titleLabel->setText(m_item->title().value_or(""));
    m_titleLabel->setFont(attributes.font.value_or(Font::systemFontOfSize(10)));
    m_titleLabel->setTextColor(attributes.color.value_or(selected ? TabBar::kDefaultSelectedTitleColor : TabBar::kDefaultTitleColor));
    // An absent badge hides the label, while an empty string keeps it visible as a 10-point dot
    // (see layoutSubviews).
    m_badge->setHidden(!m_item->badgeValue());
    m_badge->setText(m_item->badgeValue().value_or(""));
    setAccessibilityLabel(m_item->title().value_or(""));
    setNeedsLayout();
    setNeedsDisplay();
}

std::string TabBarButton::displayedText() const
{
    return m_item->title().value_or("");
}

void TabBarButton::layoutSubviews()
{
    Rect b = bounds();
    const bool hasTitle = m_item->title() && !m_item->title()->empty();
    // With a title the image sits 4 points from the top; without one it is centred, in a 49-point
    // bar at (49 - 25) / 2 = 12.
    double imageTop = hasTitle ? 4 : (b.size.height - kImageSize) / 2;
    m_imageView->setFrame(Rect{b.size.width / 2 - kImageSize / 2, imageTop, kImageSize, kImageSize});
    // Tall enough for one line of an 11-point CJK font (a shorter frame shows nothing).
    m_titleLabel->setFrame(Rect{0, b.size.height - 19, b.size.width, 18});
    // The width grows by 8 points per byte of text from a minimum of 18: "5" gives 18, "12" gives
    // 22 and "100" gives 30.
    double badgeWidth = m_item->badgeValue() && !m_item->badgeValue()->empty() ? std::max(18.0, 8.0 * static_cast<double>(m_item->badgeValue()->size()) + 6) : 10;
    double badgeHeight = m_item->badgeValue() && !m_item->badgeValue()->empty() ? 18 : 10;
    m_badge->setFrame(Rect{b.size.width / 2 + kImageSize / 2 - 4, 2, badgeWidth, badgeHeight});
    m_badge->setCornerRadius(badgeHeight / 2);
}

TabBar::TabBar(Rect frame) : View(frame)
{
    setBackgroundColor(kDefaultBarColor);
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
}

void TabBar::setBarTintColor(std::optional<Color> color)
{
    kMainQueue.check();
    m_barTint = color;
    setBackgroundColor(color.value_or(kDefaultBarColor));
}

void TabBar::setItems(std::vector<TabBarItem::Ptr> items)
{
    kMainQueue.check();
    // The old items are unhooked first: an item may be in the new list too, and clearing its
    // callback later would cut off its new button.
    for (auto& button : m_buttons) {
        button->item()->onChange = nullptr;
        button->removeFromSuperview();
    }
    m_buttons.clear();
    // Nulls go before indices are given out, so in {A, null, B} item B becomes tab 1.
    std::erase(items, nullptr);
    m_items = std::move(items);
    std::weak_ptr<View> weak = weak_from_this();
    for (size_t i = 0; i < m_items.size(); ++i) {
        auto button = TabBarButton::create(m_items[i]);
        std::weak_ptr<View> weakButton = button;
        // Weak, because the button holds the item: a strong pointer back would keep both alive.
        m_items[i]->onChange = [weakButton] {
            if (auto b = std::static_pointer_cast<TabBarButton>(weakButton.lock())) b->refresh();
        };
        button->addAction(ControlEventTouchUpInside, [weak, i](Control&) {
            auto self = std::static_pointer_cast<TabBar>(weak.lock());
            if (self && self->onSelect) self->onSelect(i);
        });
        // The buttons stay below anything the owner adds later (a badge dot).
        insertSubview(button, i);
        m_buttons.push_back(button);
    }
    // The selection is kept by index, even if another item now stands there; an index past the new
    // end is cleared.
    if (m_selected && *m_selected >= m_items.size()) m_selected.reset();
    setSelectedIndex(m_selected);
    setNeedsLayout();
}

TabBarItem::Ptr TabBar::selectedItem() const
{
    kMainQueue.check();
    // No range check is needed here, as setItems and setSelectedIndex keep m_selected below the
    // item count.
    return m_selected ? m_items[*m_selected] : nullptr;
}

void TabBar::setSelectedIndex(std::optional<size_t> index)
{
    kMainQueue.check();
    // An index out of range leaves the selection as it was; nullopt clears it.
    if (index && *index >= m_items.size()) return;
    m_selected = index;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setSelected(index && *index == i);
        // Must follow setSelected, because refresh picks the image, font and colour from
        // isSelected.
        m_buttons[i]->refresh();
    }
}

std::optional<Rect> TabBar::itemFrame(size_t index) const
{
    kMainQueue.check();
    if (index >= m_buttons.size()) return std::nullopt;
    return m_buttons[index]->frame();
}

void TabBar::layoutSubviews()
{
    // With no buttons the division below would be by zero. Four tabs in 320 points get 80 each.
    if (m_buttons.empty()) return;
    Rect b = bounds();
    double width = b.size.width / static_cast<double>(m_buttons.size());
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setFrame(Rect{width * static_cast<double>(i), 0, width, b.size.height});
}

} // namespace ui
