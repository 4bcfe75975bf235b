/*
 * Taps the controls of a comment's row (like, dislike, follow, share, avatar) on the open
 * paragraph comment screen, then checks the request the fake server got, the record the row holds
 * afterwards and what the reader is shown. Table row 0 is the paragraph, so table row n is entry n
 * - 1 of totleArray(). A test that needs an answer sets its route before the tap and lets the
 * answer be handled before it checks the rows.
 */
#include "tests/reader/comments/PostBarFixture.h"

#include "community/QMPersonalIndexViewController.h"
#include "core/model/QMBaseModel.h"

#include <gtest/gtest.h>

namespace postbartest {
namespace {

class ShowPostBarActionsTest : public PostBarFixture {
protected:
    // Three comments: rows 1 and 3 by reader "900", row 2 by "901".
    void openThree()
    {
        // The number after the text is the like count, 2 for "700". The follow flag may come after
        // it; left out, as here, it reads "0".
        setList(kShortParagraph, {comment("700", "900", "第一条", 2), comment("701", "901", "第二条"),
                                  comment("702", "900", "第三条")});
        open();
        ASSERT_EQ(rowCount(), 4);
    }

    // The follow flag of a row's author, with rows counted from 1: row 1 reads entry 0. Row 0, the
    // paragraph, must not be asked for, as 0 - 1 cast to size_t is a huge index. The two bracketed
    // words keep a missing flag and a missing author apart from a real "0".
    std::string following(int rowIndex) const
    {
        const auto& reader = screen->totleArray()[static_cast<size_t>(rowIndex - 1)]->reader;
        return reader ? reader->is_following.value_or("<none>") : "<no reader>";
    }
};

TEST_F(ShowPostBarActionsTest, ALikeOrDislikeShowsTheServersCommentInItsRow)
{
    struct Case {
        const char* path;
        const char* function;
        bool like;
    };
    // Both cases run on one open screen, so the dislike starts from the row just liked: its likes
    // go from 2 to 3 and back to 2.
    const Case cases[] = {{ShowPostBarViewController::kLikePath, "赞", true},
                          {ShowPostBarViewController::kUnlikePath, "黑", false}};
    openThree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        kits::Analytics::reset();
        json answer = comment("700", "900", "第一条", c.like ? 3 : 2, "1");
        answer["is_like"] = c.like ? 1 : 0;
        answer["is_unlike"] = c.like ? 0 : 1;
        answer["unlike_amount"] = c.like ? 0 : 1;
        server.route(c.path, test::FakeAnswer::success({{"tsukkomi_info", answer}}));
        auto cell = row(1);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tapView(c.like ? cell->actionView()->praiseBtn() : cell->actionView()->stepBtn()));
        // Neither case is met before its answer: the like needs is_like, unset at the start, and
        // the dislike needs both flags turned round.
        ASSERT_TRUE(settle([&] { return screen->totleArray()[0]->is_like == c.like && screen->totleArray()[0]->is_unlike == !c.like; }));
        const auto request = server.lastRequestTo(c.path);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->field("tsukkomi_id"), "700");
        EXPECT_EQ(request->field("account"), "reader1");
        EXPECT_EQ(events("page_discuss_content"), (std::vector<std::string>{std::string("function=") + c.function + ";"}));
        // The whole record is the server's, its author included.
        EXPECT_EQ(following(1), "1");
        EXPECT_EQ(screen->totleArray()[0]->like_amount, c.like ? 3 : 2);
        EXPECT_EQ(screen->totleArray()[0]->unlike_amount, c.like ? 0 : 1);
    }
    // Other rows are untouched.
    EXPECT_EQ(screen->totleArray()[1]->tsukkomi_id, "701");
}

TEST_F(ShowPostBarActionsTest, ARefusedLikeChangesNothing)
{
    openThree();
    server.route(ShowPostBarViewController::kLikePath, test::FakeAnswer::failure("200001", "点赞失败"));
    // Holds the row's record so that two failures can be told apart: a new record in its place
    // fails the comparison, a change made within the old one fails the checks of like_amount and
    // is_like.
    const auto before = screen->totleArray()[0];
    ASSERT_TRUE(driver->tapView(row(1)->actionView()->praiseBtn()));
    ASSERT_TRUE(toastShown("点赞失败"));
    EXPECT_EQ(screen->totleArray()[0], before);
    EXPECT_EQ(before->like_amount, 2);
    EXPECT_FALSE(before->is_like);
}

// The row takes the server's record of its own comment only: a like answered without
// the comment, with another comment, or with ids not of their kinds leaves the row as
// it was (the sound answer's row is the test above).
TEST_F(ShowPostBarActionsTest, ALikeAnsweredWithoutTheRowsCommentLeavesTheRow)
{
    openThree();
    json other = comment("701", "901", "第二条", 9, "1");
    json pathId = comment("700", "900", "第一条", 9, "1");
    pathId["tsukkomi_id"] = "../700";
    json noId = comment("700", "900", "第一条", 9, "1");
    noId.erase("tsukkomi_id");
    const auto before = screen->totleArray()[0];
    // In turn: no comment, an empty one, the comment of row 2, an id with a path in it, no id. All
    // are marked as successes, so the screen has to judge by the id.
    for (const json& data : {json::object(), json{{"tsukkomi_info", json::object()}}, json{{"tsukkomi_info", other}},
                             json{{"tsukkomi_info", pathId}}, json{{"tsukkomi_info", noId}}}) {
        SCOPED_TRACE(data.dump());
        // Counted before the tap, since an unused answer leaves nothing on the screen to wait for.
        // The count must rise in each round, so such an answer must also leave the button ready
        // for another like.
        const size_t likes = server.requestCount(ShowPostBarViewController::kLikePath);
        server.route(ShowPostBarViewController::kLikePath, test::FakeAnswer::success(data));
        ASSERT_TRUE(driver->tapView(row(1)->actionView()->praiseBtn()));
        ASSERT_TRUE(settle([&] { return server.requestCount(ShowPostBarViewController::kLikePath) > likes; }));
        // The request is counted before its answer is handled; without this wait the unchanged row
        // would prove nothing.
        settleRequests();
        EXPECT_EQ(screen->totleArray()[0], before);
        EXPECT_EQ(screen->totleArray()[1]->tsukkomi_id, "701");
    }
}

TEST_F(ShowPostBarActionsTest, ADoubleTapLikesOnce)
{
    openThree();
    json answer = comment("700", "900", "第一条", 3, "1");
    answer["is_like"] = 1;
    server.route(ShowPostBarViewController::kLikePath,
                 test::FakeAnswer::success({{"tsukkomi_info", answer}}).withDelay(std::chrono::milliseconds(500)));
    ASSERT_TRUE(driver->tapView(row(1)->actionView()->praiseBtn()));
    ASSERT_TRUE(driver->tapView(row(1)->actionView()->praiseBtn()));
    ASSERT_TRUE(passTimeUntil([&] { return screen->totleArray()[0]->is_like; }, 2));
    settleRequests();
    EXPECT_EQ(server.requestCount(ShowPostBarViewController::kLikePath), 1u);
    // Another comment is another intent.
    ASSERT_TRUE(driver->tapView(row(2)->actionView()->praiseBtn()));
    // The route still answers with comment "700", so row 2's record tells nothing here. What
    // counts is the second request, 1 going to 2.
    EXPECT_TRUE(passTimeUntil([&] { return server.requestCount(ShowPostBarViewController::kLikePath) == 2u; }, 2));
}

TEST_F(ShowPostBarActionsTest, FollowAndUnfollowMarkEveryRowOfTheAuthor)
{
    openThree();
    server.route(QMFollowRule::kFollowPath, test::FakeAnswer::success());
    server.route(QMFollowRule::kUnfollowPath, test::FakeAnswer::success());

    ASSERT_TRUE(driver->tapView(row(1)->personalView()->clickBtn()));
    ASSERT_TRUE(settle([&] { return attention.size() == 1; }));
    EXPECT_EQ(attention, (std::vector<std::string>{"900:1"}));
    EXPECT_EQ(server.lastRequestTo(QMFollowRule::kFollowPath)->field("reader_id"), "900");
    EXPECT_EQ(server.lastRequestTo(QMFollowRule::kFollowPath)->field("login_token"), "token1");
    EXPECT_EQ(following(1), "1");
    EXPECT_EQ(following(2), "0");
    // Row 3 was not tapped: the follow belongs to reader "900", so it must reach both of that
    // reader's rows and pass over row 2.
    EXPECT_EQ(following(3), "1");
    EXPECT_TRUE(row(3)->personalView()->clickBtn()->isSelected());
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "6");
    EXPECT_TRUE(onScreen("关注成功"));
    EXPECT_EQ(events("page_discuss_content"), (std::vector<std::string>{"function=关注;"}));
    advance(3);

    // Unfollowing from row 3 what was followed from row 1 needs row 3 to act on its new state, not
    // on the one it was loaded with. The reader's own count goes 5, 6, 5.
    ASSERT_TRUE(driver->tapView(row(3)->personalView()->clickBtn()));
    ASSERT_TRUE(settle([&] { return attention.size() == 2; }));
    EXPECT_EQ(attention.back(), "900:0");
    EXPECT_EQ(following(1), "0");
    EXPECT_EQ(following(3), "0");
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "5");
    EXPECT_TRUE(onScreen("取消关注成功"));
    // No usage event for an unfollow.
    EXPECT_EQ(events("page_discuss_content").size(), 1u);
    // Neither is gated.
    EXPECT_TRUE(ui::AlertController::visibleAlerts().empty());
}

TEST_F(ShowPostBarActionsTest, ARefusedFollowLeavesTheRowAndTheCountAsTheyWere)
{
    openThree();
    server.route(QMFollowRule::kFollowPath, test::FakeAnswer::failure("200001", "关注太多了"));
    auto button = row(2)->personalView()->clickBtn();
    ASSERT_TRUE(driver->tapView(button));
    // The server's message is the signal that the answer was handled; the checks for no change
    // could otherwise pass too early.
    ASSERT_TRUE(toastShown("关注太多了"));
    EXPECT_TRUE(attention.empty());
    EXPECT_EQ(following(2), "0");
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "5");
    // The button that flipped on the tap shows the real state again.
    EXPECT_FALSE(row(2)->personalView()->clickBtn()->isSelected());
}

TEST_F(ShowPostBarActionsTest, AFollowMadeElsewhereReachesTheRows)
{
    openThree();
    // No request is made, and the checks follow the post without a wait, so the rows must be
    // marked before post() returns.
    ns::NotificationCenter::defaultCenter().post(QMFollowRule::kAttentionFlagChangedNotification,
                                                 QMFollowRule::notificationObject("901"), json{{"flag", 1}});
    EXPECT_EQ(following(1), "0");
    EXPECT_EQ(following(2), "1");
    ns::NotificationCenter::defaultCenter().post(QMFollowRule::kAttentionFlagChangedNotification,
                                                 QMFollowRule::notificationObject("901"), json{{"flag", false}});
    EXPECT_EQ(following(2), "0");
    // A screen that is gone hears nothing and breaks nothing.
    driver->tap("关闭");
    advance(1);
    // Gives up the test's own hold on the closed screen, so that this pointer does not keep it
    // alive for the post below.
    screen.reset();
    ns::NotificationCenter::defaultCenter().post(QMFollowRule::kAttentionFlagChangedNotification,
                                                 QMFollowRule::notificationObject("901"), json{{"flag", 1}});
}

TEST_F(ShowPostBarActionsTest, ShareSendsAPictureOfTheScreenToTheTimeline)
{
    openThree();
    ASSERT_TRUE(driver->tapView(row(1)->actionView()->lastBtn()));
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "分享至");
    EXPECT_EQ(alert->message(), "微信朋友圈");
    EXPECT_EQ(events("page_discuss_content"), (std::vector<std::string>{"function=分享;"}));

    ASSERT_TRUE(driver->tap("取消"));
    advance(0.5);
    EXPECT_TRUE(kits::WeChatShareKit::sentRequests().empty());

    ASSERT_TRUE(driver->tapView(row(1)->actionView()->lastBtn()));
    ASSERT_TRUE(driver->tap("确定"));
    advance(0.5);
    const auto sent = kits::WeChatShareKit::sentRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].scene, kits::WeChatShareKit::Scene::Timeline);
    EXPECT_EQ(sent[0].title, "青芒书舍");
    // Decoding the bytes proves that they are a picture. Its size is the whole phone screen at
    // scale 2: 375 x 667 points make 750 x 1334 pixels.
    auto picture = ui::Image::fromData(sent[0].imagePNG);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 750);
    EXPECT_EQ(picture->pixelHeight(), 1334);
}

TEST_F(ShowPostBarActionsTest, ShareWithoutWeChatSaysSoAndSendsNothing)
{
    openThree();
    kits::WeChatShareKit::setAppInstalled(false);
    ASSERT_TRUE(driver->tapView(row(1)->actionView()->lastBtn()));
    ASSERT_TRUE(driver->tap("确定"));
    advance(0.5);
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您还未安装过微信客户端，暂不能进行此操作");
    EXPECT_TRUE(kits::WeChatShareKit::sentRequests().empty());
}

TEST_F(ShowPostBarActionsTest, TheAvatarOpensTheAuthorsHomepageOfItsKind)
{
    struct Case {
        const char* author;
        const char* uploader;
        std::uint64_t kind;
    };
    // An author who is also an uploader is kind 1, an author alone kind 2. Without the author flag
    // the uploader flag changes nothing, and empty flags read as unset: both give 0.
    const Case cases[] = {{"1", "1", 1}, {"1", "0", 2}, {"0", "1", 0}, {"", "", 0}};
    for (const Case& c : cases) {
        json item = comment("700", "907", "有作者");
        item["reader_info"]["is_author"] = c.author;
        item["reader_info"]["is_uploader"] = c.uploader;
        setList(kShortParagraph, {item});
        open();
        ASSERT_TRUE(driver->tapView(row(1)->personalView()->photoBtn()));
        advance(1);
        auto homepage = std::dynamic_pointer_cast<QMPersonalIndexViewController>(navigation->topViewController());
        ASSERT_TRUE(homepage);
        EXPECT_EQ(homepage->reader_id(), "907");
        EXPECT_EQ(homepage->personalType(), c.kind) << c.author << "/" << c.uploader;
        // Back to the root at once, so that the next round does not open its screen on top of this
        // homepage.
        navigation->popToRootViewController(ui::Animated::No);
        advance(1);
    }
}

} // namespace
} // namespace postbartest
