#include "app/AppDelegate.h"

#include "account/centre/QMFeedbackViewController.h"
#include "app/MainStoryboard.h"
#include "app/QMAppAnswers.h"
#include "app/routes/AppScreenRoutes.h"
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/QMKitKeys.h"
#include "core/TJCacheFlag.h"
#include "core/TJUserDefaults.h"
#include "core/app/QMNotificationNames.h"
#include "core/app/QMUUIDCenter.h"
#include "core/app/TJResetConfigs.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMCategoryDAL.h"
#include "core/dal/QMLVDAL.h"
#include "core/dal/QMSearchDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMPushPayload.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMWebInstance.h"
#include "core/store/ArchiveManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/QMAppServicesFrame.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/root/BaseNavigationController.h"
#include "frame/root/TJGuideControllerViewController.h"
#include "frame/share/TJQQShareLogin.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "frame/share/TJWeiboShareLogin.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/PushService.h"
#include "platform/kits/ReturnLink.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "reader/screen/TJReaderController.h"
#include "store/detail/QMBookDetailViewController.h"

#include <limits>
#include <set>

namespace {

std::weak_ptr<AppDelegate>& sharedDelegate()
{
    static std::weak_ptr<AppDelegate> delegate;
    return delegate;
}

// The shared reader's account, or the empty text.
std::string readerAccount()
{
    return QMSafeString(QMUserBase::shareInstance()->account);
}

// The last piece of `text` split at every `separator` (the whole text without one).
std::string_view lastPiece(std::string_view text, std::string_view separator)
{
    const size_t at = text.rfind(separator);
    return at == std::string_view::npos ? text : text.substr(at + separator.size());
}

std::string formatOffer(const std::string& bookName)
{
    return QMFormat(AppDelegate::kBookUpdateOfferFormat, {bookName});
}

} // namespace

AppDelegate::AppDelegate(std::shared_ptr<ui::Window> window) : m_window(std::move(window)) {}

// The push service's handler holds the delegate weakly: a payload after the
// delegate has gone is dropped there.
AppDelegate::~AppDelegate() = default;

std::shared_ptr<AppDelegate> AppDelegate::shared()
{
    kMainQueue.check();
    return sharedDelegate().lock();
}

// --- lifecycle -----------------------------------------------------------------------

void AppDelegate::installAppServices()
{
    auto services = std::make_shared<QMAppServicesFrame>();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    services->publicDataFetcher = [weak] {
        if (auto self = weak.lock()) self->getPublicDataFromServer();
    };
    services->navigationControllerFactory = [](const std::shared_ptr<ui::ViewController>& root) {
        return std::static_pointer_cast<ui::NavigationController>(BaseNavigationController::create(root));
    };
    QMAppServices::install(std::move(services));

    AppScreenRoutes::install();
}

bool AppDelegate::didFinishLaunchingWithOptions(const nlohmann::json& launchOptions)
{
    kMainQueue.check();
    sharedDelegate() = weak_from_this();
    MainStoryboard::registerScenes();
    installAppServices();

    QMDataBase::shareInstance()->creatTable();
    TJResetConfigs::resetConfigs();
    // The change journal opens as the run starts: what an earlier run left under way is
    // taken as such, and an earlier version's store is moved in, once.
    (void)QMChangeJournal::open();
    showFirstScreen();

    kits::WeChatKit::registerApp(kWeChatAppID());
    kits::WeiboKit::registerApp(kWeiboAppKey());
    // The kits' answers come back as links the other apps open this app with.
    kits::ReturnLink::setOpener([weak = weak_from_this()](const std::string& url) {
        if (auto self = weak.lock()) self->handleOpenURL(url);
    });
    registerNotificationServerWithLaunchOptions(launchOptions);
    addNSNotification();
    ui::Application::shared().setApplicationIconBadgeNumber(0);
    kits::Analytics::startWithAppkey(kAnalyticsAppKey(), 1, kAppChannel);
    showMessageToGradeApp();
    return true;
}

void AppDelegate::showFirstScreen()
{
    auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    if (stored && !QMSafeString(stored->account).empty()) {
        QMUserBase::shareInstance()->setuserBaseWith(*stored);
        // The reader's changes whose final word he has not heard: told now when known, and
        // read back, judged against what the app held, when an earlier run never learnt
        // their outcome (a kill between the send and the read-back).
        QMChangeEnds::readBackAll();
        getPersonalInfoFromServer();
        getPublicDataFromServer();
        if (auto root = ui::Storyboard::named(std::string(kMainStoryboardName))
                            ->instantiateViewControllerWithIdentifier(MainStoryboard::kRootController))
            m_window->setRootViewController(root);
        return;
    }
    auto scene = ui::Storyboard::named(std::string(kMainStoryboardName))
                     ->instantiateViewControllerWithIdentifier(MainStoryboard::kGuide);
    auto guide = std::dynamic_pointer_cast<TJGuideControllerViewController>(scene);
    if (!guide) return;
    guide->setIsFirstIn(QMUUIDCenter::isFirstLogined());
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    guide->personalInfoFetcher = [weak] {
        if (auto self = weak.lock()) self->getPersonalInfoFromServer();
    };
    m_window->setRootViewController(guide);
}

void AppDelegate::applicationWillEnterForeground()
{
    kMainQueue.check();
    showMessageToGradeApp();
    getPersonalInfoFromServer();
    getPublicDataFromServer();
    ns::NotificationCenter::defaultCenter().post(std::string(kAppWakeUpFromBackgroundNotification));
}

void AppDelegate::applicationDidBecomeActive()
{
    kMainQueue.check();
    ui::Application::shared().setApplicationIconBadgeNumber(0);
}

void AppDelegate::applicationDidEnterBackground()
{
    kMainQueue.check();
    ui::Application::shared().setApplicationIconBadgeNumber(0);
}

void AppDelegate::applicationWillTerminate()
{
    kMainQueue.check();
    ns::NotificationCenter::defaultCenter().post(std::string(kAppWillExitNotification));
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(std::string_view deviceToken)
{
    kMainQueue.check();
    kits::PushService::registerDeviceToken(deviceToken);
}

// --- fetches ---------------------------------------------------------------------------

void AppDelegate::getPublicDataFromServer()
{
    kMainQueue.check();
    if (readerAccount().empty()) return;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    QMWebInstance::shareInstance()->asynGetWithDict(
        nlohmann::json::object(), QMServerPaths::kMetaData,
        [weak](const nlohmann::json& data) {
            if (auto self = weak.lock()) self->storePublicData(data);
        },
        [](const QMRequestFailure&) {});
}

namespace {

// A row's index when it is one (a plain id) that no earlier row of the list took; books
// and readers refer to the row by it.
std::optional<std::string> newIndex(const std::optional<std::string>& index, std::set<std::string>& taken)
{
    if (!index || !taken.insert(*index).second) return std::nullopt;
    return index;
}

// Every item of `list` read by `read` (which gives an optional), or nothing when any
// item does not read: a list with one bad item is a bad list.
template <class Read>
auto wholeList(const nlohmann::json& list, Read read)
    -> std::optional<std::vector<typename std::invoke_result_t<Read, const nlohmann::json&>::value_type>>
{
    std::vector<typename std::invoke_result_t<Read, const nlohmann::json&>::value_type> items;
    if (!list.is_array()) return std::nullopt;
    for (const auto& item : list) {
        auto read_ = read(item);
        if (!read_) return std::nullopt;
        items.push_back(std::move(*read_));
    }
    return items;
}

} // namespace

void AppDelegate::storePublicData(const nlohmann::json& data)
{
    if (!data.is_object()) return;
    const QMMetadataAnswer answer(data);

    // NOTE: each list replaces its whole table. A list no sound server sends (an item
    // that is no object of its kind, a row without what identifies it: a category's
    // index and name, a level's number and name, the text of a reply or a search key;
    // an index twice) is refused whole, and so is a list with no row: a damaged answer
    // must not blank the categories or the levels. Each list's rows are replaced in one
    // transaction, so that a failed write keeps the old ones.
    std::set<std::string> categoryIndexes;
    const auto categories = wholeList(answer.category_list, [&](const nlohmann::json& item) {
        const QMCategoryGroup group(item);
        const std::string typeName = group.category_type_name.value_or("");
        return wholeList(group.category_detail, [&](const nlohmann::json& entry) {
            const QMMetadataRow row(entry);
            const std::optional<std::string> index = newIndex(row.category_index, categoryIndexes);
            std::shared_ptr<QMCategory> category;
            if (!entry.is_object() || !index || !row.category_name) return std::optional<decltype(category)>();
            category = std::make_shared<QMCategory>(entry);
            if (!category->valuesOfTheirKinds(entry)) return std::optional<decltype(category)>();
            category->category_index = *index;
            category->category_type_name = typeName;
            return std::optional(category);
        });
    });
    if (categories && !categories->empty()) {
        QMCategoryDAL::ModelList rows;
        for (const auto& group : *categories) rows.insert(rows.end(), group.begin(), group.end());
        if (!rows.empty()) QMCategoryDAL::replaceAllRows(rows);
    }

    const auto replies = wholeList(answer.quick_reply_list, [](const nlohmann::json& reply) { return QMMetadataLeaf(reply); });
    if (replies && !replies->empty()) QMSearchDAL::replaceKeysWithType(*replies, 3);

    std::set<std::string> levelIndexes;
    const auto levels = wholeList(answer.exp_lv_list, [&](const nlohmann::json& entry) {
        const QMMetadataRow row(entry);
        const std::optional<std::string> index = newIndex(row.lv_index, levelIndexes);
        std::shared_ptr<QMLVModel> level;
        if (!entry.is_object() || !index || !row.lv_name) return std::optional<decltype(level)>();
        level = std::make_shared<QMLVModel>(entry);
        level->lv_index = *index;
        return std::optional(level);
    });
    if (levels && !levels->empty()) QMLVDAL::replaceAllRows(*levels);

    const auto keys =
        wholeList(answer.hot_key_list, [](const nlohmann::json& entry) { return QMMetadataRow(entry).search_key; });
    if (keys && !keys->empty()) QMSearchDAL::replaceKeysWithType(*keys, 1);

    // An answer without the address removes the stored one; an address that is there
    // but is no text (null, a list, "") is damaged and changes nothing.
    switch (answer.shareUrlChange()) {
    case QMMetadataAnswer::ShareUrl::Set:
        TJUserDefaults::shareInstance().tj_setValue(nlohmann::json(*answer.share_url), TJUserDefaults::kShareUrl);
        break;
    case QMMetadataAnswer::ShareUrl::Remove:
        TJUserDefaults::shareInstance().tj_setValue(std::nullopt, TJUserDefaults::kShareUrl);
        break;
    case QMMetadataAnswer::ShareUrl::Keep: break;
    }
}

void AppDelegate::getPersonalInfoFromServer()
{
    kMainQueue.check();
    if (readerAccount().empty()) return;
    QMWebInstance::shareInstance()->asynPostWithDict(
        nlohmann::json::object(), QMServerPaths::kMyInfo,
        [](const nlohmann::json& data) {
            // NOTE: an answer that does not name the reader is a failed fetch: storing it
            // would leave an empty account, and the next start would show the guide.
            if (!QMUserBase::profileNamesReader(data)) return;
            auto reader = QMUserBase::shareInstance();
            reader->setModelValueWithDict(data);
            QMUserBaseDAL::updateUserBaseWithModel(*reader);
        },
        [](const QMRequestFailure&) {});
}

// --- rating prompt ---------------------------------------------------------------------

void AppDelegate::showMessageToGradeApp()
{
    kMainQueue.check();
    auto& store = TJUserDefaults::shareInstance();
    const std::int64_t count = store.tj_integerForKey(TJUserDefaults::kGradeNumber);
    // A damaged counter at the top of the range stays there rather than overflow.
    const std::int64_t next = count < std::numeric_limits<std::int64_t>::max() ? count + 1 : count;
    store.tj_setInteger(next, TJUserDefaults::kGradeNumber);
    if (count != kGradePromptCount) return;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    TJCustomAlertView::showTitle("", kGradeMessage, {kGradeButtonFiveStars, kGradeButtonLater, kGradeButtonFeedback},
                                 [weak](size_t index) {
        if (index == 0) {
            ui::Application::shared().openURL(kAppStorePageURL);
        } else if (index == 2) {
            auto self = weak.lock();
            if (!self) return;
            auto feedback = std::make_shared<QMFeedbackViewController>();
            feedback->setFeedType(0);
            self->pushOnCurrentNavigation(feedback);
        }
    });
}

// --- push service and observers --------------------------------------------------------

void AppDelegate::registerNotificationServerWithLaunchOptions(const nlohmann::json& launchOptions)
{
    kMainQueue.check();
    kits::PushService::registerForRemoteNotificationTypes(kits::PushService::kTypeBadge | kits::PushService::kTypeSound |
                                                          kits::PushService::kTypeAlert);
    kits::PushService::setupWithOption(launchOptions, kPushAppKey(), kPushChannel, true);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    kits::PushService::setRemoteNotificationHandler([weak](const nlohmann::json& payload) {
        if (auto self = weak.lock()) self->didReceiveRemoteNotification(payload);
    });
    if (!QMSafeString(QMUserBase::shareInstance()->user_code).empty()) codeString();
    m_observers.push_back(ns::NotificationCenter::defaultCenter().addObserver(
        std::string(kUserCodeNotification), [weak](const ns::Notification&) {
            if (auto self = weak.lock()) self->codeString();
        }));
}

void AppDelegate::codeString()
{
    kMainQueue.check();
    auto reader = QMUserBase::shareInstance();
    std::set<std::string> tags;
    if (const std::string account = QMSafeString(reader->account); !account.empty()) tags.insert(account);
    kits::PushService::setTags(tags, QMSafeString(reader->user_code));
}

void AppDelegate::addNSNotification()
{
    kMainQueue.check();
    auto& center = ns::NotificationCenter::defaultCenter();
    for (const char* name : {kits::PushService::kNetworkDidSetupNotification, kits::PushService::kNetworkDidCloseNotification,
                             kits::PushService::kNetworkDidRegisterNotification,
                             kits::PushService::kNetworkDidLoginNotification, kits::PushService::kServiceErrorNotification})
        m_observers.push_back(center.addObserver(name, [](const ns::Notification&) {}));
    m_observers.push_back(center.addObserver(kits::PushService::kNetworkDidReceiveMessageNotification,
                                             [](const ns::Notification& note) {
        ui::Application::shared().setApplicationIconBadgeNumber(0);
        kits::PushService::handleRemoteNotification(note.userInfo);
    }));
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    m_observers.push_back(center.addObserver(std::string(kUsersDidLoginedNotification), [weak](const ns::Notification&) {
        if (auto self = weak.lock()) self->getPublicDataFromServer();
    }));
}

std::shared_ptr<ui::ViewController> AppDelegate::getCurrentViewController() const
{
    kMainQueue.check();
    if (!m_window) return nullptr;
    auto root = m_window->rootViewController();
    if (!root) return nullptr;
    // After the first registration the tab frame is presented over the gender screen:
    // the screen on top is in the frontmost presented stack, not under it.
    while (auto presented = root->presentedViewController()) root = presented;
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root);
    if (!navigation) navigation = root->navigationController();
    if (!navigation || navigation->viewControllers().empty()) return nullptr;
    return navigation->viewControllers().back();
}

void AppDelegate::pushOnCurrentNavigation(const std::shared_ptr<ui::ViewController>& controller)
{
    auto current = getCurrentViewController();
    auto navigation = current ? current->navigationController() : nullptr;
    if (navigation) navigation->pushViewController(controller, ui::Animated::Yes);
}

// --- links -----------------------------------------------------------------------------

bool AppDelegate::handleOpenURL(std::string_view url)
{
    kMainQueue.check();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    if (url.find(kWeChatAppID()) != std::string_view::npos) {
        return kits::WeChatKit::handleOpenURL(url, [weak](const kits::WeChatKit::Response& response) {
            if (auto self = weak.lock()) self->onResp(response);
        });
    }
    if (url.find(kQQAppID()) != std::string_view::npos) {
        if (qqLinkHandler) return qqLinkHandler(url);
        return TJQQShareLogin::handleOpenURL(url);
    }
    if (url.find(kWeiboAppKey()) != std::string_view::npos) {
        return kits::WeiboKit::handleOpenURL(
            url,
            [weak](const kits::WeiboKit::Request& request) {
                if (auto self = weak.lock()) self->didReceiveWeiboRequest(request);
            },
            [weak](const kits::WeiboKit::Response& response) {
                if (auto self = weak.lock()) self->didReceiveWeiboResponse(response);
            });
    }
    if (url.find(kAppURLScheme) != std::string_view::npos) return handleOPenAPPURL(url);
    return true;
}

bool AppDelegate::openURL(std::string_view url, std::string_view, const nlohmann::json&)
{
    kMainQueue.check();
    return handleOpenURL(url);
}

bool AppDelegate::handleOPenAPPURL(std::string_view url)
{
    kMainQueue.check();
    if (readerAccount().empty()) return false;
    // Only the app's own scheme opens a screen: a link that merely contains the name
    // (another scheme, a web address) must not reach the book pages.
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || url.substr(0, schemeEnd) != kAppURLScheme) return false;

    const auto text = QMDecipherText(lastPiece(url, "data="), kAESPassPhrase());
    if (!text || text->find("book_detail") == std::string::npos) return false;
    const std::string bookId(lastPiece(*text, "="));
    // The id names a book, by the kind every record reads book ids by; anything else
    // (the whole text of a link without "=", a path) names none.
    if (!QMIsPlainId(bookId)) return false;

    auto current = getCurrentViewController();
    auto navigation = current ? current->navigationController() : nullptr;
    if (!navigation) return false;
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(bookId);
    navigation->pushViewController(detail, ui::Animated::Yes);
    return true;
}

void AppDelegate::onResp(const kits::WeChatKit::Response& response)
{
    kMainQueue.check();
    if (weChatResponseHandler)
        weChatResponseHandler(response);
    else
        TJWeChatShareLogin::shareInstance().tj_WeChatHandleOnResp(response);
}

void AppDelegate::didReceiveWeiboRequest(const kits::WeiboKit::Request& request)
{
    kMainQueue.check();
    if (weiboRequestHandler)
        weiboRequestHandler(request);
    else
        TJWeiboShareLogin::tj_WeiboRequest(request);
}

void AppDelegate::didReceiveWeiboResponse(const kits::WeiboKit::Response& response)
{
    kMainQueue.check();
    if (weiboResponseHandler)
        weiboResponseHandler(response);
    else
        TJWeiboShareLogin::tj_WeiboResponse(response);
}

// --- push notifications ----------------------------------------------------------------

void AppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload)
{
    kMainQueue.check();
    const QMPushPayload push(payload);
    const auto kind = push.kind();
    if (kind == QMPushPayload::Kind::NewMessage) {
        auto& defaults = ns::UserDefaults::standard();
        defaults.setBool(false, TJCacheFlag::kTabBarLastItemDidClicked);
        defaults.setBool(true, TJCacheFlag::kHaveNewMessage);
        ns::NotificationCenter::defaultCenter().post(std::string(kHaveNewMessageNotification));
    } else if (kind == QMPushPayload::Kind::NewChapter) {
        bookHaveNewChapter(QMSafeString(push.book_id));
    }
    kits::PushService::handleRemoteNotification(payload);
    ui::Application::shared().setApplicationIconBadgeNumber(0);
}

void AppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload,
                                               const std::function<void()>& completionHandler)
{
    kMainQueue.check();
    didReceiveRemoteNotification(payload);
    if (completionHandler) completionHandler();
}

void AppDelegate::bookHaveNewChapter(std::string_view bookId)
{
    kMainQueue.check();
    if (bookId.empty()) return;
    auto book = QMBookDAL::getBookInfo(bookId);
    if (!book) return;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    TJCustomAlertView::showMessage(formatOffer(QMSafeString(book->book_name)), "", [weak, book] {
        auto self = weak.lock();
        if (!self) return;
        auto reader = std::make_shared<TJReaderController>();
        reader->setBook(book);
        self->pushOnCurrentNavigation(reader);
        ArchiveManager::archiveSaveLastestReadBook(book);
    });
    ns::NotificationCenter::defaultCenter().post(std::string(kBookHaveUpdateNotification));
}
