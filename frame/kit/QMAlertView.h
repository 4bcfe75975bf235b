#pragma once
// The toast: one dark rounded panel for the whole process with a title and a message,
// put on top of the key window, kept for a moment and then faded away (a plain toast
// waits 1 s and fades over 2 s; the success toast adds a check mark, keeps a fixed
// size and fades over 3 s). A new toast reuses the panel: the old texts go, the panel is
// laid out again and the wait and fade start again; the same words shown again while
// they show (a box past its limit tells it at every key) only start the wait and fade
// again. Owns its labels. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class QMAlertView : public ui::View {
public:
    static constexpr const char* kSuccessIconName = "General_PromptOK";
    static constexpr double kFadeDelay = 1;
    static constexpr double kFadeDuration = 2;
    static constexpr double kSuccessFadeDuration = 3;

    // The one toast view, made on first use.
    static std::shared_ptr<QMAlertView> shareInstance();

    // A plain toast at `location`: 0 centres it at a quarter of the screen height, 1 at
    // half, any other value at three quarters.
    void showTitle(const std::string& title, const std::string& message, unsigned location);
    // Lays out the title and the message from `startY` down and places the panel; with
    // `changeFrame` the panel is first fitted to the texts.
    void addSubviewWithTitle(const std::string& title, const std::string& message, unsigned location, bool changeFrame);
    // The success toast: check mark, title and message in a fixed-size panel in the
    // middle of the screen.
    void showSuccessWithTitle(const std::string& title, const std::string& message);
    // From the moment a toast shows until its fade ends.
    bool isAppear() const { kMainQueue.check(); return m_isAppear; }
    // Moves a toast on the window clear of the words of the screen and of the other
    // panels (the loading box), and its box off those panels: to the place it was asked
    // for when that is clear, else three quarters down, else a quarter down, else the
    // nearest clear place (see panelplace::placeClear).
    void keepClear();

    // Top of the title inside the panel (10 for a plain toast, 84 or 107 for a success toast).
    double startY = 10;

    explicit QMAlertView(ui::Rect frame);
    std::string className() const override { return "QMAlertView"; }

private:
    // On the key window, faded out after the wait; only the fade of the newest toast
    // takes the panel away.
    void present(bool toFront, double fadeDuration);
    // The wait and the fade of the toast showing, from now; only the newest fade's end
    // takes the panel away.
    void fadeAway(double fadeDuration);
    // Keeps the toast of show `generation` clear (keepClear) while it shows.
    void watchWords(unsigned generation);
    static constexpr double kWordsWatchInterval = 0.1;
    bool m_isAppear = false;
    unsigned m_showGeneration = 0;
    unsigned m_fadeGeneration = 0;
    unsigned m_location = 1;
    // The words of the plain toast showing (none while a success toast shows).
    std::string m_title, m_message;
    static constexpr ns::MainQueueChecker kMainQueue{"QMAlertView"};
};
