/*
 * Keeps app-wide device settings and tells observers when one changes. The setters here drop a
 * value equal to the stored one, store the new one and only then post, so an observer that reads
 * the getter sees the new value. updateStatusBarAppearance() feeds the two status bar setters from
 * the view controller on top, and openURL() records only what canOpenURL() accepts.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ui {

Application& Application::shared()
{
    kMainQueue.check();
    static Application application;
    return application;
}

std::shared_ptr<Window> Application::keyWindow() const
{
    kMainQueue.check();
    return Window::keyWindow();
}

void Application::post(const char* name)
{
    ns::NotificationCenter::defaultCenter().post(name, nullptr, nlohmann::json::object());
}

void Application::setStatusBarHidden(bool hidden, Animated)
{
    kMainQueue.check();
    if (hidden == m_statusBarHidden) return;
    m_statusBarHidden = hidden;
    post(kStatusBarDidChangeNotification);
}

void Application::setStatusBarStyle(StatusBarStyle style)
{
    kMainQueue.check();
    if (style == m_statusBarStyle) return;
    m_statusBarStyle = style;
    post(kStatusBarDidChangeNotification);
}

// The call is counted even without a key window or root controller. Hidden and style go through
// separate setters, so a change of both posts twice, the first time with the old style still in
// place.
void Application::updateStatusBarAppearance()
{
    kMainQueue.check();
    ++m_appearanceUpdates;
    auto window = Window::keyWindow();
    if (!window) return;
    auto top = window->rootViewController();
    if (!top) return;
    // Each turn goes one controller deeper, to a full-screen presentation before a status bar
    // child. The last one reached decides.
    for (;;) {
        auto presented = top->presentedViewController();
        if (presented && presented->modalPresentationStyle() == ModalPresentationStyle::FullScreen) {
            top = presented;
            continue;
        }
        if (auto child = top->childViewControllerForStatusBar()) {
            top = child;
            continue;
        }
        break;
    }
    setStatusBarHidden(top->prefersStatusBarHidden());
    setStatusBarStyle(top->preferredStatusBarStyle());
}

void Application::setNetworkActivityIndicatorVisible(bool visible)
{
    kMainQueue.check();
    if (visible == m_networkActivity) return;
    m_networkActivity = visible;
    post(kNetworkActivityDidChangeNotification);
}

void Application::setScreenBrightness(double brightness)
{
    kMainQueue.check();
    // NaN passes through std::clamp and equals nothing, so without this test it would be stored
    // and posted on each call. An ordinary 1.7 becomes 1.0, and posts nothing if 1.0 is already
    // set.
    if (std::isnan(brightness)) return;
    brightness = std::clamp(brightness, 0.0, 1.0);
    if (brightness == m_brightness) return;
    m_brightness = brightness;
    post(kBrightnessDidChangeNotification);
}

void Application::setApplicationIconBadgeNumber(long number)
{
    kMainQueue.check();
    number = std::max(number, 0L);
    if (number == m_badgeNumber) return;
    m_badgeNumber = number;
    post(kBadgeNumberDidChangeNotification);
}

bool Application::canOpenURL(const std::string& url) const
{
    kMainQueue.check();
    if (url == kOpenSettingsURLString) return true;
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") return false;
    // A host must follow: "http://x...".
    return url.size() > colon + 3 && url.compare(colon, 3, "://") == 0;
}

bool Application::openURL(const std::string& url)
{
    kMainQueue.check();
    if (!canOpenURL(url)) return false;
    m_openedURLs.push_back(url);
    return true;
}

void Application::reset()
{
    kMainQueue.check();
    // The fields are written directly, so no notification goes out; the values must match the
    // initialisers in the class.
    m_statusBarHidden = false;
    m_statusBarStyle = StatusBarStyle::Default;
    m_appearanceUpdates = 0;
    m_networkActivity = false;
    m_brightness = 0.5;
    m_badgeNumber = 0;
    m_idleTimerDisabled = false;
    m_openedURLs.clear();
    m_notificationTypes = 0;
}

} // namespace ui
