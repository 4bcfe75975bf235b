// The settings screen and the pages it opens: both switches stored or read from the
// system and shown again on return, the image-cache clean-up, the "分享至" alert, the
// rows' screens, the about and notice addresses, and the rating sheet loaded, failed and
// closed.
#include "account/QMAboutFolivorViewController.h"
#include "account/QMGradeViewController.h"
#include "account/QMSetViewController.h"
#include "account/QMUserNeedUnderstandViewController.h"
#include "account/TJSetCell.h"
#include "core/QMConfig.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMAlertView.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/kits/PushService.h"
#include "platform/kits/StoreProductViewController.h"
#include "platform/kits/WeChatKit.h"
#include "platform/kits/WeChatShareKit.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "tests/account/centre/PersonalCentreFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

using test::FakeAnswer;

namespace {

// Opens the settings screen over a plain one and drives it by touch. What its tests change in
// shared places, such as the store sheet, the feedback route and the image loader, is put back in
// the destructor.
class SettingsTest : public centretest::PersonalCentreFixture {
protected:
    // The store sheet keeps its state statically, so it is reset before a test as well as after
    // it.
    SettingsTest() { kits::StoreProductViewController::reset(); }
    ~SettingsTest() override
    {
        kits::StoreProductViewController::reset();
        // The route set by a test captures one of its local variables by reference, so it must not
        // stay behind when the test returns.
        QMScreenRoutes::shared().feedback = {};
        ui::ImageLoader::setShared(nullptr);
    }

    // Builds a new root and a new settings screen on each call, so a second call in the same test
    // stands for opening the settings afresh.
    std::shared_ptr<QMSetViewController> open()
    {
        show(std::make_shared<SubBaseViewController>());
        auto settings = std::make_shared<QMSetViewController>();
        navigation->pushViewController(settings, ui::Animated::No);
        driver->wait(0.5);
        return settings;
    }
    // Both switches are in section 0: data saving in row 0, the update notice in row 1. The result
    // is null when no such cell is there, so callers check it before they touch the switch.
    std::shared_ptr<TJSetCell> switchRow(const std::shared_ptr<QMSetViewController>& settings, int row)
    {
        return std::dynamic_pointer_cast<TJSetCell>(settings->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Leaves a pushed screen and comes back to the settings, which read their switches again.
    void leaveAndReturn()
    {
        navigation->pushViewController(std::make_shared<SubBaseViewController>(), ui::Animated::No);
        driver->wait(0.3);
        navigation->popViewController(ui::Animated::No);
        driver->wait(0.3);
    }
    // Finds the row by its visible title and waits for the opened screen to settle. A failed tap
    // ends this helper but not the calling test.
    void tapRow(const std::string& title)
    {
        ASSERT_TRUE(driver->tap(title)) << title;
        driver->wait(0.6);
    }
};

TEST_F(SettingsTest, TheDataSavingSwitchIsStoredAndReadAgain)
{
    auto settings = open();
    ASSERT_TRUE(switchRow(settings, 0));
    EXPECT_FALSE(switchRow(settings, 0)->switchView->isOn());
    ASSERT_TRUE(driver->tapView(switchRow(settings, 0)->switchView));
    // The tap must reach the store at once, without the screen being left first.
    EXPECT_TRUE(TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kSaveNetworkMode));
    EXPECT_TRUE(eventSent("setter_network_mode", {{"state", "开启"}}));
    EXPECT_TRUE(settings->stateArray()[0]);
    leaveAndReturn();
    EXPECT_TRUE(switchRow(settings, 0)->switchView->isOn());

    // It lives in the private store's file: a restart reads it back.
    TJUserDefaults::resetShareInstance();
    // The store object was dropped just before, so the new screen can get the value only from what
    // was written to the file.
    settings = open();
    EXPECT_TRUE(switchRow(settings, 0)->switchView->isOn());
    ASSERT_TRUE(driver->tapView(switchRow(settings, 0)->switchView));
    // Turning it off again proves that the stored value follows the switch both ways.
    EXPECT_FALSE(TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kSaveNetworkMode));
    EXPECT_TRUE(eventSent("setter_network_mode", {{"state", "关闭"}}));
}

TEST_F(SettingsTest, TheUpdateNoticeSwitchShowsThePermissionAndOpensTheSystemSettings)
{
    auto& application = ui::Application::shared();
    // Zero means that no kind of notice is allowed, so the switch must start off.
    application.setUserNotificationTypes(0);
    auto settings = open();
    EXPECT_FALSE(switchRow(settings, 1)->switchView->isOn());

    // The app cannot grant the permission itself, so the tap sends the reader to the system
    // settings and leaves the permission as it was.
    ASSERT_TRUE(driver->tapView(switchRow(settings, 1)->switchView));
    EXPECT_TRUE(eventSent("setter_update_notice"));
    // An ASSERT, because the next line reads the first element, which must exist.
    ASSERT_EQ(application.openedURLs().size(), 1u);
    EXPECT_EQ(application.openedURLs()[0], ui::Application::kOpenSettingsURLString);
    // The switch keeps the reader's position until the screen shows again.
    EXPECT_TRUE(switchRow(settings, 1)->switchView->isOn());
    // Coming back reads the permission again; it is still zero, so the switch falls back to off.
    leaveAndReturn();
    EXPECT_FALSE(switchRow(settings, 1)->switchView->isOn());

    // Allowed in the system settings: on when the screen shows again.
    application.setUserNotificationTypes(kits::PushService::kTypeAlert);
    leaveAndReturn();
    EXPECT_TRUE(switchRow(settings, 1)->switchView->isOn());
}

TEST_F(SettingsTest, ClearingTheCacheRemovesOnlyOldPicturesAndAlwaysSaysSo)
{
    // The loader keeps its files inside the test's sandbox and is made the shared one, so the
    // clean-up works on the same files that the test looks at.
    auto loader = std::make_shared<ui::ImageLoader>(ns::Sandbox::dataRoot() / "images");
    ui::ImageLoader::setShared(loader);
    auto picture = ui::Image::imageNamed("General_Go");
    ASSERT_TRUE(picture);
    const std::string oldURL = "http://pictures/old.png";
    const std::string newURL = "http://pictures/new.png";
    loader->storeImage(picture, oldURL);
    loader->storeImage(picture, newURL);
    // The old picture was stored eight days ago by the app's clock, the new one a day ago.
    auto storedAgo = [&](const std::string& url, double seconds) {
        // Counts back from the app's clock, not the system's, because the two may differ in a
        // test.
        const double when = ns::now() - seconds;
        timespec times[2];
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(when);
        times[0].tv_nsec = times[1].tv_nsec = 0;
        // Sets the access and modification times together, so it does not matter which of them the
        // clean-up reads. ASSERT in a lambda needs one that returns void, as this does.
        ASSERT_EQ(::utimensat(AT_FDCWD, loader->diskCachePathForURL(url).c_str(), times, 0), 0);
    };
    // Eight days is 691,200 seconds and one day 86,400. The age limit must lie between them; the
    // test does not fix it more closely.
    storedAgo(oldURL, 8 * 24 * 3600.0);
    storedAgo(newURL, 24 * 3600.0);

    open();
    tapRow("清除缓存");
    EXPECT_TRUE(waitForToast("清理完成"));
    EXPECT_TRUE(eventSent("mine_setting", {{"list", "清除缓存"}}));
    EXPECT_FALSE(loader->diskImageExists(oldURL));
    EXPECT_TRUE(loader->diskImageExists(newURL));
    // The memory cache is not touched.
    EXPECT_TRUE(loader->imageFromMemoryCache(oldURL));

    // Nothing old enough: still "清理完成".
    ASSERT_TRUE(driver->waitUntil([] { return !QMAlertView::shareInstance()->isAppear(); }, 10));
    // The first toast has been waited out, so the one seen next belongs to this second clean-up.
    tapRow("清除缓存");
    EXPECT_TRUE(waitForToast("清理完成"));
    EXPECT_TRUE(loader->diskImageExists(newURL));
}

TEST_F(SettingsTest, TheRowsOpenTheirScreens)
{
    // Starts at -1, a value the route is not expected to pass, so the 0 checked at the end also
    // proves that the route was called.
    long feedbackType = -1;
    QMScreenRoutes::shared().feedback = [&](long type) -> QMScreenRoutes::Screen {
        feedbackType = type;
        // A plain screen stands in for the feedback page, which is why the table below expects
        // SubBaseViewController for that row.
        return std::make_shared<SubBaseViewController>();
    };
    auto settings = open();
    EXPECT_TRUE(driver->expectText("设置"));
    const std::vector<std::vector<std::string>> rows = {
        {"省流量模式", "连载更新通知", "清除缓存"}, {"关于青芒书舍", "用户须知", "意见反馈", "去APP Store评星", "推荐给好友"}};
    // Two sections: three rows in the first, five in the second, in the order shown.
    EXPECT_EQ(settings->dataArray(), rows);

    const std::pair<std::string, std::string> opened[] = {{"关于青芒书舍", "QMAboutFolivorViewController"},
                                                          {"用户须知", "QMUserNeedUnderstandViewController"},
                                                          {"意见反馈", "SubBaseViewController"}};
    for (const auto& [title, screen] : opened) {
        tapRow(title);
        EXPECT_EQ(top()->className(), screen) << title;
        EXPECT_TRUE(eventSent("mine_setting", {{"list", title}})) << title;
        // Goes back to the settings so that the next title can be tapped.
        navigation->popViewController(ui::Animated::No);
        driver->wait(0.3);
    }
    EXPECT_EQ(feedbackType, 0);
}

TEST_F(SettingsTest, TheShareAlertCancelledSharesNothingAndConfirmedSharesTheAppLink)
{
    kits::WeChatShareKit::reset();
    // The app is registered and the link stored before the screen opens, so the share has both
    // when it is confirmed.
    kits::WeChatKit::registerApp("wx0123456789abcdef");
    TJUserDefaults::shareInstance().tj_setValue(nlohmann::json("https://share.example/app"), TJUserDefaults::kShareUrl);
    open();
    tapRow("推荐给好友");
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle().value_or(""), "分享至");
    EXPECT_EQ(alert->message().value_or(""), "微信朋友圈");
    // Stops here unless there are two buttons, since both are then read by index.
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0].title, "取消");
    EXPECT_EQ(alert->actions()[1].title, "确定");
    EXPECT_TRUE(alert->tapButtonWithTitle("取消"));
    driver->wait(0.5);
    EXPECT_TRUE(ui::AlertController::visibleAlerts().empty());
    // Cancelling must leave no request behind; the count of one after the second round relies on
    // that.
    EXPECT_TRUE(kits::WeChatShareKit::sentRequests().empty());

    tapRow("推荐给好友");
    alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->tapButtonWithTitle("确定"));
    driver->wait(0.5);
    ASSERT_EQ(kits::WeChatShareKit::sentRequests().size(), 1u);
    const auto sent = kits::WeChatShareKit::sentRequests()[0];
    // The alert names the friends' timeline, so the request has to go to that scene and not to a
    // single chat.
    EXPECT_EQ(sent.scene, kits::WeChatShareKit::Scene::Timeline);
    EXPECT_EQ(sent.webpageURL, "https://share.example/app");
    // Both kits keep requests and registration in static state, so they are cleared for the tests
    // that follow.
    kits::WeChatShareKit::reset();
    kits::WeChatKit::reset();
}

TEST_F(SettingsTest, TheAboutPageCarriesTheVersionAndTheNoticeNoParameter)
{
    // Raw pages, not the usual JSON answer, because a web view loads these addresses.
    server.route("setting/view_about", FakeAnswer::raw("<html><body><p>青芒书舍简介</p></body></html>"));
    server.route("setting/view_guide", FakeAnswer::raw("<html><body><p>用户须知正文</p></body></html>"));
    show(std::make_shared<SubBaseViewController>());

    auto about = std::make_shared<QMAboutFolivorViewController>();
    navigation->pushViewController(about, ui::Animated::No);
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("setting/view_about") == 1; }, 5));
    const auto aboutRequest = server.lastRequestTo("setting/view_about");
    EXPECT_EQ(aboutRequest->method, "GET");
    // The version is read from the bundle, so the check holds when the app's version changes.
    EXPECT_EQ(QMAboutFolivorViewController::pageURL(),
              kServerBaseURL() + "/setting/view_about?app_version=" + ns::Bundle::main().version());
    EXPECT_TRUE(driver->expectText("关于青芒书舍"));
    // The request is counted before the page has been laid out, so the text is waited for
    // separately.
    ASSERT_TRUE(driver->waitUntil([&] { return about->webView()->text().find("青芒书舍简介") != std::string::npos; }, 5));
    const auto& device = ns::Device::current();
    // The page fills the screen's width and its height less 64 points: 375 by 603 on a screen of
    // 375 by 667.
    EXPECT_EQ(about->webView()->frame(), (ui::Rect{0, 0, device.screenWidth(), device.screenHeight() - 64}));
    navigation->popViewController(ui::Animated::No);

    auto notice = std::make_shared<QMUserNeedUnderstandViewController>();
    navigation->pushViewController(notice, ui::Animated::No);
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("setting/view_guide") == 1; }, 5));
    // The whole address is compared, so an added parameter would fail here.
    EXPECT_EQ(QMUserNeedUnderstandViewController::pageURL(), kServerBaseURL() + "/setting/view_guide");
    EXPECT_TRUE(driver->expectText("用户须知"));
    EXPECT_EQ(notice->webView()->backgroundColor(), DefaultColor::rgb255(245, 245, 245));
}

TEST_F(SettingsTest, TheRatingSheetShowsTheAppsListingAndClosingReturnsToSettings)
{
    auto settings = open();
    tapRow("去APP Store评星");
    auto grade = std::dynamic_pointer_cast<QMGradeViewController>(top());
    ASSERT_TRUE(grade);
    // The sheet comes up some time after the page is pushed, so it is waited for before its
    // product is read.
    ASSERT_TRUE(driver->waitUntil([&] { return grade->isShowingSheet(); }, 5));
    EXPECT_EQ(grade->productViewController()->loadedItemIdentifier(), kAppStoreItemID());
    driver->wait(0.6);
    EXPECT_TRUE(driver->expectText("App Store " + kAppStoreItemID()));
    ASSERT_TRUE(driver->tap("完成"));
    driver->wait(0.8);
    // Closing the sheet also removes the page beneath it: the settings are on top again without a
    // second step back.
    EXPECT_EQ(top(), settings);
    // The local pointer keeps the popped page alive, so it can still be asked about its sheet.
    EXPECT_FALSE(grade->isShowingSheet());
    EXPECT_TRUE(driver->expectText("设置"));
}

TEST_F(SettingsTest, AFailedRatingSheetLeavesTheEmptyPageAndBackLeavesIt)
{
    // Set before the row is tapped, because the page starts loading when it opens. The
    // destructor's reset takes it back.
    kits::StoreProductViewController::setLoadFails(true);
    auto settings = open();
    tapRow("去APP Store评星");
    auto grade = std::dynamic_pointer_cast<QMGradeViewController>(top());
    ASSERT_TRUE(grade);
    driver->wait(1);
    EXPECT_FALSE(grade->isShowingSheet());
    // The loading view must go away on failure too, or the page would seem to wait forever.
    EXPECT_FALSE(driver->isVisible(grade->loadingView()));
    EXPECT_TRUE(driver->expectText("评分"));
    // Calls the back button's handler directly; with no sheet to close, this is the way out of the
    // page.
    grade->leftBtnClicked();
    driver->wait(0.8);
    EXPECT_EQ(top(), settings);
}

} // namespace
