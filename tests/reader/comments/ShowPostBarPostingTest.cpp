/*
 * Drives the comment screen of one paragraph against a fake server and checks what sending a
 * comment does to the rows, the count, the draft and the list of announced comments in `posted`. A
 * test sets the list the server holds, opens the screen, routes the answer for the add path and
 * then sends, by typing in the composer or by calling `postComment` directly. Answers come later
 * through the run loop, so checks wait on a row count, a toast or a request count first. The row
 * count includes the paragraph itself: two comments make three rows.
 */
#include "tests/reader/comments/PostBarFixture.h"

#include "account/QMBindViewController.h"

#include <gtest/gtest.h>

namespace postbartest {
namespace {

class ShowPostBarPostingTest : public PostBarFixture {
protected:
    // Answers each post with the given id and the text taken from the request itself, so a row's
    // content also proves what was sent. The handler runs after this method returns, hence the
    // copy of `id`.
    void answerPostsWith(const std::string& id)
    {
        server.route(ShowPostBarViewController::kAddPath, [id](const test::FakeRequest& r) {
            json item = comment(id, kOwnReaderId, r.field("tsukkomi_content"));
            return test::FakeAnswer::success({{"tsukkomi_info", item}});
        });
    }
};

TEST_F(ShowPostBarPostingTest, AnOwnCommentGoesFirstAndIsAnnounced)
{
    setList(kShortParagraph, comments(2));
    open();
    answerPostsWith("7777");
    // The spaces around the text are there to be trimmed: the request and the row must both carry
    // it without them.
    writeComment("  写得真好  ");
    // Four rows are the paragraph, the two listed comments and the new one.
    ASSERT_TRUE(settle([&] { return rowCount() == 4; }));

    const auto request = server.lastRequestTo(ShowPostBarViewController::kAddPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("book_id"), "101");
    EXPECT_EQ(request->field("chapter_id"), "10010100001");
    EXPECT_EQ(request->field("paragraph_index"), "3");
    EXPECT_EQ(request->field("account"), "reader1");
    EXPECT_EQ(request->field("login_token"), "token1");
    EXPECT_EQ(request->field("tsukkomi_content"), "写得真好");
    EXPECT_EQ(events("page_discuss_send").size(), 1u);

    EXPECT_EQ(screen->totleArray().front()->tsukkomi_id, "7777");
    EXPECT_EQ(screen->comment_number(), 3);
    EXPECT_TRUE(driver->expectText("共3条间贴"));
    EXPECT_TRUE(driver->expectText("写得真好"));
    ASSERT_EQ(posted.size(), 1u);
    // This compares pointers: the announced comment is the very object at the head of the list,
    // not an equal copy.
    EXPECT_EQ(posted[0], screen->totleArray().front());
    EXPECT_EQ(posted[0]->tsukkomi_content, "写得真好");
    EXPECT_TRUE(screen->draft().empty());
}

TEST_F(ShowPostBarPostingTest, TheFirstCommentOfAnEmptyParagraphReplacesThePanel)
{
    // No list is set here, so the screen opens on the panel that invites a first comment, and a
    // tap on that panel opens the composer.
    open();
    answerPostsWith("7001");
    ASSERT_TRUE(driver->tap("快来吐槽吧..."));
    advance(0.5);
    ASSERT_TRUE(driver->type("沙发"));
    ASSERT_TRUE(driver->tapName(QMCommentView::kConfirmImageName));
    ASSERT_TRUE(settle([&] { return rowCount() == 2; }));
    // A view without a superview has left the screen, so the panel is removed rather than covered
    // by the new row.
    EXPECT_FALSE(screen->showWriteView()->superview());
    EXPECT_TRUE(driver->expectNoText("快来吐槽吧..."));
    EXPECT_TRUE(driver->expectText("共1条间贴"));
    EXPECT_TRUE(driver->expectText("沙发"));
    EXPECT_EQ(posted.size(), 1u);
    expectScreenshot("postbar-first-comment", {"沙发", "共1条间贴"});
}

TEST_F(ShowPostBarPostingTest, AnUnboundReaderIsAskedToBindAndNothingIsSent)
{
    // An empty phone and a missing e-mail both have to read as not bound.
    QMUserBase::shareInstance()->phone_num = "";
    QMUserBase::shareInstance()->email = std::nullopt;
    setList(kShortParagraph, comments(1));
    open();
    // Posts would succeed if they were sent, so one that slipped past the gate would show up below
    // as a request, a row and an announcement.
    answerPostsWith("7002");
    writeComment("想说点什么");
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "为了保证您的账号安全，发帖前需要绑定安全手机");
    ASSERT_TRUE(driver->tap("以后再说"));
    advance(0.5);
    EXPECT_EQ(navigation->topViewController(), screen);

    // Putting the question off is not remembered: the next send meets the same alert.
    writeComment("再说一次");
    ASSERT_TRUE(driver->tap("立即绑定"));
    advance(1);
    auto bind = std::dynamic_pointer_cast<QMBindViewController>(navigation->topViewController());
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->vcType(), QMBindViewController::kBindPhone);
    // Leaving the comment screen gives the bars back to the bind screen.
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    // The zero covers both attempts, the one put off and the one that led to binding.
    EXPECT_EQ(server.requestCount(ShowPostBarViewController::kAddPath), 0u);
    EXPECT_TRUE(events("page_discuss_send").empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(ShowPostBarPostingTest, AFailedPostKeepsTheTextForTheNextTry)
{
    setList(kShortParagraph, comments(1));
    open();
    server.route(ShowPostBarViewController::kAddPath, test::FakeAnswer::failure("200001", "发送失败"));
    writeComment("这段写得妙");
    // The toast shows the server's own message, and waiting for it makes sure the failure has been
    // handled before the draft is read.
    ASSERT_TRUE(toastShown("发送失败"));
    EXPECT_EQ(screen->draft(), "这段写得妙");
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(screen->comment_number(), 1);
    EXPECT_TRUE(posted.empty());

    // The composer opens with the text again; sent now, it is gone from the draft.
    answerPostsWith("7003");
    ASSERT_TRUE(driver->tapName(ShowPostBarViewController::kCommentBarName));
    advance(0.5);
    EXPECT_EQ(screen->commentView()->textView()->text(), "这段写得妙");
    ASSERT_TRUE(driver->tapName(QMCommentView::kConfirmImageName));
    ASSERT_TRUE(settle([&] { return rowCount() == 3; }));
    EXPECT_EQ(server.lastRequestTo(ShowPostBarViewController::kAddPath)->field("tsukkomi_content"), "这段写得妙");
    EXPECT_TRUE(screen->draft().empty());
    EXPECT_EQ(posted.size(), 1u);

    // A third opening shows that the composer itself is cleared after a success, not just the
    // stored draft.
    ASSERT_TRUE(driver->tapName(ShowPostBarViewController::kCommentBarName));
    advance(0.5);
    EXPECT_EQ(screen->commentView()->textView()->text(), "");
}

TEST_F(ShowPostBarPostingTest, ASecondSendWhileAPostIsUnderWaySendsNothing)
{
    setList(kShortParagraph, comments(1));
    open();
    // The delay keeps the first post unanswered while the second call is made; passing one second
    // then outlasts the 500 ms.
    server.route(ShowPostBarViewController::kAddPath,
                 test::FakeAnswer::failure("200001", "发送失败").withDelay(std::chrono::milliseconds(500)));
    screen->postComment("第一次");
    screen->postComment("第一次");
    passTime(1);
    ASSERT_TRUE(toastShown("发送失败"));
    settleRequests();
    EXPECT_EQ(server.requestCount(ShowPostBarViewController::kAddPath), 1u);
    // The failure gives the composer back: the next send goes out, once.
    answerPostsWith("7004");
    screen->postComment("第二次");
    screen->postComment("第二次");
    ASSERT_TRUE(settle([&] { return rowCount() == 3; }));
    settleRequests();
    // One failed post and one successful post make two, although `postComment` was called four
    // times.
    EXPECT_EQ(server.requestCount(ShowPostBarViewController::kAddPath), 2u);
    EXPECT_EQ(posted.size(), 1u);
}

// The server took the post either way: a comment answered without an id or with ids
// not of their kinds makes no row and no announcement; the list is asked again and
// shows the post as the server holds it. A sound answer's comment is the row.
TEST_F(ShowPostBarPostingTest, APostAnsweredWithACommentOfNoKindReloadsTheList)
{
    setList(kShortParagraph, comments(2));
    open();
    const json sound = comment("7005", kOwnReaderId, "好诗");
    struct Row {
        const char* name;
        json info;
    };
    json noId = sound;
    noId.erase("tsukkomi_id");
    // The remaining variants each spoil one id of an otherwise sound comment: a path in place of a
    // number, a plus sign, a leading zero.
    json pathId = sound;
    pathId["tsukkomi_id"] = "../7005";
    json readerOfNoKind = sound;
    readerOfNoKind["reader_info"]["reader_id"] = "+90001";
    json chapterOfNoKind = sound;
    chapterOfNoKind["chapter_id"] = "010010100001";
    for (const auto& row : {Row{"none", nullptr}, Row{"noId", noId}, Row{"pathId", pathId},
                            Row{"readerOfNoKind", readerOfNoKind}, Row{"chapterOfNoKind", chapterOfNoKind}}) {
        SCOPED_TRACE(row.name);
        // Taken before the post, so the wait below ends only on a list request that came after it.
        const size_t lists = server.requestCount(ShowPostBarViewController::kListPath);
        // The server's list now holds the new comment ahead of the two old ones. As the post's
        // answer yields no row, a fourth row can come only from this list.
        setList(kShortParagraph, [] {
            auto list = comments(2);
            list.insert(list.begin(), comment("7005", kOwnReaderId, "好诗"));
            return list;
        }());
        server.route(ShowPostBarViewController::kAddPath,
                     test::FakeAnswer::success(row.info.is_null() ? json::object() : json{{"tsukkomi_info", row.info}}));
        screen->postComment("好诗");
        ASSERT_TRUE(settle([&] { return server.requestCount(ShowPostBarViewController::kListPath) > lists; }));
        settleRequests();
        EXPECT_EQ(rowCount(), 4) << "the paragraph and the three comments the server holds";
        EXPECT_EQ(screen->totleArray().front()->tsukkomi_id, "7005");
        EXPECT_TRUE(posted.empty());
        // A bare success is no answer of the post's own: perhaps not taken, the draft stays.
        EXPECT_EQ(screen->draft().empty(), !row.info.is_null());
        // Back to two comments and three rows, so that the next case cannot pass on the row left
        // by this one.
        setList(kShortParagraph, comments(2));
        screen->headerRefreshing();
        ASSERT_TRUE(settle([&] { return rowCount() == 3; }));
    }
    answerPostsWith("7006");
    const size_t lists = server.requestCount(ShowPostBarViewController::kListPath);
    screen->postComment("好诗");
    ASSERT_TRUE(settle([&] { return rowCount() == 4; }));
    EXPECT_EQ(screen->totleArray().front()->tsukkomi_id, "7006");
    EXPECT_EQ(posted.size(), 1u);
    // The unchanged count shows that a sound answer is used directly, without asking for the list
    // again.
    EXPECT_EQ(server.requestCount(ShowPostBarViewController::kListPath), lists);
}

// The reader sends his comment and taps 关闭 at once: the comment is his whether or not the
// screen still shows. It is posted once to the screens that fly and count it (the reader
// under it).
TEST_F(ShowPostBarPostingTest, ACommentSentFromAScreenClosedAtOnceIsStillPostedOnce)
{
    setList(kShortParagraph, comments(2));
    open();
    answerPostsWith("7007");
    std::weak_ptr<ShowPostBarViewController> gone = screen;
    {
        // The answer is held back until this object goes out of scope, which lets the screen be
        // destroyed between request and answer.
        auto held = server.hold(ShowPostBarViewController::kAddPath);
        writeComment("一闪而过");
        // The request must have reached the server before the screen closes, or the test would not
        // cover a post already under way.
        ASSERT_TRUE(runUntil([&] { return held.held() == 1; }));
        ASSERT_TRUE(driver->tap("关闭"));
        advance(0.5);
        // The fixture's own reference would keep the screen alive, and `gone` would never expire.
        screen.reset();
        ASSERT_TRUE(runUntil([&] { return gone.expired(); })) << "the screen is gone before the answer";
        EXPECT_TRUE(posted.empty());
    }
    ASSERT_TRUE(runUntil([&] { return posted.size() == 1; }, 10)) << "posted though its screen is gone";
    EXPECT_EQ(posted[0]->tsukkomi_id, "7007");
    EXPECT_EQ(posted[0]->tsukkomi_content, "一闪而过");
    // Two more seconds give a second announcement time to arrive before the count is checked
    // again.
    advance(2);
    EXPECT_EQ(posted.size(), 1u) << "posted once";
}

} // namespace
} // namespace postbartest
