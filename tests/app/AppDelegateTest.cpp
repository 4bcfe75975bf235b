// The application delegate: the launch with and without a stored reader, the two
// refreshes, the metadata store, the rating prompt, the app's own link, the kits'
// return links and the push payloads.
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"

#include "account/centre/QMFeedbackViewController.h"
#include "account/login/SelectSexViewController.h"
#include "app/AppDelegate.h"
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/QMKitKeys.h"
#include "core/TJCacheFlag.h"
#include "core/TJUserDefaults.h"
#include "core/app/QMAppServices.h"
#include "core/app/QMUUIDCenter.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMCategoryDAL.h"
#include "core/dal/QMSearchDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/store/ArchiveManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/root/TJGuideControllerViewController.h"
#include "frame/share/TJQQShareLogin.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "frame/share/TJWeiboShareLogin.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/PushService.h"
#include "platform/kits/QQKit.h"
#include "platform/kits/ReturnLink.h"
#include "platform/kits/WeChatKit.h"
#include "platform/kits/WeChatShareKit.h"
#include "platform/kits/WeiboKit.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "reader/screen/TJReaderController.h"
#include "store/detail/QMBookDetailViewController.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Each test gets its own fake server, window, UI driver and delegate. The constructor leaves the
// delegate built but not launched, so a test can first store a reader, add routes or damage files
// and then call didFinishLaunchingWithOptions itself. The event loop and the waiting helpers
// (runUntil, settleRequests, advance) are not declared here.
class AppDelegateTest : public test::FolvaneTest {
protected:
    AppDelegateTest()
    {
        // Members are built before the constructor body runs, so the server already has its
        // address here. The configuration has to point at it before a launch sends the first
        // request.
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        // The user record, the database handle and the kits are reached through static calls, so
        // what an earlier test left there would still be present. They are emptied before the
        // delegate exists.
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        QMDataBase::resetShareInstance();
        kits::PushService::reset();
        kits::WeChatKit::reset();
        kits::WeiboKit::reset();
        kits::QQKit::reset();
        kits::Analytics::reset();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        driver = std::make_unique<render::UIDriver>(window);
        // The delegate receives a window that is already key and visible; the launch puts the
        // guide or the root navigation into it.
        delegate = std::make_shared<AppDelegate>(window);
    }

    ~AppDelegateTest() override
    {
        // The waits come first, while the delegate, the window and the server still exist, because
        // a late animation or answer may still need them.
        advance(2); // lets pushes and alerts finish their animations
        // The shelf tab's requests come back, so that none is left under way.
        settleRequests();
        // Dropped by hand before the resets below, so the delegate is released while the services,
        // the database and the user record are still as the test left them. Left to the member
        // destruction, it would go after those resets.
        delegate.reset();
        QMAppServices::install(nullptr);
        kits::PushService::reset();
        QMDataBase::resetShareInstance();
        (void)QMConfig::load();
        // The signed-in reader is emptied once more at the end, because the record outlives the
        // fixture and tests built on other fixtures may read it.
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    }

    // A reader stored on the device (as after a registration), the shared record empty.
    void storeReader()
    {
        // The constructor reset the database and no launch has run yet, so the tables have to be
        // made before the reader can be written.
        QMDataBase::shareInstance()->creatTable();
        QMUserBase reader;
        reader.account = "reader7";
        reader.login_token = "5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f";
        reader.user_code = "code7";
        // Differs from the name that routeRefreshes answers with; that difference lets a test see
        // that the profile answer was stored.
        reader.reader_name = "旧名字";
        QMUserBaseDAL::updateUserBaseWithModel(reader);
        // With the shared record emptied, a launch can find this reader in the database only.
        // Without this line a launch that skipped the database could still pass.
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    }

    // Call it before the launch, since the requests start there. A test that needs another answer
    // calls server.route again for the same path afterwards and relies on the later route
    // replacing this one.
    void routeRefreshes()
    {
        server.route("reader/get_my_info",
                     test::FakeAnswer::success({{"reader_info", {{"account", "reader7"}, {"reader_name", "新名字"}}}}));
        server.route("meta/get_meta_data", test::FakeAnswer::success(metaData()));
        // The shelf tab loads at launch; an empty shelf keeps its load-failed panel off the alerts.
        server.route("bookshelf/get_shelf_list", test::FakeAnswer::success({{"shelf_list", nlohmann::json::array()}}));
    }

    static nlohmann::json metaData()
    {
        // Three categories in two groups (indexes 1 and 2, then 3), two quick replies, two search
        // keys and one share link; the sizes expected in the tests below come from these numbers.
        // In nlohmann::json a braced list becomes an object when each of its elements is a pair
        // that starts with a string, and otherwise an array. That is why a group with a single
        // category needs one more pair of braces to stay a list.
        return {{"category_list",
                 {{{"category_type_name", "男生"},
                   {"category_detail",
                    {{{"category_index", "1"}, {"category_name", "玄幻"}}, {{"category_index", "2"}, {"category_name", "都市"}}}}},
                  {{"category_type_name", "女生"}, {"category_detail", {{{"category_index", "3"}, {"category_name", "言情"}}}}}}},
                {"quick_reply_list", {"写得好", "加油"}},
                {"hot_key_list", {{{"search_key", "仙侠"}}, {{"search_key", "重生"}}}},
                {"url_list", {{"share_url", "https://share.example/app"}}}};
    }

    // Launches with a stored reader and waits for both refreshes to be stored.
    void launchLoggedIn()
    {
        storeReader();
        routeRefreshes();
        // A fatal assertion in a helper returns from the helper only, and the test that called it
        // runs on. ASSERT_ also needs a function returning void, so this helper cannot hand back a
        // value.
        ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
        // The wait ends when the three categories can be read from the database. A test that
        // depends on the profile answer waits for that separately, by its reader name or with
        // settleRequests.
        ASSERT_TRUE(runUntil([] { return QMCategoryDAL::queryAllCoreModels().size() == 3; }));
    }

    // Builds a link with its payload enciphered under the app's own pass phrase:
    // ownLink("book_detail=100") gives the scheme, "://open?from=share&data=" and the cipher text
    // of "book_detail=100". The scheme can be swapped to make a link that differs from a good one
    // in nothing else.
    std::string ownLink(const std::string& plain, const std::string& scheme = "folvane")
    {
        return scheme + "://open?from=share&data=" + QMEncipherText(plain, kAESPassPhrase());
    }

    // Asks the delegate anew at each call, so it follows pushes and root changes. It is null while
    // the root is the guide, which has no navigation stack.
    std::shared_ptr<ui::ViewController> top() { return delegate->getCurrentViewController(); }

    // Members are destroyed in reverse order, so the server, declared first, goes last and
    // outlives the window and the driver.
    test::FakeBookServer server;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<render::UIDriver> driver;
    std::shared_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, LaunchWithoutReaderShowsGuideAndStartsKits)
{
    // A badge other than 0 beforehand; otherwise the later check for 0 would hold even if the
    // launch never touched it.
    ui::Application::shared().setApplicationIconBadgeNumber(5);
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());

    auto guide = std::dynamic_pointer_cast<TJGuideControllerViewController>(window->rootViewController());
    ASSERT_TRUE(guide);
    EXPECT_EQ(delegate->getCurrentViewController(), nullptr); // no navigation stack
    // The launch itself counts as one use, so a fresh store goes from nothing to 1. The rating
    // tests below build on this first count.
    EXPECT_EQ(TJUserDefaults::shareInstance().tj_integerForKey(TJUserDefaults::kGradeNumber), 1);
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(kits::WeChatKit::registeredAppId(), kWeChatAppID());
    EXPECT_EQ(kits::WeiboKit::registeredAppKey(), kWeiboAppKey());
    auto analytics = kits::Analytics::configuration();
    ASSERT_TRUE(analytics);
    EXPECT_EQ(analytics->appKey, kAnalyticsAppKey());
    EXPECT_EQ(analytics->reportPolicy, 1);
    EXPECT_EQ(analytics->channelId, "App Store");
    auto push = kits::PushService::setup();
    ASSERT_TRUE(push);
    EXPECT_EQ(push->appKey, kPushAppKey());
    EXPECT_EQ(push->channel, "Publish channel");
    EXPECT_TRUE(push->production);
    // The three types are flags joined into one mask, so the comparison fails if one is missing
    // and also if an extra one was registered.
    EXPECT_EQ(kits::PushService::registeredTypes(), kits::PushService::kTypeBadge | kits::PushService::kTypeSound |
                                                        kits::PushService::kTypeAlert);
    // No reader: no alias was set, no request was sent.
    EXPECT_FALSE(kits::PushService::alias());
    // Runs whatever the launch queued, so that a request sent late would be counted before the
    // checks for zero.
    loop->runUntilIdle();
    EXPECT_EQ(server.requestCount("reader/get_my_info"), 0u);
    EXPECT_EQ(server.requestCount("meta/get_meta_data"), 0u);
}

// A screen opens another subsystem's screen only through the routes, and an empty route
// opens nothing without a word: after start-up every one makes its screen.
TEST_F(AppDelegateTest, StartUpFillsEveryScreenRoute)
{
    // The routes are one shared object that an earlier launch in this process may have filled.
    // Emptying it first means that whatever is found afterwards was put there by this launch.
    QMScreenRoutes::shared() = {};
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());

    // Every entry by name: an entry added to the routes does not compile here until it
    // is listed below.
    const auto& [feedback, bookDetail, reader, catalogue, moduleBookList, homepage, reviewArea, fanSupportRecords,
                 paragraphComments, chapterReport, rechargeCentre, monthlyTicketGuide, bindPhone, recentlyRead,
                 rechargeRecords, footmarks, followList, messageCentre, categoryGrid] = QMScreenRoutes::shared();
    // Sample arguments for the routes that take a book or a reader. The test asks only whether a
    // screen is made, so one id in each is enough here.
    auto book = std::make_shared<QMBook>();
    book->book_id = "1";
    QMBaseModel someone;
    someone.reader_id = "5";
    using Routes = QMScreenRoutes;
    // The names above bind to the members by position, so their order has to follow the
    // declaration in QMScreenRoutes; two routes of the same type swapped there would still
    // compile. A new route needs a name above and a row here, because a bound name without a row
    // goes unchecked.
    const std::pair<const char*, Routes::Screen> made[] = {
        {"feedback", Routes::make(feedback, 2L)},
        {"bookDetail", Routes::make(bookDetail, "1")},
        {"reader", Routes::make(reader, book, false)},
        {"catalogue", Routes::make(catalogue, book, false, std::weak_ptr<CatalogueDelegate>())},
        {"moduleBookList", Routes::make(moduleBookList, "3")},
        {"homepage", Routes::make(homepage, someone)},
        {"reviewArea", Routes::make(reviewArea, "1")},
        {"fanSupportRecords", Routes::make(fanSupportRecords, "1")},
        {"paragraphComments", Routes::make(paragraphComments, "11", "2")},
        {"chapterReport", Routes::make(chapterReport, "第1章")},
        {"rechargeCentre", Routes::make(rechargeCentre)},
        {"monthlyTicketGuide", Routes::make(monthlyTicketGuide)},
        {"bindPhone", Routes::make(bindPhone)},
        {"recentlyRead", Routes::make(recentlyRead, std::make_shared<std::vector<std::shared_ptr<QMBook>>>())},
        {"rechargeRecords", Routes::make(rechargeRecords)},
        {"footmarks", Routes::make(footmarks)},
        {"followList", Routes::make(followList, true)},
        {"messageCentre", Routes::make(messageCentre)},
        {"categoryGrid", Routes::make(categoryGrid)},
    };
    // EXPECT rather than ASSERT, so one run names every route that opens nothing instead of
    // stopping at the first.
    for (const auto& [name, screen] : made) EXPECT_TRUE(screen) << "the route " << name << " opens nothing";
}

TEST_F(AppDelegateTest, LaunchWithStoredReaderShowsRootAndRefreshesBoth)
{
    launchLoggedIn();

    auto root = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    ASSERT_TRUE(root);
    // The delegate's idea of the current screen has to be the last controller on the root's stack,
    // since the link and push tests below look for opened screens through it.
    EXPECT_EQ(top(), root->viewControllers().back());
    for (const char* path : {"reader/get_my_info", "meta/get_meta_data"}) {
        auto request = server.lastRequestTo(path);
        ASSERT_TRUE(request) << path;
        // The shared record was emptied before the launch, so these two values can have come only
        // from the stored reader. That makes this the proof that the launch loads the reader
        // before it sends the refreshes.
        EXPECT_EQ(request->field("account"), "reader7") << path;
        EXPECT_EQ(request->field("login_token"), "5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f") << path;
    }
    // The two answers arrive independently, and launchLoggedIn waited for the categories; the new
    // name therefore gets its own wait before the database is compared.
    ASSERT_TRUE(runUntil([] { return QMSafeString(QMUserBase::shareInstance()->reader_name) == "新名字"; }));
    EXPECT_EQ(QMSafeString(QMUserBaseDAL::getUserInfomationFromDB()->reader_name), "新名字");

    auto stored = QMCategoryDAL::getModelWithIndex("3");
    // Index 3 is the single category of the second group. Finding that group's name on it shows
    // that the name is copied from the group onto its own categories and not taken from the first
    // group.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->category_type_name, "女生");
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(3).size(), 2u);
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(1).size(), 2u);
    // The share link from the same metadata answer goes to the user defaults, not to a table.
    EXPECT_EQ(TJUserDefaults::shareInstance().tj_valueForKey(TJUserDefaults::kShareUrl), "https://share.example/app");

    // The push tag is the account and the alias is the user code, two different fields of the
    // stored reader. The profile answer carries no user code, so code7 also shows that the refresh
    // did not blank it.
    EXPECT_EQ(kits::PushService::tags(), std::set<std::string>{"reader7"});
    EXPECT_EQ(kits::PushService::alias(), "code7");
}

// A server that hands out a new token with the profile answer and retires the old one:
// the reader (bound to a phone, so no silent login could mend a lost token) stays
// signed in, and the next requests carry the new token.
TEST_F(AppDelegateTest, ATokenTheProfileAnswerHandsOutSignsTheNextRequests)
{
    storeReader();
    // The dereference copies the stored record, so the phone number is added to an otherwise
    // unchanged reader, old token included, and written back.
    auto bound = *QMUserBaseDAL::getUserInfomationFromDB();
    bound.phone_num = "13800138000";
    QMUserBaseDAL::updateUserBaseWithModel(bound);
    routeRefreshes();
    const std::string rotated = "9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b";
    // Replaces the profile route set just above. The new token stands beside reader_info, not
    // inside it, which is where the client has to look for it.
    server.route("reader/get_my_info",
                 test::FakeAnswer::success({{"reader_info", {{"account", "reader7"}, {"phone_num", "13800138000"}}},
                                            {"login_token", rotated}}));
    // Answers by the token in the request: the rotated one gets a book, any other gets the
    // expired-login failure. A client still signing with the old token is thus caught by the
    // answer as well as by the field check below.
    server.route("book/get_info_by_id", [rotated](const test::FakeRequest& request) {
        return request.field("login_token") == rotated ? test::FakeAnswer::success({{"book_info", nlohmann::json::object()}})
                                                        : test::FakeAnswer::failure("200100", "登录已失效");
    });
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    ASSERT_TRUE(runUntil([] { return QMCategoryDAL::queryAllCoreModels().size() == 3; }));
    // The categories show only that the metadata answer is in. The profile answer, which carries
    // the token, may still be under way, so the outstanding requests are settled before the token
    // is read.
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->login_token, rotated) << "the new token is stored";

    // Three states: empty while waiting, true from the success handler, false from the failure
    // handler. The wait therefore ends on either outcome, and the check below tells them apart.
    std::optional<bool> answered;
    QMWebInstance::shareInstance()->asynPostWithDict(
        {{"book_id", "1"}}, "book/get_info_by_id", [&](const nlohmann::json&) { answered = true; },
        [&](const QMRequestFailure&) { answered = false; });
    ASSERT_TRUE(runUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(server.lastRequestTo("book/get_info_by_id")->field("login_token"), rotated);
    EXPECT_TRUE(*answered) << "the reader is still signed in";
    EXPECT_EQ(QMUserBase::shareInstance()->account, "reader7");
}

// A real expiry whose silent login is answered "the device identifier is refused": the
// identifier is deleted, the gender choice registers the device under a new one, and
// the reader is signed in again.
TEST_F(AppDelegateTest, ARefusedIdentifierInTheSilentLoginsAnswerLeadsToARegistration)
{
    launchLoggedIn();
    // The launch requests are finished before the failing routes are set, so that the single
    // expired answer below is what starts the silent login.
    ASSERT_TRUE(settleRequests());
    // Kept now because the refused identifier is deleted on the way, and the registration has to
    // be compared with it.
    const std::string refused = QMUUIDCenter::getUUID();
    // The chain runs through three routes: the book request is answered as expired, the silent
    // login it triggers is answered with the refused identifier, and the registration then
    // succeeds as another account, reader8. The different account name shows that the reader comes
    // from the registration.
    server.route("book/get_info_by_id", test::FakeAnswer::failure("200100", "登录已过期"));
    server.route("signup/auto_login", test::FakeAnswer::failure("310001", "设备号无效"));
    const std::string token = "7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d";
    server.route("signup/auto_reg",
                 test::FakeAnswer::success({{"reader_info", {{"account", "reader8"}, {"reader_id", "8"}}},
                                            {"login_token", token},
                                            {"user_code", "0123456789abcdef"}}));

    // Both handlers are null: the path to the gender choice has to start without any help from the
    // caller.
    QMWebInstance::shareInstance()->asynPostWithDict({{"book_id", "1"}}, "book/get_info_by_id", nullptr, nullptr);
    // Looks the root up afresh at each poll, because the recovery may replace it. While the root
    // is no navigation controller, or another screen is on top, the answer is null and the wait
    // goes on.
    const auto genderChoice = [&]() -> std::shared_ptr<SelectSexViewController> {
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
        return nav ? std::dynamic_pointer_cast<SelectSexViewController>(nav->topViewController()) : nullptr;
    };
    ASSERT_TRUE(passTimeUntil([&] { return genderChoice() != nullptr; }, 600));
    // Exactly one silent login: a refused identifier must not be tried again, as the same
    // identifier would get the same answer.
    EXPECT_EQ(server.requestCount("signup/auto_login"), 1u);
    EXPECT_TRUE(QMUUIDCenter::isFirstLogined()) << "the refused identifier is deleted";

    window->layoutIfNeeded();
    ASSERT_TRUE(driver->tap(SelectSexViewController::kBoyTitle));
    ASSERT_TRUE(runUntil([] { return QMSafeString(QMUserBase::shareInstance()->account) == "reader8"; }));
    const auto registration = server.lastRequestTo("signup/auto_reg");
    // Both comparisons are needed. The first shows that the refused identifier was not reused; the
    // second that the one sent to the server is the one the device keeps, without which a later
    // silent login would name an unknown device.
    EXPECT_NE(registration->field("uuid"), refused);
    EXPECT_EQ(registration->field("uuid"), QMUUIDCenter::getUUID());
    EXPECT_EQ(QMUserBase::shareInstance()->login_token, token);
    EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->account, "reader8");
}

TEST_F(AppDelegateTest, EmptyMetadataKeepsTablesAndMissingShareURLRemovesIt)
{
    launchLoggedIn();
    // Three kinds of emptiness in one answer: a group without categories, an empty reply list, and
    // the search keys and links missing altogether. The tables keep their rows in such a case,
    // while the missing share link removes the stored one.
    server.route("meta/get_meta_data",
                 test::FakeAnswer::success({{"category_list", {{{"category_type_name", "男生"}, {"category_detail", nlohmann::json::array()}}}},
                                            {"quick_reply_list", nlohmann::json::array()}}));
    // launchLoggedIn has already fetched the metadata once, so the wait compares with the count
    // taken here and not with zero.
    const size_t before = server.requestCount("meta/get_meta_data");
    delegate->getPublicDataFromServer();
    ASSERT_TRUE(runUntil([&] { return server.requestCount("meta/get_meta_data") > before; }));
    // The vanished link is the sign that the answer has been worked through. Without this wait the
    // unchanged tables below would prove nothing, because the request can reach the server before
    // its answer is handled.
    ASSERT_TRUE(runUntil([] { return !TJUserDefaults::shareInstance().tj_valueForKey(TJUserDefaults::kShareUrl); }));
    EXPECT_EQ(QMCategoryDAL::queryAllCoreModels().size(), 3u);
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(3).size(), 2u);
}

// A metadata list with one item no sound server sends is refused whole: the stored
// categories, replies and search keys stay as they were, none lost for the bad item.
TEST_F(AppDelegateTest, AMetadataListWithOneBadItemChangesNothingOfItsTable)
{
    launchLoggedIn();
    const nlohmann::json one = {{"category_index", "9"}, {"category_name", "诗词"}};
    // Builds an answer in which each of the three lists starts with a good item and ends with a
    // bad one: the category passed in, an object among the replies, a bare string among the search
    // keys. A client that stored items as it went would leave the good first item behind.
    const auto group = [&](const nlohmann::json& second) {
        return nlohmann::json{{"category_list", {{{"category_type_name", "男生"}, {"category_detail", {one, second}}}}},
                              {"quick_reply_list", {"好", nlohmann::json::object()}},
                              {"hot_key_list", {{{"search_key", "新"}}, "旧"}}};
    };
    // Six bad answers: a null, a nested list, a bare string, the same category twice (index 9 both
    // times), an index that is no plain id, and a number where a whole group belongs. The last one
    // carries no reply or search lists, so there it is the category table that is at stake.
    for (const nlohmann::json& data :
         {group(nullptr), group(nlohmann::json::array({one})), group("格言"), group(one),
          group({{"category_index", "../x"}, {"category_name", "格言"}}),
          nlohmann::json{{"category_list", {{{"category_type_name", "男生"}, {"category_detail", {one}}}, 7}}}}) {
        SCOPED_TRACE(data.dump());
        server.route("meta/get_meta_data", test::FakeAnswer::success(data));
        const size_t before = server.requestCount("meta/get_meta_data");
        delegate->getPublicDataFromServer();
        ASSERT_TRUE(runUntil([&] { return server.requestCount("meta/get_meta_data") > before; }));
        // A refused answer changes nothing that could be polled for, so the test waits until no
        // request is under way before it looks at the tables.
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(QMCategoryDAL::queryAllCoreModels().size(), 3u);
        // The count of 3 alone would miss an exchange of rows; index 9 is the good item sent
        // along, and it must not have been stored either.
        EXPECT_FALSE(QMCategoryDAL::getModelWithIndex("9"));
        EXPECT_EQ(QMSearchDAL::getAllKeyWithType(3).size(), 2u);
        EXPECT_EQ(QMSearchDAL::getAllKeyWithType(1).size(), 2u);
    }
}

TEST_F(AppDelegateTest, ObservedNotificationsRefetchAndRetag)
{
    launchLoggedIn();
    const size_t before = server.requestCount("meta/get_meta_data");
    ns::NotificationCenter::defaultCenter().post("kUsersDidLogined");
    // The exact count, not merely a larger one: a single login notification must lead to a single
    // new metadata request.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("meta/get_meta_data") == before + 1; }));

    // The record is changed before the post, because the observer takes the code from it at that
    // moment. The alias is checked without running the loop, so the observer has to do its work
    // within post itself.
    QMUserBase::shareInstance()->user_code = "code8";
    ns::NotificationCenter::defaultCenter().post("user_code");
    EXPECT_EQ(kits::PushService::alias(), "code8");
}

TEST_F(AppDelegateTest, ForegroundWithoutReaderPostsWakeUpAndSendsNothing)
{
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    // The counters are declared before the observers that capture them by reference, so the
    // observers are destroyed first.
    int wakeUps = 0, exits = 0;
    auto a = ns::NotificationCenter::defaultCenter().addObserver("app_wake_up_from_background", [&](const auto&) { ++wakeUps; });
    auto b = ns::NotificationCenter::defaultCenter().addObserver("app_will_exit", [&](const auto&) { ++exits; });
    delegate->applicationWillEnterForeground();
    delegate->applicationWillTerminate();
    EXPECT_EQ(wakeUps, 1);
    EXPECT_EQ(exits, 1);
    // The launch counted 1 and the return to the foreground makes it 2. The termination in between
    // adds nothing.
    EXPECT_EQ(TJUserDefaults::shareInstance().tj_integerForKey(TJUserDefaults::kGradeNumber), 2);
    loop->runUntilIdle();
    // Called without a path, requestCount covers every request the server saw, so this also rules
    // out requests to addresses the test does not name.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AppDelegateTest, RatingPromptOnTheTwentiethCountOnly)
{
    launchLoggedIn(); // count 1
    // The launch left the count at 1 and this loop runs for i from 2 to 19, which is 18 returns.
    // The count stands at 19, one short of the prompt.
    for (int i = 2; i < 20; ++i) delegate->applicationWillEnterForeground();
    EXPECT_FALSE(driver->findByText(AppDelegate::kGradeMessage));
    delegate->applicationWillEnterForeground(); // the 20th
    EXPECT_EQ(TJUserDefaults::shareInstance().tj_integerForKey(TJUserDefaults::kGradeNumber), 20);
    ASSERT_TRUE(driver->findByText(AppDelegate::kGradeMessage));
    ASSERT_TRUE(driver->tap(AppDelegate::kGradeButtonFeedback).ok);
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<QMFeedbackViewController>(top()) != nullptr; }));
    // The feedback screen opened from the prompt has type 0; the same screen can be made with
    // other types, as the route test does with 2.
    EXPECT_EQ(std::dynamic_pointer_cast<QMFeedbackViewController>(top())->feedType(), 0);

    delegate->applicationWillEnterForeground(); // the 21st
    // Gives an alert that might be shown late the chance to appear, so that its absence at count
    // 21 means something.
    loop->runUntilIdle();
    EXPECT_FALSE(driver->findByText(AppDelegate::kGradeMessage));
}

TEST_F(AppDelegateTest, RatingPromptFirstButtonOpensTheStorePage)
{
    // showMessageToGradeApp raises the counter itself before it decides. From a stored 19 one call
    // reaches 20 and shows the prompt, with no launch needed.
    TJUserDefaults::shareInstance().tj_setInteger(19, TJUserDefaults::kGradeNumber);
    delegate->showMessageToGradeApp();
    ASSERT_TRUE(driver->tap(AppDelegate::kGradeButtonFiveStars).ok);
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
    EXPECT_EQ(ui::Application::shared().openedURLs()[0], AppDelegate::kAppStorePageURL);
}

// A binary plist {"gra\0deNumber": 5}: its key holds U+0000 as two-byte text.
std::string binaryPlistWithU0000Key()
{
    // The marker 0x6C means a UTF-16 string of 12 units. The length 12 is also passed to
    // std::string below, because a plain literal would end at the zero character after "gra". Each
    // letter gets a zero byte in front, the big-endian form, which makes the key 1 + 24 = 25 bytes
    // long.
    std::string key = std::string("\x6C", 1);
    for (char c : std::string("gra\0deNumber", 12)) key += std::string(1, '\0') + c;
    // 0xD1 is a dictionary with one entry, and the two bytes after it refer to object 1 as key and
    // object 2 as value. Header and dictionary take 8 + 3 = 11 bytes, so the key starts at offset
    // 11 and the value at 11 + 25 = 36.
    std::string bytes = "bplist00" + std::string("\xD1\x01\x02", 3);
    const size_t keyOffset = bytes.size();
    bytes += key;
    const size_t valueOffset = bytes.size();
    // An integer stored in one byte, with the value 5. It takes two bytes, so the offset table
    // starts at 38.
    bytes += std::string("\x10\x05", 2);
    const size_t tableOffset = bytes.size();
    // One byte per object: the dictionary at 8, the key at 11, the value at 36. Single bytes are
    // enough while the offsets stay small; a much longer key would need wider entries and another
    // size in the trailer.
    bytes += {char(8), char(keyOffset), char(valueOffset)};
    // The trailer begins with six unused bytes, followed by the width of an offset and the width
    // of an object reference, one byte each.
    bytes += std::string(6, '\0') + char(1) + char(1);
    // Three big-endian numbers of eight bytes close the file: 3 objects, the root object 0, and
    // the offset table at 38. The finished file is 38 + 3 + 32 = 73 bytes long.
    bytes += std::string(7, '\0') + char(3) + std::string(8, '\0') + std::string(7, '\0') + char(tableOffset);
    return bytes;
}

TEST_F(AppDelegateTest, DamagedStoresStartEmptyAndTheLaunchGoesOn)
{
    const std::string damaged = binaryPlistWithU0000Key();
    // Makes sure that the parser refuses these bytes. If it accepted them, the rest of the test
    // would run on healthy stores and pass for the wrong reason.
    ASSERT_FALSE(ns::parsePropertyList(damaged));
    // The stores of this test's data root.
    TJUserDefaults::resetShareInstance();
    ns::UserDefaults::resetStandard();
    for (const auto& path : {TJUserDefaults::shareInstance().filePath(), ns::UserDefaults::standard().filePath()}) {
        // Nothing has been stored under this data root yet, so the directory may be missing and
        // the write would then fail.
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(ns::writeFileAtomically(path, damaged));
    }
    // Dropped a second time, because asking for the file paths above created both stores again
    // with what they held then. The next use has to read the damaged files from disk.
    TJUserDefaults::resetShareInstance();
    ns::UserDefaults::resetStandard();
    storeReader();
    routeRefreshes();

    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController()));
    // Both stores started empty: the counter counts from 0 again, and both files are
    // written anew once something is stored.
    EXPECT_EQ(TJUserDefaults::shareInstance().tj_integerForKey(TJUserDefaults::kGradeNumber), 1);
    // Reads the file itself rather than the store, so the check cannot be met by a value that
    // exists in memory only.
    const auto store = ns::readPropertyList(TJUserDefaults::shareInstance().filePath());
    ASSERT_TRUE(store && store->is_object());
    EXPECT_EQ(store->value(std::string(TJUserDefaults::kGradeNumber), 0), 1);
    ns::UserDefaults::standard().setBool(true, "probe");
    // The launch need not have written to these defaults, so the test stores a value of its own
    // and has it written out before reading the file back.
    ASSERT_TRUE(ns::UserDefaults::standard().synchronize());
    const auto defaults = ns::readPropertyList(ns::UserDefaults::standard().filePath());
    ASSERT_TRUE(defaults && defaults->is_object());
    EXPECT_EQ(defaults->value("probe", false), true);
}

TEST_F(AppDelegateTest, RatingCounterAtTheTopOfTheRangeStaysThere)
{
    // This local name hides the fixture's top() for the rest of the test. The value is
    // 9223372036854775807; one more would overflow a signed integer, which C++ leaves undefined,
    // so the counter has to stop there. The second return shows that it also stays.
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    // A damaged file's counter, read at the next return to the foreground.
    TJUserDefaults::shareInstance().tj_setInteger(top, TJUserDefaults::kGradeNumber);
    delegate->applicationWillEnterForeground();
    delegate->applicationWillEnterForeground();
    EXPECT_EQ(TJUserDefaults::shareInstance().tj_integerForKey(TJUserDefaults::kGradeNumber), top);
    EXPECT_FALSE(driver->findByText(AppDelegate::kGradeMessage));
}

TEST_F(AppDelegateTest, OwnLinkOpensBookDetailForLoggedInReader)
{
    launchLoggedIn();
    // The payload may name the book in two ways, and both have to work:
    // "page=book_detail&book_id=100" here and the short "book_detail=100" in the tests below.
    ASSERT_TRUE(delegate->handleOpenURL(ownLink("page=book_detail&book_id=100")));
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), "100");
}

TEST_F(AppDelegateTest, OwnLinkIgnoredWhenUnsafeOrForeign)
{
    launchLoggedIn();
    // The screen before any link is opened; comparing with it after each case shows that a refused
    // link pushed nothing.
    const auto rootTop = top();
    struct Case {
        const char* name;
        std::string link;
    };
    // Most cases change one thing in an otherwise good link: the scheme, the page named in the
    // payload, the cipher text or the id. The ids accepted elsewhere are plain decimal numbers
    // such as 7 and 100, so a slash, letters, a leading zero or an empty text has to be refused.
    const std::vector<Case> cases = {
        {"another scheme containing the name", ownLink("book_detail=100", "folvanex")},
        {"a web address", "http://example.org/folvane?data=" + QMEncipherText("book_detail=100", kAESPassPhrase())},
        {"an id that is no plain id", ownLink("book_detail=../../etc")},
        {"an id with a slash", ownLink("book_detail=1/2")},
        {"not a book detail", ownLink("page=chapter&id=100")},
        {"not cipher text", "folvane://open?data=%%%not-base64"},
        {"an empty id", ownLink("book_detail=")},
        // Without "=" the whole deciphered text is the id, and no book's.
        {"no id but the text", ownLink("book_detail")},
        {"an id with letters", ownLink("book_detail=abc123")},
        {"an id with a leading zero", ownLink("book_detail=0100")},
    };
    for (const auto& c : cases) {
        // Calls the own-link step directly, past the kit checks that handleOpenURL makes first, so
        // a refusal here comes from the link's content.
        EXPECT_FALSE(delegate->handleOPenAPPURL(c.link)) << c.name;
        EXPECT_EQ(top(), rootTop) << c.name;
    }
    // The recognition answers the handler's NO for them.
    EXPECT_FALSE(delegate->handleOpenURL(cases[0].link));
}

TEST_F(AppDelegateTest, OwnLinkReachesTheFramePresentedOverTheRoot)
{
    // As after the first registration: the frame is presented over the gender screen.
    launchLoggedIn();
    // The local pointer keeps the frame alive while the window's root is replaced, and the frame
    // has to leave the root before it can be presented over another controller.
    auto frame = window->rootViewController();
    auto gender = ui::NavigationController::create(std::make_shared<ui::ViewController>());
    window->setRootViewController(gender);
    gender->presentViewController(frame, ui::Animated::No);
    // Lets the presentation finish, so that the link meets the frame as a settled presented
    // controller.
    advance(1);
    ASSERT_TRUE(delegate->handleOpenURL(ownLink("book_detail=7")));
    auto frameNavigation = std::dynamic_pointer_cast<ui::NavigationController>(frame);
    ASSERT_TRUE(frameNavigation);
    // Looks into the frame's own stack. Asking for the top screen would not show whether the book
    // was pushed onto the frame or onto the gender screen beneath it.
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(frameNavigation->viewControllers().back());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), "7");
}

TEST_F(AppDelegateTest, OwnLinkIgnoredWithoutReader)
{
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    EXPECT_FALSE(delegate->handleOpenURL(ownLink("book_detail=100")));
    // The guide has to remain the root: a link must not carry somebody without an account past it.
    EXPECT_TRUE(std::dynamic_pointer_cast<TJGuideControllerViewController>(window->rootViewController()));
}

TEST_F(AppDelegateTest, ReturnLinksGoToTheirKitsByIdentifier)
{
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    // The handlers only record what the delegate passes on, so the test can check how often each
    // kit answered as well as what it said.
    std::vector<kits::WeChatKit::Response> weChat;
    std::vector<int> weiboResponses;
    int weiboRequests = 0;
    delegate->weChatResponseHandler = [&](const auto& response) { weChat.push_back(response); };
    delegate->weiboResponseHandler = [&](const auto& response) { weiboResponses.push_back(response.statusCode); };
    delegate->weiboRequestHandler = [&](const auto&) { ++weiboRequests; };

    // A link with "oauth" and a code becomes an Auth answer with error 0. The share link further
    // down gives its result as ret=-2, which arrives as error code -2 through openURL, so both
    // entry points have to lead to the same handler.
    EXPECT_TRUE(delegate->handleOpenURL(kWeChatAppID() + "://oauth?code=C1&state=S1"));
    ASSERT_EQ(weChat.size(), 1u);
    EXPECT_EQ(weChat[0].kind, kits::WeChatKit::Response::Kind::Auth);
    EXPECT_EQ(weChat[0].code, "C1");
    EXPECT_EQ(weChat[0].state, "S1");
    EXPECT_EQ(weChat[0].errCode, 0);
    EXPECT_TRUE(delegate->openURL(kWeChatAppID() + "://platformId=wechat?ret=-2", "com.tencent.xin", nullptr));
    ASSERT_EQ(weChat.size(), 2u);
    EXPECT_EQ(weChat[1].kind, kits::WeChatKit::Response::Kind::Share);
    EXPECT_EQ(weChat[1].errCode, -2);

    EXPECT_TRUE(delegate->handleOpenURL("tencent" + kQQAppID() + "://qzapp/mqzone/0?generalpastboard=1"));
    EXPECT_EQ(kits::QQKit::handledURLs().size(), 1u);

    // Both links have the Weibo scheme; the word after it decides between the response handler,
    // which receives the status code, and the request handler.
    EXPECT_TRUE(delegate->handleOpenURL("wb" + kWeiboAppKey() + "://response?statusCode=0"));
    EXPECT_TRUE(delegate->handleOpenURL("wb" + kWeiboAppKey() + "://request?id=1"));
    EXPECT_EQ(weiboResponses, std::vector<int>{0});
    EXPECT_EQ(weiboRequests, 1);

    // The QQ test comes before the own link: an own link carrying the QQ id goes there
    // (and the QQ kit does not take it: not one of its links).
    EXPECT_FALSE(delegate->handleOpenURL("folvane://open?app=" + kQQAppID() + "&data=x"));
    EXPECT_EQ(kits::QQKit::handledURLs().size(), 1u);
    // Any other link: YES, nothing happens.
    EXPECT_TRUE(delegate->handleOpenURL("https://example.org/page"));
    EXPECT_EQ(weChat.size(), 2u);
}

TEST_F(AppDelegateTest, PushOfNewMessageSetsFlagsAndPosts)
{
    launchLoggedIn();
    // The payload may carry the type as text or as a number. "1" and 2 cover both forms as well as
    // the two types that announce a message.
    for (const nlohmann::json& type : {nlohmann::json("1"), nlohmann::json(2)}) {
        auto& defaults = ns::UserDefaults::standard();
        // Both flags start at the opposite of what is expected, so each check needs a real change,
        // in the second round too.
        defaults.setBool(true, TJCacheFlag::kTabBarLastItemDidClicked);
        defaults.setBool(false, TJCacheFlag::kHaveNewMessage);
        ui::Application::shared().setApplicationIconBadgeNumber(3);
        int posted = 0;
        auto token = ns::NotificationCenter::defaultCenter().addObserver("have_new_message", [&](const auto&) { ++posted; });
        EXPECT_TRUE(kits::PushService::deliverRemoteNotification({{"msg_type", type}, {"aps", {{"badge", 3}}}}));
        EXPECT_EQ(posted, 1) << type;
        EXPECT_TRUE(defaults.boolForKey(TJCacheFlag::kHaveNewMessage)) << type;
        EXPECT_FALSE(defaults.boolForKey(TJCacheFlag::kTabBarLastItemDidClicked)) << type;
        EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0) << type;
    }
    // The two payloads are also handed on to the push kit, one for each round.
    EXPECT_EQ(kits::PushService::handledPayloads().size(), 2u);
}

TEST_F(AppDelegateTest, PushOfNewChapterOffersToRead)
{
    launchLoggedIn();
    QMBook book;
    book.book_id = "42";
    book.book_name = "山海志";
    // The payload names the book by id only. The title in the offer has to come from this stored
    // copy, so without it there would be nothing to offer.
    QMBookDAL::updateCoreModelArray({std::make_shared<QMBook>(book)});

    int updates = 0;
    auto token = ns::NotificationCenter::defaultCenter().addObserver("book_have_update", [&](const auto&) { ++updates; });
    bool completed = false;
    delegate->didReceiveRemoteNotification({{"msg_type", 3}, {"book_id", "42"}}, [&] { completed = true; });
    EXPECT_TRUE(completed);
    // Checked right after the call and before any tap: the notice of the update does not wait for
    // the reader's decision.
    EXPECT_EQ(updates, 1); // before the reader answers
    const std::string offer = "您书架中《山海志》有更新，是否立即阅读？";
    ASSERT_TRUE(driver->findByText(offer));
    ASSERT_TRUE(driver->tap("确定").ok);
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<TJReaderController>(top()) != nullptr; }));
    EXPECT_EQ(QMSafeString(std::dynamic_pointer_cast<TJReaderController>(top())->book()->book_id), "42");
    auto recent = ArchiveManager::archiveGetLastestReadBook();
    // Guards the front() below, which is undefined on an empty list.
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(QMSafeString(recent.front()->book_id), "42");
}

TEST_F(AppDelegateTest, PushForUnknownBookOrOtherTypeOnlyClearsBadge)
{
    launchLoggedIn();
    int updates = 0, messages = 0;
    auto a = ns::NotificationCenter::defaultCenter().addObserver("book_have_update", [&](const auto&) { ++updates; });
    auto b = ns::NotificationCenter::defaultCenter().addObserver("have_new_message", [&](const auto&) { ++messages; });
    // Eight payloads that must not be taken for a message or a chapter: an unknown book, an
    // unknown type, a list in place of an object, a null, and numbers in unusual spelling. "01" is
    // among them because lenient parsing would read it as 1.
    for (const nlohmann::json& payload : {nlohmann::json{{"msg_type", "3"}, {"book_id", "404"}},
                                          nlohmann::json{{"msg_type", "abc"}}, nlohmann::json{{"msg_type", 7}},
                                          nlohmann::json::array(), nlohmann::json{{"msg_type", nullptr}},
                                          // Types in other forms name no message: "1e2" and 1.5
                                          // once read as 1.
                                          nlohmann::json{{"msg_type", "1e2"}}, nlohmann::json{{"msg_type", 1.5}},
                                          nlohmann::json{{"msg_type", "01"}}}) {
        // Set again in each round, since the round before left it at 0.
        ui::Application::shared().setApplicationIconBadgeNumber(2);
        delegate->didReceiveRemoteNotification(payload);
        EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0) << payload;
    }
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(messages, 0);
    EXPECT_FALSE(driver->findByText("确定"));
    // All eight reach the push kit, the malformed ones included; the type decides only what the
    // app itself does with them.
    EXPECT_EQ(kits::PushService::handledPayloads().size(), 8u);
}

TEST_F(AppDelegateTest, CustomMessageClearsBadgeAndReachesTheKit)
{
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    ui::Application::shared().setApplicationIconBadgeNumber(4);
    kits::PushService::deliverCustomMessage({{"content", "hi"}});
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
    ASSERT_EQ(kits::PushService::handledPayloads().size(), 1u);
    EXPECT_EQ(kits::PushService::handledPayloads()[0]["content"], "hi");
}

TEST_F(AppDelegateTest, TheKitsAnswersReachTheAccountsShareAndLoginClasses)
{
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    kits::WeChatShareKit::reset();
    int taskNotifications = 0;
    // Observes before the share call below, so the notification cannot be missed.
    auto token = ns::NotificationCenter::defaultCenter().addObserver(
        std::string(TJWeChatShareLogin::kShareTimelineNotification), [&](const ns::Notification&) { ++taskNotifications; });
    // The WeChat app's answer comes back as a link the delegate routes to the share class.
    TJWeChatShareLogin::tj_WeChatShareURLToWXSceneTimeline();
    loop->runUntilIdle();
    EXPECT_EQ(taskNotifications, 1);
    // QQ's login answer reaches the login object that asked.
    auto qq = TJQQShareLogin::create();
    std::string openId;
    // Only the first callback is given. The other two are empty, so a login that failed would
    // leave openId empty and the comparison below would report it.
    qq->tj_QQGetPermissionDidLogin([&](const std::string& id) { openId = id; }, {}, {});
    loop->runUntilIdle();
    EXPECT_EQ(openId, "qq-demo-openid");
    // Weibo's answer shows the share's toast.
    kits::WeiboKit::sendRequest({"text", ""});
    loop->runUntilIdle();
    EXPECT_TRUE(driver->expectText(TJWeiboShareLogin::kShareSucceededToast).ok);
    // The share kit and the return-link opener are static, and the fixture resets neither of them.
    // They are cleared here so that a later test does not find this test's state.
    kits::WeChatShareKit::reset();
    kits::ReturnLink::setOpener({});
}

TEST_F(AppDelegateTest, AppKeysNeverAppearInOutput)
{
    // Both streams are captured before the launch, because the kits receive their keys there and
    // that is where a key could be printed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    launchLoggedIn();
    delegate->handleOpenURL(kWeChatAppID() + "://oauth?code=C&state=S");
    delegate->handleOpenURL("wb" + kWeiboAppKey() + "://response?statusCode=0");
    delegate->handleOpenURL(ownLink("book_detail=100"));
    kits::PushService::deliverRemoteNotification({{"msg_type", 1}});
    loop->runUntilIdle();
    // Fetching the text also ends the capture. It comes after the loop has run dry, so output from
    // queued work is included.
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // If this fails, the report shows the position found and not the key, so the test does not
    // print what it is guarding.
    for (const std::string& key : {kWeChatAppID(), kWeiboAppKey(), kQQAppID(), kPushAppKey(), kAnalyticsAppKey()})
        EXPECT_EQ(output.find(key), std::string::npos);
}

// Needs no fixture, since it only compares strings with the form expected for each kit.
TEST(QMKitKeysTest, BuiltInKeysHaveTheirForms)
{
    EXPECT_TRUE(QMKitKeys::hasKeyForm("wechat", kWeChatAppID()));
    EXPECT_TRUE(QMKitKeys::hasKeyForm("weibo", kWeiboAppKey()));
    EXPECT_TRUE(QMKitKeys::hasKeyForm("qq", kQQAppID()));
    EXPECT_TRUE(QMKitKeys::hasKeyForm("push", kPushAppKey()));
    EXPECT_TRUE(QMKitKeys::hasKeyForm("analytics", kAnalyticsAppKey()));
    // The refusals matter as much as the matches above: a check that accepted any text would pass
    // those five. Tried here are a shortened id, an empty key and one written in capitals.
    EXPECT_FALSE(QMKitKeys::hasKeyForm("wechat", "wx123"));
    EXPECT_FALSE(QMKitKeys::hasKeyForm("weibo", ""));
    EXPECT_FALSE(QMKitKeys::hasKeyForm("push", "7D3E91B04FA2C865E01B93D7"));
}

} // namespace
