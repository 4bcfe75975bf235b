#pragma once
// "关于青芒书舍": the server's about page for this app version in a plain web view,
// loaded once when the screen loads. Owns its web view; main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/WebView.h"

#include <memory>
#include <string>

class QMAboutFolivorViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "关于青芒书舍";
    static constexpr const char* kPagePath = QMServerPaths::kAboutPage;

    // The page's address: the server base address and the bundle version.
    static std::string pageURL();

    void viewDidLoad() override;
    const std::shared_ptr<ui::WebView>& webView() const { kMainQueue.check(); return m_webView; }
    std::string className() const override { return "QMAboutFolivorViewController"; }

private:
    std::shared_ptr<ui::WebView> m_webView;
    static constexpr ns::MainQueueChecker kMainQueue{"QMAboutFolivorViewController"};
};
