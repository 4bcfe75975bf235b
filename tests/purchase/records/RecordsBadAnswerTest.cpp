// The recharge records' rows of the bad-answer table: each kind of bad answer to a pull
// of the records, through the real screen over a list it already shows. The rows stay,
// the empty text stays hidden, the header stops spinning, and nothing stored changes.
#include "core/QMConfig.h"
#include "platform/foundation/Sandbox.h"
#include "purchase/records/QMRecordTableViewCell.h"
#include "purchase/records/QMRecordViewController.h"
#include "tests/purchase/PurchaseFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
constexpr const char* kRecordsPath = "recharge/get_recharge_record_list";

json records(int count)
{
    json items = json::array();
    for (int i = 1; i <= count; ++i)
        items.push_back({{"recharge_id", std::to_string(i)}, {"qmb", std::to_string(100 * i)}, {"recharge_type", "1"}});
    return {{"recharge_record_list", items}};
}

class RecordsBadAnswerTest : public purchasetest::PurchaseFixture,
                             public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    RecordsBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    }

    // The records screen showing two records, pulled once more for an answer of `second`.
    std::shared_ptr<QMRecordViewController> openAndPull(const test::FakeAnswer& second)
    {
        server.routeSequence(kRecordsPath, {test::FakeAnswer::success(records(2)), second});
        show(std::make_shared<SubBaseViewController>());
        auto screen = std::make_shared<QMRecordViewController>();
        navigation->pushViewController(screen, ui::Animated::No);
        EXPECT_TRUE(runUntil([&] { return screen->dataArray.size() == 2; }));
        EXPECT_TRUE(settleRequests());
        screen->refreshHeader()->beginRefreshing();
        EXPECT_TRUE(runUntil([&] { return server.requestCount(kRecordsPath) == 2; }));
        EXPECT_TRUE(settleRequests());
        runUntilIdle();
        return screen;
    }
};

// The control row: a sound answer replaces the rows, so the rows below show what a bad
// one leaves undone.
TEST_F(RecordsBadAnswerTest, ASoundAnswerReplacesTheRows)
{
    auto screen = openAndPull(test::FakeAnswer::success(records(3)));
    EXPECT_EQ(screen->dataArray.size(), 3u);
    EXPECT_FALSE(screen->refreshHeader()->isRefreshing());
}

TEST_P(RecordsBadAnswerTest, KeepsTheRowsInViewAndNothingStoredChanges)
{
    const test::StoredState before = test::storedState();
    auto screen = openAndPull(GetParam().make(records(3)));
    window->layoutIfNeeded();
    EXPECT_EQ(screen->dataArray.size(), 2u);
    EXPECT_EQ(driver->findAllByClass<QMRecordTableViewCell>().size(), 2u);
    EXPECT_TRUE(screen->noRecordView->isHidden()) << "a bad answer is no empty list";
    EXPECT_FALSE(screen->refreshHeader()->isRefreshing());
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordsBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
