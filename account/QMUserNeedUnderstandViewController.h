#pragma once
// "用户须知": the server's user notice in a plain web view on a light grey ground,
// loaded once when the screen loads. Owns its web view; main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/WebView.h"

#include <memory>
#include <string>

class QMUserNeedUnderstandViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "用户须知";
    static constexpr const char* kPagePath = QMServerPaths::kGuidePage;

    static std::string pageURL();

    void viewDidLoad() override;
    const std::shared_ptr<ui::WebView>& webView() const { kMainQueue.check(); return m_webView; }
    std::string className() const override { return "QMUserNeedUnderstandViewController"; }

private:
    std::shared_ptr<ui::WebView> m_webView;
    static constexpr ns::MainQueueChecker kMainQueue{"QMUserNeedUnderstandViewController"};
};
