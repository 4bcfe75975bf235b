// The personal centre's rows of the bad-answer table: each kind of bad answer to the
// record fetch, the version check and a gift code changes nothing stored, keeps the
// reader record in memory, and the screen goes on.
#include "account/centre/QMPersonalViewController.h"
#include "core/TJCacheFlag.h"
#include "core/app/QMNotificationNames.h"
#include "frame/kit/QMInputView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "tests/account/centre/PersonalCentreFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

using test::FakeAnswer;

namespace {

class PersonalCentreBadAnswerTest : public centretest::PersonalCentreFixture,
                                    public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    PersonalCentreBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        TJUserDefaults::shareInstance().tj_setBool(true, TJUserDefaults::kFirstINTask);
    }

    std::shared_ptr<QMPersonalViewController> open()
    {
        auto screen = std::make_shared<QMPersonalViewController>();
        host(screen);
        EXPECT_TRUE(settleRequests());
        runUntilIdle();
        return screen;
    }
};

TEST_P(PersonalCentreBadAnswerTest, ChangesNothingStoredAndKeepsTheRecord)
{
    open();
    const auto reader = QMUserBase::shareInstance();
    ASSERT_EQ(reader->rest_qmb.value_or(""), "200");
    const test::StoredState before = test::storedState();

    nlohmann::json gift = centretest::profile({{"prop_info", {{"rest_qmb", "999"}}}});
    gift["gift_info"] = {{"user_bonus_qmb", "799"}, {"user_bonus_yp", "0"}, {"user_bonus_recommend", "0"}};
    server.route("reader/get_my_info", GetParam().make(centretest::profile({{"reader_info", {{"reader_name", "改名"}}}})));
    server.route("setting/get_version", GetParam().make({{"ios_version", "9.9"}}));
    server.route("reader/use_gift_code", GetParam().make(gift));

    auto screen = open();
    ns::NotificationCenter::defaultCenter().post(std::string(kAccountHaveChangedNotification));
    ASSERT_TRUE(settleRequests());
    screen->clickReceiveGift();
    ASSERT_TRUE(driver->type("CODE"));
    ASSERT_TRUE(driver->tap("确认"));
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("reader/use_gift_code") == 1; }, 5));
    ASSERT_TRUE(settleRequests());
    window->layoutIfNeeded();

    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
    EXPECT_EQ(reader->account.value_or(""), "reader1");
    EXPECT_EQ(reader->reader_name.value_or(""), "青芒读者");
    EXPECT_NE(reader->rest_qmb.value_or(""), "999");
    // The screen goes on with its menu.
    EXPECT_GE(screen->tableView()->numberOfRowsInSection(1), 5);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PersonalCentreBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
