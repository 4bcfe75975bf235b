// The bad-answer table's rows of the profile and task screens: each kind of bad answer
// to the task list, a claim, a binding and a profile change. The rows shown stay, a
// claim stays claimable, and nothing stored changes.
#include "account/QMReaderGenderViewController.h"
#include "account/QMTaskViewController.h"
#include "account/TJPersonalInformationViewController.h"
#include "account/TJPreferencesController.h"
#include "tests/account/ProfileFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using nlohmann::json;

// Three personal tasks and four daily ones, all finished and not yet paid out. The two lengths
// differ, so the later row counts of 3 and 4 also show that each list stays in its own section.
json taskList()
{
    json personal = json::array(), daily = json::array();
    for (int i = 0; i < 3; ++i)
        personal.push_back({{"task_type", 101 + i}, {"is_finished", "1"}, {"is_received_bonus", "0"}, {"bonus", {{"qmb", "10"}}}});
    for (int i = 0; i < 4; ++i)
        daily.push_back({{"task_type", 201 + i}, {"is_finished", "1"}, {"is_received_bonus", "0"}, {"bonus", {{"exp", "5"}}}});
    return {{"personal_task_list", personal}, {"daily_task_list", daily}};
}

class ProfileBadAnswerTest : public profiletest::ProfileFixture, public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    ProfileBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes.
        writeConfig("max_answer_bytes = 65536\n");
    }
    // The first answer of `path` is sound, every later one spoiled.
    void soundThenSpoiled(const std::string& path, const json& data)
    {
        // The handler outlives this call, so it holds the counter through a shared pointer. The
        // post-increment hands back the old value: the first request reads 0 and gets the sound
        // answer, the second reads 1 and gets the spoiled one, as do all after it.
        auto calls = std::make_shared<std::atomic<int>>(0);
        server.route(path, [calls, data, kind = GetParam()](const test::FakeRequest&) {
            const auto sound = test::FakeAnswer::success(data);
            return (*calls)++ == 0 ? sound : test::spoiled(sound, kind);
        });
    }
    void spoiledAlways(const std::string& path, const json& data)
    {
        server.route(path, [data, kind = GetParam()](const test::FakeRequest&) {
            return test::spoiled(test::FakeAnswer::success(data), kind);
        });
    }
    template <class Screen>
    std::shared_ptr<Screen> push()
    {
        // The first push of a test builds the navigation on a plain root screen. Later pushes
        // stack on the screens already open, so a test may walk through several editors in one
        // navigation.
        if (!navigation) show(std::make_shared<ui::ViewController>());
        auto screen = std::make_shared<Screen>();
        navigation->pushViewController(screen, ui::Animated::No);
        runUntilIdle();
        return screen;
    }
    // Run before asserting that nothing changed: it lets requests finish and then time pass, so
    // that a late store or a late pop would have happened by then.
    void settle()
    {
        settleRequests();
        passTime(1);
    }
};

TEST_P(ProfileBadAnswerTest, TheTaskListKeepsItsRowsAndAClaimStoresNothing)
{
    soundThenSpoiled("reader/get_task_list", taskList());
    auto page = push<QMTaskViewController>();
    ASSERT_TRUE(passTimeUntil([&] { return page->dailyArray().has_value(); }));
    spoiledAlways("reader/get_personal_task_bonus", {{"reader_info", {{"account", "reader-1"}, {"exp_value", "50"}}}});
    // Taken after the sound list has loaded, so whatever that load stored belongs to both
    // snapshots and only the spoiled answers can make a difference.
    const test::StoredState before = test::storedState();
    // This is the second request for the list, hence the first spoiled one. The rows counted below
    // can only come from the earlier sound answer.
    page->getTaskFromServer();
    // Section 1, row 0 is the first personal task, the one read back below as element 0 of
    // `persoalArray()`.
    page->receivePersonalTaskAwardAtIndexPath({1, 0});
    ASSERT_TRUE(waitForRequests("reader/get_personal_task_bonus", 1));
    settle();
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 3);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(2), 4);
    EXPECT_EQ(page->persoalArray()->at(0).btnType(), 1) << "still claimable";
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

TEST_P(ProfileBadAnswerTest, ABindingStoresNothing)
{
    // The number form of a sound answer: its wrong-typed twin is a text ("x") that reads false.
    spoiledAlways("reader/oauth_bind", {{"is_success", 1}});
    // Set before the permission call, so that the login succeeds and the flow goes on to the bind
    // request. Waiting for that request shows that the bad answer was really met, not that the
    // flow stopped early.
    kits::QQKit::setLoginAnswer(kits::QQKit::LoginAnswer::Granted, "qq-open-1");
    auto screen = push<TJPersonalInformationViewController>();
    const test::StoredState before = test::storedState();
    screen->receivePermissionsOpenId(TJPersonalInformationViewController::kPlatformQQ, true);
    ASSERT_TRUE(waitForRequests("reader/oauth_bind", 1));
    settle();
    // An unset value and an empty one both count as not bound here.
    EXPECT_EQ(QMUserBase::shareInstance()->is_bind_qq.value_or(""), "");
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

TEST_P(ProfileBadAnswerTest, AProfileChangeStoresNothing)
{
    // One route serves all three screens, so the data holds the gender, the preferences and the
    // picture addresses together. Gender "2" and preference "3" differ from the reader's "1" and
    // "1", so a value wrongly taken would show at the end.
    const json sound = {{"reader_info",
                         {{"reader_name", "新名字"}, {"gender", "2"}, {"category_prefer", {"3"}}, {"avatar_url", "a"}, {"avatar_thumb_url", "t"}}}};
    spoiledAlways("reader/mod_my_info", sound);
    setReader([](QMUserBase& r) { r.category_prefer = "1"; });
    const test::StoredState before = test::storedState();
    // The nickname reads nothing of the answer: any success is its change made
    // (ProfileEditorsTest.ANicknameAnsweredSuccessIsTakenWhateverItsDataHolds).

    auto gender = push<QMReaderGenderViewController>();
    // Row 1 is the gender the reader does not have. The reader's own row would send nothing and
    // the wait below would fail.
    gender->didSelectRowAtIndexPath(*gender->tableView(), {0, 1});
    ASSERT_TRUE(waitForRequests("reader/mod_my_info", 1));
    settle();
    EXPECT_EQ(navigation->topViewController(), gender);

    auto preferences = push<TJPreferencesController>();
    // The choice is left as it was, yet confirming still sends it. The request counts run on
    // through the test (1, 2, 3), as nothing clears them between screens.
    preferences->rightBtnClicked();
    ASSERT_TRUE(waitForRequests("reader/mod_my_info", 2));
    settle();
    EXPECT_EQ(navigation->topViewController(), preferences);

    auto information = push<TJPersonalInformationViewController>();
    auto picker = std::make_shared<ui::ImagePickerController>();
    // Calls the picker's callback directly with a small plain picture, which leads to the third
    // change request.
    information->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, {ui::Image::solidColor(ui::Color::white(), {60, 60}), nullptr});
    ASSERT_TRUE(waitForRequests("reader/mod_my_info", 3));
    settle();
    EXPECT_FALSE(information->loadingView()->superview()) << "the panel stopped";

    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
    EXPECT_EQ(QMUserBase::shareInstance()->gender, "1");
    EXPECT_EQ(QMUserBase::shareInstance()->category_prefer, "1");
}

// Makes one run of each test for every kind of bad answer, named after the kind. The test library
// needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ProfileBadAnswerTest, ::testing::ValuesIn(test::badAnswers()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
