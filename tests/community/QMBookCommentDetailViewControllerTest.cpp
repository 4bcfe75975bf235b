// The review and post detail against the fake book server: both modes' calls, keys
// and titles; paging, the end of the list and a pull-down that keeps the header
// record; praise and step-on taking the server's record and telling the opener; a new
// comment at the top; replies to a comment and to a reply; the posting gate; follow,
// a failed follow and the notification; header heights; the share and the report.
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMCommentReplyViewController.h"
#include "community/TJBBSDetailCell.h"
#include "core/net/QMStateChange.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMFollowRule.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/comment/TJFootMarkCell.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "platform/kits/WeChatShareKit.h"
#include "tests/community/CommunityServerFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using nlohmann::json;
using Detail = QMBookCommentDetailViewController;

// The reader record shared by the header, the comments and the replies. Callers put a digit before
// the id of what was written, so the author's id tells which entry it belongs to.
json author(const std::string& id, const std::string& following = "0")
{
    return {{"reader_id", id}, {"reader_name", "读者" + id}, {"gender", "1"}, {"is_following", following}};
}

// The writer of reply "30001" is reader "530001". `old_reader_info` is the reader being answered,
// with a fixed id and the name given in `to`.
json reply(const std::string& id, const std::string& to = "作者")
{
    return {{"reply_id", id}, {"reply_content", "回复" + id}, {"reader_info", author("5" + id)},
            {"old_reader_info", {{"reader_id", "888"}, {"reader_name", to}}}};
}

// Reply ids are the comment's id, "0" and the index: comment "300" with two replies holds "30000"
// and "30001", and its own writer is reader "6300". The key of the reply list differs between
// reviews and posts, so the caller passes it.
json comment(const std::string& id, int replies, const char* listKey)
{
    json list = json::array();
    for (int i = 0; i < replies; ++i) list.push_back(reply(id + "0" + std::to_string(i)));
    return {{"comment_id", id}, {"comment_content", "评论" + id}, {"reader_info", author("6" + id)}, {listKey, list}};
}

// The review or post record, with the id and text under the keys of its mode: "801" for the post,
// "601" for the review. The amounts go as JSON numbers while the flags are strings; the tests read
// the amounts back from the model as text, 3 as "3".
json header(bool bbs, int likes = 3, const std::string& isLike = "0", const std::string& text = "正文")
{
    json record = {{"like_amount", likes}, {"unlike_amount", 1}, {"comment_amount", 7}, {"is_like", isLike},
                   {"is_unlike", "0"},     {"ctime", "2026-01-01 10:00:00"},          {"reader_info", author("777")}};
    if (bbs) {
        record["bbs_id"] = "801";
        record["bbs_title"] = "帖子标题";
        record["bbs_content"] = text;
    } else {
        record["review_id"] = "601";
        record["review_content"] = text;
    }
    return record;
}

// Stands in for the screen that opened the detail. It keeps the records in the order they were
// told, so a test can wait for a number of calls and then look at what came.
class RecordingOpener : public QMBookCommentDetailViewControllerDelegate {
public:
    void recodeReviewModel(const std::shared_ptr<QMReView>& r) override { reviews.push_back(r); }
    void recodeBBSModel(const std::shared_ptr<QMBBSModel>& p) override { posts.push_back(p); }
    std::vector<std::shared_ptr<QMReView>> reviews;
    std::vector<std::shared_ptr<QMBBSModel>> posts;
};

// Drives one detail screen in review or post mode. The order is fixed: set `bbs`, then the routes,
// then call `open`, because the paths, the JSON keys and the screen's own mode all follow from
// `bbs`.
class QMBookCommentDetailViewControllerTest : public test::CommunityServerFixture {
protected:
    QMBookCommentDetailViewControllerTest() { kits::WeChatShareKit::reset(); }
    ~QMBookCommentDetailViewControllerTest() override
    {
        // The share kit and the screen routes are shared by the whole process. The feedback route
        // set by a test may hold references to that test's locals, so it must not outlive the
        // test.
        kits::WeChatShareKit::reset();
        QMScreenRoutes::shared().feedback = {};
    }

    const Detail::Paths& paths() const { return bbs ? Detail::kBBSPaths : Detail::kReviewPaths; }

    // The list answers pages of ten of `count` comments, the first `withReplies` of
    // them with that many replies each.
    void setComments(int count, int replies = 0, json headerRecord = nullptr)
    {
        // A copy of the mode for the route. Naming the member inside the `[=]` lambda would
        // capture `this` and read `bbs` when the request comes, so a later change of mode would
        // change the answers of this route.
        const bool isBBS = bbs;
        if (headerRecord.is_null()) headerRecord = header(isBBS);
        // Comment ids are "30" with the index after it, from "300" on. With a count of 15, page 0
        // holds indexes 0 to 9, page 1 holds 10 to 14, and page 2 an empty list. The header record
        // goes along with whatever page is asked.
        server.route(paths().list, [=](const test::FakeRequest& r) {
            const int page = std::atoi(r.field("page").c_str());
            const char* key = isBBS ? "bbs_comment_reply_list" : "review_comment_reply_list";
            json list = json::array();
            for (int i = page * 10; i < count && i < (page + 1) * 10; ++i)
                list.push_back(comment("30" + std::to_string(i), replies, key));
            return test::FakeAnswer::success({{isBBS ? "bbs_info" : "review_info", headerRecord},
                                              {isBBS ? "bbs_comment_list" : "review_comment_list", list}});
        });
    }

    void open()
    {
        // Mode, id and delegate are set before the push, because the push starts the first load,
        // which sends the id under the key of the mode. The wait then lasts until that load has
        // been asked for and the header has come to rest.
        screen = Detail::create();
        screen->setIsBBS(bbs);
        if (bbs)
            screen->setBbs_id("801");
        else
            screen->setReview_id("601");
        screen->setBookDelegate(opener);
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        ASSERT_TRUE(runUntil([&] { return server.requestCount() >= 1 && !screen->header()->isRefreshing(); }));
        advance(0.5);
    }

    // Waits for whatever requests there are instead of insisting on a new one, since a pull at the
    // end of the list sends nothing.
    void loadMore()
    {
        screen->footer()->beginRefreshing();
        settleRequests();
        advance(0.5);
    }

    // Section 0 holds the header record as its single row. In post mode the cell is a
    // `TJBBSDetailCell`, which passes this cast as well. Tests call this again after a change
    // instead of keeping the cell, as a reload may put another one in its place.
    std::shared_ptr<TJFootMarkCell> headerRow()
    {
        return std::dynamic_pointer_cast<TJFootMarkCell>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    }
    // Section 1 holds the comments, the newest first. The result is null when the table gives no
    // such cell.
    std::shared_ptr<BookCommtDetailTableViewCell> commentRow(int row)
    {
        return std::dynamic_pointer_cast<BookCommtDetailTableViewCell>(
            screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{1, row}));
    }
    int rows(int section) { return screen->tableView()->numberOfRowsInSection(section); }
    // Whether the view `find` gives is on screen once what was moving has come to rest
    // and what the rows asked for (their pictures among others) has come and been shown:
    // a row looked up before a late reload of the table would be a stale one.
    bool shownOnceSettled(const std::function<ui::View::Ptr()>& find)
    {
        // Looks up to 20 times, 0.25 seconds apart, so about five seconds besides the settling.
        // The view is found anew at each step, and it must exist, lie in the visible part and
        // belong to a table that is not moving, or a tap on it could miss.
        for (int step = 0; step < 20; ++step) {
            settleRequests();
            auto view = find();
            if (view && !screen->tableView()->isMovingByItself() && !driver->visibleRect(view).isEmpty()) return true;
            advance(0.25);
        }
        return false;
    }
    // Brings a comment row to the top of the list once the list has come to rest (the
    // screen may still be scrolling to what it just added).
    void scrollCommentRowToTop(int row)
    {
        // Scrolling while the list still glides could be undone by the glide, so the wait covers
        // its longest run and a second more. The jump has no animation, and the layout after it
        // puts the cells in place before a test looks for them.
        driver->waitUntil([&] { return !screen->tableView()->isMovingByItself(); }, ui::ScrollView::kLongestDeceleration + 1);
        screen->tableView()->scrollToRowAtIndexPath(ui::IndexPath{1, row}, ui::TableViewScrollPosition::Top, false);
        window->layoutIfNeeded();
    }

    bool bbs = false;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<Detail> screen;
};

// Runs the same path for a review and a post: first page, like, step-on. The opener is shared by
// both rounds, but reviews and posts go to separate lists, so the expected counts of 1 and 2 hold
// in either round.
TEST_F(QMBookCommentDetailViewControllerTest, BothModesUseTheirOwnCallsKeysAndTitles)
{
    for (bool isBBS : {false, true}) {
        SCOPED_TRACE(isBBS ? "post" : "review");
        bbs = isBBS;
        // The second round's `open` waits for a request count of at least 1, so the first round's
        // requests must be gone.
        server.clearRequests();
        setComments(2, 1);
        open();
        EXPECT_TRUE(driver->findByText(isBBS ? "帖子详情" : "书评详情"));
        EXPECT_TRUE(driver->findByText("举报"));
        EXPECT_TRUE(driver->findByText("发表精彩回复"));
        const auto request = server.lastRequestTo(paths().list);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->field(isBBS ? "bbs_id" : "review_id"), isBBS ? "801" : "601");
        EXPECT_EQ(request->field("count"), "10");
        EXPECT_EQ(request->field("page"), "0");
        EXPECT_EQ(request->field("account"), "reader1");
        ASSERT_EQ(rows(0), 1);
        ASSERT_EQ(rows(1), 2);
        auto head = headerRow();
        ASSERT_TRUE(head);
        EXPECT_EQ(head->actionView()->praiseBtn()->currentTitle(), "3");
        EXPECT_EQ(head->actionView()->lastBtn()->currentTitle(), "7");
        if (isBBS) {
            auto post = std::dynamic_pointer_cast<TJBBSDetailCell>(head);
            ASSERT_TRUE(post);
            EXPECT_EQ(post->titleLabel()->text(), "帖子标题");
        }
        EXPECT_EQ(commentRow(0)->replyView()->lines().size(), 1u);

        // The server's answer, not the tap, sets the new numbers: 4 likes and `is_like` "1" come
        // from this record and must show in the header after the opener has been told.
        server.route(paths().like, test::FakeAnswer::success({{paths().infoKey, header(isBBS, 4, "1")}}));
        ASSERT_TRUE(driver->tapView(head->actionView()->praiseBtn()));
        ASSERT_TRUE(runUntil([&] { return isBBS ? opener->posts.size() == 1 : opener->reviews.size() == 1; }));
        EXPECT_EQ(server.lastRequestTo(paths().like)->field(paths().idKey), isBBS ? "801" : "601");
        advance(0.5);
        EXPECT_EQ(headerRow()->actionView()->praiseBtn()->currentTitle(), "4");
        EXPECT_TRUE(headerRow()->actionView()->isLike());

        // The record has both flags at "1", which adding up taps on the client might not give. The
        // header takes the server's word as it stands, with 2 step-ons.
        json stepped = header(isBBS, 4, "1");
        stepped["unlike_amount"] = 2;
        stepped["is_unlike"] = "1";
        server.route(paths().unlike, test::FakeAnswer::success({{paths().infoKey, stepped}}));
        ASSERT_TRUE(driver->tapView(headerRow()->actionView()->stepBtn()));
        ASSERT_TRUE(runUntil([&] { return isBBS ? opener->posts.size() == 2 : opener->reviews.size() == 2; }));
        EXPECT_EQ(server.lastRequestTo(paths().unlike)->field(paths().idKey), isBBS ? "801" : "601");
        advance(0.5);
        EXPECT_EQ(headerRow()->actionView()->stepBtn()->currentTitle(), "2");
        EXPECT_TRUE(headerRow()->actionView()->isUnLike());
        navigation->popToRootViewController(ui::Animated::No);
        settleRequests();
    }
    // The stepped record has 4 likes and `is_like` "1" too, so these checks hold whether the
    // opener got one object twice or two separate ones.
    EXPECT_EQ(opener->reviews.at(0)->like_amount, "4");
    EXPECT_EQ(opener->posts.at(0)->is_like, "1");
}

// The header takes the server's record of the review or post shown only: a like
// answered with another one's record, or one whose id is not of its kind, leaves the
// header and the opener's row as they were (the sound answer is the test above).
TEST_F(QMBookCommentDetailViewControllerTest, ALikeAnsweredWithAnotherRecordLeavesTheHeader)
{
    for (bool isBBS : {false, true}) {
        SCOPED_TRACE(isBBS ? "post" : "review");
        bbs = isBBS;
        setComments(2, 1);
        open();
        const char* idKey = isBBS ? "bbs_id" : "review_id";
        // The wrong records carry 44 likes and the right one 3, so a header that took a wrong
        // record would show it at once. One has the id of another entry, the other has "../601",
        // which contains the shown id but is no number.
        json other = header(isBBS, 44, "1");
        other[idKey] = isBBS ? "802" : "602";
        json pathId = header(isBBS, 44, "1");
        pathId[idKey] = "../601";
        for (const json& answer : {other, pathId}) {
            SCOPED_TRACE(answer.dump());
            const size_t sent = server.requestCount(paths().like);
            server.route(paths().like, test::FakeAnswer::success({{paths().infoKey, answer}}));
            ASSERT_TRUE(driver->tapView(headerRow()->actionView()->praiseBtn()));
            // Waits for the request itself, as there is no change on screen to wait for; the
            // settling after it lets the answer arrive before the checks.
            ASSERT_TRUE(runUntil([&] { return server.requestCount(paths().like) > sent; }));
            settleRequests();
            advance(0.5);
            EXPECT_EQ(headerRow()->actionView()->praiseBtn()->currentTitle(), "3");
            EXPECT_TRUE(isBBS ? opener->posts.empty() : opener->reviews.empty());
        }
        navigation->popToRootViewController(ui::Animated::No);
        settleRequests();
    }
}

TEST_F(QMBookCommentDetailViewControllerTest, PagesEndAndAPullDownKeepsTheHeaderRecord)
{
    setComments(15);
    open();
    // Kept as a pointer, so the later comparison tells whether the pull-down kept the very object
    // and not merely equal values.
    const auto record = screen->review();
    ASSERT_TRUE(record);
    EXPECT_EQ(rows(1), 10);
    loadMore();
    EXPECT_EQ(rows(1), 15);
    // Fifteen comments end on page 1, but the screen learns of it from page 2, which is asked here
    // and comes empty. From then on `allowRefresh` is false and a further pull shows the end text
    // without a request.
    loadMore();
    EXPECT_FALSE(screen->allowRefresh());
    const size_t asked = server.requestCount(paths().list);
    loadMore();
    EXPECT_TRUE(onScreen("没有更多数据"));
    EXPECT_EQ(server.requestCount(paths().list), asked) << "the end sends nothing";

    // A pull-down shows page 0 again under the same header record, and the end is forgotten.
    setComments(15, 0, header(false, 99));
    screen->header()->beginRefreshing();
    settleRequests();
    advance(0.5);
    // The server now says 99 likes, yet the header stays at 3: a pull-down renews the comments and
    // leaves the record as it was.
    EXPECT_EQ(screen->review(), record);
    EXPECT_EQ(screen->review()->like_amount, "3");
    EXPECT_EQ(rows(1), 10);
    loadMore();
    // Page 1 after the pull-down shows that the paging began again at 0 and that the end found
    // before no longer holds the list back.
    EXPECT_EQ(server.lastRequestTo(paths().list)->field("page"), "1");

    // A failed page is asked again, not skipped.
    server.route(paths().list, test::FakeAnswer::failure("200001", "失败了"));
    loadMore();
    // With 25 comments page 2 has five to give, so the repeated request gets rows. The last two
    // requests must both read page 2; a 3 would mean that the failure had moved the page on.
    setComments(25);
    loadMore();
    const auto pages = server.requestsTo(paths().list);
    EXPECT_EQ(pages[pages.size() - 2].field("page"), "2");
    EXPECT_EQ(pages.back().field("page"), "2");
}

TEST_F(QMBookCommentDetailViewControllerTest, AReviewWithoutCommentsEndsAtOnce)
{
    setComments(0);
    open();
    EXPECT_EQ(rows(0), 1);
    EXPECT_EQ(rows(1), 0);
    // The empty first page has already marked the end, so this pull shows the text and the server
    // still counts one list request.
    loadMore();
    EXPECT_TRUE(onScreen("没有更多数据"));
    EXPECT_EQ(server.requestCount(paths().list), 1u);
}

// Comments "300" and "301" start with two replies each. The new comment "3999" goes to index 0 and
// moves them to rows 1 and 2, which the later row numbers rely on.
TEST_F(QMBookCommentDetailViewControllerTest, CommentsGoOnTopAndRepliesUnderTheirComment)
{
    setComments(2, 2);
    // The answer brings the header record beside the comment, which is why the opener is told of a
    // review here as well.
    server.route(paths().comment,
                 test::FakeAnswer::success({{"review_info", header(false, 3, "0")},
                                            {"comment_info", comment("3999", 0, "review_comment_reply_list")}}));
    server.route(paths().reply, [](const test::FakeRequest& r) {
        return test::FakeAnswer::success({{"reply_info", reply("4999", r.field("old_reader_id"))}});
    });
    open();

    ASSERT_TRUE(driver->tapName(Detail::kFieldName));
    ASSERT_TRUE(screen->commentView()->isShown());
    EXPECT_EQ(screen->commentView()->reader_name(), "读者777");
    writeInComposer("新的评论");
    ASSERT_TRUE(runUntil([&] { return screen->commentCount() == 3; }));
    EXPECT_EQ(screen->comments()[0]->comment_id, "3999");
    EXPECT_EQ(server.lastRequestTo(paths().comment)->field("comment_content"), "新的评论");
    EXPECT_EQ(server.lastRequestTo(paths().comment)->field("review_id"), "601");
    EXPECT_EQ(opener->reviews.size(), 1u);
    EXPECT_TRUE(onScreen("回复成功"));
    advance(3);

    // A reply to the second reply of comment m0 (now row 1): its author is answered,
    // and as the comment's third reply it brings "查看更多回复".
    auto row = commentRow(1);
    ASSERT_TRUE(row && row->replyView());
    ASSERT_TRUE(driver->tapView(row->replyView()->lines()[1]->backBtn()));
    EXPECT_EQ(screen->commentView()->reader_name(), "读者530001");
    writeInComposer("回复回复");
    ASSERT_TRUE(runUntil([&] { return screen->comments()[1]->replyArray.size() == 3; }));
    const auto sent = server.lastRequestTo(paths().reply);
    EXPECT_EQ(sent->field("comment_id"), "300");
    EXPECT_EQ(sent->field("old_reader_id"), "530001");
    EXPECT_EQ(sent->field("reply_content"), "回复回复");
    advance(0.5);
    EXPECT_TRUE(commentRow(1)->replyView()->moreBtn());
    advance(3);

    // The comment's own reply button answers the comment's author; "查看更多回复" opens
    // the reply list with the very comment. Answers still on their way would reload the
    // rows under the finger.
    ASSERT_TRUE(settleRequests());
    scrollCommentRowToTop(2);
    // A lookup and not a stored view, so that both the wait and the tap work with the row that is
    // there at that moment.
    const auto replyButton = [&]() -> ui::View::Ptr {
        auto row = commentRow(2);
        return row ? row->personalView()->replyBtn() : nullptr;
    };
    ASSERT_TRUE(shownOnceSettled(replyButton));
    const auto tapped = driver->tapView(replyButton());
    ASSERT_TRUE(tapped) << tapped.message;
    writeInComposer("回复评论");
    ASSERT_TRUE(runUntil([&] { return screen->comments()[2]->replyArray.size() == 3; }));
    // The comment's own writer is "6" before "301", hence "6301" and not the writer of one of its
    // replies.
    EXPECT_EQ(server.lastRequestTo(paths().reply)->field("old_reader_id"), "6301");
    advance(3);
    scrollCommentRowToTop(1);
    // The button exists from the third reply on, and the reply sent above made three for this
    // comment; before that the lookup would give null.
    const auto moreButton = [&]() -> ui::View::Ptr {
        auto row = commentRow(1);
        return row && row->replyView() ? row->replyView()->moreBtn() : nullptr;
    };
    ASSERT_TRUE(shownOnceSettled(moreButton));
    ASSERT_TRUE(driver->tapView(moreButton()));
    advance(1);
    auto list = std::dynamic_pointer_cast<QMCommentReplyViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->isBBS());
}

// A reply answered "100000" without its record: no answer of the reply's own, so not
// told as taken; the comments come again with their replies and show what the server
// holds.
TEST_F(QMBookCommentDetailViewControllerTest, AReplyAnsweredWithoutItsRecordIsNotKnownAndTheCommentsComeAgain)
{
    setComments(2, 1);
    server.route(paths().reply, test::FakeAnswer::success());
    open();
    // Takes the first load out of the count, so that one list request afterwards can be the
    // repeated load and nothing else.
    server.clearRequests();
    screen->replyCommentAtIndexPath(ui::IndexPath{1, 0});
    writeInComposer("回复一句");
    EXPECT_TRUE(clientToast(std::string(QMStateChange::kUnknownOutcomeText)));
    EXPECT_EQ(driver->findByText("回复成功"), nullptr);
    ASSERT_TRUE(runUntil([&] { return server.requestCount(paths().list) == 1; }));
    settleRequests();
    EXPECT_EQ(server.lastRequestTo(paths().list)->field("page"), "0");
    EXPECT_EQ(server.requestCount(paths().reply), 1u);
    // Page 0 takes the place of the comments shown; adding it to them would give 4.
    EXPECT_EQ(screen->commentCount(), 2u);
}

TEST_F(QMBookCommentDetailViewControllerTest, AReaderWithoutPhoneOrMailMeetsTheGate)
{
    setComments(1);
    // The reader record is copied, changed and set as a whole, so the other fields keep their
    // values from the sign-in. The gate then stops the comment after it has been written: an alert
    // shows and the comment path counts no request.
    auto me = *QMUserBase::shareInstance();
    me.phone_num = "";
    QMUserBase::shareInstance()->setuserBaseWith(me);
    open();
    ASSERT_TRUE(driver->tapName(Detail::kFieldName));
    writeInComposer("想评论");
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QMPostingGate::kMessage);
    settleRequests();
    EXPECT_EQ(server.requestCount(paths().comment), 0u);
}

// Follows the author first with a refusal, then with success. The notification must come once in
// all, so waiting for exactly one after the second tap also shows that the refusal posted none.
TEST_F(QMBookCommentDetailViewControllerTest, FollowingTheAuthorAndAFailedFollow)
{
    setComments(1);
    std::vector<std::string> notified;
    auto observer = ns::NotificationCenter::defaultCenter().addObserver(
        QMFollowRule::kAttentionFlagChangedNotification,
        [&](const ns::Notification& n) { notified.push_back(QMFollowRule::readerIdOf(n)); });
    open();
    server.route(QMFollowRule::kFollowPath, test::FakeAnswer::failure("200001", "关注不了"));
    auto button = headerRow()->personalView()->clickBtn();
    ASSERT_TRUE(driver->tapView(button));
    ASSERT_TRUE(clientToast("关注不了"));
    advance(0.5);
    // The button is fetched again through the header row, since the row may have been filled anew
    // after the answer.
    EXPECT_FALSE(headerRow()->personalView()->clickBtn()->isSelected()) << "the button shows the real state again";
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "5");

    server.route(QMFollowRule::kFollowPath, test::FakeAnswer::success());
    ASSERT_TRUE(driver->tapView(headerRow()->personalView()->clickBtn()));
    ASSERT_TRUE(runUntil([&] { return notified.size() == 1; }));
    advance(0.5);
    EXPECT_EQ(notified[0], "777");
    EXPECT_EQ(server.lastRequestTo(QMFollowRule::kFollowPath)->field("reader_id"), "777");
    EXPECT_EQ(screen->review()->reader->is_following, "1");
    EXPECT_TRUE(headerRow()->personalView()->clickBtn()->isSelected());
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "6");
    EXPECT_TRUE(onScreen(QMFollowRule::kFollowedToast));

    // A change made elsewhere reaches the header's author.
    ns::NotificationCenter::defaultCenter().post(QMFollowRule::kAttentionFlagChangedNotification,
                                                 QMFollowRule::notificationObject("777"), json{{"flag", 0}});
    // Read straight after the post, without a wait: the observer has changed the model by the time
    // the post returns.
    EXPECT_EQ(screen->review()->reader->is_following, "0");
    // An object that is no reader id names no one.
    ns::NotificationCenter::defaultCenter().post(QMFollowRule::kAttentionFlagChangedNotification,
                                                 std::make_shared<const char>('w'), json{{"flag", 1}});
    EXPECT_EQ(screen->review()->reader->is_following, "0");
    ns::NotificationCenter::defaultCenter().removeObserver(observer);
}

// Text taller than 120 folds on a phone: 120 + 68 + 35 + 33 = 256. Unfolded, its full height takes
// the place of the 120. Short text has 23 instead of 35, so 12 less, and a title adds its own
// height and 12. A pad uses the short form even for long text.
TEST_F(QMBookCommentDetailViewControllerTest, HeaderHeightsFoldOnPhonesOnly)
{
    std::string text;
    for (int i = 0; i < 30; ++i) text += "很长的书评内容，";
    const double a = QMHandle::getSizeWithTitle(text, ui::Size{375 - 30, 10000}, 1, 15).height;
    // The fold is tested with text above 120, so the repeats must make it tall enough for the
    // cases below to mean anything.
    ASSERT_GT(a, 120);
    EXPECT_DOUBLE_EQ(Detail::headerHeight(text, std::nullopt, true), 256);
    EXPECT_DOUBLE_EQ(Detail::headerHeight(text, std::nullopt, false), a + 68 + 35 + 33);
    EXPECT_DOUBLE_EQ(Detail::headerHeight("短", std::nullopt, true),
                     QMHandle::getSizeWithTitle("短", ui::Size{345, 10000}, 1, 15).height + 68 + 23 + 33);
    const double b = QMHandle::getSizeWithTitle("标题", ui::Size{345, 10000}, 1, 15).height;
    EXPECT_DOUBLE_EQ(Detail::headerHeight(text, std::string("标题"), true), b + 256 + 12);

    setComments(0, 0, header(false, 3, "0", text));
    open();
    EXPECT_DOUBLE_EQ(headerRow()->bounds().size.height, 256);
    ASSERT_TRUE(headerRow()->closeBtn());
    // The tap unfolds the text: `isClosed` becomes false and the row grows from 256 to the full
    // height worked out above.
    ASSERT_TRUE(driver->tapView(headerRow()->closeBtn()));
    advance(0.5);
    EXPECT_FALSE(screen->isClosed());
    EXPECT_DOUBLE_EQ(headerRow()->bounds().size.height, a + 68 + 35 + 33);
    expectScreenshot("review-detail", {"读者777", "7"});

    // The current device is shared by the whole process, so the phone's idiom and screen are put
    // back after the check; the following tests expect a width of 375.
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    ns::Device::current().setScreen(768, 1024, 2);
    const double padA = QMHandle::getSizeWithTitle(text, ui::Size{768 - 50, 10000}, 1, 15).height;
    EXPECT_DOUBLE_EQ(Detail::headerHeight(text, std::nullopt, true), padA + 68 + 23 + 33);
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    ns::Device::current().setScreen(375, 667, 2);
}

TEST_F(QMBookCommentDetailViewControllerTest, ShareReportAndLeaving)
{
    setComments(1);
    std::vector<long> opened;
    QMScreenRoutes::shared().feedback = [&](long type) -> QMScreenRoutes::Screen {
        opened.push_back(type);
        return std::make_shared<SubBaseViewController>();
    };
    std::vector<std::shared_ptr<const void>> changed;
    auto observer = ns::NotificationCenter::defaultCenter().addObserver(
        Detail::kReviewDidChangedNotification, [&](const ns::Notification& n) { changed.push_back(n.object); });
    open();

    ASSERT_TRUE(driver->tapName(Detail::kShareName));
    ASSERT_TRUE(driver->tap("确定"));
    advance(0.5);
    ASSERT_EQ(kits::WeChatShareKit::sentRequests().size(), 1u);
    // Confirming without a further choice sends to the timeline.
    EXPECT_EQ(kits::WeChatShareKit::sentRequests()[0].scene, kits::WeChatShareKit::Scene::Timeline);

    // Without the app the same two taps end in an alert, and the number of sent requests stays at
    // 1.
    kits::WeChatShareKit::setAppInstalled(false);
    ASSERT_TRUE(driver->tapName(Detail::kShareName));
    ASSERT_TRUE(driver->tap("确定"));
    advance(0.5);
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您还未安装过微信客户端，暂不能进行此操作");
    EXPECT_EQ(kits::WeChatShareKit::sentRequests().size(), 1u);
    // The alert has to go before the next tap, which is meant for the button on the screen below
    // it.
    ui::AlertController::dismissAll();
    advance(0.5);

    ASSERT_TRUE(driver->tap("举报"));
    advance(1);
    EXPECT_EQ(opened, (std::vector<long>{2}));
    ASSERT_EQ(changed.size(), 1u) << "leaving the display in review mode tells the review";
    // The posted object is the review held by the screen, compared by address, so a listener can
    // work on that record itself.
    EXPECT_EQ(changed[0], std::static_pointer_cast<const void>(screen->review()));
    ns::NotificationCenter::defaultCenter().removeObserver(observer);
}

} // namespace

namespace {

// The answers come in the opposite order of the requests: the list is held back 30 seconds, and a
// comment sent meanwhile is answered first, with 5 likes against the list's 3.
TEST_F(QMBookCommentDetailViewControllerTest, ACommentBeforeTheFirstPageBringsTheHeaderRow)
{
    server.route(paths().list, test::FakeAnswer::success({{"review_info", header(false)},
                                                          {"review_comment_list", json::array()}})
                                   .withDelay(std::chrono::seconds(30)));
    server.route(paths().comment,
                 test::FakeAnswer::success({{"review_info", header(false, 5)},
                                            {"comment_info", comment("3998", 0, "review_comment_reply_list")}}));
    // Opened by hand, because `open` would wait for the delayed first page. No opener is set
    // either, so the comment answer must also work without one.
    screen = Detail::create();
    screen->setReview_id("601");
    navigation->pushViewController(screen, ui::Animated::No);
    window->layoutIfNeeded();
    ASSERT_TRUE(server.waitForRequests(1));
    // No record yet, so no header row; the comment's answer brings the record and with it the row.
    EXPECT_EQ(rows(0), 0);
    ASSERT_TRUE(driver->tapName(Detail::kFieldName));
    writeInComposer("抢先评论");
    ASSERT_TRUE(runUntil([&] { return screen->commentCount() == 1; }));
    EXPECT_EQ(rows(0), 1);
    EXPECT_EQ(screen->review()->like_amount, "5");
    // The first page comes later and keeps the header record it found.
    passTime(31);
    EXPECT_EQ(screen->review()->like_amount, "5");
    // The late page had no comments, which marks the end of the list although a comment has been
    // added in the meantime.
    EXPECT_FALSE(screen->allowRefresh());

    // A comment answer without the header record keeps the header as it is.
    server.route(paths().comment,
                 test::FakeAnswer::success({{"comment_info", comment("3997", 0, "review_comment_reply_list")}}));
    // Counted from the number found here, so the check asks for one comment more and does not
    // depend on what the late page left in the list.
    const size_t before = screen->commentCount();
    ASSERT_TRUE(driver->tapName(Detail::kFieldName));
    writeInComposer("再来一条");
    ASSERT_TRUE(runUntil([&] { return screen->commentCount() == before + 1; }));
    ASSERT_TRUE(screen->review());
    EXPECT_EQ(screen->review()->review_id, "601");
    EXPECT_EQ(screen->review()->like_amount, "5");
}

} // namespace
