/*
 * Stores what a navigation bar shows and reports each write. A setter checks the queue, stores its
 * value and only then calls changed(), so the onChange callback already reads the new state.
 * Values are not compared with the old ones, so setting an equal value notifies again.
 */
#include "platform/ui/NavigationItem.h"

namespace ui {

void NavigationItem::setTitle(std::optional<std::string> title)
{
    kMainQueue.check();
    m_title = std::move(title);
    changed();
}

void NavigationItem::setTitleView(View::Ptr view)
{
    kMainQueue.check();
    m_titleView = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem::Ptr item)
{
    kMainQueue.check();
    m_left.clear();
    if (item) m_left.push_back(std::move(item));
    changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItem::Ptr> items)
{
    kMainQueue.check();
    // Null entries are dropped so that the single-item getter, which returns the front, gives null
    // only for an empty list.
    std::erase(items, nullptr);
    m_left = std::move(items);
    changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem::Ptr item)
{
    kMainQueue.check();
    m_right.clear();
    if (item) m_right.push_back(std::move(item));
    changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItem::Ptr> items)
{
    kMainQueue.check();
    std::erase(items, nullptr);
    m_right = std::move(items);
    changed();
}

void NavigationItem::setBackBarButtonItem(BarButtonItem::Ptr item)
{
    kMainQueue.check();
    m_back = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    kMainQueue.check();
    m_hidesBackButton = hides;
    changed();
}

} // namespace ui
