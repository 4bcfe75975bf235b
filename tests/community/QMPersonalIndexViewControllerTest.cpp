// A reader's homepage and its three tab lists against the fake book server: the end
// rule of the lists, the row heights, praise, replies, records back from the detail and
// the scroll report; the homepage's kinds, follow and unfollow through the sheet, two
// homepages on the stack, the avatar zoom, and one's own homepage.
#include "community/CommentDetailTableViewCell.h"
#include "community/QMPersonalIndexViewController.h"
#include "community/QMPostBarTableViewCell.h"
#include "community/QMSendPrivateViewController.h"
#include "community/QMUploadViewController.h"
#include "community/TJPersonalIndexController.h"
#include "community/TJReportController.h"
#include "community/TJSubPersonalIndexController.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/comment/TJFootMarkCell.h"
#include "frame/kit/TJAlertView.h"
#include "platform/ui/Application.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/community/FoldBoundary.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using Page = TJSubPersonalIndexController;
using Homepage = QMPersonalIndexViewController;

// The homepage's kind is set by the test, not by this record, which is why it can name the reader
// author and uploader at once. Only the following flag varies: "0" leaves the follow button
// unselected.
json readerInfo(const std::string& id, const std::string& following = "0")
{
    return {{"reader_id", id}, {"reader_name", "读者" + id}, {"gender", "1"}, {"is_following", following},
            {"is_author", "1"}, {"is_uploader", "1"}, {"exp_lv", "3"}};
}

// The ids are 5000 plus the argument, those of reviews 6000 and of posts 8000 plus theirs, so an
// id in a request tells both the list and the row: "5002" is row 2 of the paragraph comments. The
// counts here are JSON numbers, while reviews and posts carry theirs as strings.
json tsukkomi(int id, const std::string& text = "这一段写得真好")
{
    return {{"tsukkomi_id", std::to_string(5000 + id)}, {"tsukkomi_content", text}, {"book_name", "诗集一"},
            {"chapter_title", "第一章"}, {"like_amount", 1}, {"unlike_amount", 0}, {"is_like", 0},
            {"is_unlike", 0}, {"ctime", "2016-01-01 10:00:00"}, {"reader_info", readerInfo("909")}};
}

// The likes can be chosen, so that a test can tell a record from a server's answer ("41", "5")
// from the one first listed ("1").
json review(int id, const std::string& text = "短评", const std::string& likes = "1")
{
    return {{"review_id", std::to_string(6000 + id)}, {"review_content", text}, {"book_name", "诗集一"},
            {"like_amount", likes}, {"unlike_amount", "0"}, {"is_like", "0"}, {"is_unlike", "0"},
            {"comment_amount", "0"}, {"ctime", "2016-01-01 10:00:00"}, {"reader_info", readerInfo("909")}};
}

json post(int id, const std::string& text = "帖子正文", const std::string& title = "帖子标题")
{
    return {{"bbs_id", std::to_string(8000 + id)}, {"bbs_title", title}, {"bbs_content", text},
            {"like_amount", "0"}, {"unlike_amount", "0"}, {"is_like", "0"}, {"is_unlike", "0"},
            {"comment_amount", "0"}, {"ctime", "2016-01-01 10:00:00"}, {"reader_info", readerInfo("909")}};
}

// Default arguments are lost through a function pointer, so the loop has to pass the text and the
// likes itself. tsukkomi takes two parameters and does not fit this type, hence its own helper
// below.
json items(int count, json (*make)(int, const std::string&, const std::string&))
{
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(make(i, "短评", "1"));
    return list;
}

// The ids run on from the given start: a count of 3 from 10 gives 5010, 5011 and 5012.
json tsukkomis(int count, int from = 0)
{
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(tsukkomi(from + i));
    return list;
}

// Forty times a sentence of 12 characters, 480 in all, to be taller than the 120-pt fold.
// RowHeights asserts that this holds on each device it tries.
std::string longText()
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += "这是一段很长的书评文字，";
    return text;
}

class QMPersonalIndexViewControllerTest : public test::CommunityServerFixture {
protected:
    // Sets the answers that opening a homepage needs. A test replaces one by routing the same path
    // again before it opens the homepage. Reviews and posts have no answer here, so a test that
    // shows those tabs must route them first.
    QMPersonalIndexViewControllerTest()
    {
        // The answer repeats the reader id it was asked for, so homepages of several readers, even
        // on one stack, each get their own record.
        server.route(Homepage::kHomepagePath, [](const test::FakeRequest& request) {
            return test::FakeAnswer::success({{"reader_info", readerInfo(request.field("reader_id"))},
                                              {"track_amount", "12"}, {"following_amount", "3"},
                                              {"followed_amount", "7"}, {"upload_amount", "2"}});
        });
        // Three rows are less than a page of ten, so this list ends with its first answer; ids
        // 5000 to 5002.
        server.route(Page::kTsukkomiListPath, test::FakeAnswer::success({{"tsukkomi_list", tsukkomis(3)}}));
    }

    // Returns a homepage with its tabs built and its first requests answered. Reader and kind are
    // set before the push, because the requests and the layout depend on them. The checks are
    // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<Homepage> open(std::uint64_t kind, const std::string& readerId = "909")
    {
        auto homepage = Homepage::create();
        homepage->setReader_id(readerId);
        homepage->setPersonalType(kind);
        navigation->pushViewController(homepage, ui::Animated::No);
        window->layoutIfNeeded();
        // The tabs do not exist right after the push, so the helper waits for them before the
        // callers reach into them through tab().
        EXPECT_TRUE(runUntil([&] { return homepage->tabs() != nullptr; }));
        EXPECT_TRUE(settleRequests());
        advance(0.5);
        window->layoutIfNeeded();
        return homepage;
    }

    // Index 0 is the paragraph comments, 1 the reviews, 2 the posts. The cast gives null if the
    // tab is of another class.
    static std::shared_ptr<Page> tab(const Homepage& homepage, size_t index)
    {
        return std::dynamic_pointer_cast<Page>(homepage.tabs()->dataArray()[index]);
    }

    // Shows tab `index` and waits for its first page.
    // A phone of 375 x 667 or a tablet of 768 x 1024.
    void useDevice(ns::UserInterfaceIdiom idiom)
    {
        // The device is shared by the whole process and outlives a test, so whoever switches to
        // the tablet has to switch back to the phone at the end.
        ns::Device::current().setIdiom(idiom);
        if (idiom == ns::UserInterfaceIdiom::Pad)
            ns::Device::current().setScreen(768, 1024, 2);
        else
            ns::Device::current().setScreen(375, 667, 2);
        // The window already exists at its old size, and it can take the new one only after
        // setScreen; otherwise the next homepage would be laid out for the former device.
        window->setFrame(ui::Rect{0, 0, ns::Device::current().screenWidth(), ns::Device::current().screenHeight()});
        window->layoutIfNeeded();
    }

    // The title is what gets tapped and the index is what gets returned, so the two must name the
    // same tab. The first page counts as loaded once the header has stopped refreshing.
    std::shared_ptr<Page> showTab(const Homepage& homepage, size_t index, const char* title)
    {
        EXPECT_TRUE(driver->tap(title));
        advance(0.5);
        auto page = tab(homepage, index);
        EXPECT_TRUE(runUntil([&] { return !page->header()->isRefreshing(); }));
        window->layoutIfNeeded();
        return page;
    }

    // Starts the footer's refresh directly instead of scrolling to it. It serves for good and
    // failed answers alike: both must bring the footer out of its refreshing state.
    void loadMore(const std::shared_ptr<Page>& page)
    {
        page->footer()->beginRefreshing();
        EXPECT_TRUE(settleRequests());
        EXPECT_TRUE(runUntil([&] { return !page->footer()->isRefreshing(); }));
    }
};

// The rule is taken from the total number of rows: if it is no multiple of ten, the list has
// ended. 7 rows end it; 10 rows do not, and neither do 0.
TEST_F(QMPersonalIndexViewControllerTest, TheListEndsWhenItsRowsStopBeingWholePages)
{
    // A first page of 7 ends the list at once.
    server.route(Page::kTsukkomiListPath, test::FakeAnswer::success({{"tsukkomi_list", tsukkomis(7)}}));
    // The first tab loads while the homepage opens, so its answer must be routed before this call.
    auto homepage = open(Homepage::kPersonal);
    auto page = tab(*homepage, 0);
    ASSERT_EQ(page->rows().size(), 7u);
    EXPECT_EQ(page->footer()->state(), ui::RefreshState::NoMoreData);
    // Pages are counted from 0 and asked for ten at a time; the request also names the signed-in
    // account beside the reader whose list it is.
    const auto first = server.lastRequestTo(Page::kTsukkomiListPath);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->field("reader_id"), "909");
    EXPECT_EQ(first->field("page"), "0");
    EXPECT_EQ(first->field("count"), "10");
    EXPECT_EQ(first->field("account"), "reader1");

    // Ten, then an empty page: the footer stays active and the rows stay.
    server.routeSequence(Page::kReviewListPath,
                         {test::FakeAnswer::success({{"review_list", items(10, review)}}),
                          test::FakeAnswer::success({{"review_list", json::array()}})});
    auto reviews = showTab(*homepage, 1, "书评");
    ASSERT_EQ(reviews->rows().size(), 10u);
    EXPECT_NE(reviews->footer()->state(), ui::RefreshState::NoMoreData);
    // page() is the next page to ask for, so it stands at 1 once page 0 has come.
    EXPECT_EQ(reviews->page(), 1);
    // The second answer is empty. The total stays at 10, still a whole number of pages, so the
    // footer stays active, and the counter moves on to 2 because an empty page is a page that
    // came.
    loadMore(reviews);
    EXPECT_EQ(server.lastRequestTo(Page::kReviewListPath)->field("page"), "1");
    EXPECT_EQ(reviews->rows().size(), 10u);
    EXPECT_NE(reviews->footer()->state(), ui::RefreshState::NoMoreData);
    EXPECT_EQ(reviews->page(), 2);

    // A failed load-more asks for the same page again; an empty first page says so.
    server.route(Page::kBBSListPath, test::FakeAnswer::success({{"bbs_list", json::array()}}));
    auto posts = showTab(*homepage, 2, "帖子");
    EXPECT_TRUE(posts->rows().empty());
    EXPECT_TRUE(driver->expectText(Page::kEmptyText));
    EXPECT_NE(posts->footer()->state(), ui::RefreshState::NoMoreData) << "no rows are a whole number of pages";
    // From here the reviews fail, though their earlier answers came in sequence. The failure must
    // cost neither the ten rows nor the counter's place at 2.
    server.route(Page::kReviewListPath, test::FakeAnswer::failure("300000", "服务器繁忙"));
    loadMore(reviews);
    EXPECT_EQ(reviews->page(), 2) << "the counter moves on only after a page has come";
    EXPECT_EQ(reviews->rows().size(), 10u);
    expectScreenshot("homepage-empty-posts", {Page::kEmptyText, "LV.3"});
}

// Each list holds a long text first, a long one second and a short one last. That gives the first
// row's special height, an opened row and a text too short to fold in one load.
TEST_F(QMPersonalIndexViewControllerTest, RowHeights)
{
    const std::string longer = longText();
    server.route(Page::kReviewListPath, test::FakeAnswer::success(
                                            {{"review_list", {review(0, longer), review(1, longer), review(2, "短评")}}}));
    server.route(Page::kBBSListPath, test::FakeAnswer::success({{"bbs_list", {post(0, longer), post(1, longer), post(2)}}}));
    // The texts are measured again inside the loop, after the device has changed, so the expected
    // heights belong to the device in use.
    for (auto idiom : {ns::UserInterfaceIdiom::Phone, ns::UserInterfaceIdiom::Pad}) {
        useDevice(idiom);
        SCOPED_TRACE(idiom == ns::UserInterfaceIdiom::Pad ? "tablet" : "phone");
        auto homepage = open(Homepage::kPersonal);
        const double hLong = TJFootMarkCell::measureTextHeight(longer);
        // Guards the cases below: if the long text were not above 120 pt, the folded rows would
        // not take the fixed height and the numbers would test nothing.
        ASSERT_GT(hLong, 120);
        const double hShort = TJFootMarkCell::measureTextHeight("短评");
        const double hComment = TJFootMarkCell::measureTextHeight("这一段写得真好");
        const double t = TJFootMarkCell::measureTextHeight("帖子标题");
        const double m = TJFootMarkCell::measureTextHeight("帖子正文");
        auto comments = tab(*homepage, 0);
        auto reviews = showTab(*homepage, 1, "书评");
        auto posts = showTab(*homepage, 2, "帖子");
        // Asks the page for the height directly, so a row need not be on screen to be checked.
        auto height = [](const std::shared_ptr<Page>& page, int row) {
            return page->heightForRowAtIndexPath(*page->tableView(), {0, row});
        };
        // New reviews and posts start folded; the second row is opened by its fold button.
        reviews->closeBtnClicked(false, {0, 1});
        posts->closeBtnClicked(false, {0, 1});
        // The first row of a list is 10 pt lower than the others: 55 against 65 in the comments,
        // and 256 for a folded long review where a later row has 266. Opening a row adds 2 pt to a
        // review's fixed part (134 to 136) and 12 pt to a post's (146 to 158).
        const struct {
            const char* what;
            double got, want;
        } cases[] = {
            {"first comment", height(comments, 0), hComment + 55 + 36 + 33},
            {"comment", height(comments, 1), hComment + 65 + 36 + 33},
            {"first review, folded, long", height(reviews, 0), 256},
            {"review, open, long", height(reviews, 1), hLong + 136},
            {"review, folded, short", height(reviews, 2), hShort + 134},
            {"first post, folded, long", height(posts, 0), t + 266 + 12 - 10},
            {"post, open, long", height(posts, 1), t + hLong + 158},
            {"post, folded, short", height(posts, 2), t + m + 146},
        };
        for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.got, c.want) << c.what;
        // The fold state is kept by review id and not by row number: 6000 was not touched and is
        // still folded (true), 6001 was opened (false).
        EXPECT_EQ(reviews->reviewDict().at("6000"), true);
        EXPECT_EQ(reviews->reviewDict().at("6001"), false);
        // Each pass opens a new homepage, whose pages begin with fresh fold states; the old one
        // must leave the stack first.
        navigation->popToRootViewController(ui::Animated::No);
        advance(0.5);
    }
    // The tests after this one share the device and expect the phone.
    useDevice(ns::UserInterfaceIdiom::Phone);
}

// Texts a stand-in measure puts just under, at and just over the 120-pt fold: only
// a text taller than 120 pt folds to the fixed height.
TEST_F(QMPersonalIndexViewControllerTest, TheFoldStartsAbove120Points)
{
    // Must exist before the pages measure their texts and last as long as the heights are checked,
    // so it is a local of the whole test.
    const test::FoldMeasureStandIn standIn;
    server.route(Page::kReviewListPath, test::FakeAnswer::success({{"review_list", {review(0, "119"), review(1, "120"), review(2, "121")}}}));
    server.route(Page::kBBSListPath, test::FakeAnswer::success({{"bbs_list", {post(0, "119"), post(1, "120"), post(2, "121")}}}));
    auto homepage = open(Homepage::kPersonal);
    auto reviews = showTab(*homepage, 1, "书评");
    auto posts = showTab(*homepage, 2, "帖子");
    const double t = 20; // the post's title
    // Each line gives the text height, a review folded and open, a post folded and open, and
    // whether the text folds. At 120 a folded review is still 120 + 134 = 254 and follows its
    // text; at 121 it takes the fixed 266, and a folded post 20 + 266 + 12 = 298. The lambda opens
    // a row, as the fold button does.
    test::expectFoldRows<CommentDetailTableViewCell>(
        reviews, posts,
        {
            {119, 119 + 134, 119 + 136, t + 119 + 146, t + 119 + 158, false},
            {120, 120 + 134, 120 + 136, t + 120 + 146, t + 120 + 158, false},
            {121, 266, 121 + 136, t + 266 + 12, t + 121 + 158, true},
        },
        [](auto& page, int row) { page.closeBtnClicked(false, {0, row}); });
}

TEST_F(QMPersonalIndexViewControllerTest, PraiseTakesTheServersRecordAndRepliesPassTheGate)
{
    server.route(Page::kReviewListPath, test::FakeAnswer::success({{"review_list", {review(0), review(1)}}}));
    // The row starts with 1 like. Had the page added one by itself it would show 2, so 41 can only
    // come from this answer.
    server.route("book/like_review", test::FakeAnswer::success({{"review_info", review(1, "短评", "41")}}));
    // Builds the answer from the id in the request: "5002" less 5000 is 2, so the record returned
    // is that of the row praised. A page takes a record only for its own item, so a fixed answer
    // would fit just one row.
    server.route("chapter/like_tsukkomi", [](const test::FakeRequest& request) {
        json info = tsukkomi(std::stoi(request.field("tsukkomi_id")) - 5000);
        info["like_amount"] = 9;
        info["is_like"] = 1;
        return test::FakeAnswer::success({{"tsukkomi_info", info}});
    });
    auto homepage = open(Homepage::kPersonal);

    // A paragraph comment's praise.
    auto comments = tab(*homepage, 0);
    // Calls the page's own method, as a tap on the row's praise button would; the path is section
    // 0, row 2.
    comments->praiseTheTsukkomiAtindexPath({0, 2});
    ASSERT_TRUE(runUntil([&] { return comments->rows()[2].tsukkomi->like_amount == 9; }));
    EXPECT_EQ(server.lastRequestTo("chapter/like_tsukkomi")->field("tsukkomi_id"), "5002");
    EXPECT_TRUE(comments->rows()[2].tsukkomi->is_like);

    // A review's praise: the counts come from the answer, not from local arithmetic.
    auto reviews = showTab(*homepage, 1, "书评");
    reviews->praiseTheCommentAtindexPath({0, 1});
    ASSERT_TRUE(runUntil([&] { return QMSafeString(reviews->rows()[1].review->like_amount) == "41"; }));
    EXPECT_EQ(server.lastRequestTo("book/like_review")->field("review_id"), "6001");

    // A reply with a bound phone goes out; the row takes the answer's record.
    server.route("book/add_review_comment", test::FakeAnswer::success({{"review_info", review(0, "短评", "5")}}));
    // Only opens the composer. The request goes out when writeInComposer has entered the text and
    // sent it, so the answer must be routed by then.
    reviews->answerUpStairsAtIndexPath({0, 0});
    ASSERT_TRUE(reviews->commentView());
    EXPECT_EQ(reviews->commentView()->type(), Page::kReviewReplyKind);
    writeInComposer("说得好");
    EXPECT_TRUE(onScreen(Page::kRepliedToast));
    const auto sent = server.lastRequestTo("book/add_review_comment");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("review_id"), "6000");
    EXPECT_EQ(sent->field("comment_content"), "说得好");
    // The reply's answer carries 5 likes where the row had 1, which shows that the whole record
    // was taken over and not just a comment count.
    EXPECT_EQ(QMSafeString(reviews->rows()[0].review->like_amount), "5");

    // Without a phone or e-mail the gate stops it.
    auto me = *QMUserBase::shareInstance();
    me.phone_num = "";
    QMUserBase::shareInstance()->setuserBaseWith(me);
    reviews->answerUpStairsAtIndexPath({0, 1});
    writeInComposer("再说一句");
    EXPECT_TRUE(driver->expectText(QMPostingGate::kMessage));
    // Still the one request of the first reply: the gate stopped the second before it reached the
    // server.
    EXPECT_EQ(server.requestsTo("book/add_review_comment").size(), 1u);
}

// A row takes the server's record of its own item only: a rating or reply answered
// with a blank record, another item or an id not of its kind leaves the row (the sound
// answers are the test above).
TEST_F(QMPersonalIndexViewControllerTest, ARatingOrReplyAnsweredWithAnotherItemLeavesTheRow)
{
    server.route(Page::kReviewListPath, test::FakeAnswer::success({{"review_list", {review(0), review(1)}}}));
    auto homepage = open(Homepage::kPersonal);
    auto comments = tab(*homepage, 0);
    auto reviews = showTab(*homepage, 1, "书评");
    // Ends in the right number but is no plain number, so a check that only looked for "5002"
    // inside the id would let it through.
    json pathId = tsukkomi(2);
    pathId["tsukkomi_id"] = "../5002";
    // Row 2 is praised and has the id 5002. It is answered in turn with a record without an id,
    // with row 1's record (5001), and with the malformed id.
    for (const json& info : {json::object(), tsukkomi(1), pathId}) {
        SCOPED_TRACE(info.dump());
        const auto before = comments->rows()[2].tsukkomi;
        // Earlier passes have already sent requests to this path, so the wait has to see the
        // number grow; a check for just some request would be met at once.
        const size_t sent = server.requestsTo("chapter/like_tsukkomi").size();
        server.route("chapter/like_tsukkomi", test::FakeAnswer::success({{"tsukkomi_info", info}}));
        comments->praiseTheTsukkomiAtindexPath({0, 2});
        ASSERT_TRUE(runUntil([&] { return server.requestsTo("chapter/like_tsukkomi").size() > sent; }));
        // The request has been sent, but its answer may not have been handled yet. Without this
        // the row would be compared too early and would look unchanged whatever the page does.
        settleRequests();
        EXPECT_EQ(comments->rows()[2].tsukkomi, before);
    }
    // Row 1 has the id 6001, and the second answer is the record of 6000, an item that really is
    // in the list.
    for (const json& info : {json::object(), review(0, "另一条", "77")}) {
        SCOPED_TRACE(info.dump());
        const auto before = reviews->rows()[1].review;
        const size_t sent = server.requestsTo("book/like_review").size();
        server.route("book/like_review", test::FakeAnswer::success({{"review_info", info}}));
        reviews->praiseTheCommentAtindexPath({0, 1});
        ASSERT_TRUE(runUntil([&] { return server.requestsTo("book/like_review").size() > sent; }));
        settleRequests();
        EXPECT_EQ(reviews->rows()[1].review, before);
    }
    // The reply itself succeeds, so the toast still appears. The record belongs to row 0, and
    // neither row may take it: row 1 keeps its record and row 0 its 1 like instead of 88.
    server.route("book/add_review_comment", test::FakeAnswer::success({{"review_info", review(0, "另一条", "88")}}));
    const auto before = reviews->rows()[1].review;
    reviews->answerUpStairsAtIndexPath({0, 1});
    writeInComposer("说得好");
    EXPECT_TRUE(onScreen(Page::kRepliedToast));
    EXPECT_EQ(reviews->rows()[1].review, before);
    EXPECT_EQ(QMSafeString(reviews->rows()[0].review->like_amount), "1");
}

// The detail hands a changed record back through recodeReviewModel, which finds the row by the
// record's id; the caller gives no row number.
TEST_F(QMPersonalIndexViewControllerTest, ARecordBackFromTheDetailReplacesTheRowOfItsId)
{
    server.route(Page::kReviewListPath, test::FakeAnswer::success({{"review_list", {review(0), review(1)}}}));
    auto homepage = open(Homepage::kPersonal);
    auto reviews = showTab(*homepage, 1, "书评");

    // Carries the id 6001, so row 1 must change and row 0 must not.
    auto changed = QMReView::initWithDict(review(1, "改过的书评", "8"));
    reviews->recodeReviewModel(changed);
    EXPECT_EQ(QMSafeString(reviews->rows()[1].review->review_content), "改过的书评");
    EXPECT_EQ(QMSafeString(reviews->rows()[0].review->review_content), "短评");

    // A record whose row is gone changes nothing.
    reviews->recodeReviewModel(QMReView::initWithDict(review(7, "别的书评")));
    ASSERT_EQ(reviews->rows().size(), 2u);
    EXPECT_EQ(QMSafeString(reviews->rows()[0].review->review_content), "短评");
    EXPECT_EQ(QMSafeString(reviews->rows()[1].review->review_content), "改过的书评");

    // Tapping a review opens its detail; a paragraph comment opens nothing.
    ASSERT_TRUE(driver->tap("短评"));
    advance(0.5);
    auto detail = std::dynamic_pointer_cast<QMBookCommentDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->review_id(), "6000");
    // The page makes itself the detail's delegate, which is how changed records find their way
    // back. The cast gives both pointers the same base type for the comparison.
    EXPECT_EQ(detail->bookDelegate().get(), static_cast<QMBookCommentDetailViewControllerDelegate*>(reviews.get()));
}

// The works row is 55 pt high and pushes the tabs down by that much: 185 to 240 on the phone, 250
// to 305 on the tablet. A null works text means that this kind has no such row at all.
TEST_F(QMPersonalIndexViewControllerTest, EachKindsTitleWorksRowAndTabs)
{
    const struct {
        std::uint64_t kind;
        const char* title;
        const char* works;
        ns::UserInterfaceIdiom idiom;
        double tabsY;
    } cases[] = {
        {Homepage::kPersonal, "个人主页", nullptr, ns::UserInterfaceIdiom::Phone, 185},
        {Homepage::kUploader, "UP主主页", "全部UP作品", ns::UserInterfaceIdiom::Phone, 240},
        {Homepage::kOriginalAuthor, "原创作者主页", "全部原创作品", ns::UserInterfaceIdiom::Phone, 240},
        {Homepage::kPersonal, "个人主页", nullptr, ns::UserInterfaceIdiom::Pad, 250},
        {Homepage::kOriginalAuthor, "原创作者主页", "全部原创作品", ns::UserInterfaceIdiom::Pad, 305},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        useDevice(c.idiom);
        auto homepage = open(c.kind);
        EXPECT_TRUE(driver->expectText(c.title));
        EXPECT_DOUBLE_EQ(homepage->tabs()->view()->frame().origin.y, c.tabsY);
        EXPECT_EQ(homepage->worksView() != nullptr, c.works != nullptr);
        if (c.works) {
            EXPECT_TRUE(driver->expectText(c.works));
            ASSERT_TRUE(homepage->worksArrow());
            EXPECT_EQ(homepage->worksArrow()->image()->name(), "General_Go");
        }
        EXPECT_TRUE(driver->expectText("足迹 12"));
        EXPECT_TRUE(driver->expectText("粉丝 7"));
        // The screens behind the works row and the report button are walked through for one case
        // only; the other cases check the layout and the texts.
        if (c.kind == Homepage::kUploader && c.idiom == ns::UserInterfaceIdiom::Phone) {
            expectScreenshot("homepage-uploader", {"全部UP作品", "粉丝 7"});
            // The works row opens the works list; "举报" the report screen.
            ASSERT_TRUE(driver->tap("全部UP作品"));
            advance(0.5);
            auto works = std::dynamic_pointer_cast<QMUploadViewController>(navigation->topViewController());
            ASSERT_TRUE(works);
            EXPECT_EQ(works->reader_id(), "909");
            EXPECT_TRUE(works->isUploader());
            // The report button is on the homepage, so the works list has to go before it can be
            // tapped.
            navigation->popViewController(ui::Animated::No);
            advance(0.5);
            ASSERT_TRUE(driver->tap(Homepage::kReportTitle));
            advance(0.5);
            auto report = std::dynamic_pointer_cast<TJReportController>(navigation->topViewController());
            ASSERT_TRUE(report);
            EXPECT_EQ(report->reader_id(), "909");
        }
        // Takes away the homepage and, in the uploader's case, the report screen left on top of
        // it.
        navigation->popToRootViewController(ui::Animated::No);
        advance(0.5);
    }

    // An uploader without works: the grey text, no arrow, and the row still opens the list.
    useDevice(ns::UserInterfaceIdiom::Phone);
    // The counts for footprints and followers are left out on purpose: the label then ends after
    // its space and does not show a 0.
    server.route(Homepage::kHomepagePath,
                 test::FakeAnswer::success({{"reader_info", readerInfo("909")}, {"upload_amount", "0"}}));
    auto homepage = open(Homepage::kUploader);
    EXPECT_TRUE(driver->expectText("没有更多的UP作品"));
    EXPECT_FALSE(homepage->worksArrow());
    EXPECT_TRUE(driver->expectText("足迹 ")) << "a missing count is empty text";
    ASSERT_TRUE(driver->tap("没有更多的UP作品"));
    advance(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<QMUploadViewController>(navigation->topViewController()));
}

// A tap on the button only opens the sheet; the request goes out on its confirm button. Each
// success then changes the button, the signed-in reader's own count and posts one notification.
TEST_F(QMPersonalIndexViewControllerTest, FollowAndUnfollowThroughTheSheet)
{
    server.route("reader/follow", test::FakeAnswer::success());
    server.route("reader/unfollow", test::FakeAnswer::success());
    // Declared before the observer, whose block writes into it by reference, so it is destroyed
    // after it.
    std::vector<json> flags;
    auto observer = ns::NotificationCenter::defaultCenter().addObserver(
        "attention_flag_changed", [&](const ns::Notification& n) { flags.push_back(n.userInfo); });
    auto homepage = open(Homepage::kPersonal);
    const auto& button = homepage->personalView()->attentionBtn();
    ASSERT_FALSE(button->isHidden());
    EXPECT_FALSE(button->isSelected());

    ASSERT_TRUE(driver->tapView(button));
    advance(0.5);
    EXPECT_TRUE(driver->expectText(Homepage::kFollowQuestion));
    expectScreenshot("homepage-follow-sheet", {"确定关注此人吗?", "确定"});
    ASSERT_TRUE(driver->tap(Homepage::kConfirmTitle));
    ASSERT_TRUE(runUntil([&] { return button->isSelected(); }));
    // The count belongs to the signed-in reader, who starts the test with 5, and not to the
    // homepage's reader. It is kept as text.
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "6");
    advance(1);

    ASSERT_TRUE(driver->tapView(button));
    advance(0.5);
    EXPECT_TRUE(driver->expectText(Homepage::kUnfollowQuestion));
    ASSERT_TRUE(driver->tap(Homepage::kConfirmTitle));
    ASSERT_TRUE(runUntil([&] { return !button->isSelected(); }));
    advance(1);

    ASSERT_EQ(server.requests().size() > 0, true);
    EXPECT_EQ(server.requestsTo("reader/follow").size(), 1u);
    EXPECT_EQ(server.requestsTo("reader/unfollow").size(), 1u);
    EXPECT_EQ(server.lastRequestTo("reader/unfollow")->field("reader_id"), "909");
    // One notification for each change, in order, with 1 for follow and 0 for unfollow.
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0]["flag"], 1);
    EXPECT_EQ(flags[1]["flag"], 0);
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "5") << "back where it started";

    // Cancelling sends nothing.
    ASSERT_TRUE(driver->tapView(button));
    advance(0.5);
    ASSERT_TRUE(driver->tap(Homepage::kCancelTitle));
    advance(1);
    EXPECT_EQ(server.requestsTo("reader/follow").size(), 1u);
}

// The lists of all homepages report their scrolling under one notification name, so a homepage has
// to tell its own reports by the tag. Two of them on one stack show whether it does.
TEST_F(QMPersonalIndexViewControllerTest, ScrollsMoveOnlyTheirOwnHomepagesHeader)
{
    server.route(Page::kTsukkomiListPath, test::FakeAnswer::success({{"tsukkomi_list", tsukkomis(10)}}));
    std::vector<double> offsets;
    auto observer = ns::NotificationCenter::defaultCenter().addObserver(
        Page::kScrollNotification, [&](const ns::Notification& n) {
            // Reads the object as a double without a check, which is right only as long as the
            // lists are the ones posting.
            offsets.push_back(*std::static_pointer_cast<const double>(n.object));
        });
    // The kinds differ so that the header heights do too, 185 below and 240 above, and a mix-up
    // would show in the number.
    auto below = open(Homepage::kPersonal, "901");
    auto above = open(Homepage::kUploader, "902");
    auto list = tab(*above, 0)->tableView();

    list->setContentOffset({0, 1});
    ASSERT_FALSE(offsets.empty());
    EXPECT_DOUBLE_EQ(offsets.back(), 1);
    EXPECT_DOUBLE_EQ(above->scrollView()->contentOffset().y, 240) << "the header scrolls away at once";
    EXPECT_DOUBLE_EQ(below->scrollView()->contentOffset().y, 0) << "the homepage below stays";

    list->setContentOffset({0, -5});
    EXPECT_DOUBLE_EQ(above->scrollView()->contentOffset().y, 0) << "pulled past its top, the header comes back";

    // The other way round: a homepage covered by another still follows its own list, and the one
    // on top stays where it is.
    tab(*below, 0)->tableView()->setContentOffset({0, 3});
    EXPECT_DOUBLE_EQ(below->scrollView()->contentOffset().y, 185);
    EXPECT_DOUBLE_EQ(above->scrollView()->contentOffset().y, 0);

    // With this homepage's tag but an object that is no offset: nothing moves.
    ns::NotificationCenter::defaultCenter().removeObserver(observer);
    // The tag is the right one, so the homepage cannot turn the report away as another's; only the
    // type of the object can make it ignore this one.
    ns::NotificationCenter::defaultCenter().post(Page::kScrollNotification, std::shared_ptr<const char>(std::make_unique<char>('x')),
                                                 json{{Page::kScrollTagKey, tab(*above, 0)->scrollTag()}});
    EXPECT_DOUBLE_EQ(above->scrollView()->contentOffset().y, 0);
}

TEST_F(QMPersonalIndexViewControllerTest, TheAvatarZoomsAndGoesBackByTheClock)
{
    auto homepage = open(Homepage::kPersonal);
    const auto avatar = homepage->personalView()->photoBtn();
    ASSERT_TRUE(driver->tapView(avatar));
    ASSERT_TRUE(homepage->zoomBackdrop());
    // The backdrop hangs on the window and not on the homepage's view, so it covers everything on
    // the screen.
    EXPECT_EQ(homepage->zoomBackdrop()->superview(), window);
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    const ui::Rect start = homepage->oldFrame();
    advance(0.3);
    const double w = ns::Device::current().screenWidth();
    // On the 375 x 667 phone the avatar becomes a 375-pt square in the middle: 333.5 - 187.5 puts
    // its top at 146. The presentation frame is the one shown at this moment of the animation, so
    // the clock must have moved on first.
    EXPECT_EQ(homepage->scaleView()->presentationFrame(), (ui::Rect{0, 667 / 2.0 - w / 2, w, w}));
    // The zoomed avatar stands on a black backdrop over the whole window.
    const double h = ns::Device::current().screenHeight();
    // Checks the two strips the square leaves free, from 0 to 146 and from 521 to 667.
    expectScreenshot("homepage-avatar-zoomed",
                     {test::OnShot::fill(ui::Color::black(), {0, 0, w, h / 2 - w / 2}, "the backdrop above the avatar"),
                      test::OnShot::fill(ui::Color::black(), {0, h / 2 + w / 2, w, h / 2 - w / 2}, "the backdrop below it")});

    // The status bar returns at the tap itself, while the backdrop stays until the avatar is back:
    // still there after 0.1 s, gone after 0.4 s.
    ASSERT_TRUE(driver->tapView(homepage->zoomBackdrop()));
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    advance(0.1);
    EXPECT_TRUE(homepage->zoomBackdrop()) << "still on its way back";
    advance(0.3);
    EXPECT_FALSE(homepage->zoomBackdrop());
    EXPECT_EQ(start.size.width, avatar->frame().size.width);
}

TEST_F(QMPersonalIndexViewControllerTest, OnesOwnHomepageHasNoButtons)
{
    // The fixture's signed-in reader has this id, and the page hides both buttons when the reader
    // shown is the same.
    auto homepage = open(Homepage::kPersonal, "90000");
    EXPECT_TRUE(homepage->personalView()->attentionBtn()->isHidden());
    EXPECT_TRUE(homepage->personalView()->emailImageBtn()->isHidden());

    navigation->popToRootViewController(ui::Animated::No);
    // The counterpart with another reader: without it, buttons hidden on every homepage would pass
    // the test too.
    auto other = open(Homepage::kPersonal, "903");
    EXPECT_FALSE(other->personalView()->attentionBtn()->isHidden());
    ASSERT_FALSE(other->personalView()->emailImageBtn()->isHidden());
    // The letter button writes to the reader shown.
    ASSERT_TRUE(driver->tapView(other->personalView()->emailImageBtn()));
    advance(0.5);
    auto letter = std::dynamic_pointer_cast<QMSendPrivateViewController>(navigation->topViewController());
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->readerID(), "903");
}

// The letter screen closes after sending, so a later tap at the same point can land on the
// homepage beneath it. Neither a second letter nor a new screen may come of that.
TEST_F(QMPersonalIndexViewControllerTest, ATripleTapOnALettersSendSendsOnceAndLeavesTheHomepageAlone)
{
    server.route(QMSendPrivateViewController::kSendPath, test::FakeAnswer::success(nlohmann::json::object()));
    auto homepage = open(Homepage::kPersonal, "903");
    ASSERT_TRUE(driver->tapView(homepage->personalView()->emailImageBtn()));
    advance(0.5);
    auto letter = std::dynamic_pointer_cast<QMSendPrivateViewController>(navigation->topViewController());
    ASSERT_TRUE(letter);
    // The typed text goes to the view that has the focus, so the text view must take it first.
    ASSERT_TRUE(letter->textView()->becomeFirstResponder());
    ASSERT_TRUE(driver->type("你好，想和你聊聊这本书"));

    auto send = driver->findByText(QMSendPrivateViewController::kSendTitle);
    ASSERT_TRUE(send);
    // The place is read once, before the first tap, because the button may be gone by the second.
    // The taps go to the point and hit whatever is there by then.
    const ui::Rect where = driver->visibleRect(send);
    for (int tap = 0; tap < 3; ++tap) {
        // No wait before the first tap, then 0.03 s before each of the others, so all three fall
        // within 0.06 s.
        if (tap > 0) driver->wait(0.03);
        ASSERT_TRUE(driver->tapAt({where.midX(), where.midY()}));
    }
    advance(1);
    EXPECT_EQ(server.requestCount(QMSendPrivateViewController::kSendPath), 1u);
    // The homepage on top shows both things at once: the letter screen has closed, and no later
    // tap has opened another screen.
    const auto top = navigation->topViewController();
    EXPECT_TRUE(top == homepage) << "a later tap opened the " << (top ? top->className() : "nothing") << " over the homepage";
}

} // namespace
