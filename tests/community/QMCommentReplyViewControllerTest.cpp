// "全部回复" against the fake book server: the comment with its replies, the end of the
// list after a short page (no request, "没有更多数据"), exactly ten replies, a failed
// page asked again, replies to the comment and to a reply ("old_reader_id"), the box
// capped at twice the screen height, the posting gate, and both kinds of comment.
#include "community/QMBBSComment.h"
#include "community/QMComment.h"
#include "community/QMCommentReplyViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "core/net/QMStateChange.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMPersonalView.h"
#include "frame/comment/QMPostingGate.h"
#include "tests/community/CommunityServerFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using nlohmann::json;
constexpr double kReplyScreenWidth = 375;
// Height the layout checks are computed from: the box cap is 2 * 667 = 1334, and the scroll
// content of a short list is 667 - 48 = 619.
constexpr double H = 667;

// Builds one reply whose ids and names derive from i: reply(7) has reply_id "407", reader_id "907"
// and the name "回复者7". The answered reader is fixed at 91, the comment's own author, so a row
// reads "回复作者: " followed by its text.
json reply(int i, const std::string& text = "回复内容")
{
    return {{"reply_id", "40" + std::to_string(i)},
            {"comment_id", "301"},
            {"reply_content", text + std::to_string(i)},
            {"ctime", "2026-01-01 10:00:00"},
            {"reader_info", {{"reader_id", "90" + std::to_string(i)}, {"reader_name", "回复者" + std::to_string(i)}}},
            {"old_reader_info", {{"reader_id", "91"}, {"reader_name", "作者"}}}};
}

// Numbering starts at 0, so replies(3) holds the ids 400 to 402. Two calls give the same ids
// again, and a list joined from both holds duplicates.
std::vector<json> replies(int count, const std::string& text = "回复内容")
{
    std::vector<json> list;
    for (int i = 0; i < count; ++i) list.push_back(reply(i, text));
    return list;
}

// The list key decides which kind of comment finds these replies, because each comment class reads
// only its own list. The author is reader 91, the id the composer must send back as
// "old_reader_id", and "is_author" is what the homepage check relies on.
json commentDict(const char* listKey, int shown)
{
    json list = json::array();
    for (int i = 0; i < shown; ++i) list.push_back(reply(i));
    return {{"comment_id", "301"},
            {"comment_content", "这是评论的内容"},
            {"ctime", "2026-01-01 09:00:00"},
            {"reader_info", {{"reader_id", "91"}, {"reader_name", "作者"}, {"is_author", "1"}}},
            {listKey, list}};
}

// Each test lays its routes before calling open(), since pushing the screen already sends the
// first list request. Routing the same path again later changes what the next request gets.
class QMCommentReplyViewControllerTest : public test::CommunityServerFixture {
protected:
    // Serves one list in pages cut by the request's own "page" and "count", counted from page 0.
    void setList(const char* path, const char* key, std::vector<json> all)
    {
        // The list is copied into the handler, so it outlives the caller's vector. With count 10
        // and 20 replies, page 1 gives indices 10 to 19; with only 10 replies it starts past the
        // end and answers success with an empty list. Text that is no number reads as 0, and a
        // count of 0 also gives an empty page.
        server.route(path, [all, key](const test::FakeRequest& r) {
            const size_t page = static_cast<size_t>(std::atoi(r.field("page").c_str()));
            const size_t count = static_cast<size_t>(std::atoi(r.field("count").c_str()));
            json list = json::array();
            for (size_t i = page * count; i < all.size() && i < (page + 1) * count; ++i) list.push_back(all[i]);
            return test::FakeAnswer::success({{key, list}});
        });
    }

    // Opens the screen on a comment that already carries three replies, then waits for the first
    // page. The served page takes the place of the carried replies: the post test serves two and
    // expects two, not three or five.
    void open(bool isBBS = false)
    {
        screen = QMCommentReplyViewController::create();
        if (isBBS)
            screen->setComment(QMBBSComment::commentWithReplies(commentDict(QMBBSComment::kReplyListKey, 3)));
        else {
            comment = QMComment::commentWithReplies(commentDict(QMComment::kReplyListKey, 3));
            screen->setComment(comment);
        }
        // The kind is set before the push, so the first request can already go to the list path of
        // that kind.
        screen->setIsBBS(isBBS);
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        // A fatal assertion in a helper returns from the helper only; the calling test still runs
        // on.
        ASSERT_TRUE(runUntil([&] { return server.requestCount() >= 1; }));
        settleRequests();
        advance(0.5);
    }

    // Pulls the footer as a reader would. It settles instead of waiting for a request, because a
    // list that has ended sends none.
    void loadMore()
    {
        screen->footer()->beginRefreshing();
        settleRequests();
        advance(0.5);
    }

    // Pages in the order they were requested, as the text that was sent; a repeated page therefore
    // shows up twice.
    std::vector<std::string> pagesAsked(const char* path) const
    {
        std::vector<std::string> pages;
        for (const auto& r : server.requestsTo(path)) pages.push_back(r.field("page"));
        return pages;
    }

    // Null when there is no cell at that index or the cell is of another class.
    std::shared_ptr<CommentReplyTableViewCell> row(int index)
    {
        return std::dynamic_pointer_cast<CommentReplyTableViewCell>(
            screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, index}));
    }

    // Kept so that a test can check that posting leaves the opened comment's own replies alone. It
    // stays null when open() is given a post's comment.
    std::shared_ptr<QMComment> comment;
    std::shared_ptr<QMCommentReplyViewController> screen;
};

TEST_F(QMCommentReplyViewControllerTest, AShortFirstPageEndsTheList)
{
    const char* path = QMCommentReplyViewController::kReviewListPath;
    setList(path, QMComment::kReplyListKey, replies(3));
    open();
    EXPECT_TRUE(driver->findByText("全部回复"));
    EXPECT_TRUE(driver->findByText("这是评论的内容"));
    EXPECT_TRUE(driver->findByText("回复作者"));
    ASSERT_EQ(screen->replyArray().size(), 3u);
    // Three replies for a count of ten is a short page, which alone marks the end.
    EXPECT_FALSE(screen->allowRefresh());
    const auto request = server.lastRequestTo(path);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("comment_id"), "301");
    EXPECT_EQ(request->field("count"), "10");
    EXPECT_EQ(request->field("page"), "0");
    EXPECT_EQ(request->field("account"), "reader1");
    EXPECT_EQ(request->field("login_token"), "token1");
    // The header has neither a follow nor a reply button.
    EXPECT_TRUE(screen->personalView()->clickBtn()->isHidden());
    EXPECT_FALSE(screen->personalView()->replyBtn());

    // The box holds the rows under the text; each row is its text plus 60.
    const double rows = 3 * QMCommentReplyViewController::rowHeightForReply(*screen->replyArray()[0]);
    // The three texts differ only in their last digit, so one row's height times three stands for
    // the sum.
    EXPECT_DOUBLE_EQ(screen->tableView()->frame().size.height, rows);
    EXPECT_EQ(screen->tableView()->frame().origin, (ui::Point{1, 8}));
    // The 8 is the table's top offset inside the box, checked just above.
    EXPECT_DOUBLE_EQ(screen->backView()->frame().size.height, 8 + rows);
    EXPECT_DOUBLE_EQ(screen->backView()->frame().minX(), 55);
    EXPECT_DOUBLE_EQ(screen->scrollView()->contentSize().height, H - 48);
    expectScreenshot("reply-list", {"全部回复", "回复作者: 回复内容0"});

    loadMore();
    EXPECT_TRUE(onScreen("没有更多数据"));
    // The single request is the one open() made; pulling the footer added none.
    EXPECT_EQ(server.requestCount(path), 1u);
    EXPECT_FALSE(screen->footer()->isRefreshing());
}

TEST_F(QMCommentReplyViewControllerTest, ExactlyTenRepliesAskForAnotherPageAndAFailedPageIsAskedAgain)
{
    const char* path = QMCommentReplyViewController::kReviewListPath;
    // A full page cannot tell whether more follows, so the list must stay open until another page
    // comes back short.
    setList(path, QMComment::kReplyListKey, replies(10));
    open();
    ASSERT_EQ(screen->replyArray().size(), 10u);
    EXPECT_TRUE(screen->allowRefresh());

    server.route(path, test::FakeAnswer::failure("200001", "稍后再试"));
    loadMore();
    EXPECT_TRUE(clientToast("稍后再试"));
    EXPECT_FALSE(screen->footer()->isRefreshing());
    // A failure must not count as the end of the list, or the footer could never ask again.
    EXPECT_TRUE(screen->allowRefresh());

    // Page 1 of ten replies is empty: nothing is added and the list ends.
    setList(path, QMComment::kReplyListKey, replies(10));
    loadMore();
    EXPECT_EQ(screen->replyArray().size(), 10u);
    EXPECT_FALSE(screen->allowRefresh());
    // The page number moves on only after a success, hence "1" twice: once failed, once answered.
    EXPECT_EQ(pagesAsked(path), (std::vector<std::string>{"0", "1", "1"}));
}

TEST_F(QMCommentReplyViewControllerTest, LongListsScrollInsideABoxOfTwiceTheScreenHeight)
{
    const char* path = QMCommentReplyViewController::kReviewListPath;
    const std::string longText = "一条很长很长的回复，一条很长很长的回复，一条很长很长的回复，一条很长很长的回复";
    std::vector<json> all = replies(10, longText);
    for (const auto& more : replies(10, longText)) all.push_back(more);
    setList(path, QMComment::kReplyListKey, all);
    open();
    loadMore();
    ASSERT_EQ(screen->replyArray().size(), 20u);
    double rows = 0;
    for (const auto& r : screen->replyArray()) rows += QMCommentReplyViewController::rowHeightForReply(*r);
    // Guards the checks below: rows that fit within 1334 would never reach the cap.
    ASSERT_GT(rows, 2 * H);
    EXPECT_DOUBLE_EQ(screen->tableView()->frame().size.height, 2 * H);
    EXPECT_TRUE(screen->tableView()->bounces());
    EXPECT_DOUBLE_EQ(screen->backView()->frame().size.height, 8 + 2 * H);
    // Once the box is taller than the screen, the scroll content follows the bottom of the box
    // instead of the fixed 619.
    EXPECT_DOUBLE_EQ(screen->scrollView()->contentSize().height, screen->backView()->frame().maxY());
}

TEST_F(QMCommentReplyViewControllerTest, RepliesAnswerTheCommentOrTheTappedReplyAndJoinThisList)
{
    const char* path = QMCommentReplyViewController::kReviewListPath;
    setList(path, QMComment::kReplyListKey, replies(3));
    std::vector<json> answers = {reply(7, "新回复"), reply(8, "再回复")};
    // The answered reader picks the record: 91 gets reply 407, any other id gets 408. A wrong
    // "old_reader_id" would bring back the wrong reply.
    server.route(QMCommentReplyViewController::kReviewReplyPath, [answers](const test::FakeRequest& r) {
        return test::FakeAnswer::success({{"reply_info", answers[r.field("old_reader_id") == "91" ? 0 : 1]}});
    });
    open();
    const double boxBefore = screen->backView()->frame().size.height;

    ASSERT_TRUE(driver->tapName(QMCommentReplyViewController::kFieldName));
    ASSERT_TRUE(screen->commentView() && screen->commentView()->isShown());
    EXPECT_TRUE(screen->commentView()->answerComment());
    EXPECT_EQ(screen->commentView()->reader_name(), "作者");
    writeInComposer("写给作者");
    ASSERT_TRUE(onScreen("回复成功"));
    auto sent = server.lastRequestTo(QMCommentReplyViewController::kReviewReplyPath);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("comment_id"), "301");
    EXPECT_EQ(sent->field("reply_content"), "写给作者");
    EXPECT_EQ(sent->field("old_reader_id"), "91");
    ASSERT_EQ(screen->replyArray().size(), 4u);
    EXPECT_EQ(screen->replyArray().back()->reply_id, "407");
    // The new reply is joined locally, so the box grows by exactly that row's height.
    EXPECT_DOUBLE_EQ(screen->backView()->frame().size.height,
                     boxBefore + QMCommentReplyViewController::rowHeightForReply(*screen->replyArray().back()));
    advance(3);

    // A tapped row answers that reply's author.
    ASSERT_TRUE(driver->tapView(row(1)->replyView()->backBtn()));
    // Index 1 is the reply with i = 1, written by reader 901.
    EXPECT_EQ(screen->commentView()->reader_name(), "回复者1");
    writeInComposer("写给回复者");
    ASSERT_TRUE(runUntil([&] { return screen->replyArray().size() == 5; }));
    EXPECT_EQ(server.lastRequestTo(QMCommentReplyViewController::kReviewReplyPath)->field("old_reader_id"), "901");

    // The detail's comment keeps the replies it had.
    EXPECT_EQ(comment->replyArray.size(), 3u);
}

// A reply answered "100000" without its record: no answer of the reply's own, so not
// told as taken; the replies come again and show what the server holds.
TEST_F(QMCommentReplyViewControllerTest, AReplyAnsweredWithoutItsRecordIsNotKnownAndTheRepliesComeAgain)
{
    const char* path = QMCommentReplyViewController::kReviewListPath;
    setList(path, QMComment::kReplyListKey, replies(3));
    // Success with no "reply_info" in it.
    server.route(QMCommentReplyViewController::kReviewReplyPath, test::FakeAnswer::success());
    open();
    // The list has ended; the reply it now holds comes with the first page again.
    setList(path, QMComment::kReplyListKey, replies(4));
    // Forgets the opening request, so the page list at the end shows only the reload.
    server.clearRequests();
    ASSERT_TRUE(driver->tapName(QMCommentReplyViewController::kFieldName));
    writeInComposer("写给作者");
    EXPECT_TRUE(clientToast(std::string(QMStateChange::kUnknownOutcomeText)));
    EXPECT_EQ(driver->findByText("回复成功"), nullptr);
    ASSERT_TRUE(runUntil([&] { return screen->replyArray().size() == 4; }));
    // The reload starts over at page 0, and its four replies replace the three shown.
    EXPECT_EQ(pagesAsked(path), (std::vector<std::string>{"0"}));
}

TEST_F(QMCommentReplyViewControllerTest, AReaderWithoutPhoneOrMailMeetsTheGateAndNothingIsSent)
{
    setList(QMCommentReplyViewController::kReviewListPath, QMComment::kReplyListKey, replies(2));
    // This is a copy; the cleared phone and mail take effect only once it is handed back to the
    // shared user.
    auto me = *QMUserBase::shareInstance();
    me.phone_num = "";
    me.email = "";
    QMUserBase::shareInstance()->setuserBaseWith(me);
    open();
    ASSERT_TRUE(driver->tapName(QMCommentReplyViewController::kFieldName));
    writeInComposer("想回复");
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QMPostingGate::kMessage);
    // Lets pending requests finish first, so that a late one would still be counted.
    settleRequests();
    EXPECT_EQ(server.requestCount(QMCommentReplyViewController::kReviewReplyPath), 0u);
}

TEST_F(QMCommentReplyViewControllerTest, APostCommentUsesThePostCallsAndTheAvatarOpensTheHomepage)
{
    setList(QMCommentReplyViewController::kBBSListPath, QMBBSComment::kReplyListKey, replies(2));
    server.route(QMCommentReplyViewController::kBBSReplyPath, test::FakeAnswer::success({{"reply_info", reply(5)}}));
    open(true);
    EXPECT_EQ(screen->replyArray().size(), 2u);
    // A post's comment must not touch the review list path at all.
    EXPECT_EQ(server.requestCount(QMCommentReplyViewController::kReviewListPath), 0u);
    ASSERT_TRUE(driver->tapName(QMCommentReplyViewController::kFieldName));
    writeInComposer("帖子回复");
    // Two served replies plus the posted one.
    ASSERT_TRUE(runUntil([&] { return screen->replyArray().size() == 3; }));
    EXPECT_EQ(server.lastRequestTo(QMCommentReplyViewController::kBBSReplyPath)->field("comment_id"), "301");
    advance(3);

    ASSERT_TRUE(driver->tapView(screen->personalView()->photoBtn()));
    advance(1);
    // The cast gives null if any other screen is on top.
    auto homepage = std::dynamic_pointer_cast<QMPersonalIndexViewController>(navigation->topViewController());
    ASSERT_TRUE(homepage);
    EXPECT_EQ(homepage->reader_id(), "91");
    // Follows from the "is_author" of "1" in the opened comment's reader summary.
    EXPECT_EQ(homepage->personalType(), QMPersonalIndexViewController::kOriginalAuthor);
}

} // namespace
