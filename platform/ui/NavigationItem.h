#pragma once
// What a screen shows in the navigation bar while it is on top: a title or a title
// view, left and right items, the back item that screens pushed over it show, and
// whether the back button hides. The bar that shows the item hears of every change.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class NavigationItem {
public:
    using Ptr = std::shared_ptr<NavigationItem>;

    const std::optional<std::string>& title() const { kMainQueue.check(); return m_title; }
    void setTitle(std::optional<std::string> title);
    const View::Ptr& titleView() const { kMainQueue.check(); return m_titleView; }
    void setTitleView(View::Ptr view);

    BarButtonItem::Ptr leftBarButtonItem() const { kMainQueue.check(); return m_left.empty() ? nullptr : m_left.front(); }
    void setLeftBarButtonItem(BarButtonItem::Ptr item);
    const std::vector<BarButtonItem::Ptr>& leftBarButtonItems() const { kMainQueue.check(); return m_left; }
    void setLeftBarButtonItems(std::vector<BarButtonItem::Ptr> items);
    BarButtonItem::Ptr rightBarButtonItem() const { kMainQueue.check(); return m_right.empty() ? nullptr : m_right.front(); }
    void setRightBarButtonItem(BarButtonItem::Ptr item);
    const std::vector<BarButtonItem::Ptr>& rightBarButtonItems() const { kMainQueue.check(); return m_right; }
    void setRightBarButtonItems(std::vector<BarButtonItem::Ptr> items);

    // Shown by the screens pushed over this one instead of the default back button.
    const BarButtonItem::Ptr& backBarButtonItem() const { kMainQueue.check(); return m_back; }
    void setBackBarButtonItem(BarButtonItem::Ptr item);
    bool hidesBackButton() const { kMainQueue.check(); return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

    // Called after each change (the bar showing the item sets it).
    std::function<void()> onChange;

private:
    void changed() { if (onChange) onChange(); }
    std::optional<std::string> m_title;
    View::Ptr m_titleView;
    std::vector<BarButtonItem::Ptr> m_left;
    std::vector<BarButtonItem::Ptr> m_right;
    BarButtonItem::Ptr m_back;
    bool m_hidesBackButton = false;
    static constexpr ns::MainQueueChecker kMainQueue{"NavigationItem"};
};

} // namespace ui
