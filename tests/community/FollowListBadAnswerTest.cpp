// The follow list's rows of the bad-answer table: each kind of bad answer to a pull of
// the readers followed, through the real screen over a first page it already shows. The
// rows stay, no "nobody" text, the header stops spinning, and nothing stored changes.
#include "community/QMAttentionViewController.h"
#include "core/QMConfig.h"
#include "platform/foundation/Sandbox.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
constexpr const char* kListPath = QMAttentionViewController::kFollowingListPath;

json page(int count)
{
    json list = json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back({{"reader_info", {{"reader_id", std::to_string(90000 + i)}, {"reader_name", "读者"}}}});
    return {{"reader_list", list}};
}

class FollowListBadAnswerTest : public test::CommunityServerFixture,
                                public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    FollowListBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    }

    // The list showing three readers, pulled once more for an answer of `second`.
    std::shared_ptr<QMAttentionViewController> openAndPull(const test::FakeAnswer& second)
    {
        server.routeSequence(kListPath, {test::FakeAnswer::success(page(3)), second});
        auto screen = QMAttentionViewController::create();
        screen->setTypes(QMAttentionViewCell::kFollowing);
        screen->setNavTitle(QMAttentionViewController::kFollowingTitle);
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        EXPECT_TRUE(runUntil([&] { return screen->tableView()->numberOfRowsInSection(0) == 3; }));
        EXPECT_TRUE(settleRequests());
        screen->header()->beginRefreshing();
        EXPECT_TRUE(runUntil([&] { return server.requestCount(kListPath) == 2; }));
        EXPECT_TRUE(settleRequests());
        runUntilIdle();
        return screen;
    }

    bool nobodyShown(QMAttentionViewController& screen)
    {
        return screen.noneRecordLabel()->superview() == screen.view();
    }
};

// The control row: a sound answer replaces the rows.
TEST_F(FollowListBadAnswerTest, ASoundAnswerReplacesTheRows)
{
    auto screen = openAndPull(test::FakeAnswer::success(page(2)));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(screen->header()->isRefreshing());
}

TEST_P(FollowListBadAnswerTest, KeepsTheRowsInViewAndNothingStoredChanges)
{
    const test::StoredState before = test::storedState();
    auto screen = openAndPull(GetParam().make(page(2)));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_FALSE(nobodyShown(*screen)) << "a bad answer is no empty list";
    EXPECT_FALSE(screen->header()->isRefreshing());
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FollowListBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
