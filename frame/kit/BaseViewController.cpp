/*
 * Styles the hosting navigation bar on top of what the parent class sets up, and manages two
 * panels that are created on first use and then kept. The loading panel is stopped when the screen
 * disappears, while the failure panel is attached to the key window instead of this screen's view.
 */
#include "frame/kit/BaseViewController.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

void BaseViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    if (auto navigation = navigationController()) {
        const auto& bar = navigation->navigationBar();
        bar->setBarStyle(ui::BarStyle::Black);
        bar->setBarTintColor(DefaultColor::defaultNavigationBarColor());
        bar->setTranslucent(false);
    }
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    // Goes through failedView(), so the failure panel already exists once the screen has loaded.
    setFailedViewHidden(true);
}

void BaseViewController::viewDidDisappear(bool animated)
{
    CustomViewController::viewDidDisappear(animated);
    loadingView()->stopAnimating();
}

ui::ViewController::Ptr BaseViewController::getViewControllerWithStoryboardID(const std::string& identifier)
{
    auto storyboard = ui::Storyboard::named(SubBaseViewController::kStoryboardName);
    return storyboard ? storyboard->instantiateViewControllerWithIdentifier(identifier) : nullptr;
}

void BaseViewController::setStatusBarHidden(bool hidden)
{
    if (hidden == m_statusBarHidden) return;
    // Stored before the update request because prefersStatusBarHidden() answers from this field.
    m_statusBarHidden = hidden;
    setNeedsStatusBarAppearanceUpdate();
}

const std::shared_ptr<LoadingView>& BaseViewController::loadingView()
{
    if (!m_loadingView) m_loadingView = LoadingView::create();
    return m_loadingView;
}

const std::shared_ptr<LoadingFailedView>& BaseViewController::failedView()
{
    if (!m_failedView) m_failedView = LoadingFailedView::createCenteredOnScreen();
    return m_failedView;
}

void BaseViewController::setFailedViewHidden(bool hidden)
{
    const auto& panel = failedView();
    if (hidden) {
        panel->removeFromSuperview();
        return;
    }
    // With no key window nothing is shown, and the request is not remembered for later.
    if (auto window = ui::Window::keyWindow()) window->addSubview(panel);
}
