#pragma once
// One web page inside the app, under the base screen's navigation bar with its back
// button: a web view 64 pt shorter than the screen, scaling pages to fit, loading
// `pageUrl`. Only http and https addresses are opened; anything else loads nothing and
// the screen says so. An optional bar title. Owns its web view. Main queue only.
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/WebView.h"

#include <memory>
#include <string>

class QMWebViewController : public SubBaseViewController {
public:
    static constexpr double kBarHeight = layout::kNavigationBarHeight;
    // Shown instead of a page whose address is not http or https.
    static constexpr const char* kRefusedAddressMessage = "无法打开该链接";

    QMWebViewController() = default;

    // The address of the page to show.
    std::string pageUrl;
    // The bar title; empty for none.
    std::string navTitle;

    const std::shared_ptr<ui::WebView>& webView() const { kMainQueue.check(); return m_webView; }

    void viewDidLoad() override;
    std::string className() const override { return "QMWebViewController"; }

private:
    std::shared_ptr<ui::WebView> m_webView;
    static constexpr ns::MainQueueChecker kMainQueue{"QMWebViewController"};
};
