#pragma once
// The application object: the key window, the status bar (hidden, style), the network
// activity indicator, the screen brightness (0..1), the icon badge number, the idle
// timer and the links handed out to other apps. Nothing real is behind them: the state
// is kept here and each change is posted on the default notification centre (with the
// application as object). Process-wide singleton; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Window;

class Application {
public:
    static constexpr const char* kStatusBarDidChangeNotification = "ApplicationStatusBarDidChangeNotification";
    static constexpr const char* kNetworkActivityDidChangeNotification = "ApplicationNetworkActivityDidChangeNotification";
    static constexpr const char* kBrightnessDidChangeNotification = "ScreenBrightnessDidChangeNotification";
    static constexpr const char* kBadgeNumberDidChangeNotification = "ApplicationBadgeNumberDidChangeNotification";

    static Application& shared();

    std::shared_ptr<Window> keyWindow() const;

    bool isStatusBarHidden() const { kMainQueue.check(); return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, Animated animated = Animated::No);
    StatusBarStyle statusBarStyle() const { kMainQueue.check(); return m_statusBarStyle; }
    void setStatusBarStyle(StatusBarStyle style);
    // Applies the status bar wishes of the screen on top of the key window (through
    // presented screens and childViewControllerForStatusBar). Counts each call.
    void updateStatusBarAppearance();
    int statusBarAppearanceUpdateCount() const { kMainQueue.check(); return m_appearanceUpdates; }

    bool isNetworkActivityIndicatorVisible() const { kMainQueue.check(); return m_networkActivity; }
    void setNetworkActivityIndicatorVisible(bool visible);

    // The screen's brightness, kept within 0..1.
    double screenBrightness() const { kMainQueue.check(); return m_brightness; }
    void setScreenBrightness(double brightness);

    long applicationIconBadgeNumber() const { kMainQueue.check(); return m_badgeNumber; }
    void setApplicationIconBadgeNumber(long number);

    bool isIdleTimerDisabled() const { kMainQueue.check(); return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { kMainQueue.check(); m_idleTimerDisabled = disabled; }

    // The link to this app's own page of the system settings.
    static constexpr const char* kOpenSettingsURLString = "app-settings:";
    // Hands a link to the system: http and https links and this app's settings link are
    // taken (recorded in openedURLs); anything else is refused with false.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { kMainQueue.check(); return m_openedURLs; }

    // The notification types the reader allows this app (an OR of the push service's
    // type bits; 0: none). The platform counts as version 8 or later, where these are
    // the user's notification settings. Set by a test or the demo; none at a fresh start.
    unsigned currentUserNotificationTypes() const { kMainQueue.check(); return m_notificationTypes; }
    void setUserNotificationTypes(unsigned types) { kMainQueue.check(); m_notificationTypes = types; }

    // Tests: back to the state of a fresh start.
    void reset();

private:
    Application() = default;
    void post(const char* name);

    bool m_statusBarHidden = false;
    StatusBarStyle m_statusBarStyle = StatusBarStyle::Default;
    int m_appearanceUpdates = 0;
    bool m_networkActivity = false;
    double m_brightness = 0.5;
    long m_badgeNumber = 0;
    bool m_idleTimerDisabled = false;
    std::vector<std::string> m_openedURLs;
    unsigned m_notificationTypes = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"Application"};
};

} // namespace ui
