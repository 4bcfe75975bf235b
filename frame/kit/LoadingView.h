#pragma once
// The loading panel: a small dark 100 x 100 panel with a white spinner and a message,
// shown in the middle of the key window (above every screen and bar) while a screen
// waits for the server. Owns its spinner and label. A base screen makes one on first
// use. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ns {
class Timer;
}

class LoadingView : public ui::View {
public:
    static constexpr const char* kDefaultMessage = "正在加载中";
    static constexpr double kSide = 100;
    static constexpr double kShownAlpha = 0.7;
    static constexpr double kFadeDuration = 0.25;

    // The panel with its spinner and label; a frame's size is replaced by 100 x 100.
    static std::shared_ptr<LoadingView> create();
    static std::shared_ptr<LoadingView> create(ui::Rect frame);

    // Puts the panel (again, in front) on the key window, centred, at alpha 0.7, spinning.
    void startAnimating();
    // Sets the message (nothing gives "正在加载中"), fits the panel's width (and, for a
    // message that wraps, its height) to it, then startAnimating().
    void startAnimatingWithMessage(const std::optional<std::string>& message);
    // Fades the panel out over 0.25 s, then takes it off the window. A start during the
    // fade keeps it on the window.
    void stopAnimating();
    // A panel stopped and fading goes at once (a toast that shows takes its place).
    void finishStopping();
    // Whether a start waits for the toast showing to go.
    bool isWaitingForToast() const { kMainQueue.check(); return m_toastWait != nullptr; }

    std::shared_ptr<ui::ActivityIndicatorView> actView;
    std::shared_ptr<ui::Label> messageLabel;

    explicit LoadingView(ui::Rect frame);
    std::string className() const override { return "LoadingView"; }

private:
    void build();
    void showNow();
    void waitForToast(unsigned generation);
    static constexpr double kToastWatchInterval = 0.1;
    std::shared_ptr<ns::Timer> m_toastWait;
    bool m_stopping = false;
    // Counts the starts, so that the end of an older fade leaves a newer start alone.
    unsigned m_showGeneration = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"LoadingView"};
};
