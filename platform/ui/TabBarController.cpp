/*
 * Keeps a list of screens, the selected index and the tab bar in agreement, and moves the selected
 * screen's view in and out of a container above the bar. Taps come in through selectTabFromUser
 * and program calls through setSelectedIndex or setSelectedViewController; all end in show, which
 * changes m_selected first and swaps the views after. The index can be set before the view exists:
 * show then only records it, and loadView adds the selected view later. A view counts as in place
 * when its superview is m_container.
 */
#include "platform/ui/TabBarController.h"

#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"

#include <algorithm>

namespace ui {

namespace {

// Root view that hands its layout passes back to the controller, so the bar and the container
// follow a change of size.
class TabBarControllerView : public View {
public:
    using View::View;
    std::function<void()> onLayout;
    std::string className() const override { return "TabBarControllerView"; }

protected:
    void layoutSubviews() override
    {
        if (onLayout) onLayout();
    }
};

} // namespace

TabBarController::Ptr TabBarController::create(std::vector<ViewController::Ptr> controllers)
{
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers(std::move(controllers));
    return tabs;
}

const std::shared_ptr<TabBar>& TabBarController::tabBar()
{
    if (!m_tabBar) {
        auto& device = ns::Device::current();
        m_tabBar = std::make_shared<TabBar>(Rect{0, device.screenHeight() - TabBar::kHeight, device.screenWidth(), TabBar::kHeight});
        // Weak, because the controller owns the bar and the bar owns this callback.
        m_tabBar->onSelect = [weak = std::weak_ptr<ViewController>(weak_from_this())](size_t index) {
            if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) self->selectTabFromUser(index);
        };
        // The screens may have been set before the bar existed, when reloadTabBarItems returned
        // early, so the new bar is filled here.
        reloadTabBarItems();
    }
    return m_tabBar;
}

void TabBarController::reloadTabBarItems()
{
    if (!m_tabBar) return;
    std::vector<TabBarItem::Ptr> items;
    for (auto& controller : m_controllers) items.push_back(controller->tabBarItem());
    m_tabBar->setItems(std::move(items));
    // setItems keeps the bar's own old index, which may now stand for another screen, so the
    // controller's index is applied after it.
    m_tabBar->setSelectedIndex(m_selected);
}

void TabBarController::loadView()
{
    auto& device = ns::Device::current();
    auto view = std::make_shared<TabBarControllerView>(Rect{0, 0, device.screenWidth(), device.screenHeight()});
    view->setBackgroundColor(Color::white());
    view->onLayout = [weak = std::weak_ptr<ViewController>(weak_from_this())] {
        if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) self->layoutContent();
    };
    setView(view);
    // Made after setView, so that contentFrame can measure the view itself instead of the screen.
    m_container = View::create(contentFrame());
    m_container->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view->addSubview(m_container);
    view->addSubview(tabBar());
    layoutContent();
    if (auto selected = selectedViewController()) {
        m_container->addSubview(selected->view());
        selected->view()->setFrame(m_container->bounds());
    }
}

Rect TabBarController::contentFrame()
{
    Rect b = isViewLoaded() ? view()->bounds() : Rect{0, 0, ns::Device::current().screenWidth(), ns::Device::current().screenHeight()};
    // A 568-point view leaves 519 for the content; a view shorter than the bar gives 0, not a
    // negative height.
    return Rect{0, 0, b.size.width, std::max(0.0, b.size.height - TabBar::kHeight)};
}

void TabBarController::layoutContent()
{
    // Uses m_tabBar and m_container without a check, so loadView calls this only after making
    // both.
    Rect b = view()->bounds();
    m_tabBar->setFrame(Rect{0, b.size.height - TabBar::kHeight, b.size.width, TabBar::kHeight});
    m_container->setFrame(contentFrame());
    if (auto selected = selectedViewController(); selected && selected->isViewLoaded() && selected->view()->superview() == m_container)
        selected->view()->setFrame(m_container->bounds());
}

std::vector<ViewController::Ptr> TabBarController::appearanceChildren() const
{
    auto selected = selectedViewController();
    if (selected && m_container && selected->isViewLoaded() && selected->view()->superview() == m_container) return {selected};
    return {};
}

void TabBarController::setViewControllers(std::vector<ViewController::Ptr> controllers)
{
    std::vector<ViewController::Ptr> list;
    // Drops nulls, the controller itself and repeats, keeping the first of each: {A, A, B} becomes
    // {A, B}.
    for (auto& c : controllers)
        if (c && c.get() != this && std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
    auto previous = selectedViewController();
    auto stays = [&list](const ViewController::Ptr& c) { return std::find(list.begin(), list.end(), c) != list.end(); };
    for (auto& old : std::vector<ViewController::Ptr>(m_controllers)) {
        // The old selection is left for later, because its view may be on screen and then has to
        // leave with the appearance calls.
        if (old != previous && !stays(old)) {
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
    }
    const bool previousStays = previous && stays(previous);
    m_controllers = std::move(list);
    for (auto& c : m_controllers) addChildViewController(c);

    if (previousStays) {
        // The same screen can have a new index: with B selected, going from {A, B} to {B, C} moves
        // it from 1 to 0. Its view stays where it is.
        m_selected = static_cast<size_t>(std::find(m_controllers.begin(), m_controllers.end(), previous) - m_controllers.begin());
        reloadTabBarItems();
        return;
    }
    // The old selection leaves; the first screen comes.
    if (previous) {
        if (isViewLoaded() && previous->isViewLoaded() && previous->view()->superview() == m_container) {
            bool onScreen = appearanceState() == AppearanceState::Appeared;
            if (onScreen) previous->beginAppearanceTransition(false, false);
            previous->view()->removeFromSuperview();
            if (onScreen) previous->endAppearanceTransition();
        }
        previous->willMoveToParentViewController(nullptr);
        previous->removeFromParentViewController();
    }
    // Cleared before show(0). A stale index 0 would make show take the new first screen for the
    // one already shown and return without adding its view.
    m_selected.reset();
    reloadTabBarItems();
    if (!m_controllers.empty()) show(0);
}

ViewController::Ptr TabBarController::selectedViewController() const
{
    if (!m_selected || *m_selected >= m_controllers.size()) return nullptr;
    return m_controllers[*m_selected];
}

void TabBarController::setSelectedIndex(size_t index)
{
    if (index >= m_controllers.size()) return;
    show(index);
}

void TabBarController::setSelectedViewController(const ViewController::Ptr& controller)
{
    auto it = std::find(m_controllers.begin(), m_controllers.end(), controller);
    if (it == m_controllers.end()) return;
    show(static_cast<size_t>(it - m_controllers.begin()));
}

void TabBarController::selectTabFromUser(size_t index)
{
    if (index >= m_controllers.size()) return;
    // A copy of the pointer, so the screen stays alive if a callback below replaces the list.
    auto controller = m_controllers[index];
    if (shouldSelectViewController && !shouldSelectViewController(*this, controller)) return;
    // For the tab already selected this swaps nothing, but the two notifications below are still
    // sent.
    show(index);
    tabBarDidSelectItem(*tabBar(), controller->tabBarItem());
    if (didSelectViewController) didSelectViewController(*this, controller);
}

void TabBarController::show(std::optional<size_t> index)
{
    auto from = selectedViewController();
    auto to = index && *index < m_controllers.size() ? m_controllers[*index] : nullptr;
    // Same screen, or none before and after: the index and the bar are brought up to date and no
    // view moves.
    if (from == to) {
        m_selected = index;
        if (m_tabBar) m_tabBar->setSelectedIndex(index);
        return;
    }
    m_selected = index;
    if (m_tabBar) m_tabBar->setSelectedIndex(index);
    if (!isViewLoaded()) return;

    const bool onScreen = appearanceState() == AppearanceState::Appeared;
    // Null unless the old view really is in the container, so a screen that wasn't showing gets no
    // disappearance calls.
    View::Ptr fromView = from && from->isViewLoaded() && from->view()->superview() == m_container ? from->view() : nullptr;
    // Loaded before the transition begins, so the screen's appearance callbacks find its view
    // ready.
    if (to) to->loadViewIfNeeded();
    if (onScreen) {
        if (to) to->beginAppearanceTransition(true, false);
        if (fromView) from->beginAppearanceTransition(false, false);
    }
    if (fromView) fromView->removeFromSuperview();
    if (to) {
        m_container->addSubview(to->view());
        to->view()->setFrame(m_container->bounds());
    }
    if (onScreen) {
        if (fromView) from->endAppearanceTransition();
        if (to) to->endAppearanceTransition();
        // The selected screen answers for the status bar through childViewControllerForStatusBar,
        // so it is asked again after the switch.
        Application::shared().updateStatusBarAppearance();
    }
}

} // namespace ui
