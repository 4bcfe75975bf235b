// The paragraph comment list's rows of the bad-answer table: each kind of bad answer
// to the list request (the time-out among them), on the first page (the screen tells the failure and closes,
// or, for an answer the client takes as a success, shows the paragraph without
// comments) and on a later page (the rows stay; the same page is asked again, or,
// for an answer taken as a success, the list ends as at an empty page). The
// screen never crashes and nothing stored changes.
#include "tests/reader/comments/PostBarFixture.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace postbartest {
namespace {

// Kinds the client hands on as a success: the data is what the screen must cope with.
bool takenAsSuccess(const test::BadAnswer& kind)
{
    return std::string(kind.name) == "noData" || std::string(kind.name) == "wrongTypes";
}

class ShowPostBarBadAnswerTest : public PostBarFixture, public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    ShowPostBarBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    }

    // The list's sound answer to `request`: pages of ten out of 25 comments.
    static json soundList(const test::FakeRequest& request)
    {
        static const std::vector<json> all = comments(25);
        const size_t page = static_cast<size_t>(std::atoi(request.field("page").c_str()));
        json list = json::array();
        for (size_t i = page * 10; i < all.size() && i < page * 10 + 10; ++i) list.push_back(all[i]);
        return {{"chapter_info", {{"chapter_id", "10010100001"}, {"book_id", "101"}, {"chapter_title", "第一章 春眠"}}},
                {"paragraph_content", kShortParagraph},
                {"paragraph_tsukkomi_amount", 25},
                {"tsukkomi_list", list}};
    }

    // Every later request of the list answered with this kind.
    void spoilList()
    {
        server.route(ShowPostBarViewController::kListPath, [kind = GetParam()](const test::FakeRequest& request) {
            return kind.make(soundList(request));
        });
    }
    void serveList()
    {
        server.route(ShowPostBarViewController::kListPath,
                     [](const test::FakeRequest& request) { return test::FakeAnswer::success(soundList(request)); });
    }
};

// The control row: the sound answer of the same request fills the list, so the rows
// below show what a bad one leaves undone.
TEST_F(ShowPostBarBadAnswerTest, ASoundFirstPageShowsTheComments)
{
    serveList();
    open();
    EXPECT_EQ(rowCount(), 11);
    EXPECT_TRUE(driver->expectText("共25条间贴"));
    EXPECT_EQ(screen->refreshFooter()->state(), ui::RefreshState::Idle);
}

TEST_P(ShowPostBarBadAnswerTest, AFirstPageClosesTheScreenOrShowsTheParagraphAlone)
{
    spoilList();
    const test::StoredState before = test::storedState();
    open(false);
    ASSERT_TRUE(settle([&] { return server.requestCount(ShowPostBarViewController::kListPath) == 1; }));
    ASSERT_TRUE(settleRequests());
    advance(1);
    if (takenAsSuccess(GetParam())) {
        EXPECT_EQ(navigation->topViewController(), screen);
        EXPECT_EQ(rowCount(), 1) << "the paragraph row only";
        EXPECT_TRUE(driver->expectText("共0条间贴"));
    } else {
        EXPECT_TRUE(onScreen(ShowPostBarViewController::kLoadFailedToast));
        advance(1);
        EXPECT_EQ(navigation->topViewController(), host);
    }
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

TEST_P(ShowPostBarBadAnswerTest, ALaterPageKeepsTheRowsAndIsAskedAgain)
{
    serveList();
    open();
    ASSERT_EQ(rowCount(), 11);
    spoilList();
    const test::StoredState before = test::storedState();
    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return server.requestCount(ShowPostBarViewController::kListPath) == 2; }));
    ASSERT_TRUE(settleRequests());
    advance(1);
    EXPECT_EQ(navigation->topViewController(), screen) << "a later page never closes the screen";
    EXPECT_FALSE(screen->refreshFooter()->isRefreshing());
    EXPECT_EQ(rowCount(), 11);
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
    if (takenAsSuccess(GetParam())) {
        // A page without comments ends the list, as an empty page does.
        EXPECT_EQ(screen->refreshFooter()->state(), ui::RefreshState::NoMoreData);
        return;
    }

    // A sound page afterwards: the page that failed is asked again, none is skipped.
    serveList();
    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return rowCount() == 21; }));
    EXPECT_EQ(server.requestsTo(ShowPostBarViewController::kListPath).back().field("page"), "1");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShowPostBarBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace postbartest
