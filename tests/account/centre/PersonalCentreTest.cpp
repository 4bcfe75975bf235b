// The personal centre tab against the fake book server: the header and the counters
// from the reader record, the gift row behind the version check (compared as numbers),
// row 4's two meanings, the red dots' rules, the one-time guide, the counters' targets,
// the gift toast, and the two notifications it follows.
#include "account/TJPersonalTableViewCell.h"
#include "account/centre/QMPersonalViewController.h"
#include "community/QMAttentionViewController.h"
#include "community/TJFootmarkViewController.h"
#include "core/TJCacheFlag.h"
#include "core/app/QMNotificationNames.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMAlertView.h"
#include "frame/kit/QMInputView.h"
#include "library/recent/QMRecentlyReadViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "tests/account/centre/PersonalCentreFixture.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/BadAnswers.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/WidestValues.h"
#include "account/TJPersonalInformationViewController.h"

#include "account/QMSetViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using test::FakeAnswer;

namespace {

class PersonalCentreTest : public centretest::PersonalCentreFixture {
protected:
    ~PersonalCentreTest() override { ns::Bundle::main().setVersion(m_bundleVersion); }

    // A new personal centre on the window, its record and version answers in; the task
    // guide is taken as seen unless `firstLoad`.
    std::shared_ptr<QMPersonalViewController> open(bool firstLoad = false)
    {
        if (!firstLoad) TJUserDefaults::shareInstance().tj_setBool(true, TJUserDefaults::kFirstINTask);
        const size_t versions = server.requestCount("setting/get_version");
        const size_t infos = server.requestCount("reader/get_my_info");
        auto screen = std::make_shared<QMPersonalViewController>();
        host(screen);
        EXPECT_TRUE(driver->waitUntil([&] { return server.requestCount("setting/get_version") > versions; }, 5));
        EXPECT_TRUE(driver->waitUntil([&] { return server.requestCount("reader/get_my_info") > infos; }, 5));
        settleRequests();
        runUntilIdle();
        window->layoutIfNeeded();
        return screen;
    }
    std::shared_ptr<TJPersonalTableViewCell> menuRow(const std::shared_ptr<QMPersonalViewController>& screen, int row)
    {
        return std::dynamic_pointer_cast<TJPersonalTableViewCell>(screen->tableView()->cellForRowAtIndexPath({1, row}));
    }
    std::vector<bool> dots(const std::shared_ptr<QMPersonalViewController>& screen)
    {
        std::vector<bool> shown;
        for (int row = 0; row < static_cast<int>(screen->dataArray().size()); ++row) {
            auto cell = menuRow(screen, row);
            shown.push_back(cell && cell->isRedViewShown());
        }
        return shown;
    }
    void tapMenuRow(const std::shared_ptr<QMPersonalViewController>& screen, int row)
    {
        auto cell = menuRow(screen, row);
        ASSERT_TRUE(cell) << row;
        ASSERT_TRUE(driver->tapView(cell));
        driver->wait(0.6);
    }
    void back()
    {
        navigation->popViewController(ui::Animated::No);
        runUntilIdle();
        window->layoutIfNeeded();
    }

    std::string m_bundleVersion = ns::Bundle::main().version();
};

TEST_F(PersonalCentreTest, TheHeaderAndTheStripShowTheReaderRecordFromTheServer)
{
    auto screen = open();
    auto header = screen->personView();
    ASSERT_TRUE(header);
    // The record came from the answer and was stored.
    EXPECT_EQ(QMUserBase::shareInstance()->rest_qmb.value_or(""), "200");
    ASSERT_TRUE(QMUserBaseDAL::getUserInfomationFromDB());
    EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->followed_amount.value_or(""), "45");

    EXPECT_EQ(header->footmarkLabel()->text(), "推荐票 3");
    EXPECT_EQ(header->attentionCountLabel()->text(), "月票 2");
    EXPECT_EQ(header->beLovedCountLabel()->text(), "青芒币 200");
    // One's own header offers neither a letter nor a follow.
    EXPECT_TRUE(header->emailImageBtn()->isHidden());
    EXPECT_TRUE(header->attentionBtn()->isHidden());
    EXPECT_EQ(header->nameBadges(), (std::vector<std::string>{"Found_Boy_L", "Found_HighVIP_L"}));

    // The strip: no book read yet, then the footmarks, following and fans.
    std::vector<std::string> counts;
    for (const auto& label : screen->operateView()->countLabels()) counts.push_back(label->text());
    EXPECT_EQ(counts, (std::vector<std::string>{"0", "12", "3", "45"}));

    // Places: the header fills the width 64 pt down, 185 high; the avatar is centred 27 pt
    // into it; the level badge is a green band 74 pt wide centred 130 pt into it.
    const double w = ns::Device::current().screenWidth();
    const ui::Rect headerRect = driver->visibleRect(header);
    EXPECT_NEAR(headerRect.origin.y, 64, 0.02);
    EXPECT_DOUBLE_EQ(headerRect.size.height, 185);
    const ui::Rect avatar = driver->visibleRect(header->photoBtn());
    EXPECT_DOUBLE_EQ(avatar.origin.x + avatar.size.width / 2, w / 2);
    EXPECT_NEAR(avatar.origin.y, 64 + 27, 0.02);
    auto probe = test::PixelProbe::ofWindow(*window);
    const auto badge = probe.boxOf(DefaultColor::defaultGreenColor(), ui::Rect{0, 64 + 125, w, 24});
    ASSERT_TRUE(badge);
    EXPECT_NEAR(badge->origin.x, w / 2 - 37, 1.5);
    EXPECT_NEAR(badge->size.width, 74, 2);
    EXPECT_NEAR(badge->origin.y, 64 + 130, 1.5);
    expectScreenshot("personal-centre", {"LV.2", "青芒币 200", "消息中心"});
}

// The widest values a sound server sends: a name of 1,000 characters, a balance of
// 2,147,483,647 and counts of 10^9. Each count shows every digit (a count
// cut to "1000000…" reads as a million), and nothing is drawn over anything else.
TEST_F(PersonalCentreTest, TheWidestValuesShowWholeNumbersWithinTheirPlaces)
{
    std::string name;
    for (int i = 0; i < 1000; ++i) name += "读";
    server.route("reader/get_my_info",
                 test::FakeAnswer::success(centretest::profile(
                     {{"reader_info", {{"reader_name", name}}},
                      {"prop_info", {{"rest_qmb", "2147483647"}, {"rest_yp", "2147483647"}, {"rest_recommend", "1000000000"}}},
                      {"track_amount", "1000000000"},
                      {"following_amount", "1000000000"},
                      {"followed_amount", "1000000000"}})));
    auto screen = open();
    auto header = screen->personView();
    ASSERT_TRUE(header);
    std::vector<std::shared_ptr<ui::Label>> counts{header->footmarkLabel(), header->attentionCountLabel(),
                                                   header->beLovedCountLabel()};
    for (const auto& label : screen->operateView()->countLabels()) counts.push_back(label);
    const std::vector<std::string> numbers{"1000000000", "2147483647", "2147483647",
                                           "0", "1000000000", "1000000000", "1000000000"};
    ASSERT_EQ(counts.size(), numbers.size());
    for (size_t i = 0; i < counts.size(); ++i) {
        const auto shown = counts[i]->drawnText();
        EXPECT_NE(shown.string().find(numbers[i]), std::string::npos) << shown.string();
        EXPECT_FALSE(ui::numberCutOnOneLine(shown, counts[i]->bounds().width())) << shown.string();
    }
    for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << problem;
}

// The widest of every value of the reader's record as a sound server sends it (a name of
// 1,000 characters, an e-mail of 254, counts and money of 2^63 - 1 as text and as
// numbers): the centre and the personal information it leads to show them without a
// fault a reader would see.
TEST_F(PersonalCentreTest, TheWidestRecordShowsWithoutAFaultOnTheCentreAndTheInformation)
{
    const std::string email = std::string(64, 'a') + "@" + std::string(185, 'b') + ".com";
    for (auto counts : {test::WidestCounts::Text, test::WidestCounts::Number}) {
        SCOPED_TRACE(counts == test::WidestCounts::Text ? "as text" : "as numbers");
        auto widest = test::widened(centretest::profile(), counts);
        widest["reader_info"]["email"] = email;
        server.route("reader/get_my_info", FakeAnswer::success(widest));
        auto screen = open();
        ASSERT_TRUE(screen->personView());
        EXPECT_EQ(QMUserBase::shareInstance()->restQmb(), test::kWidestCountNumber);
        for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << "centre: " << problem;

        auto information = std::make_shared<TJPersonalInformationViewController>();
        navigation->pushViewController(information, ui::Animated::No);
        runUntilIdle();
        window->layoutIfNeeded();
        for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << "information: " << problem;
    }
}

TEST_F(PersonalCentreTest, TheGiftRowFollowsTheServersVersionComparedFieldByFieldAsNumbers)
{
    struct Case {
        std::optional<std::string> offered; // nothing: the answer has no ios_version
        std::string bundle;
        bool giftRow;
    };
    const Case cases[] = {
        {"1.10", "1.9", true}, // text order would put 1.10 below 1.9
        {"1.9", "1.9", true},
        {"2.0", "1.9", true},
        {"1.8", "1.9", false},
        {"1.9", "1.10", false},
        {std::nullopt, "1.9", true},
    };
    for (const auto& c : cases) {
        ns::Bundle::main().setVersion(c.bundle);
        server.route("setting/get_version",
                     FakeAnswer::success(c.offered ? nlohmann::json{{"ios_version", *c.offered}} : nlohmann::json::object()));
        auto screen = open();
        const std::string label = c.offered.value_or("none") + " vs " + c.bundle;
        ASSERT_EQ(screen->dataArray().size(), c.giftRow ? 6u : 5u) << label;
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), c.giftRow ? 6 : 5) << label;
        if (c.giftRow) {
            EXPECT_EQ(screen->dataArray()[4], "兑换码") << label;
            EXPECT_EQ(screen->imageArray()[4], "My_GiftCenter") << label;
        }
        EXPECT_EQ(screen->dataArray().back(), "设置") << label;
    }

    // A refused version check leaves the menu as it was.
    server.route("setting/get_version", FakeAnswer::failure("300001", "暂不支持该操作"));
    EXPECT_EQ(open()->dataArray().size(), 5u);
}

TEST_F(PersonalCentreTest, RowFourRedeemsWithTheGiftRowAndOpensSettingsWithoutIt)
{
    auto screen = open();
    ASSERT_EQ(screen->dataArray().size(), 6u);
    tapMenuRow(screen, 4);
    EXPECT_TRUE(eventSent("mine_coupon"));
    ASSERT_TRUE(driver->findByClass<QMInputView>());
    ASSERT_TRUE(driver->expectText("请输入兑换码\nN多惊喜等着您哦"));
    ASSERT_TRUE(driver->tap("取消"));
    driver->wait(0.5);
    tapMenuRow(screen, 5);
    EXPECT_TRUE(std::dynamic_pointer_cast<QMSetViewController>(top()));
    back();

    server.route("setting/get_version", FakeAnswer::success({{"ios_version", "1.2.9"}}));
    screen = open();
    ASSERT_EQ(screen->dataArray().size(), 5u);
    tapMenuRow(screen, 4);
    EXPECT_TRUE(std::dynamic_pointer_cast<QMSetViewController>(top()));
    EXPECT_TRUE(eventSent("mine_setting"));
}

TEST_F(PersonalCentreTest, EachRedDotFollowsItsRule)
{
    // First drawing after installation: the settings dot shows and its flag is stored.
    ASSERT_FALSE(TJCacheFlag::tj_valueForKey(TJCacheFlag::kMySettingUpdate));
    auto screen = open();
    EXPECT_EQ(dots(screen), (std::vector<bool>{true, false, false, false, false, true}));
    EXPECT_TRUE(TJCacheFlag::tj_boolForKey(TJCacheFlag::kMySettingUpdate));

    // The task dot follows one_more_task; the message dot the stored flag.
    server.route("reader/get_my_info", FakeAnswer::success(centretest::profile({{"one_more_task", "0"}})));
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kHaveNewMessage);
    screen = open();
    EXPECT_EQ(dots(screen), (std::vector<bool>{false, true, false, false, false, true}));

    // A tap on messages clears its flag before the message centre opens; after one tap
    // on settings, the settings dot stays off.
    tapMenuRow(screen, 1);
    EXPECT_FALSE(TJCacheFlag::tj_boolForKey(TJCacheFlag::kHaveNewMessage));
    EXPECT_EQ(top()->className(), "QMMessageCenterViewController");
    back();
    tapMenuRow(screen, 5);
    back();
    EXPECT_EQ(dots(screen), (std::vector<bool>{false, false, false, false, false, false}));
    EXPECT_EQ(dots(open()), (std::vector<bool>{false, false, false, false, false, false}));

    // A change of account clears every system-defaults key: the settings dot returns,
    // the message flag reads NO, and the guide (kept in the plist store) stays away.
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kHaveNewMessage);
    ns::UserDefaults::standard().removeAllObjects();
    screen = open(/*firstLoad=*/true);
    EXPECT_EQ(dots(screen), (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_FALSE(driver->findByName("task_guide"));
}

TEST_F(PersonalCentreTest, TheTaskGuideShowsOnTheFirstLoadOnly)
{
    auto screen = open(/*firstLoad=*/true);
    auto guide = driver->findByName("task_guide");
    ASSERT_TRUE(guide);
    EXPECT_TRUE(TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kFirstINTask));
    EXPECT_EQ(guide->tag(), QMPersonalViewController::kGuideTag);
    // The screen is dimmed black at 0.8 and the white task icon sits at (16, 346), 20 pt.
    auto probe = test::PixelProbe::ofWindow(*window);
    const ui::Color dimmed = probe.colorAt({200, 20});
    EXPECT_LT(dimmed.red, 0.25) << test::PixelProbe::describe(dimmed);
    const auto icon = probe.boxWhere([](ui::Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; }, ui::Rect{10, 340, 30, 32});
    ASSERT_TRUE(icon);
    EXPECT_GE(icon->origin.x, 16);
    EXPECT_LE(icon->maxX(), 36);
    EXPECT_GE(icon->origin.y, 346);
    EXPECT_LE(icon->maxY(), 366);
    // The callout beside it (230 x 45 at (46, 300)) holds a line of words on its green
    // fill, not bars that stand in for them: white ink one line high across its middle.
    const ui::Rect callout{46 + 22, 300 + 11, 230 - 30, 45 - 14};
    EXPECT_GT(probe.countWhere([](ui::Color c) { return test::PixelProbe::near(c, DefaultColor::defaultGreenColor(), 0.1); }, callout),
              1000u);
    const auto words = probe.boxWhere([](ui::Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; }, callout);
    ASSERT_TRUE(words);
    EXPECT_GT(words->width(), 100);
    EXPECT_GE(words->height(), 9);
    EXPECT_LE(words->height(), 17) << "one line of words";
    // The counters' captions just above it show whole through the dimming: none of the
    // callout's green or white rim lies on their ink.
    for (const char* caption : {"最近阅读", "足迹", "关注"}) {
        auto label = std::dynamic_pointer_cast<ui::Label>(driver->findByText(caption));
        ASSERT_TRUE(label) << caption;
        for (const auto& line : label->lineInks()) {
            const ui::Rect ink = label->convertRectToView(line, nullptr);
            EXPECT_EQ(probe.countWhere([](ui::Color c) { return std::max({c.red, c.green, c.blue}) > 0.4; }, ink), 0u)
                << caption << " at " << ink.origin.x << "," << ink.origin.y << " " << ink.size.width << "x"
                << ink.size.height;
        }
    }
    expectScreenshot("personal-centre-guide", {"任务", "设置"});
    // The screen check sees the dimmed screen with the guide on it: nothing on it cut.
    EXPECT_EQ(driver->wholeScreenProblems(), std::vector<std::string>{});

    // A tap anywhere takes it away; a second load never shows it.
    ASSERT_TRUE(driver->tapAt({200, 500}));
    runUntilIdle();
    EXPECT_FALSE(driver->findByName("task_guide"));
    open(/*firstLoad=*/true);
    EXPECT_FALSE(driver->findByName("task_guide"));
}

TEST_F(PersonalCentreTest, TheCountersOpenTheirListsAndTheHeaderRowTheInformation)
{
    auto screen = open();
    auto tapCounter = [&](size_t index) {
        ASSERT_TRUE(driver->tapView(screen->operateView()->buttons()[index]));
        driver->wait(0.6);
        EXPECT_TRUE(eventSent("mine_info", {{"list", std::to_string(index)}})) << index;
    };
    tapCounter(0);
    auto recent = std::dynamic_pointer_cast<QMRecentlyReadViewController>(top());
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->readArray(), screen->readArray());
    back();
    tapCounter(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<TJFootmarkViewController>(top()));
    back();
    for (size_t index : {2u, 3u}) {
        tapCounter(index);
        auto list = std::dynamic_pointer_cast<QMAttentionViewController>(top());
        ASSERT_TRUE(list) << index;
        EXPECT_EQ(list->types(), index - 2);
        EXPECT_EQ(list->NavTitle(), index == 2 ? "我的关注" : "我的粉丝");
        back();
    }
    const size_t depth = navigation->viewControllers().size();
    screen->clickedViewAtIndex(4);
    driver->wait(0.6);
    EXPECT_EQ(navigation->viewControllers().size(), depth);

    // The avatar and the header row open the personal information.
    ASSERT_TRUE(driver->tapView(screen->personView()->photoBtn()));
    driver->wait(0.6);
    EXPECT_EQ(top()->className(), "TJPersonalInformationViewController");
    EXPECT_TRUE(eventSent("mine_avatar"));
    back();
    tapMenuRow(screen, 0);
    EXPECT_EQ(top()->className(), "QMTaskViewController");
}

TEST_F(PersonalCentreTest, AGiftCodeTellsWhatItGrantedAndStoresTheRecord)
{
    EXPECT_EQ(QMPersonalViewController::giftMessage(100, 0, 2), "恭喜您，获得100青芒币，2张推荐票");
    EXPECT_EQ(QMPersonalViewController::giftMessage(0, 3, 0), "恭喜您，获得3张月票");
    EXPECT_EQ(QMPersonalViewController::giftMessage(1, 2, 3), "恭喜您，获得1青芒币，2张月票，3张推荐票");
    EXPECT_EQ(QMPersonalViewController::giftMessage(0, 0, 0), "");

    auto screen = open();
    auto redeem = [&](const std::string& code) {
        tapMenuRow(screen, 4);
        ASSERT_TRUE(driver->findByClass<QMInputView>());
        if (!code.empty()) {
            ASSERT_TRUE(driver->type(code));
        }
        ASSERT_TRUE(driver->tap("确认"));
        driver->wait(0.5);
    };

    // An empty code is refused at once.
    redeem("");
    EXPECT_TRUE(waitForToast("请输入兑换码"));
    EXPECT_EQ(server.requestCount("reader/use_gift_code"), 0u);

    nlohmann::json granted = centretest::profile({{"prop_info", {{"rest_qmb", "300"}}}});
    granted["gift_info"] = {{"user_bonus_qmb", "100"}, {"user_bonus_yp", "0"}, {"user_bonus_recommend", 2}};
    server.route("reader/use_gift_code", FakeAnswer::success(granted));
    redeem("QM 100");
    ASSERT_TRUE(waitForToast("恭喜您，获得100青芒币，2张推荐票"));
    const auto sent = server.lastRequestTo("reader/use_gift_code");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("gift_code"), "QM 100"); // not trimmed
    EXPECT_EQ(sent->field("account"), "reader1");
    EXPECT_EQ(sent->field("login_token"), "token1");
    EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->rest_qmb.value_or(""), "300");
    EXPECT_TRUE(driver->waitUntil([&] { return screen->personView()->beLovedCountLabel()->text() == "青芒币 300"; }, 2));

    // Nothing granted: no toast, the record still stored.
    ASSERT_TRUE(driver->waitUntil([] { return !QMAlertView::shareInstance()->isAppear(); }, 10));
    nlohmann::json nothing = centretest::profile({{"prop_info", {{"rest_qmb", "310"}}}});
    nothing["gift_info"] = {{"user_bonus_qmb", "0"}, {"user_bonus_yp", "0"}, {"user_bonus_recommend", "0"}};
    server.route("reader/use_gift_code", FakeAnswer::success(nothing));
    redeem("ZERO");
    ASSERT_TRUE(driver->waitUntil([&] { return QMUserBase::shareInstance()->rest_qmb == "310"; }, 3));
    EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->rest_qmb.value_or(""), "310");
    driver->wait(0.5);
    EXPECT_FALSE(QMAlertView::shareInstance()->isAppear());

    // Bonuses that are no whole counts grant nothing to tell (1e308 once read as 1, 5.5
    // as 5).
    nlohmann::json damaged = centretest::profile({{"prop_info", {{"rest_qmb", "320"}}}});
    damaged["gift_info"] = {{"user_bonus_qmb", "1e308"}, {"user_bonus_yp", 5.5}, {"user_bonus_recommend", "-2"}};
    server.route("reader/use_gift_code", FakeAnswer::success(damaged));
    redeem("DAMAGED");
    ASSERT_TRUE(driver->waitUntil([&] { return QMUserBase::shareInstance()->rest_qmb == "320"; }, 3));
    driver->wait(0.5);
    EXPECT_FALSE(QMAlertView::shareInstance()->isAppear());

    // A refused code: only the server's tip, nothing stored.
    server.route("reader/use_gift_code", FakeAnswer::failure("300010", "兑换码无效"));
    redeem("BAD");
    EXPECT_TRUE(waitForToast("兑换码无效"));
    EXPECT_EQ(QMUserBase::shareInstance()->rest_qmb.value_or(""), "320");
}

// A gift code the server took, whose answer comes after the time-out: no read of the
// server names the codes a reader used, and the balance that rose may be a grant's, so the
// outcome is not known, never called failed nor told as the gift. The code typed again
// goes out whatever is noted of it, and the server's answer tells: used.
TEST_F(PersonalCentreTest, AGiftCodeAnsweredTooLateIsNotKnownAndTypedAgainGoesOut)
{
    EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                        test::kShortTimeOutSettings));
    EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    auto screen = open();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->personView()->beLovedCountLabel()->text() == "青芒币 200"; }, 5));
    auto redeem = [&](const std::string& code) {
        tapMenuRow(screen, 4);
        ASSERT_TRUE(driver->findByClass<QMInputView>());
        ASSERT_TRUE(driver->type(code));
        ASSERT_TRUE(driver->tap("确认"));
    };

    server.route("reader/use_gift_code", [this](const test::FakeRequest&) {
        const auto after = centretest::profile({{"prop_info", {{"rest_qmb", "300"}}}});
        server.route("reader/get_my_info", FakeAnswer::success(after));
        return test::timeOutAnswer().make(after);
    });
    redeem("QM 100");
    ASSERT_TRUE(waitForToast(std::string(QMStateChange::kUnknownOutcomeText), 10));
    EXPECT_FALSE(toastShown(std::string(QMWebInstance::kNetworkFailureText)));
    EXPECT_FALSE(toastShown("恭喜您，获得100青芒币"));
    EXPECT_EQ(server.requestCount("reader/use_gift_code"), 1u);

    ASSERT_TRUE(driver->waitUntil([] { return !QMAlertView::shareInstance()->isAppear(); }, 10));
    server.route("reader/use_gift_code", FakeAnswer::failure("300011", "兑换码已被使用"));
    redeem("QM 100");
    ASSERT_TRUE(waitForToast("兑换码已被使用", 10));
    EXPECT_EQ(server.requestCount("reader/use_gift_code"), 2u);
}

TEST_F(PersonalCentreTest, AChangeOfAccountRefetchesTheRecordAndANewMessageRedrawsOnlyItsRow)
{
    auto screen = open();
    const size_t fetched = server.requestCount("reader/get_my_info");
    server.route("reader/get_my_info", FakeAnswer::success(centretest::profile({{"followed_amount", "46"}})));
    ns::NotificationCenter::defaultCenter().post(std::string(kAccountHaveChangedNotification));
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("reader/get_my_info") > fetched; }, 5));
    ASSERT_TRUE(driver->waitUntil([&] { return screen->operateView()->countLabels()[3]->text() == "46"; }, 5));

    // The task row's rule changes in memory but that row is not drawn again: only the
    // message row follows the notification.
    ASSERT_EQ(dots(screen), (std::vector<bool>{true, false, false, false, false, true}));
    QMUserBase::shareInstance()->one_more_task = "0";
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kHaveNewMessage);
    ns::NotificationCenter::defaultCenter().post(std::string(TJCacheFlag::kHaveNewMessage));
    driver->wait(0.5);
    EXPECT_EQ(dots(screen), (std::vector<bool>{true, true, false, false, false, true}));
}

TEST_F(PersonalCentreTest, TheRechargeRowsAndTheChangeAccountRowOpenTheirScreens)
{
    auto screen = open();
    tapMenuRow(screen, 2);
    EXPECT_EQ(top()->className(), "QMRechargeViewController");
    EXPECT_TRUE(eventSent("mine_recharge"));
    back();
    tapMenuRow(screen, 3);
    EXPECT_EQ(top()->className(), "QMRecordViewController");
    EXPECT_TRUE(eventSent("mine_rechargeinfo"));
    back();
    screen->tableView()->scrollToRowAtIndexPath({2, 0}, ui::TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->tap("切换账户"));
    driver->wait(0.6);
    EXPECT_EQ(top()->className(), "QMChangeAccountViewController");
    EXPECT_TRUE(eventSent("mine_changeaccount"));
}

} // namespace
