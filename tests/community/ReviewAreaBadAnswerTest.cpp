// The review area's rows of the bad-answer table: each kind of bad answer to a review's
// or a post's comment list pulled again, and to the next page of a comment's replies,
// through the real screens. The comments and replies shown stay, the list is not taken
// as ended, a page that came to nothing is asked again, and nothing stored changes.
#include "community/QMBBSComment.h"
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMComment.h"
#include "community/QMCommentReplyViewController.h"
#include "core/QMConfig.h"
#include "platform/foundation/Sandbox.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using test::FakeAnswer;
using Detail = QMBookCommentDetailViewController;

json reviewBadReader(const std::string& id)
{
    return {{"reader_id", id}, {"reader_name", "读者" + id}, {"gender", "1"}};
}

json reviewBadReply(const std::string& id)
{
    return {{"reply_id", id}, {"reply_content", "回复" + id}, {"ctime", "2026-01-01 10:00:00"},
            {"reader_info", reviewBadReader("5" + id)}, {"old_reader_info", reviewBadReader("888")}};
}

// `count` replies from `first` on.
json reviewBadReplies(int first, int count)
{
    json list = json::array();
    for (int i = first; i < first + count; ++i) list.push_back(reviewBadReply("40" + std::to_string(i)));
    return list;
}

// A page of `count` comments of a review (or a post), each with one reply, under the
// review's (or post's) own record.
json reviewBadCommentPage(bool bbs, int count)
{
    const char* replyKey = bbs ? QMBBSComment::kReplyListKey : QMComment::kReplyListKey;
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"comment_id", "30" + std::to_string(i)}, {"comment_content", "评论" + std::to_string(i)},
                        {"ctime", "2026-01-01 09:00:00"}, {"reader_info", reviewBadReader("6" + std::to_string(i))},
                        {replyKey, reviewBadReplies(i * 10, 1)}});
    json header = {{"like_amount", "3"}, {"unlike_amount", "1"}, {"comment_amount", "7"}, {"is_like", "0"},
                   {"is_unlike", "0"},   {"ctime", "2026-01-01 08:00:00"}, {"reader_info", reviewBadReader("777")}};
    if (bbs) {
        header.update({{"bbs_id", "801"}, {"bbs_title", "帖子标题"}, {"bbs_content", "正文"}});
        return {{"bbs_info", header}, {"bbs_comment_list", list}};
    }
    header.update({{"review_id", "601"}, {"review_content", "正文"}});
    return {{"review_info", header}, {"review_comment_list", list}};
}

class ReviewAreaBadAnswerTest : public test::CommunityServerFixture,
                                public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    ReviewAreaBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    }

    // The review's (or post's) detail showing three comments, pulled once more for an
    // answer of `second`.
    std::shared_ptr<Detail> openAndPull(bool bbs, const FakeAnswer& second)
    {
        const char* path = (bbs ? Detail::kBBSPaths : Detail::kReviewPaths).list;
        server.routeSequence(path, {FakeAnswer::success(reviewBadCommentPage(bbs, 3)), second});
        auto screen = Detail::create();
        screen->setIsBBS(bbs);
        if (bbs)
            screen->setBbs_id("801");
        else
            screen->setReview_id("601");
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        EXPECT_TRUE(runUntil([&] { return screen->commentCount() == 3; }));
        EXPECT_TRUE(settleRequests());
        screen->header()->beginRefreshing();
        EXPECT_TRUE(runUntil([&] { return server.requestCount(path) == 2; }));
        EXPECT_TRUE(settleRequests());
        runUntilIdle();
        return screen;
    }

    // A comment's replies showing a first page of ten, its next page answered by `second`
    // and then, asked again, by a sound page of three.
    std::shared_ptr<QMCommentReplyViewController> openAndLoadMore(const FakeAnswer& second)
    {
        const char* key = QMComment::kReplyListKey;
        server.routeSequence(QMCommentReplyViewController::kReviewListPath,
                             {FakeAnswer::success({{key, reviewBadReplies(0, 10)}}), second,
                              FakeAnswer::success({{key, reviewBadReplies(10, 3)}})});
        auto screen = QMCommentReplyViewController::create();
        screen->setComment(QMComment::commentWithReplies(
            {{"comment_id", "301"}, {"comment_content", "评论"}, {"reader_info", reviewBadReader("91")}, {key, json::array()}}));
        screen->setIsBBS(false);
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        EXPECT_TRUE(runUntil([&] { return screen->replyArray().size() == 10; }));
        EXPECT_TRUE(settleRequests());
        for (std::size_t asked = 2; asked <= 3; ++asked) {
            screen->footer()->beginRefreshing();
            EXPECT_TRUE(runUntil([&] { return server.requestCount(QMCommentReplyViewController::kReviewListPath) == asked; }));
            EXPECT_TRUE(settleRequests());
            runUntilIdle();
        }
        return screen;
    }

    std::vector<std::string> pagesAsked(const char* path) const
    {
        std::vector<std::string> pages;
        for (const auto& request : server.requestsTo(path)) pages.push_back(request.field("page"));
        return pages;
    }
};

// The control row: sound answers replace the comments and add the next replies.
TEST_F(ReviewAreaBadAnswerTest, SoundAnswersReplaceTheCommentsAndAddTheReplies)
{
    for (const bool bbs : {false, true}) {
        SCOPED_TRACE(bbs ? "post" : "review");
        auto screen = openAndPull(bbs, FakeAnswer::success(reviewBadCommentPage(bbs, 2)));
        EXPECT_EQ(screen->commentCount(), 2u);
        EXPECT_FALSE(screen->header()->isRefreshing());
        navigation->popViewController(ui::Animated::No);
    }
    auto replies = openAndLoadMore(FakeAnswer::success({{QMComment::kReplyListKey, reviewBadReplies(10, 10)}}));
    EXPECT_EQ(replies->replyArray().size(), 23u);
}

TEST_P(ReviewAreaBadAnswerTest, TheCommentsShownStayAndNothingStoredChanges)
{
    for (const bool bbs : {false, true}) {
        SCOPED_TRACE(bbs ? "post" : "review");
        const test::StoredState before = test::storedState();
        auto screen = openAndPull(bbs, GetParam().make(reviewBadCommentPage(bbs, 2)));
        window->layoutIfNeeded();
        EXPECT_EQ(screen->commentCount(), 3u) << "a bad answer is no empty list";
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 3);
        EXPECT_TRUE(screen->allowRefresh()) << "a bad answer is not the list's end";
        EXPECT_FALSE(screen->header()->isRefreshing());
        const test::StoredState after = test::storedState();
        EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
        navigation->popViewController(ui::Animated::No);
    }
}

TEST_P(ReviewAreaBadAnswerTest, TheRepliesShownStayAndTheirNextPageIsAskedAgain)
{
    auto screen = openAndLoadMore(GetParam().make({{QMComment::kReplyListKey, reviewBadReplies(10, 10)}}));
    EXPECT_EQ(pagesAsked(QMCommentReplyViewController::kReviewListPath), (std::vector<std::string>{"0", "1", "1"}));
    EXPECT_EQ(screen->replyArray().size(), 13u);
    EXPECT_FALSE(screen->footer()->isRefreshing());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReviewAreaBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
