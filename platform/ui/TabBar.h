#pragma once
// The strip of tabs at the bottom of a tab bar controller, 49 points high: one button
// per item, of equal width, in item order (the buttons are the bar's subviews, so a
// badge can be placed from their frames); each shows the item's image and title,
// selected or not, and its badge. A tap tells onSelect the index. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Control.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class ImageView;
class Label;

// One tab's button.
class TabBarButton : public Control {
public:
    static std::shared_ptr<TabBarButton> create(TabBarItem::Ptr item);
    explicit TabBarButton(TabBarItem::Ptr item) : m_item(std::move(item)) {}
    const TabBarItem::Ptr& item() const { return m_item; }
    void refresh();
    std::string displayedText() const override;
    std::string className() const override { return "TabBarButton"; }
    std::shared_ptr<Label> badgeLabel() const { return m_badge; }

protected:
    void layoutSubviews() override;

private:
    void setUp();
    TabBarItem::Ptr m_item;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_badge;
};

class TabBar : public View {
public:
    static constexpr double kHeight = 49;
    static constexpr Color kDefaultTitleColor = Color::hex(0x929292);
    static constexpr Color kDefaultSelectedTitleColor = Color::hex(0x007AFF);

    explicit TabBar(Rect frame);

    const std::vector<TabBarItem::Ptr>& items() const { kMainQueue.check(); return m_items; }
    void setItems(std::vector<TabBarItem::Ptr> items);
    std::optional<size_t> selectedIndex() const { kMainQueue.check(); return m_selected; }
    TabBarItem::Ptr selectedItem() const;
    // Shows the item as selected (no onSelect).
    void setSelectedIndex(std::optional<size_t> index);
    // The button of each item, in order.
    const std::vector<std::shared_ptr<TabBarButton>>& itemButtons() const { kMainQueue.check(); return m_buttons; }
    // The frame of item `index`'s button in the bar; empty when out of range.
    std::optional<Rect> itemFrame(size_t index) const;

    std::optional<Color> barTintColor() const { kMainQueue.check(); return m_barTint; }
    void setBarTintColor(std::optional<Color> color);

    std::function<void(size_t index)> onSelect;

    std::string className() const override { return "TabBar"; }

protected:
    void layoutSubviews() override;

private:
    std::vector<TabBarItem::Ptr> m_items;
    std::vector<std::shared_ptr<TabBarButton>> m_buttons;
    std::optional<size_t> m_selected;
    std::optional<Color> m_barTint;
    static constexpr ns::MainQueueChecker kMainQueue{"TabBar"};
};

} // namespace ui
