#pragma once
// The application delegate: prepares the storage at launch, shows the guide pages
// (no reader on this device yet) or the five-tab frame (a reader is stored), registers
// the outside kits, keeps the reader's profile and the public metadata fresh at every
// start and return to the foreground, counts starts for the rating prompt, keeps the
// icon badge at zero and tells the screens about foreground and exit. Links and push
// payloads arrive here too. Owns the app's window and its observations, which last as
// long as the delegate (the process). Main queue only.
#include "core/app/QMNotificationNames.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/WeChatKit.h"
#include "platform/kits/WeiboKit.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ui {
class ViewController;
class Window;
}

// Posted when the app returns to the foreground (no object).
inline constexpr std::string_view kAppWakeUpFromBackgroundNotification = "app_wake_up_from_background";
// Posted when the app is about to end (no object).
inline constexpr std::string_view kAppWillExitNotification = "app_will_exit";
// Posted by a push of a new message (no object); the tab bar shows its red dot.
inline constexpr std::string_view kHaveNewMessageNotification = "have_new_message";
// Posted by a push of a new chapter of a shelf book (no object); the shelf refetches.
inline constexpr std::string_view kBookHaveUpdateNotification = "book_have_update";

class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    // The app's own link scheme; a link of any other scheme never opens a screen.
    static constexpr std::string_view kAppURLScheme = "folvane";
    // Texts of the rating prompt (shown without a title).
    static constexpr const char* kGradeMessage = "亲，青芒书舍好用吗?";
    static constexpr const char* kGradeButtonFiveStars = "特别棒，给五星好评!";
    static constexpr const char* kGradeButtonLater = "以后再告诉你";
    static constexpr const char* kGradeButtonFeedback = "不好用，告诉产品经理!";
    // The app's page in the app store, opened by the rating prompt's first button.
    static constexpr const char* kAppStorePageURL = "https://apps.folvane.org/app/folvane";
    // The prompt shows when the counter read before this start is this value.
    static constexpr std::int64_t kGradePromptCount = 19;
    // The update offer for a shelf book with a new chapter ("%@": the book's name).
    static constexpr const char* kBookUpdateOfferFormat = "您书架中《%@》有更新，是否立即阅读？";
    // The push service's channel.
    static constexpr const char* kPushChannel = "Publish channel";

    explicit AppDelegate(std::shared_ptr<ui::Window> window);
    ~AppDelegate();

    const std::shared_ptr<ui::Window>& window() const { kMainQueue.check(); return m_window; }

    // The delegate whose launch ran last while it lives (screens that ask the
    // application delegate for something); empty before a launch.
    static std::shared_ptr<AppDelegate> shared();

    // --- the application's lifecycle ---------------------------------------------
    // The launch: storage, migration, the stored reader, the first screen, the kits,
    // the observers, the badge, analytics, the rating count. Returns YES.
    bool didFinishLaunchingWithOptions(const nlohmann::json& launchOptions = nlohmann::json::object());
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillTerminate();
    void didRegisterForRemoteNotificationsWithDeviceToken(std::string_view deviceToken);

    // Fetches the public metadata (categories, quick replies, levels, search keys, the
    // share address) when a reader is logged in.
    void getPublicDataFromServer();
    // Fetches the reader's profile when a reader is logged in and stores it.
    void getPersonalInfoFromServer();
    // Counts a start; the 20th since the counter was reset shows the rating prompt.
    void showMessageToGradeApp();
    void registerNotificationServerWithLaunchOptions(const nlohmann::json& launchOptions);
    // Hands the push service the reader's account as its tag and user_code as alias.
    void codeString();
    void addNSNotification();
    // The screen on top of the root navigation stack (of the screen presented frontmost
    // over the root, when there is one), or nothing.
    std::shared_ptr<ui::ViewController> getCurrentViewController() const;

    // --- links ----------------------------------------------------------------------
    // A link that opened the app: WeChat, QQ and Weibo return links by their app keys,
    // then the app's own link; any other link is answered YES and does nothing.
    bool handleOpenURL(std::string_view url);
    bool openURL(std::string_view url, std::string_view sourceApplication, const nlohmann::json& annotation);
    // The app's own link: opens the detail page of the book it names for a logged-in
    // reader. YES when the page was opened.
    bool handleOPenAPPURL(std::string_view url);
    void onResp(const kits::WeChatKit::Response& response);
    void didReceiveWeiboRequest(const kits::WeiboKit::Request& request);
    void didReceiveWeiboResponse(const kits::WeiboKit::Response& response);

    // --- push notifications -------------------------------------------------------
    void didReceiveRemoteNotification(const nlohmann::json& payload);
    // The same, then `completionHandler` once.
    void didReceiveRemoteNotification(const nlohmann::json& payload, const std::function<void()>& completionHandler);
    // Offers to read a shelf book that has a new chapter; a book not stored is ignored.
    void bookHaveNewChapter(std::string_view bookId);

    // Receivers of the login and share kits' answers in place of the account's classes
    // (tests put recorders here); when none is set a WeChat response goes to
    // TJWeChatShareLogin, a QQ link to TJQQShareLogin and a Weibo answer to
    // TJWeiboShareLogin. The QQ receiver answers whether it handled the link.
    std::function<void(const kits::WeChatKit::Response&)> weChatResponseHandler;
    std::function<void(const kits::WeiboKit::Request&)> weiboRequestHandler;
    std::function<void(const kits::WeiboKit::Response&)> weiboResponseHandler;
    std::function<bool(std::string_view url)> qqLinkHandler;

private:
    void installAppServices();
    void showFirstScreen();
    void storePublicData(const nlohmann::json& data);
    void pushOnCurrentNavigation(const std::shared_ptr<ui::ViewController>& controller);

    std::shared_ptr<ui::Window> m_window;
    std::vector<ns::ObserverToken> m_observers;
    static constexpr ns::MainQueueChecker kMainQueue{"AppDelegate"};
};
