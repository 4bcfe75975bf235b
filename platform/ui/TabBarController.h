#pragma once
// Tabs of screens: the selected screen's view fills the area above the tab bar. The
// tab bar shows each screen's tab bar item; a tap asks shouldSelectViewController,
// switches (the new screen's will-appear, the old one's will-disappear, then the old
// one's did-disappear and the new one's did-appear), then tells tabBarDidSelectItem
// and didSelectViewController. Owns its screens (as children) and the tab bar. Main
// queue only.
#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class TabBarController : public ViewController {
public:
    using Ptr = std::shared_ptr<TabBarController>;

    static Ptr create(std::vector<ViewController::Ptr> controllers = {});
    TabBarController() = default;

    const std::vector<ViewController::Ptr>& viewControllers() const { return m_controllers; }
    // Keeps the selected screen when it stays, else selects the first.
    void setViewControllers(std::vector<ViewController::Ptr> controllers);

    std::optional<size_t> selectedIndex() const { return m_selected; }
    // Selects as a program does: no delegate calls; out of range is ignored.
    void setSelectedIndex(size_t index);
    ViewController::Ptr selectedViewController() const;
    void setSelectedViewController(const ViewController::Ptr& controller);

    // Selects as a tap on the tab does (asks and tells the delegate).
    void selectTabFromUser(size_t index);

    const std::shared_ptr<TabBar>& tabBar();
    // Reads the screens' tab bar items again (one of them was replaced).
    void reloadTabBarItems();

    // The delegate.
    std::function<bool(TabBarController&, const ViewController::Ptr&)> shouldSelectViewController;
    std::function<void(TabBarController&, const ViewController::Ptr&)> didSelectViewController;
    // Told of a tap on a tab, after the switch and before the delegate (subclasses).
    virtual void tabBarDidSelectItem(TabBar& /*tabBar*/, const TabBarItem::Ptr& /*item*/) {}

    // Where the selected screen's view goes.
    Rect contentFrame();

    ViewController::Ptr childViewControllerForStatusBar() const override { return selectedViewController(); }
    std::string className() const override { return "TabBarController"; }
    void loadView() override;

protected:
    std::vector<ViewController::Ptr> appearanceChildren() const override;

private:
    void show(std::optional<size_t> index);
    void layoutContent();

    std::vector<ViewController::Ptr> m_controllers;
    std::optional<size_t> m_selected;
    std::shared_ptr<TabBar> m_tabBar;
    View::Ptr m_container;
};

} // namespace ui
