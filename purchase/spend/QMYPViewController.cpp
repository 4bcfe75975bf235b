/*
 * Loads the ticket page as soon as the view has loaded, in a web view as wide as the screen and as
 * high as it less the navigation bar.
 */
#include "purchase/spend/QMYPViewController.h"

#include "core/QMRequestFormat.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/WebView.h"

void QMYPViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    const auto& device = ns::Device::current();
    m_webView = ui::WebView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight});
    view()->addSubview(m_webView);
    m_webView->loadRequest(QMRequestFormat::urlForPath(kPagePath));
}
