#pragma once
// How monthly tickets are earned: the server's page "setting/view_yp" in a web view
// under the title "如何获得月票". Made with make_shared and pushed. Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"

namespace ui {
class WebView;
}

class QMYPViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "如何获得月票";
    static constexpr const char* kPagePath = QMServerPaths::kMonthlyTicketPage;

    void viewDidLoad() override;
    const std::shared_ptr<ui::WebView>& webView() const { kMainQueue.check(); return m_webView; }
    std::string className() const override { return "QMYPViewController"; }

private:
    std::shared_ptr<ui::WebView> m_webView;
    static constexpr ns::MainQueueChecker kMainQueue{"QMYPViewController"};
};
