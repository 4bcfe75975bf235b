#pragma once
// The older screen base with its own bar view plus the loading and load-failed panels
// of the newer base (made on first read); it styles the hosting bar as well. Main thread.
#include "frame/kit/CustomViewController.h"
#include "frame/kit/LoadingFailedView.h"
#include "frame/kit/LoadingView.h"

class BaseViewController : public CustomViewController {
public:
    void viewDidLoad() override;

    bool prefersStatusBarHidden() const override { return m_statusBarHidden; }
    bool statusBarHidden() const { return m_statusBarHidden; }
    // Asks for a status-bar update only when the value changes.
    void setStatusBarHidden(bool hidden);
    const std::shared_ptr<LoadingView>& loadingView();
    const std::shared_ptr<LoadingFailedView>& failedView();
    // true: the load-failed panel leaves its superview; false: it goes on the key window.
    void setFailedViewHidden(bool hidden);

    std::string className() const override { return "BaseViewController"; }

private:
    bool m_statusBarHidden = false;
    std::shared_ptr<LoadingView> m_loadingView;
    std::shared_ptr<LoadingFailedView> m_failedView;
};
