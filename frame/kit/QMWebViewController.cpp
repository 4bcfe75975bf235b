#include "frame/kit/QMWebViewController.h"

#include "platform/foundation/Device.h"

void QMWebViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    if (!navTitle.empty()) setNavigationBarTitle(navTitle);

    const auto& device = ns::Device::current();
    m_webView = ui::WebView::create({0, 0, device.screenWidth(), device.screenHeight() - kBarHeight});
    m_webView->scalesPageToFit = true;
    view()->addSubview(m_webView);

    // Addresses come from the server (banners, announcements): a page may only be
    // fetched over http or https, never run as script or read from local files.
    if (!ui::WebView::isAllowedURL(pageUrl)) {
        showMessageTip(kRefusedAddressMessage);
        return;
    }
    m_webView->loadRequest(pageUrl);
}
