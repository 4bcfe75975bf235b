// The message centre's rows of the bad-answer table: each kind of bad answer to the
// message list, through the real screen. The stored messages stay in view, the header
// stops spinning, and nothing stored changes: no message, no newest id.
#include "community/QMMessageCenterViewController.h"
#include "core/QMConfig.h"
#include "core/TJCacheFlag.h"
#include "core/dal/QMMessageDAL.h"
#include "platform/foundation/Sandbox.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
constexpr const char* kMessageCenterListPath = QMMessageCenterViewController::kMessageListPath;

json item(std::int64_t id)
{
    return {{"message_id", id},
            {"message_type", "2"},
            {"message_content", "消息" + std::to_string(id)},
            {"sendtime", "2016-01-01 10:00:00"},
            {"from_reader_info", {{"reader_id", "90001"}, {"reader_name", "读者"}, {"gender", "1"}, {"vip_lv", "0"}}}};
}

class MessageCenterBadAnswerTest : public test::CommunityServerFixture,
                                   public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    MessageCenterBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        for (std::int64_t id = 1; id <= 3; ++id) {
            QMMessageListModel message(item(id));
            message.modelId = id;
            QMMessageDAL::updateTableWith(message);
        }
        TJCacheFlag::tj_cacheInteger(3, TJCacheFlag::kMaxMessageLastId);
        // Opening the centre clears the new-message flag; that is no part of the answer.
        TJCacheFlag::tj_cacheBool(false, TJCacheFlag::kHaveNewMessage);
    }

    // Opens the centre and waits until the pull-down it starts has ended.
    std::shared_ptr<QMMessageCenterViewController> openAndRefresh()
    {
        auto screen = QMMessageCenterViewController::create();
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        EXPECT_TRUE(runUntil([&] { return screen->hasShownStoredMessages() && server.requestCount(kMessageCenterListPath) == 1; }));
        EXPECT_TRUE(settleRequests());
        screen->header()->beginRefreshing();
        EXPECT_TRUE(runUntil([&] { return server.requestCount(kMessageCenterListPath) == 2; }));
        EXPECT_TRUE(settleRequests());
        runUntilIdle();
        return screen;
    }

    static json soundData() { return {{"message_list", {item(5), item(4)}}}; }
};

// The control row: the sound answer is taken, so the rows below show what a bad one
// leaves undone.
TEST_F(MessageCenterBadAnswerTest, ASoundAnswerIsStored)
{
    server.route(kMessageCenterListPath, [](const test::FakeRequest& request) {
        return test::FakeAnswer::success(request.field("last_message_id") == "3" ? soundData()
                                                                               : json{{"message_list", json::array()}});
    });
    const test::StoredState before = test::storedState();
    auto screen = openAndRefresh();
    EXPECT_EQ(screen->dateArray().size(), 5u);
    EXPECT_FALSE(before == test::storedState());
}

TEST_P(MessageCenterBadAnswerTest, KeepsTheStoredMessagesInViewAndUnchanged)
{
    const test::FakeAnswer sound = test::FakeAnswer::success(soundData());
    server.route(kMessageCenterListPath, [sound, kind = GetParam()](const test::FakeRequest&) { return test::spoiled(sound, kind); });
    const test::StoredState before = test::storedState();
    auto screen = openAndRefresh();
    EXPECT_EQ(screen->dateArray().size(), 3u);
    EXPECT_FALSE(screen->header()->isRefreshing());
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessageCenterBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
