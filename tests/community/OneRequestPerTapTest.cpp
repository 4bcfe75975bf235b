// One request per intent on the community's senders: with the answer held back by the
// manual clock, a second tap (a second follow, a second comment or reply written and
// sent) while the first request is under way sends nothing, and a follow moves the
// reader's following count once. The writers, the letters and the report form have
// their own double-tap tests beside their other cases.
#include "community/QMAttentionViewController.h"
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMComment.h"
#include "community/QMCommentDetailViewController.h"
#include "community/QMCommentReplyViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "community/TJPersonalIndexController.h"
#include "community/TJSubPersonalIndexController.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMFollowRule.h"
#include "tests/community/CommunityServerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using nlohmann::json;

// Puts nine ways of sending a follow, comment or reply through one loop. The JSON builders and the
// fixture's routes give each screen enough to load, while the path under test is routed inside the
// loop with a delayed answer. For each case the loop opens the screen, forgets the loading
// requests, taps, waits until the request has reached the server, taps again, and counts once the
// delay has passed. The cases share one server, one navigation stack and one signed-in reader, so
// the loop resets the following count before each and clears the screens after it.
json onceReader(const std::string& id)
{
    // Readers start as not followed, so the tap under test is a follow and the count is expected
    // to rise.
    return {{"reader_id", id}, {"reader_name", "读者" + id}, {"gender", "1"}, {"is_following", "0"},
            {"is_author", "0"}, {"is_uploader", "0"}};
}

json onceReview(const std::string& id)
{
    return {{"review_id", id}, {"book_id", "101"}, {"review_content", "书评" + id}, {"like_amount", "0"},
            {"unlike_amount", "0"}, {"comment_amount", "0"}, {"is_like", "0"}, {"is_unlike", "0"},
            {"ctime", "2026-01-01 10:00:00"}, {"reader_info", onceReader("9001")}};
}

json onceComment(const std::string& id)
{
    return {{"comment_id", id}, {"comment_content", "评论" + id}, {"ctime", "2026-01-01 10:00:00"},
            {"reader_info", onceReader("9002")}, {QMComment::kReplyListKey, json::array()}};
}

class OneRequestPerTapTest : public test::CommunityServerFixture {
protected:
    // Holds only the answers that screens need for loading. The sending paths are routed per case
    // in the loop, where the delay is added.
    OneRequestPerTapTest()
    {
        server.route("book/get_review_list", test::FakeAnswer::success(
                                                 {{"review_list", {onceReview("600"), onceReview("601")}},
                                                  {"book_info", {{"book_id", "101"}, {"review_amount", "2"}}},
                                                  {"is_inshelf", "0"}}));
        server.route("book/get_book_operate_list", test::FakeAnswer::success({{"consume_list", json::array()}}));
        // The two comments here are the number openDetail waits for; change one and the other must
        // follow.
        server.route(QMBookCommentDetailViewController::kReviewPaths.list,
                     test::FakeAnswer::success({{"review_info", onceReview("601")},
                                                {"review_comment_list", {onceComment("300"), onceComment("301")}}}));
        server.route(QMCommentReplyViewController::kReviewListPath,
                     test::FakeAnswer::success({{QMComment::kReplyListKey, json::array()}}));
        server.route(QMPersonalIndexViewController::kHomepagePath,
                     test::FakeAnswer::success({{"reader_info", onceReader("9009")}, {"following_amount", "3"}}));
        server.route(TJSubPersonalIndexController::kTsukkomiListPath, test::FakeAnswer::success({{"tsukkomi_list", json::array()}}));
        server.route(TJSubPersonalIndexController::kReviewListPath,
                     test::FakeAnswer::success({{"review_list", {onceReview("600")}}}));
        // The outermost braces of the value make a list holding one object. With one pair fewer,
        // reader_list would itself be an object and not a list.
        server.route(QMAttentionViewController::kFollowedListPath,
                     test::FakeAnswer::success({{"reader_list", {{{"reader_info", onceReader("9003")}}}}}));
    }

    // The wait accepts a request on any path, so it does not prove that a given list has loaded.
    // Callers that need particular content wait for it themselves, as openDetail does for its
    // comments.
    template <typename Screen> std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen)
    {
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        EXPECT_TRUE(runUntil([&] { return server.requestCount() >= 1; }));
        settleRequests();
        advance(0.5);
        window->layoutIfNeeded();
        return screen;
    }

    std::shared_ptr<QMCommentDetailViewController> openArea()
    {
        auto screen = QMCommentDetailViewController::create();
        screen->setBook_id("101");
        return push(screen);
    }

    std::shared_ptr<QMBookCommentDetailViewController> openDetail()
    {
        auto screen = QMBookCommentDetailViewController::create();
        screen->setReview_id("601");
        push(screen);
        EXPECT_TRUE(runUntil([&] { return screen->commentCount() == 2; }));
        return screen;
    }

    // The tabs are not there as soon as the screen is, so this waits for them and then settles
    // requests again, since the tabs' lists load separately from the homepage.
    std::shared_ptr<QMPersonalIndexViewController> openHomepage()
    {
        auto screen = QMPersonalIndexViewController::create();
        screen->setReader_id("9009");
        push(screen);
        EXPECT_TRUE(runUntil([&] { return screen->tabs() != nullptr; }));
        settleRequests();
        advance(0.5);
        window->layoutIfNeeded();
        return screen;
    }

    // Sends `text` from the composer if a tap opened one; a form that refuses to open
    // it while its request is under way sends nothing either way.
    void writeIfComposerOpened(const std::string& text)
    {
        // type reports whether any field took the text, which is how this tells that a composer is
        // open. OK is tapped only in that case, and finding no composer is not a failure.
        advance(0.5);
        if (driver->type(text)) {
            EXPECT_TRUE(driver->tapName("General_OK"));
        }
        advance(0.5);
    }

    // Confirms the homepage's follow question if one is asked.
    void confirmIfAsked()
    {
        advance(0.5);
        // Not finding the question is accepted too: the request count in the loop decides the
        // case, not whether the screen asked twice.
        if (driver->findByText(QMPersonalIndexViewController::kConfirmTitle)) {
            EXPECT_TRUE(driver->tap(QMPersonalIndexViewController::kConfirmTitle));
        }
        advance(0.5);
    }
};

TEST_F(OneRequestPerTapTest, ASecondTapWhileTheAnswerIsHeldBackSendsNothing)
{
    struct Case {
        const char* name;
        // Names the one path that is both delayed and counted, so requests made while a screen
        // loads or reloads do not affect the result.
        std::string path;
        // Opens the screen; `tap(true)` is the first tap, `tap(false)` the second.
        std::function<std::function<void(bool first)>()> open;
        // Set for the follow cases, where the reader's own following count is checked as well.
        bool follow;
    };
    const std::vector<Case> cases = {
        {"review area: follow a review's author", QMFollowRule::kFollowPath,
         [&] {
             auto area = openArea();
             // The returned tap holds the screen by value, because the local pointer is gone once
             // the opening lambda returns.
             return [area](bool) { area->attentionReaderAtIndexPath(ui::IndexPath{1, 0}); };
         },
         true},
        {"review area: comment on a review", "book/add_review_comment",
         [&] {
             auto area = openArea();
             return [this, area](bool first) {
                 area->answerUpStairsAtIndexPath(ui::IndexPath{1, 0});
                 // The first tap must lead to a composer and a sent text; the second may be
                 // refused at either point, so it goes through the tolerant helper.
                 first ? writeInComposer("第一次") : writeIfComposerOpened("第二次");
             };
         },
         false},
        {"detail: follow the author", QMFollowRule::kFollowPath,
         [&] {
             auto detail = openDetail();
             return [detail](bool) { detail->attentionReaderFootMarkAtIndexPath(ui::IndexPath{0, 0}); };
         },
         true},
        {"detail: comment", QMBookCommentDetailViewController::kReviewPaths.comment,
         [&] {
             openDetail();
             return [this](bool first) {
                 // A failed ASSERT leaves only this lambda, not the test. After a failed first tap
                 // the loop still reaches its wait for one request, and that wait then ends the
                 // test.
                 ASSERT_TRUE(driver->tapName(QMBookCommentDetailViewController::kFieldName));
                 first ? writeInComposer("第一次") : writeIfComposerOpened("第二次");
             };
         },
         false},
        {"detail: reply to a comment", QMBookCommentDetailViewController::kReviewPaths.reply,
         [&] {
             auto detail = openDetail();
             return [this, detail](bool first) {
                 detail->replyCommentAtIndexPath(ui::IndexPath{1, 0});
                 first ? writeInComposer("第一次") : writeIfComposerOpened("第二次");
             };
         },
         false},
        {"reply list: reply", QMCommentReplyViewController::kReviewReplyPath,
         [&] {
             auto list = QMCommentReplyViewController::create();
             // This screen is handed its comment before it is pushed; 302 is not among the
             // comments the server lists.
             list->setComment(QMComment::commentWithReplies(onceComment("302")));
             push(list);
             return [this](bool first) {
                 ASSERT_TRUE(driver->tapName(QMCommentReplyViewController::kFieldName));
                 first ? writeInComposer("第一次") : writeIfComposerOpened("第二次");
             };
         },
         false},
        {"homepage: follow through the sheet", QMFollowRule::kFollowPath,
         [&] {
             auto homepage = openHomepage();
             return [this, homepage](bool first) {
                 ASSERT_TRUE(driver->tapView(homepage->personalView()->attentionBtn()));
                 // The first time the question must appear, since the follow is sent only on
                 // confirming. The second time it may be withheld, so it is confirmed only if
                 // shown.
                 if (first) {
                     advance(0.5);
                     ASSERT_TRUE(driver->tap(QMPersonalIndexViewController::kConfirmTitle));
                 } else {
                     confirmIfAsked();
                 }
             };
         },
         true},
        {"homepage list: reply to a review", "book/add_review_comment",
         [&] {
             auto homepage = openHomepage();
             EXPECT_TRUE(driver->tap("书评"));
             advance(0.5);
             auto reviews = std::dynamic_pointer_cast<TJSubPersonalIndexController>(homepage->tabs()->dataArray()[1]);
             // The tap below addresses row 0, so the single routed review has to have arrived
             // first.
             EXPECT_TRUE(runUntil([&] { return reviews->rows().size() == 1; }));
             return [this, reviews](bool first) {
                 reviews->answerUpStairsAtIndexPath(ui::IndexPath{0, 0});
                 first ? writeInComposer("第一次") : writeIfComposerOpened("第二次");
             };
         },
         false},
        {"followers: follow back", QMFollowRule::kFollowPath,
         [&] {
             auto list = QMAttentionViewController::create();
             // The list type is chosen before the push, so that the screen loads as the followers
             // list.
             list->setTypes(QMAttentionViewCell::kFollowers);
             push(list);
             EXPECT_TRUE(runUntil([&] { return list->dataArray().size() == 1; }));
             return [list](bool) { list->selectAttentionBtnWithIndexPath(ui::IndexPath{0, 0}); };
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy and stores it back, so every case starts at "5" whatever the follow
        // cases before it added.
        auto me = *QMUserBase::shareInstance();
        me.following_amount = "5";
        QMUserBase::shareInstance()->setuserBaseWith(me);
        // Routed before the screen opens, so the delay is already in force at the first tap. The
        // second must hold the answer back long enough for the second tap to fall inside it.
        server.route(c.path, test::FakeAnswer::success().withDelay(std::chrono::milliseconds(1000)));
        const auto tap = c.open();
        // Must come after opening and before the first tap: it drops what loading sent and leaves
        // the taps' requests to be counted.
        server.clearRequests();

        tap(true);
        // The request counts on arrival, while its answer is still held back; that is the state
        // the second tap has to meet. A failure here ends the whole test, and later cases do not
        // run.
        ASSERT_TRUE(runUntil([&] { return server.requestCount(c.path) == 1; }));
        tap(false);
        // 1.5 seconds outlasts the 1000 millisecond delay, so the first answer is in, and a second
        // request would have had time to arrive, before the count is taken.
        passTime(1.5);
        settleRequests();
        EXPECT_EQ(server.requestCount(c.path), 1u);
        if (c.follow) {
            // From "5", one follow gives "6"; counting both taps would give "7", and not counting
            // the answer would leave "5".
            EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "6") << "the count moves once";
        }

        // Leaves nothing of this case for the next one, which uses the same window: time passes,
        // open alerts are dismissed, and the stack returns to its root.
        advance(3);
        ui::AlertController::dismissAll();
        navigation->popToRootViewController(ui::Animated::No);
        advance(0.5);
    }
}

} // namespace
