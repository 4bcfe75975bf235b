#include "frame/kit/BaseViewController.h"

#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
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
    setFailedViewHidden(true);
}

void BaseViewController::setStatusBarHidden(bool hidden)
{
    if (hidden == m_statusBarHidden) return;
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
    if (!m_failedView) {
        const auto& device = ns::Device::current();
        const ui::Size size = device.isPad() ? ui::Size{210, 192} : ui::Size{170, 155};
        m_failedView = LoadingFailedView::create({{0, 0}, size});
        m_failedView->setCenter({device.screenWidth() / 2, device.screenHeight() / 2});
    }
    return m_failedView;
}

void BaseViewController::setFailedViewHidden(bool hidden)
{
    const auto& panel = failedView();
    if (hidden) {
        panel->removeFromSuperview();
        return;
    }
    if (auto window = ui::Window::keyWindow()) window->addSubview(panel);
}
