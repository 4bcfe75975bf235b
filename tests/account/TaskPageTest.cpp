// The task page against the fake book server: the rows and their button states, each
// action, claims with their toasts and redraws, a failed claim left claimable, the share
// task's report while the page is open only, and the level bar's texts and edge cases.
#include "account/QMBindViewController.h"
#include "account/QMTaskViewController.h"
#include "account/TJPersonalInformationViewController.h"
#include "frame/kit/DefaultColor.h"
#include "platform/kits/WeChatShareKit.h"
#include "tests/account/ProfileFixture.h"
#include "core/QMConfig.h"
#include "tests/support/DroppingProxy.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using nlohmann::json;
using test::FakeAnswer;

// Opens the task page on scripted server answers and checks its rows, toasts, level bar and the
// requests it sends. The free functions build the answers: single task records, a whole list, and
// the profile a claim returns. The fixture routes a list, pushes the page and waits until the list
// is read; only then can rows be looked up and tapped. Section 0 holds the level bar, section 1
// the basic tasks and section 2 the daily ones. A successful claim updates the page's record and
// the stored reader and posts a notification, which the fixture counts.
json task(int type, int finished, int received, json bonus)
{
    // The type and the finished flag go out as strings and the received flag as a number, so the
    // lists built here exercise both forms.
    return {{"reader_id", "77"}, {"task_type", std::to_string(type)}, {"is_finished", std::to_string(finished)},
            {"is_received_bonus", received}, {"bonus", bonus}};
}

// Three basic and four daily tasks, all finished and none claimed unless changed.
json taskPageList(const std::vector<std::pair<int, int>>& basic = {{1, 0}, {1, 0}, {1, 0}},
              const std::vector<std::pair<int, int>>& daily = {{1, 0}, {1, 0}, {1, 0}, {1, 0}})
{
    // Started as arrays, since a default json value is null and an empty argument would then send
    // null instead of an empty list.
    json personal = json::array(), everyDay = json::array();
    // Types run from 101 and coins by tens: the second basic task is type 102 with a bonus of 20.
    for (size_t i = 0; i < basic.size(); ++i)
        personal.push_back(task(101 + int(i), basic[i].first, basic[i].second, {{"qmb", std::to_string(10 * (i + 1))}}));
    // Each daily record carries both bonuses, and the row picks the one it shows. The first shows
    // its 1 ticket and not its 5 points; the second shows its 10 points and not its 2 tickets.
    for (size_t i = 0; i < daily.size(); ++i)
        everyDay.push_back(task(201 + int(i), daily[i].first, daily[i].second,
                                {{"recommend", std::to_string(i + 1)}, {"exp", 5 * (i + 1)}}));
    return {{"personal_task_list", personal}, {"daily_task_list", everyDay}};
}

// A claim's answer: the reader's profile after it.
json profileAfter(const std::string& expValue = "0")
{
    // The balance of 999 appears in no task, so finding it in the stored reader proves that this
    // answer was taken over.
    return {{"reader_info", {{"account", "reader-1"}, {"exp_lv", "3"}, {"exp_value", expValue}}},
            {"prop_info", {{"rest_qmb", "999"}}}};
}

class TaskPageTest : public profiletest::ProfileFixture {
protected:
    TaskPageTest()
    {
        accountChanged = ns::NotificationCenter::defaultCenter().addObserver("account_have_changed", [this](const ns::Notification&) {
            ++accountChanges;
        });
    }
    // The callback holds this fixture's address and the default center outlives the fixture, so
    // the observer has to go before the counter does.
    ~TaskPageTest() override { ns::NotificationCenter::defaultCenter().removeObserver(accountChanged); }

    std::shared_ptr<QMTaskViewController> open(const json& list = taskPageList())
    {
        // The route must stand before the push, because showing the page is what sends the
        // request.
        server.route("reader/get_task_list", FakeAnswer::success(list));
        // A plain root controller under the page gives later pops somewhere to return to.
        show(std::make_shared<ui::ViewController>());
        auto page = std::make_shared<QMTaskViewController>();
        navigation->pushViewController(page, ui::Animated::No);
        // The daily array has a value only once a list has been read. The idle run after it lets
        // the table redraw before a row is looked up.
        EXPECT_TRUE(passTimeUntil([&] { return page->dailyArray().has_value(); }));
        runUntilIdle();
        return page;
    }
    // Scrolls the row into view before asking for its cell. The result is null if there is no cell
    // or it is of another class, so callers check it. Ask again after a redraw instead of keeping
    // an old cell.
    std::shared_ptr<QMTaskTableViewCell> row(const std::shared_ptr<QMTaskViewController>& page, int section, int item)
    {
        page->tableView()->scrollToRowAtIndexPath({section, item}, ui::TableViewScrollPosition::Middle, false);
        runUntilIdle();
        return std::dynamic_pointer_cast<QMTaskTableViewCell>(page->tableView()->cellForRowAtIndexPath({section, item}));
    }
    std::string buttonTitle(const std::shared_ptr<QMTaskViewController>& page, int section, int item)
    {
        auto cell = row(page, section, item);
        // The marker tells a row that does not exist from a button with an empty title.
        return cell ? cell->finishBtn->titleForState(ui::ControlStateNormal).value_or("") : "<no row>";
    }
    // A failed ASSERT here ends only this helper and not the calling test, so callers still check
    // the effect of the tap.
    void tapButton(const std::shared_ptr<QMTaskViewController>& page, int section, int item)
    {
        auto cell = row(page, section, item);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tapView(cell->finishBtn));
        runUntilIdle();
    }

    ns::ObserverToken accountChanged;
    int accountChanges = 0;
};

TEST_F(TaskPageTest, RowsShowTitlesRewardsAndTheStateOfEachTask)
{
    // Each pair is finished, then received. The third basic task is {0, 1}, unfinished but
    // received, and must read as done.
    auto page = open(taskPageList({{0, 0}, {1, 0}, {0, 1}}, {{1, 0}, {0, 0}, {1, 1}, {1, 0}}));
    const std::vector<std::string> titles = {"完善个人信息", "绑定手机号", "分享到朋友圈", "签到", "发一条间贴", "发一条书评", "回复一条帖子"};
    const std::vector<std::string> rewards = {"送10青芒币", "送20青芒币", "送30青芒币", "送1张推荐票", "送10点经验", "送15点经验", "送20点经验"};
    const std::vector<std::string> buttons = {"去完善", "领取", "已完成", "领取", "未完成", "已完成", "领取"};
    for (int i = 0; i < 7; ++i) {
        // Maps the flat index to a row: 0 to 2 are the basic items, 3 to 6 the daily items 0 to 3.
        // So i = 5 is section 2, item 2.
        const int section = i < 3 ? 1 : 2, item = i < 3 ? i : i - 3;
        SCOPED_TRACE(titles[i]);
        auto cell = row(page, section, item);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->titleLabel->text(), titles[i]);
        EXPECT_EQ(cell->awardLabel->text(), rewards[i]);
        EXPECT_EQ(buttonTitle(page, section, item), buttons[i]);
    }
    // A received bonus wins over an unfinished task; a done row takes no touch.
    auto done = row(page, 1, 2);
    EXPECT_FALSE(done->finishBtn->isUserInteractionEnabled());
    EXPECT_EQ(done->finishBtn->borderColor(), ui::Color::white());
    auto claim = row(page, 1, 1);
    EXPECT_EQ(claim->finishBtn->borderColor(), DefaultColor::defaultGreenColor());
    EXPECT_DOUBLE_EQ(claim->finishBtn->frame().size.width, 70);
    // The button ends 15 points from the right edge of a page 375 wide, so it starts at x = 290.
    EXPECT_DOUBLE_EQ(claim->finishBtn->frame().origin.x, 375 - 15 - 70);
    EXPECT_TRUE(driver->expectText("基本任务"));
    EXPECT_TRUE(driver->expectText("每日任务"));
    // The claim button is green where the page draws it.
    const auto probe = test::PixelProbe::ofWindow(*window);
    // A null target view means window coordinates, which the probe needs because it was taken of
    // the whole window.
    const auto frame = claim->finishBtn->convertRectToView(claim->finishBtn->bounds(), nullptr);
    // Eight points in from the left edge at half height, to land on the button's fill and not on
    // its border or title.
    const ui::Point inside{frame.origin.x + 8, frame.origin.y + frame.size.height / 2};
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt(inside), DefaultColor::defaultGreenColor()))
        << test::PixelProbe::describe(probe.colorAt(inside));
}

TEST_F(TaskPageTest, OnlyTheLevelBarShowsBeforeTheListAndRowsNeverPassAShortList)
{
    server.route("reader/get_task_list", FakeAnswer::failure("300010", "忙"));
    show(std::make_shared<ui::ViewController>());
    auto page = std::make_shared<QMTaskViewController>();
    navigation->pushViewController(page, ui::Animated::No);
    ASSERT_TRUE(waitForRequests("reader/get_task_list", 1));
    // The wait above ends when the request reaches the server. Without settling, the zero row
    // counts could be read before the failure has arrived.
    settleRequests();
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 0);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(2), 0);

    json shortList = taskPageList({{1, 0}}, {{1, 0}, {0, 0}});
    // The entry is kept as a row, so two records and this one make three. With both flags read as
    // 0 its button says unfinished.
    shortList["daily_task_list"].push_back("not a record");
    page = open(shortList);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 1);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(2), 3);
    EXPECT_EQ(buttonTitle(page, 2, 2), "未完成") << "a record that is no object reads all zero";
    json longList = taskPageList();
    // A fourth basic record adds no row: the section stops at its three known tasks.
    longList["personal_task_list"].push_back(task(109, 1, 0, json::object()));
    page = open(longList);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 3);
}

// A claim sends the task's number back: a list naming a task by a number not of its kind
// is a failed fetch, and no row that could send it shows; its bonuses and flags read by
// their kinds.
TEST_F(TaskPageTest, ATaskNumberNotOfItsKindFailsTheListAndBonusesReadByKind)
{
    show(std::make_shared<ui::ViewController>());
    // A fraction, a negative, an exponent, a hexadecimal and a boolean. A lenient reader would
    // accept some of them: "0x66" is 102, the very number this task should have.
    for (const json& type : {json(5.5), json("-102"), json("1e2"), json("0x66"), json(true)}) {
        SCOPED_TRACE(type.dump());
        json list = taskPageList();
        // One bad number among seven records is enough to leave both arrays without a value, the
        // daily one included.
        list["personal_task_list"][1]["task_type"] = type;
        server.route("reader/get_task_list", FakeAnswer::success(list));
        // Requests add up over the loop, so the wait below must count from here to catch this
        // page's own fetch.
        const size_t asked = server.requestCount("reader/get_task_list");
        auto page = std::make_shared<QMTaskViewController>();
        navigation->pushViewController(page, ui::Animated::No);
        ASSERT_TRUE(waitForRequests("reader/get_task_list", asked + 1));
        settleRequests();
        EXPECT_FALSE(page->persoalArray().has_value());
        EXPECT_FALSE(page->dailyArray().has_value());
        navigation->popViewController(ui::Animated::No);
        runUntilIdle();
    }
    struct Case {
        json item;
        std::int64_t qmb, received;
    };
    // Bonuses and flags are read more gently than the task number. "1e308", 5.5, "-3" and "yes"
    // each read as 0, and the record itself stays usable.
    const Case cases[] = {
        {task(101, 1, 1, {{"qmb", "10"}}), 10, 1},
        {task(101, 1, 0, {{"qmb", "1e308"}}), 0, 0},
        {task(101, 1, 0, {{"qmb", 5.5}}), 0, 0},
        {{{"task_type", "101"}, {"is_received_bonus", "yes"}, {"bonus", {{"qmb", "-3"}}}}, 0, 0},
    };
    for (const auto& c : cases) {
        const QMTaskModel model(c.item);
        EXPECT_EQ(model.task_type, 101) << c.item.dump();
        EXPECT_EQ(model.qmb, c.qmb) << c.item.dump();
        EXPECT_EQ(model.is_received_bonus, c.received) << c.item.dump();
    }
}

TEST_F(TaskPageTest, EachActionDoesWhatItsTaskSays)
{
    // Nothing is finished, so a tap runs the task's own action instead of claiming its bonus.
    auto page = open(taskPageList({{0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    tapButton(page, 1, 0);
    // Gives the push time to end before the top controller is read.
    passTime(1);
    EXPECT_EQ(navigation->topViewController()->className(), "TJPersonalInformationViewController");
    navigation->popViewController(ui::Animated::No);
    passTime(1);
    tapButton(page, 1, 1);
    passTime(1);
    auto bind = std::dynamic_pointer_cast<QMBindViewController>(navigation->topViewController());
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->vcType(), QMBindViewController::kBindPhone);
    navigation->popViewController(ui::Animated::No);
    passTime(1);
    // These daily tasks have no page to open, so a tap only shows the toast. Item 0, the sign-in,
    // is left out because it claims even when unfinished.
    for (int item : {1, 2, 3}) {
        test::clearToast();
        tapButton(page, 2, item);
        EXPECT_TRUE(sawToast("该任务暂未完成，请完成后回到此界面领取奖励")) << item;
    }
    EXPECT_EQ(server.requestCount("reader/get_daily_task_bonus"), 0u);
    // One event for each tap, in tap order, carrying the row's title.
    EXPECT_EQ(eventLists("mine_task"), (std::vector<std::string>{"完善个人信息", "绑定手机号", "发一条间贴", "发一条书评", "回复一条帖子"}));

    // The sign-in claims at once, without the unfinished toast.
    server.route("reader/get_daily_task_bonus", FakeAnswer::success(profileAfter()));
    test::clearToast();
    tapButton(page, 2, 0);
    ASSERT_TRUE(waitForRequests("reader/get_daily_task_bonus", 1));
    EXPECT_EQ(server.lastRequestTo("reader/get_daily_task_bonus")->field("task_type"), "201");
    EXPECT_TRUE(sawToast("已获得1张推荐票"));
    EXPECT_EQ(eventLists("mine_task").back(), "签到");
}

TEST_F(TaskPageTest, ClaimsUpdateTheReaderToastAndRedraw)
{
    server.route("reader/get_personal_task_bonus", FakeAnswer::success(profileAfter()));
    // The daily answer brings 150 points where the basic one brings 0, so only the second claim
    // can move the level bar.
    server.route("reader/get_daily_task_bonus", FakeAnswer::success(profileAfter("150")));
    // Set before the page opens, so that the bar starts from a known 0 of 2000 at level 3.
    setReader([](QMUserBase& r) {
        r.exp_lv = "3";
        r.exp_value = "0";
    });
    auto page = open();
    // A basic claim: the row turns done, the bar stays.
    tapButton(page, 1, 1);
    ASSERT_TRUE(waitForRequests("reader/get_personal_task_bonus", 1));
    EXPECT_EQ(server.lastRequestTo("reader/get_personal_task_bonus")->field("task_type"), "102");
    EXPECT_EQ(server.lastRequestTo("reader/get_personal_task_bonus")->field("login_token"), "token-1");
    EXPECT_TRUE(sawToast("已获得20青芒币"));
    // The list route still answers "not received", so this title can only come from the page
    // changing its own record after the claim.
    EXPECT_EQ(buttonTitle(page, 1, 1), "已完成");
    EXPECT_EQ(page->persoalArray()->at(1).is_received_bonus, 1);
    EXPECT_EQ(storedReader()->rest_qmb, "999");
    EXPECT_EQ(accountChanges, 1);
    EXPECT_EQ(page->rankView()->lvLabel->text(), "升级经验: 0/2000");

    // An experience claim redraws the bar from the updated record.
    test::clearToast();
    tapButton(page, 2, 2);
    ASSERT_TRUE(waitForRequests("reader/get_daily_task_bonus", 1));
    EXPECT_TRUE(sawToast("已获得15点经验"));
    EXPECT_EQ(buttonTitle(page, 2, 2), "已完成");
    EXPECT_EQ(accountChanges, 2);
    // The claimed row was scrolled into view, so the bar's row has to be brought back before its
    // text can be found on screen.
    page->tableView()->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
    EXPECT_TRUE(passTimeUntil([&] { return page->rankView()->lvLabel->text() == "升级经验: 150/2000"; }));
    EXPECT_TRUE(driver->expectText("升级经验: 150/2000"));
}

TEST_F(TaskPageTest, AFailedClaimLeavesTheRowClaimable)
{
    // Four ways to fail: a refusal with a message, a success without a reader record, a special
    // code with no message, and an HTTP error with an empty body.
    const std::vector<std::pair<const char*, FakeAnswer>> failures = {
        {"refused", FakeAnswer::failure("300010", "奖励已领取")},
        {"no reader", FakeAnswer::success(json::object())},
        {"330003", FakeAnswer::envelope("330003", "", json::object())},
        {"server error", FakeAnswer::raw("").withStatus(500)},
    };
    for (const auto& [name, answer] : failures) {
        SCOPED_TRACE(name);
        // Without this the wait for one request would be met at once by the claim of the previous
        // pass.
        server.clearRequests();
        server.route("reader/get_personal_task_bonus", answer);
        auto page = open();
        tapButton(page, 1, 0);
        ASSERT_TRUE(waitForRequests("reader/get_personal_task_bonus", 1));
        settleRequests();
        passTime(1);
        EXPECT_EQ(buttonTitle(page, 1, 0), "领取");
        // The counter is not reset between passes, so it also shows that no earlier failure posted
        // the notification.
        EXPECT_EQ(accountChanges, 0);
    }
}

// A claim whose connection closes after the server gave the bonus: sent once, and the
// task list and the reader's record read after it tell the bonus received.
TEST_F(TaskPageTest, AClaimWhoseAnswerIsLostIsToldByTheTaskList)
{
    // The app must be pointed at the proxy before the page opens, so that its requests pass
    // through it and the claim's answer can be dropped on the way back.
    test::DroppingProxy proxy(server.port());
    EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(proxy.baseURL())));
    server.route("reader/get_my_info", FakeAnswer::success(profileAfter()));
    // The list turns to received only when the claim reaches the server, so the done button below
    // proves that the page fetched the list again.
    server.route("reader/get_personal_task_bonus", [this](const test::FakeRequest&) {
        server.route("reader/get_task_list", FakeAnswer::success(taskPageList({{1, 1}, {1, 0}, {1, 0}})));
        return FakeAnswer::success(profileAfter());
    });
    auto page = open();
    proxy.dropAnswers("reader/get_personal_task_bonus");
    tapButton(page, 1, 0);
    EXPECT_TRUE(passTimeUntil([&] { return buttonTitle(page, 1, 0) == "已完成"; }));
    EXPECT_TRUE(sawToast("已获得10青芒币"));
    // Counted at the proxy, where a resend would show. The page finds out the result by reading
    // and does not claim a second time.
    EXPECT_EQ(proxy.requestCount("reader/get_personal_task_bonus"), 1u);
    // The claim's own answer never arrived, so this balance comes from the reader's record fetched
    // afterwards.
    EXPECT_EQ(storedReader()->rest_qmb, "999");
}

TEST_F(TaskPageTest, ADoubleTapClaimsOnce)
{
    struct Case {
        const char* name;
        std::string path;
        int section, item;
        json list;
    };
    // The last case has an unfinished sign-in, which reaches the claim through its action and not
    // through the claim button, and needs the same guard against a second tap.
    const std::vector<Case> cases = {
        {"basic claim", "reader/get_personal_task_bonus", 1, 2, taskPageList()},
        {"daily claim", "reader/get_daily_task_bonus", 2, 1, taskPageList()},
        {"sign-in in the action state", "reader/get_daily_task_bonus", 2, 0,
         taskPageList({{1, 0}, {1, 0}, {1, 0}}, {{0, 0}, {1, 0}, {1, 0}, {1, 0}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The half-second delay keeps the first claim unanswered while the second tap lands; with
        // an instant answer the test would prove nothing.
        server.route(c.path, FakeAnswer::failure("300010", "今天的奖励已领取").withDelay(std::chrono::milliseconds(500)));
        auto page = open(c.list);
        tapButton(page, c.section, c.item);
        tapButton(page, c.section, c.item);
        passTime(1);
        settleRequests();
        EXPECT_EQ(server.requestCount(c.path), 1u);
        // The claim ended: the row can be claimed again.
        server.route(c.path, FakeAnswer::success(profileAfter()).withDelay(std::chrono::milliseconds(500)));
        tapButton(page, c.section, c.item);
        tapButton(page, c.section, c.item);
        passTime(1);
        settleRequests();
        // The log was not cleared in between: one claim from the refused pair of taps and one from
        // this pair make two.
        EXPECT_EQ(server.requestCount(c.path), 2u);
        EXPECT_EQ(buttonTitle(page, c.section, c.item), "已完成");
    }
}

TEST_F(TaskPageTest, TheShareIsReportedOnceWhileThePageIsOpenAndNotAfter)
{
    server.route("reader/personal_task_shared", FakeAnswer::success());
    // The other basic tasks are done, and the third is unfinished, so its button offers to share.
    auto page = open(taskPageList({{1, 1}, {1, 1}, {0, 0}}));
    EXPECT_EQ(buttonTitle(page, 1, 2), "去分享");
    tapButton(page, 1, 2);
    auto confirm = alertSaying("分享至");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->message(), "微信朋友圈");
    ASSERT_TRUE(confirm->tapButtonWithTitle("取消"));
    settleRequests();
    passTime(1);
    EXPECT_TRUE(kits::WeChatShareKit::sentRequests().empty());
    EXPECT_EQ(server.requestCount("reader/personal_task_shared"), 0u);

    // Confirmed: the app link goes to the timeline; WeChat's success is reported once
    // and the list is fetched again.
    tapButton(page, 1, 2);
    ASSERT_TRUE(alertSaying("分享至")->tapButtonWithTitle("确定"));
    const size_t lists = server.requestCount("reader/get_task_list");
    // Replaced before the report is answered, so that the fetch following it finds the share task
    // finished and the button turns to claim.
    server.route("reader/get_task_list", FakeAnswer::success(taskPageList({{1, 1}, {1, 1}, {1, 0}})));
    ASSERT_TRUE(passTimeUntil([&] { return server.requestCount("reader/personal_task_shared") == 1; }));
    ASSERT_EQ(kits::WeChatShareKit::sentRequests().size(), 1u);
    EXPECT_EQ(kits::WeChatShareKit::sentRequests()[0].scene, kits::WeChatShareKit::Scene::Timeline);
    EXPECT_TRUE(passTimeUntil([&] { return server.requestCount("reader/get_task_list") > lists; }));
    EXPECT_TRUE(passTimeUntil([&] { return buttonTitle(page, 1, 2) == "领取"; }));
    // Leaves time for a second report, which would raise the count checked next.
    passTime(2);
    EXPECT_EQ(server.requestCount("reader/personal_task_shared"), 1u);

    // A closed page reports nothing.
    navigation->popViewController(ui::Animated::No);
    // The test's own pointer would keep the popped page alive, and its observer with it.
    page.reset();
    passTime(1);
    // Posted by hand, as a successful share would do, to show that nobody is left to report it.
    ns::NotificationCenter::defaultCenter().post(std::string(TJWeChatShareLogin::kShareTimelineNotification));
    settleRequests();
    EXPECT_EQ(server.requestCount("reader/personal_task_shared"), 1u);
}

TEST_F(TaskPageTest, TheLevelBarReadsTheLevelsAndNeverDividesByZero)
{
    struct Case {
        std::string level, experience;
        std::string current, next, experienceText;
        double progress;
    };
    // Progress is experience over the next level's threshold, held between 0 and 1: 150/2000 is
    // 0.075, and 900/300 is cut to 1. No threshold, or one of 0, gives a full bar even for -5.
    // Texts show the stored strings as they are, while an empty level counts as 0 and "abc" as no
    // experience.
    const std::vector<Case> cases = {
        {"3", "150", "当前等级: LV.3 秀才", "下一等级: LV.4 举人", "升级经验: 150/2000", 0.075},
        {"2", "150", "当前等级: LV.2 书生", "下一等级: LV.3 秀才", "升级经验: 150/300", 0.5},
        {"2", "900", "当前等级: LV.2 书生", "下一等级: LV.3 秀才", "升级经验: 900/300", 1.0},
        {"5", "12000", "当前等级: LV.5 进士", "下一等级: LV.6 ", "升级经验: 12000/", 1.0}, // the top level
        {"0", "7", "当前等级: LV.0 ", "下一等级: LV.1 见习书童", "升级经验: 7/0", 1.0},   // reached at 0
        {"", "-5", "当前等级: LV. ", "下一等级: LV.1 见习书童", "升级经验: -5/0", 1.0},
        {"2", "abc", "当前等级: LV.2 书生", "下一等级: LV.3 秀才", "升级经验: abc/300", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level + "/" + c.experience);
        // The page has to be opened anew after this in each pass, because the bar is filled from
        // the stored reader.
        setReader([&](QMUserBase& r) {
            r.exp_lv = c.level;
            r.exp_value = c.experience;
        });
        auto page = open();
        auto bar = page->rankView();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->currentRankLabel->text(), c.current);
        EXPECT_EQ(bar->nextRankLabel->text(), c.next);
        EXPECT_EQ(bar->lvLabel->text(), c.experienceText);
        EXPECT_NEAR(bar->progressView->progress(), c.progress, 1e-9);
    }
    constexpr std::int64_t kWidest = std::numeric_limits<std::int64_t>::max();
    EXPECT_DOUBLE_EQ(QMRankView::progressFor(-50, 100), 0.0);
    EXPECT_DOUBLE_EQ(QMRankView::progressFor(kWidest, 1), 1.0);
    // Multiplying before dividing would overflow 64 bits at this size; the result must still be
    // one half.
    EXPECT_DOUBLE_EQ(QMRankView::progressFor(kWidest / 2, kWidest), 0.5);
    // A negative threshold is treated like an absent one, as already reached.
    EXPECT_DOUBLE_EQ(QMRankView::progressFor(5, -1), 1.0);
    EXPECT_DOUBLE_EQ(QMRankView::progressFor(5, std::nullopt), 1.0);

    // Laid out as the bar asks on a phone.
    auto page = open();
    EXPECT_DOUBLE_EQ(page->rankView()->currentRankLabel->frame().origin.y, 18);
    EXPECT_DOUBLE_EQ(page->rankView()->progressView->frame().origin.y, 65);
    EXPECT_DOUBLE_EQ(page->rankView()->progressView->frame().size.height, 3);
    EXPECT_DOUBLE_EQ(page->rankView()->frame().size.width, 375);
    // The bar's lowest checked part ends at 65 + 3 = 68, inside this row height.
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*page->tableView(), {0, 0}), 100);
}

} // namespace
