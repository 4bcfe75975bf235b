#pragma once
// The load-failed panel: a dark panel with the failure icon, "网络原因，本次加载失败" and
// "点击重新加载"; a touch that ends on it takes it off the window and runs the retry
// block the screen gave it. The size is its maker's (a base screen centres it on the
// key window). Owns its icon, labels and the retry block. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

class LoadingFailedView : public ui::View {
public:
    static constexpr const char* kIconName = "General_PromptFailure";
    static constexpr const char* kFailureText = "网络原因，本次加载失败";
    static constexpr const char* kRetryText = "点击重新加载";

    static std::shared_ptr<LoadingFailedView> create(ui::Rect frame);
    // The panel the base screens show: 170 x 155 (210 x 192 on a tablet), centred on
    // the screen.
    static std::shared_ptr<LoadingFailedView> createCenteredOnScreen();

    // Keeps `refresh` (replacing an earlier block) for the next touch on the panel.
    void clickedRefreshAgain(std::function<void()> refresh);
    // Nothing: the base screen puts the panel on and takes it off the window.
    void show() {}
    void hide() {}
    bool hasRefresh() const { kMainQueue.check(); return static_cast<bool>(m_refresh); }

    void touchesBegan(const ui::Touch& touch) override;
    // With a retry block: off the window first, then the block (which may put the panel
    // back). Without one the panel stays.
    void touchesEnded(const ui::Touch& touch) override;

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> failureLabel;
    std::shared_ptr<ui::Label> retryLabel;

    explicit LoadingFailedView(ui::Rect frame);
    std::string className() const override { return "LoadingFailedView"; }

private:
    void build();
    std::function<void()> m_refresh;
    static constexpr ns::MainQueueChecker kMainQueue{"LoadingFailedView"};
};
