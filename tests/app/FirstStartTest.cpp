// The first start through the screens, against the fake book server: the guide pages,
// the gender choice with its registration, the five-tab frame with its red dot and
// search suggestions, and the vertical push and pop. Screenshots of each step of the
// first start go into the test's data root.
#include "account/login/QMChangeAccountViewController.h"
#include "account/login/SelectSexViewController.h"
#include "app/MainStoryboard.h"
#include "app/QMTabBarController.h"
#include "core/QMConfig.h"
#include "core/TJCacheFlag.h"
#include "core/app/QMUUIDCenter.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/NaviState.h"
#include "frame/root/BaseNavigationController.h"
#include "frame/root/CustomNavigationViewController.h"
#include "frame/root/TJGuideControllerViewController.h"
#include "frame/root/TJGuidePictures.h"
#include "library/shelf/TJBookstoreViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"
#include "store/search/TJSearchResultViewController.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/DroppingProxy.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/RecordingAppServices.h"

#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// The answer body shared by registration and silent login. Account and token are the parts that
// vary, so a test can tell from the stored reader which answer was taken; the user code is derived
// from the account, "dev_1" giving "code-dev_1-0123456789".
json readerAnswer(const std::string& account, const std::string& token)
{
    return {{"reader_info", {{"account", account}, {"reader_id", "77"}, {"reader_name", "新读者"}, {"gender", "1"}}},
            {"prop_info", {{"rest_qmb", "0"}}},
            {"login_token", token},
            {"user_code", "code-" + account + "-0123456789"}};
}

// Each test here starts without a reader and with the scenes registered anew. The shared record,
// storyboard registry, analytics record and configuration are process-wide, so the constructor
// sets them up and the destructor clears what another test could trip over.
class FirstStartTest : public test::KitScreenFixture {
protected:
    FirstStartTest()
    {
        // The members are built before this body runs, so the server already has its address when
        // the configuration is pointed at it.
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        // The old instance is dropped before the tables are made, so they are created through a
        // new one and not through a database left open by an earlier test.
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        // Emptied first, so that the registration below starts from no scenes, whatever ran
        // before. TabFrameTest::showFrame depends on these scenes to build its root by identifier.
        ui::Storyboard::removeAll();
        MainStoryboard::registerScenes();
        // Events pile up across tests in one process; the tab test counts them exactly and needs
        // an empty record.
        kits::Analytics::reset();
    }

    ~FirstStartTest() override
    {
        // Members outlive this body, so the fake server still exists while the configuration is
        // loaded again without its address.
        ui::Storyboard::removeAll();
        QMDataBase::resetShareInstance();
        (void)QMConfig::load();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    }

    // The guide as the window's root, as the application delegate puts it.
    std::shared_ptr<TJGuideControllerViewController> showGuide(bool isFirstIn)
    {
        // The flag is set before the guide becomes the root and its view is put to use. With true
        // the last picture leads to the gender choice, with false to the silent login.
        auto guide = std::make_shared<TJGuideControllerViewController>();
        guide->setIsFirstIn(isFirstIn);
        window->setRootViewController(guide);
        window->layoutIfNeeded();
        return guide;
    }

    // The start page is read once and one swipe is made for each page still missing: from page 0
    // to 2 takes two swipes, from 2 to 3 one. A guide already on the page gets none, so a repeat
    // on the last picture has to swipe directly. A failed swipe ends this helper but not the
    // calling test.
    void swipeToPage(TJGuideControllerViewController& guide, int page)
    {
        for (int i = guide.pageControl()->currentPage(); i < page; ++i) {
            ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left, guide.scrollView()));
            driver->wait(2);
        }
    }

    // The tab frame presented or made root, once it is on screen.
    std::shared_ptr<QMTabBarController> tabFrame()
    {
        // The search starts at the tab bar, which is a view, and climbs the responder chain to the
        // controller that owns it. This works alike for a presented frame and for one inside the
        // window's root; without a tab bar, or without such an owner, the result is null.
        auto tabs = driver->findByClass<ui::TabBar>();
        if (!tabs) return nullptr;
        for (auto responder = tabs->nextResponder(); responder; responder = responder->nextResponder()) {
            if (auto frame = std::dynamic_pointer_cast<QMTabBarController>(responder)) return frame;
        }
        return nullptr;
    }

    // Declared before the app services, so it is built first and destroyed last: the services
    // never outlive the server.
    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
};

TEST_F(FirstStartTest, ANewDeviceGoesFromTheGuideThroughRegistrationToTheShelfTab)
{
    // One route is enough: the test expects no request before the gender is chosen, and one
    // registration after it.
    server.route("signup/auto_reg", FakeAnswer::success(readerAnswer("dev_1", "tok_1-0123456789abcdef")));
    int userCodePosts = 0;
    auto observer = ns::NotificationCenter::defaultCenter().addObserver("user_code", [&](const ns::Notification&) { ++userCodePosts; });

    auto guide = showGuide(true);
    ASSERT_EQ(guide->imageArray().size(), 4u);
    // A guide page shows its picture over the whole screen: the picture's middle in the
    // middle of the shot.
    auto pictureMiddle = [&](size_t page) {
        // Pages count from 0 while the description counts from 1. The 2 by 2 patch has its centre
        // at 187.5, 333.5, the middle of a 375 by 667 screen, and is compared with the colour of
        // the picture's own middle pixel.
        const auto& picture = guide->imageArray()[page];
        const ui::Color middle = picture->pixelAt(picture->pixelWidth() / 2, picture->pixelHeight() / 2);
        return test::OnShot::fill(middle, {186.5, 332.5, 2, 2}, "the middle of guide picture " + std::to_string(page + 1));
    };
    expectScreenshot("01-guide", {pictureMiddle(0)});

    swipeToPage(*guide, 2);
    EXPECT_EQ(guide->pageControl()->currentPage(), 2);
    EXPECT_EQ(window->rootViewController(), guide) << "the third picture does nothing more";
    expectScreenshot("02-guide-third", {pictureMiddle(2)});

    // Arriving on the fourth picture (index 3) is what replaces the window's root; the check above
    // showed that index 2 does not.
    swipeToPage(*guide, 3);
    auto nav = std::dynamic_pointer_cast<BaseNavigationController>(window->rootViewController());
    ASSERT_TRUE(nav) << "the gender choice sits in a navigation controller";
    ASSERT_TRUE(std::dynamic_pointer_cast<SelectSexViewController>(nav->topViewController()));
    // Reaching the gender choice must not register by itself, since the gender is part of the
    // request.
    EXPECT_EQ(server.requestCount(), 0u);
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->expectText(SelectSexViewController::kBoyTitle));
    ASSERT_TRUE(driver->expectText(SelectSexViewController::kLoginTitle));
    expectScreenshot("03-gender", {SelectSexViewController::kBoyTitle, SelectSexViewController::kLoginTitle});

    // The other choice, tapped at once after the first (where it showed before).
    const auto girl = driver->findByText(SelectSexViewController::kGirlTitle);
    ASSERT_TRUE(girl);
    // The place is noted before the first tap, because that tap changes the screen. The second tap
    // then goes to bare coordinates and does not depend on the button still being found.
    const ui::Rect girlRect = driver->visibleRect(girl);
    ASSERT_TRUE(driver->tap(SelectSexViewController::kBoyTitle));
    ASSERT_TRUE(driver->tapAt({girlRect.midX(), girlRect.midY()})) << "the second tap reaches a view that takes no touches";
    ASSERT_TRUE(runUntil([&] { return nav->presentedViewController() != nullptr; }))
        << server.requestCount() << " requests; toasts: " << ::testing::PrintToString(app->toastMessages());
    driver->wait(1);

    // The presented frame shows that an answer was handled; the count shows that the second tap
    // did not send another request.
    ASSERT_EQ(server.requestCount("signup/auto_reg"), 1u) << "one request for two quick taps";
    const auto request = *server.lastRequestTo("signup/auto_reg");
    // The identifier is read back after the request, so equality proves that the one sent is the
    // one kept on the device, not a passing value.
    EXPECT_EQ(request.field("uuid"), QMUUIDCenter::getUUID());
    EXPECT_FALSE(QMUUIDCenter::isFirstLogined()) << "the identifier was made and stored first";
    EXPECT_EQ(request.field("gender"), "1");
    EXPECT_EQ(request.field("channel"), "App Store");

    // The reader must be in both places: the table, which outlasts the process, and the shared
    // record, which the running app reads.
    auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->account, "dev_1");
    EXPECT_EQ(stored->login_token, "tok_1-0123456789abcdef");
    EXPECT_EQ(QMUserBase::shareInstance()->account, "dev_1");
    EXPECT_EQ(userCodePosts, 1);
    EXPECT_EQ(app->publicDataFetches, 1);

    // Registration presents the frame over the navigation controller instead of replacing the
    // root, which is why the gender choice can still be its top controller below.
    auto frame = tabFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->selectedIndex(), QMTabBarController::kShelfTabIndex);
    EXPECT_TRUE(std::dynamic_pointer_cast<TJBookstoreViewController>(frame->selectedViewController()));
    EXPECT_TRUE(std::dynamic_pointer_cast<CustomNavigationViewController>(frame->navigationController()));
    EXPECT_TRUE(std::dynamic_pointer_cast<SelectSexViewController>(nav->topViewController())) << "it stays underneath";
    ASSERT_TRUE(driver->expectText("书架"));
    expectScreenshot("04-shelf-tab", {"书架", "我的"});
}

// A registration whose connection is lost, whichever way, shows no message: the gender
// screen takes touches again and its loading view stops. The reader taps again, and the
// tap whose answer comes registers the device once (the server gives a device back its
// own account).
TEST_F(FirstStartTest, ALostRegistrationShowsNothingAndTheNextTapRegistersOnce)
{
    // The proxy stands between app and server, so the configuration loaded by the constructor is
    // replaced with the proxy's address. The real server still sees the requests and counts them.
    test::DroppingProxy proxy(server.port());
    ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>(proxy.baseURL())));
    server.route("signup/auto_reg", FakeAnswer::success(readerAnswer("dev_1", "tok_1-0123456789abcdef")));
    auto gender = std::make_shared<SelectSexViewController>();
    show(gender);
    const test::DroppingProxy::Loss losses[] = {test::DroppingProxy::Loss::Closed, test::DroppingProxy::Loss::Cut,
                                                test::DroppingProxy::Loss::BadGateway};
    // Every kind of loss is tried on the same screen without rebuilding it, so a state left wrong
    // by one loss would show in the next round.
    for (const auto loss : losses) {
        SCOPED_TRACE(static_cast<int>(loss));
        // The count of 1 spends the loss on this round's tap; the final tap after the loop
        // therefore gets its answer through.
        proxy.loseAnswers("signup/auto_reg", loss, 1);
        ASSERT_TRUE(driver->tap(SelectSexViewController::kBoyTitle));
        // Touches coming back is the sign that the failure was handled; the requests are then left
        // to settle, so a late retry or message would be noticed by the checks below.
        ASSERT_TRUE(runUntil([&] { return gender->view()->isUserInteractionEnabled(); }));
        ASSERT_TRUE(settleRequests());
        // (The loading view fades for a moment as it stops.)
        passTime(1);
        EXPECT_EQ(gender->loadingView()->superview(), nullptr) << "the loading view still shows";
        EXPECT_TRUE(app->toastMessages().empty()) << app->toastMessages().front();
        EXPECT_EQ(navigation->presentedViewController(), nullptr);
        EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->account), "");
    }

    ASSERT_TRUE(driver->tap(SelectSexViewController::kBoyTitle));
    ASSERT_TRUE(runUntil([&] { return navigation->presentedViewController() != nullptr; }, 30))
        << server.requestCount("signup/auto_reg") << " registrations; "
        << ::testing::PrintToString(app->toastMessages());
    ASSERT_TRUE(settleRequests());
    // Three lost taps and one answered make four requests at the server. More would mean that the
    // app repeats a lost registration on its own.
    EXPECT_EQ(server.requestCount("signup/auto_reg"), std::size(losses) + 1) << "one request for each tap";
    EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->account, "dev_1");
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->account), "dev_1");
}

TEST_F(FirstStartTest, AKnownDeviceLogsInSilentlyAndARefusalLeavesTheGuide)
{
    // Asking for the identifier before the guide is shown makes sure one exists, and keeps it for
    // comparison with what the login sends.
    const std::string uuid = QMUUIDCenter::getUUID();
    // The refusal is held until the clock moves on, so the login is still running when
    // the touches are looked at.
    server.routeSequence("signup/auto_login",
                         {FakeAnswer::failure("100500", "服务器忙").withDelay(std::chrono::seconds(5)),
                          FakeAnswer::success(readerAnswer("dev_2", "tok_2-0123456789abcdef"))});
    auto guide = showGuide(false);
    bool profileAsked = false;
    // The replacement only notes that it was called, so no profile request is sent to a server
    // that has no route for it in this test.
    guide->personalInfoFetcher = [&] { profileAsked = true; };

    swipeToPage(*guide, 3);
    EXPECT_FALSE(guide->view()->isUserInteractionEnabled()) << "touches are off while the login runs";
    // The limit of 10 lies beyond the 5 seconds the refusal is held, so moving the clock is enough
    // to bring the answer in.
    ASSERT_TRUE(passTimeUntil([&] { return guide->view()->isUserInteractionEnabled(); }, 10));
    EXPECT_EQ(window->rootViewController(), guide) << "a failed login leaves the guide on its last picture";

    // Swiping again on the last picture runs the login again.
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left, guide->scrollView()));
    driver->wait(2);
    ASSERT_TRUE(runUntil([&] { return window->rootViewController() != guide; }));

    // One request was refused and one answered; the second shows that a failure does not block a
    // later attempt.
    ASSERT_EQ(server.requestCount("signup/auto_login"), 2u);
    const auto request = *server.lastRequestTo("signup/auto_login");
    EXPECT_EQ(request.field("uuid"), uuid);
    // A silent login identifies the device by its identifier alone; the channel belongs to the
    // registration request, where the first test looks for it.
    EXPECT_FALSE(request.hasField("channel"));
    EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->account, "dev_2");
    EXPECT_TRUE(profileAsked);
    EXPECT_EQ(app->publicDataFetches, 1);
    // Unlike the registration, which presents the frame, the silent login puts the navigation
    // controller in as the window's root.
    EXPECT_TRUE(std::dynamic_pointer_cast<CustomNavigationViewController>(window->rootViewController()));
}

TEST_F(FirstStartTest, EveryScreenKindGetsFourPicturesSoTheGuideEnds)
{
    // Width and height describe the screen; the last member is the name expected for the first of
    // its four pictures.
    struct Case {
        bool pad;
        double width, height;
        std::string first;
    };
    // The table mixes sizes that have a picture set of their own with sizes that borrow one:
    // 375x812 takes the 414x736 set, 360x640 the 375x667 set and 300x500 the 320x480 set.
    const std::vector<Case> cases = {
        {true, 1024, 1366, "iPad_768x1024_1"},   {false, 320, 480, "iPhone_320x480_1"},
        {false, 320, 568, "iPhone_320x568_1"},   {false, 375, 667, "iPhone_375x667_1"},
        {false, 414, 736, "iPhone_414x736_1"},   {false, 375, 812, "iPhone_414x736_1"},
        {false, 360, 640, "iPhone_375x667_1"},   {false, 300, 500, "iPhone_320x480_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " for " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto names = TJGuidePictures::imageNamesForDevice(c.pad, c.width, c.height);
        ASSERT_EQ(names.size(), 4u);
        EXPECT_EQ(names[0], c.first);
        // A right name is not enough: each must also load, or the guide would have a page without
        // a picture.
        for (const auto& name : names) EXPECT_TRUE(TJGuidePictures::imageNamed(name)) << name;
    }
    // Sets end at 4, so number 5 finds nothing, and neither does an unknown name; the lookup gives
    // an empty result instead of some other picture.
    EXPECT_FALSE(TJGuidePictures::imageNamed("iPhone_375x667_5"));
    EXPECT_FALSE(TJGuidePictures::imageNamed("nothing"));

    // An odd phone size still reaches the gender choice.
    ns::Device::current().setScreen(360, 640, 2);
    // The fixture's window was made for the earlier screen size, so a new one is needed, and the
    // driver must be rebuilt because it is bound to the window it was given.
    window = ui::Window::create();
    window->makeKeyAndVisible();
    driver = std::make_unique<render::UIDriver>(window);
    auto guide = showGuide(true);
    ASSERT_EQ(guide->imageArray().size(), 4u);
    swipeToPage(*guide, 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<BaseNavigationController>(window->rootViewController()));
}

// Starts from the tab frame directly, skipping guide and registration, on top of the clean state
// that FirstStartTest prepares.
class TabFrameTest : public FirstStartTest {
protected:
    // Each call instantiates a new root and frame, so a test can change stored flags and call
    // again to see them read afresh. The result is null when the top controller is not the tab
    // frame.
    std::shared_ptr<QMTabBarController> showFrame()
    {
        auto root = std::dynamic_pointer_cast<ui::NavigationController>(
            ui::Storyboard::named("Main")->instantiateViewControllerWithIdentifier("TJRootController"));
        EXPECT_TRUE(root);
        window->setRootViewController(root);
        window->layoutIfNeeded();
        driver->runUntilIdle();
        return std::dynamic_pointer_cast<QMTabBarController>(root->topViewController());
    }
};

TEST_F(TabFrameTest, FiveTabsInOrderStartingOnTheShelf)
{
    auto frame = showFrame();
    ASSERT_TRUE(frame);
    const std::vector<std::string> titles = {"推荐", "排行", "书架", "发现", "我的"};
    ASSERT_EQ(frame->viewControllers().size(), 5u);
    for (size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(frame->viewControllers()[i]->tabBarItem()->title(), titles[i]);
    EXPECT_EQ(frame->selectedIndex(), 2u);
    EXPECT_TRUE(frame->navigationController()->isNavigationBarHidden());
    auto title = std::dynamic_pointer_cast<ui::Label>(frame->customHeaderBar()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "书架");

    // Selecting through the user's path, not by setting the index, is what changes the header
    // title and records the tab event.
    frame->selectTabFromUser(0);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(frame->customHeaderBar()->titleView())->text(), "推荐");
    frame->selectTabFromUser(2);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(frame->customHeaderBar()->titleView())->text(), "推荐")
        << "the shelf keeps whatever title its screen sets";
    // The tabs' own screens send events of their own (the recommendation tab's pages).
    auto events = kits::Analytics::recordedEvents();
    std::erase_if(events, [](const auto& event) { return !event.name.starts_with("enter_tab_"); });
    // Two events for two selections: the shelf shown at the start sends none. Event names count
    // from 1, so index 0 gives "enter_tab_1" and index 2 "enter_tab_3".
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "enter_tab_1");
    EXPECT_EQ(events[0].attributes.at("tab_name"), "推荐");
    EXPECT_EQ(events[1].name, "enter_tab_3");
}

TEST_F(TabFrameTest, TheRedDotFollowsTheStoredFlags)
{
    // Fresh install: shows until the fifth tab is opened.
    auto frame = showFrame();
    ASSERT_TRUE(frame && frame->messageRedView());
    EXPECT_FALSE(frame->messageRedView()->isHidden());
    // Each of the five tabs is 75 wide, so the fifth has its middle at 4.5 * 75 = 337.5; the dot
    // sits 12 to the right of it, at 349.5.
    EXPECT_DOUBLE_EQ(frame->messageRedView()->center().x, 375.0 / 5 * 4.5 + 12);
    EXPECT_DOUBLE_EQ(frame->messageRedView()->center().y, 12);
    frame->selectTabFromUser(4);
    EXPECT_TRUE(frame->messageRedView()->isHidden());
    // Against what its name suggests, true means that the fifth tab has been opened and the
    // fresh-install stage is over.
    EXPECT_TRUE(TJCacheFlag::tj_boolForKey(TJCacheFlag::kIsFirstIn));
    // A new-message push while the fifth tab shows brings it back.
    ns::NotificationCenter::defaultCenter().post("have_new_message");
    EXPECT_FALSE(frame->messageRedView()->isHidden());
    // The fifth tab is already selected here; choosing it again must still clear the dot.
    frame->selectTabFromUser(4);
    EXPECT_TRUE(frame->messageRedView()->isHidden());

    struct Case {
        bool settingStored;
        bool haveNewMessage;
        bool lastItemClicked;
        bool hidden;
    };
    const std::vector<Case> cases = {
        {false, false, true, false}, // the settings marker never stored: still shows
        {true, false, false, true},
        {true, true, true, true},
        {true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.settingStored << c.haveNewMessage << c.lastItemClicked);
        // Stored as true in every row, so that the fresh-install rule does not show the dot and
        // hide the effect of the other flags. All flags are set before the frame is built.
        TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kIsFirstIn);
        // Presence counts here, not the value: a stored false lets the message flags decide, while
        // a missing marker shows the dot. That is why the other branch removes the key instead of
        // storing something.
        if (c.settingStored) TJCacheFlag::tj_cacheBool(false, TJCacheFlag::kMySettingUpdate);
        else TJCacheFlag::tj_removeValueForKey(TJCacheFlag::kMySettingUpdate);
        TJCacheFlag::tj_cacheBool(c.haveNewMessage, TJCacheFlag::kHaveNewMessage);
        TJCacheFlag::tj_cacheBool(c.lastItemClicked, TJCacheFlag::kTabBarLastItemDidClicked);
        auto again = showFrame();
        EXPECT_EQ(again->messageRedView()->isHidden(), c.hidden);
    }
}

TEST_F(TabFrameTest, AKeyLongerThanAnySuggestionAsksForNoneAndTheRecordStaysBounded)
{
    server.route("bookcity/get_search_keys", FakeAnswer::success({{"key_list", {"春江花月"}}}));
    auto frame = showFrame();
    ASSERT_TRUE(driver->tapName("search"));
    auto search = frame->searchController();
    ASSERT_TRUE(search && search->isShowing());

    // Up to the longest key the server suggests for, each change asks.
    ASSERT_TRUE(driver->type(std::string(99, 'a')));
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("bookcity/get_search_keys") == 1; }, 2));
    // The 100th character still asks, so the limit includes 100.
    ASSERT_TRUE(driver->type("b"));
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("bookcity/get_search_keys") == 2; }, 2));
    EXPECT_EQ(server.lastRequestTo("bookcity/get_search_keys")->field("key"), std::string(99, 'a') + "b");

    // Past it, typing 20,000 more characters asks nothing.
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(driver->type("0123456789"));
    driver->wait(1);
    // The first of the 2000 chunks takes the key to 110 characters, past the limit, and the count
    // stays at the two requests made before. The wait gives a delayed request time to appear.
    EXPECT_EQ(server.requestCount("bookcity/get_search_keys"), 2u);
    EXPECT_LE(kits::Analytics::recordedEvents().size(), kits::Analytics::kRecordedEventLimit);
}

TEST_F(TabFrameTest, SearchAsksForSuggestionsPerNonEmptyKeyAndOpensTheResult)
{
    // The shared record is filled in directly, without a login, so that the request's account and
    // token have known values to match.
    auto reader = QMUserBase::shareInstance();
    reader->account = "dev_9";
    reader->login_token = "tok_9";
    server.route("bookcity/get_search_keys", FakeAnswer::success({{"key_list", {"春江花月", "春晓"}}}));
    auto frame = showFrame();
    ASSERT_TRUE(driver->tapName("search"));
    auto search = frame->searchController();
    ASSERT_TRUE(search && search->isShowing());

    ASSERT_TRUE(driver->type("春"));
    ASSERT_TRUE(runUntil([&] { return search->resultArray() && search->resultArray()->size() == 2; }));
    const auto request = *server.lastRequestTo("bookcity/get_search_keys");
    EXPECT_EQ(request.field("key"), "春");
    EXPECT_EQ(request.field("account"), "dev_9");
    EXPECT_EQ(request.field("login_token"), "tok_9");

    // One deletion removes the whole character, though it takes three bytes in UTF-8, and so
    // leaves the key empty.
    ASSERT_TRUE(driver->deleteBackward());
    driver->runUntilIdle();
    EXPECT_FALSE(search->resultArray()) << "a cleared key empties the list";
    EXPECT_EQ(server.requestCount("bookcity/get_search_keys"), 1u) << "no request for the empty key";

    // The confirmation is called on the frame directly, as the search controller's delegate; it
    // must close the search and push the result with the key handed over.
    frame->searchControllerConfirmSearchKey(*search, "春晓");
    driver->wait(1);
    EXPECT_FALSE(search->isShowing());
    auto result = std::dynamic_pointer_cast<TJSearchResultViewController>(frame->navigationController()->topViewController());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->search_key(), "春晓");
}

TEST_F(TabFrameTest, VerticalPushAndPopRunByTheClock)
{
    auto gender = std::make_shared<SelectSexViewController>();
    show(gender);
    auto login = std::make_shared<QMChangeAccountViewController>();
    login->setIsLogin(true);
    qmPushViewController(*navigation, login);
    // The new controller is on top as soon as the push begins; the transition only governs what is
    // seen.
    EXPECT_EQ(navigation->topViewController(), login);
    EXPECT_TRUE(navigation->isTransitioning());
    // Two steps of 0.2 bracket the 0.3 second animation: at 0.2 it still runs, at 0.4 it is over.
    // The pop below is measured the same way.
    advance(0.2);
    EXPECT_TRUE(navigation->isTransitioning()) << "0.3 seconds long";
    advance(0.2);
    EXPECT_FALSE(navigation->isTransitioning());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    ASSERT_TRUE(driver->expectText(QMChangeAccountViewController::kLoginTitle));

    // The popped controller is returned at once, while its animation is still to run.
    EXPECT_EQ(qmPopViewController(*navigation), login);
    advance(0.2);
    EXPECT_TRUE(navigation->isTransitioning());
    advance(0.2);
    EXPECT_FALSE(navigation->isTransitioning());
    EXPECT_EQ(navigation->topViewController(), gender);
    EXPECT_TRUE(navigation->isNavigationBarHidden()) << "the gender choice shows without the bar again";
}

TEST_F(TabFrameTest, TheLoginLinkPushesTheLoginScreen)
{
    auto nav = BaseNavigationController::create(std::make_shared<SelectSexViewController>());
    window->setRootViewController(nav);
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->tap(SelectSexViewController::kLoginTitle));
    driver->wait(1);
    auto login = std::dynamic_pointer_cast<QMChangeAccountViewController>(nav->topViewController());
    ASSERT_TRUE(login);
    // The same screen class has another mode, so its type alone would not prove that the link
    // opened it for logging in.
    EXPECT_TRUE(login->isLogin());
}

} // namespace
