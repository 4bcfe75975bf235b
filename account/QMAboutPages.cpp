// The two web pages of the settings screen: each a plain web view under the bar,
// full width, requested once with a GET of its address.
#include "account/QMAboutFolivorViewController.h"
#include "account/QMUserNeedUnderstandViewController.h"

#include "core/QMRequestFormat.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

namespace {

constexpr double kBarHeight = layout::kNavigationBarHeight;

// Shared by both controllers. The caller adds the view to its own and keeps it.
std::shared_ptr<ui::WebView> pageView(ui::Color background)
{
    const auto& device = ns::Device::current();
    // The bar's height is taken off so that the bottom of the page, placed below the bar, does not
    // run past the screen.
    auto web = ui::WebView::create(ui::Rect{0, 0, device.screenWidth(), device.screenHeight() - kBarHeight});
    web->setBackgroundColor(background);
    return web;
}

} // namespace

std::string QMAboutFolivorViewController::pageURL()
{
    // A bundle without a version gives an empty text, and the address then ends in "=".
    const std::string version = ns::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion").value_or("");
    // The "?" is added here, so kPagePath must not carry a query of its own.
    return QMRequestFormat::urlForPath(kPagePath) + "?" + std::string(QMRequestFormat::kAppVersionKey) + "=" + version;
}

void QMAboutFolivorViewController::viewDidLoad()
{
    // The base class sets up first, before the title and the page view are added.
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    m_webView = pageView(DefaultColor::defaultBackgroundColor());
    view()->addSubview(m_webView);
    m_webView->loadRequest(pageURL());
}

std::string QMUserNeedUnderstandViewController::pageURL()
{
    // Unlike the about page, this address carries no version.
    return QMRequestFormat::urlForPath(kPagePath);
}

void QMUserNeedUnderstandViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    m_webView = pageView(DefaultColor::rgb255(245, 245, 245));
    view()->addSubview(m_webView);
    m_webView->loadRequest(pageURL());
}
