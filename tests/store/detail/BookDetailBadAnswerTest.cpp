// A book's page's rows of the bad-answer table: each kind of bad answer to the book's
// own answer, its fans ranking pulled again and its share record, through the real
// screens. The book's page offers the retry and opens nothing, the ranking keeps the
// fans it shows, the share panel stays shut with its spinner stopped, and nothing
// stored changes.
#include "core/QMConfig.h"
#include "frame/share/TJShareView.h"
#include "platform/foundation/Sandbox.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/detail/TJFansRankViewController.h"
#include "tests/support/BadAnswers.h"
#include "tests/support/LibraryScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using test::FakeAnswer;

constexpr const char* kDetailBadInfoPath = "book/get_info_by_id";
constexpr const char* kDetailBadFansPath = "book/get_book_fans_list";

json detailBadBookAnswer()
{
    return {{"book_info",
             {{"book_id", "101"}, {"book_name", "测试之书"}, {"author_name", "佚名"}, {"chapter_amount", "6"},
              {"total_word_count", "9000"}, {"up_status", "0"}, {"description", "简介"}}},
            {"is_inshelf", "0"}};
}

// `count` fans named after `tag`, from the richest down.
json detailBadFans(int count, const std::string& tag)
{
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"reader_info", {{"reader_id", std::to_string(700 + i)}, {"reader_name", tag + std::to_string(i)},
                                         {"gender", "1"}}},
                        {"book_total_qmb", std::to_string(1000 - i)}});
    return {{"reader_list", list}, {"total_num", std::to_string(count)}};
}

class BookDetailBadAnswerTest : public test::LibraryScreenFixture,
                                public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    BookDetailBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    }

    std::shared_ptr<QMBookDetailViewController> openDetail()
    {
        showRoot();
        auto detail = std::make_shared<QMBookDetailViewController>();
        detail->setBookID("101");
        navigation->pushViewController(detail, ui::Animated::No);
        EXPECT_TRUE(runUntil([&] { return server.requestCount(kDetailBadInfoPath) == 1; }));
        EXPECT_TRUE(settleRequests());
        runUntilIdle();
        return detail;
    }

    // The fans ranking showing twelve fans, pulled once more for `second`.
    std::shared_ptr<TJFansRankViewController> pullFans(const FakeAnswer& second)
    {
        server.clearRequests();
        server.routeSequence(kDetailBadFansPath, {FakeAnswer::success(detailBadFans(12, "旧")), second});
        showRoot();
        auto ranking = std::make_shared<TJFansRankViewController>();
        ranking->setBook_id("101");
        navigation->pushViewController(ranking, ui::Animated::No);
        EXPECT_TRUE(runUntil([&] { return ranking->dataArray().size() == 12; }));
        EXPECT_TRUE(settleRequests());
        ranking->header()->beginRefreshing();
        EXPECT_TRUE(runUntil([&] { return server.requestCount(kDetailBadFansPath) == 2; }));
        EXPECT_TRUE(settleRequests());
        runUntilIdle();
        return ranking;
    }

    static bool sharePanelShown() { return TJShareView::shareInstance()->isShown(); }
};

// The control rows: sound answers show the book, the new fans and the share panel, so
// the rows below show what a bad answer leaves undone.
TEST_F(BookDetailBadAnswerTest, SoundAnswersShowTheBookTheFansAndTheSharePanel)
{
    server.route(kDetailBadInfoPath, FakeAnswer::success(detailBadBookAnswer()));
    server.route(kDetailBadFansPath, FakeAnswer::success(detailBadFans(2, "粉")));
    server.route(QMBookDetailViewController::kShareInfoPath,
                 FakeAnswer::success({{"book_name", "测试之书"}, {"author_name", "佚名"}, {"description", "简介"},
                                      {"share_url", "https://share.example/101"}}));
    auto detail = openDetail();
    ASSERT_TRUE(detail->book());
    EXPECT_FALSE(failedPanelShown());
    ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kShareButtonName).ok);
    EXPECT_TRUE(passTimeUntil(sharePanelShown, 5));
    TJShareView::shareInstance()->removeShareView();
    navigation->popToRootViewController(ui::Animated::No);

    auto ranking = pullFans(FakeAnswer::success(detailBadFans(3, "新")));
    EXPECT_EQ(ranking->dataArray().size(), 3u);
    EXPECT_FALSE(ranking->header()->isRefreshing());
}

TEST_P(BookDetailBadAnswerTest, TheBookPageOffersTheRetryAndNothingStoredChanges)
{
    server.route(kDetailBadInfoPath, GetParam().make(detailBadBookAnswer()));
    server.route(kDetailBadFansPath, FakeAnswer::success(detailBadFans(2, "粉")));
    const test::StoredState before = test::storedState();
    auto detail = openDetail();
    EXPECT_FALSE(detail->book());
    EXPECT_FALSE(detail->tableView()) << "no rows for a book not known";
    EXPECT_TRUE(runUntil([&] { return failedPanelShown() && !loadingShown(); }));
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

TEST_P(BookDetailBadAnswerTest, TheFansRankingKeepsTheFansItShows)
{
    auto ranking = pullFans(GetParam().make(detailBadFans(3, "新")));
    window->layoutIfNeeded();
    ASSERT_EQ(ranking->dataArray().size(), 12u) << "a bad answer is no empty ranking";
    EXPECT_TRUE(driver->findByText("旧0"));
    EXPECT_FALSE(ranking->header()->isRefreshing());
}

TEST_P(BookDetailBadAnswerTest, TheSharePanelStaysShutAndItsSpinnerStops)
{
    server.route(kDetailBadInfoPath, FakeAnswer::success(detailBadBookAnswer()));
    server.route(kDetailBadFansPath, FakeAnswer::success(detailBadFans(2, "粉")));
    server.route(QMBookDetailViewController::kShareInfoPath,
                 GetParam().make({{"book_name", "测试之书"}, {"author_name", "佚名"}, {"description", "简介"},
                                  {"share_url", "https://share.example/101"}}));
    auto detail = openDetail();
    ASSERT_TRUE(detail->book());
    ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kShareButtonName).ok);
    EXPECT_TRUE(runUntil([&] { return server.requestCount(QMBookDetailViewController::kShareInfoPath) == 1; }));
    EXPECT_TRUE(settleRequests());
    runUntilIdle();
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(sharePanelShown());
    EXPECT_FALSE(detail->shareInfo());
}

INSTANTIATE_TEST_SUITE_P(Kinds, BookDetailBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
