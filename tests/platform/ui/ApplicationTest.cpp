/*
 * Checks the state the shared Application keeps for status bar, badge, brightness and links: what
 * a setter stores, when it posts a notification and which links it opens. The object is shared, so
 * each test sets the values it goes on to check.
 */
#include "tests/platform/ui/ControllerTest.h"

#include "platform/foundation/NotificationCenter.h"

using namespace ui;

namespace test {

using ApplicationState = ControllerTest;

TEST_F(ApplicationState, ChangesAreKeptAndPostedOnce)
{
    auto& app = Application::shared();
    std::vector<std::string> posted;
    std::vector<ns::ObserverToken> tokens;
    for (const char* name : {Application::kStatusBarDidChangeNotification, Application::kNetworkActivityDidChangeNotification,
                             Application::kBrightnessDidChangeNotification, Application::kBadgeNumberDidChangeNotification}) {
        // The closure copies the name pointer but refers to the vector, so posted must outlive the
        // observers.
        tokens.push_back(ns::NotificationCenter::defaultCenter().addObserver(name, [&posted, name](const ns::Notification&) { posted.push_back(name); }));
    }
    app.setStatusBarHidden(true);
    app.setStatusBarHidden(true);
    app.setStatusBarStyle(StatusBarStyle::LightContent);
    app.setNetworkActivityIndicatorVisible(true);
    app.setApplicationIconBadgeNumber(3);
    app.setApplicationIconBadgeNumber(-4);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0) << "no negative badge";
    // Six calls give five posts: the second hiding changes nothing, while the badge posts for 3
    // and again for -4, which is stored as 0.
    EXPECT_EQ(posted.size(), 5u) << "a repeated value posts nothing";
    EXPECT_EQ(app.keyWindow(), window);
}

TEST_F(ApplicationState, BrightnessStaysWithinZeroAndOne)
{
    auto& app = Application::shared();
    struct Case { double set; double expected; };
    // NaN compares false with everything, so a plain range check could let it through; here it
    // must become 0.
    for (auto c : {Case{0.3, 0.3}, Case{1.7, 1.0}, Case{-2, 0.0}, Case{std::nan(""), 0.0}, Case{0.8, 0.8}}) {
        app.setScreenBrightness(c.set);
        EXPECT_DOUBLE_EQ(app.screenBrightness(), c.expected) << c.set;
    }
}

TEST_F(ApplicationState, OnlyWebLinksOpen)
{
    auto& app = Application::shared();
    struct Case { const char* url; bool opens; };
    for (auto c : {Case{"https://example.com/book/1", true}, Case{"HTTP://example.com", true}, Case{"http://", false},
                   Case{"javascript:alert(1)", false}, Case{"file:///etc/passwd", false}, Case{"itms-apps://x", false},
                   Case{"", false}, Case{"example.com", false}}) {
        EXPECT_EQ(app.canOpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(app.openURL(c.url), c.opens) << c.url;
    }
    // Asking canOpenURL records nothing, and opened links keep their order and spelling.
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.com/book/1", "HTTP://example.com"}));
}

} // namespace test
