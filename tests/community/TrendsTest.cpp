// The activity feed against the fake book server: the page rules (page 0 replaces, a
// later page appends, an empty page shows "没有更多数据", a failed page is asked again),
// items of an unknown kind left out, the two halves of each kind and what each tap
// opens, "此书暂无简介", and the 80-point name cut on a phone (none on a tablet).
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "community/QMTrendsViewController.h"
#include "platform/foundation/Device.h"
#include "reader/comments/ShowPostBarViewController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "tests/community/CommunityServerFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using nlohmann::json;
constexpr const char* kTrendsPath = QMTrendsViewController::kListPath;

// is_author is "1" and is_uploader "0" for each reader made here; the taps test relies on that
// when it expects the homepage of kind kOriginalAuthor.
json trendsReaderInfo(const std::string& id, const std::string& name = "读者")
{
    return {{"reader_id", id}, {"reader_name", name}, {"gender", "1"}, {"is_author", "1"}, {"is_uploader", "0"}};
}

// The name is built from the id, so a test can tell which book a row shows: id "101" gives "书101".
json trendBookInfo(const std::string& id, const std::string& description = "一本好书")
{
    return {{"book_id", id}, {"book_name", "书" + id}, {"description", description},
            {"last_chapter_info", {{"chapter_id", "10010100009"}, {"chapter_title", "第九章"}}}};
}

// Reader and book ids grow out of the review's id, so one number identifies the whole item: review
// "1" has reader "901" and book "101".
json trendReview(const std::string& id, const std::string& name = "读者")
{
    return {{"dynamic_type", "review"},
            {"review_info", {{"review_id", id}, {"review_content", "书评"}, {"ctime", "2016-01-01 10:00:00"}, {"reader_info", trendsReaderInfo("90" + id, name)}}},
            {"book_info", trendBookInfo("10" + id)}};
}

// There is no book_info here, unlike in the other two builders, so the lower half of a post's row
// has only the post itself to show and open.
json bbs(const std::string& id)
{
    return {{"dynamic_type", "bbs"},
            {"bbs_info", {{"bbs_id", id}, {"bbs_title", "帖子" + id}, {"bbs_content", "帖子正文"}, {"reader_info", trendsReaderInfo("80" + id)}}}};
}

// The paragraph goes in as a JSON number, though the screen it opens is checked for text. For id
// "3" the chapter is "10010100003" and the book "203".
json tsukkomi(const std::string& id, std::int64_t paragraph, const std::string& description = "一本好书")
{
    return {{"dynamic_type", "tsukkomi"},
            {"tsukkomi_info",
             {{"tsukkomi_id", id}, {"chapter_id", "1001010000" + id}, {"paragraph_index", paragraph}, {"reader_info", trendsReaderInfo("70" + id)}}},
            {"book_info", trendBookInfo("20" + id, description)}};
}

// setFeed() must come before open(), which loads page 0 at once. After that loadMore(), row() and
// opened() all work on the shared `screen`, and a later setFeed() or route changes what the next
// request gets.
class TrendsTest : public test::CommunityServerFixture {
protected:
    void setFeed(std::vector<json> all)
    {
        // The items are captured by value, because the route answers long after setFeed() has
        // returned. Pages hold ten: of 12 items, page 0 gives indexes 0 to 9 and page 1 gives 10
        // and 11, while page 2 starts at 20, past the end, and is an empty list.
        server.route(kTrendsPath, [all](const test::FakeRequest& r) {
            const size_t page = static_cast<size_t>(std::atoi(r.field("page").c_str()));
            json list = json::array();
            for (size_t i = page * 10; i < all.size() && i < (page + 1) * 10; ++i) list.push_back(all[i]);
            return test::FakeAnswer::success({{"dynamic_list", list}});
        });
    }

    void open()
    {
        screen = QMTrendsViewController::create();
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        // Both conditions are needed: the request is counted before its answer has been applied,
        // and a header that has not begun refreshing looks the same as one that has finished.
        ASSERT_TRUE(runUntil([&] { return server.requestCount(kTrendsPath) >= 1 && !screen->header()->isRefreshing(); }));
        advance(0.5);
    }

    // The count is taken before the footer starts, so the wait ends only after a new request, not
    // on one from an earlier page. The footer must have stopped too, or the caller would read the
    // list before the answer is in it.
    void loadMore()
    {
        const size_t before = server.requestCount(kTrendsPath);
        screen->footer()->beginRefreshing();
        ASSERT_TRUE(runUntil([&] { return server.requestCount(kTrendsPath) > before && !screen->footer()->isRefreshing(); }));
        advance(0.5);
    }

    // Null if there is no cell or it is of another class. Rows are counted after unknown items are
    // dropped, so the index is not the item's place in the feed.
    std::shared_ptr<TrendsTableViewCell> row(int index)
    {
        return std::dynamic_pointer_cast<TrendsTableViewCell>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, index}));
    }

    // Taps `view`, and gives back the screen it pushed (popping it again).
    template <class T>
    std::shared_ptr<T> opened(const ui::View::Ptr& view)
    {
        // EXPECT is used because googletest's ASSERT macros need a function returning void. A
        // screen of the wrong class comes back as null, which callers assert on.
        EXPECT_TRUE(driver->tapView(view));
        EXPECT_TRUE(runUntil([&] { return navigation->topViewController() != screen; }));
        // The pointer is taken before the pop, so the caller can still read the screen after the
        // navigation has let it go.
        auto top = std::dynamic_pointer_cast<T>(navigation->topViewController());
        navigation->popToViewController(screen, ui::Animated::No);
        // The pushed screen may have sent requests of its own; they are settled here so that they
        // do not run into the next tap.
        settleRequests();
        advance(0.5);
        return top;
    }

    // Empty until open() has run, which the other helpers rely on.
    std::shared_ptr<QMTrendsViewController> screen;
};

TEST_F(TrendsTest, PagesAppendEmptyPagesSaySoAndAFailedPageIsAskedAgain)
{
    std::vector<json> feed;
    // Odd numbers become reviews and even ones posts: ten items on page 0 and two on page 1.
    for (int i = 1; i <= 12; ++i) feed.push_back(i % 2 ? trendReview(std::to_string(i)) : bbs(std::to_string(i)));
    setFeed(feed);
    open();
    EXPECT_TRUE(driver->findByText("动态"));
    ASSERT_EQ(screen->dataArray().size(), 10u);
    auto first = server.lastRequestTo(kTrendsPath);
    EXPECT_EQ(first->field("page"), "0");
    EXPECT_EQ(first->field("count"), "10");
    EXPECT_EQ(first->field("account"), "reader1");

    // The failure replaces the feed's route, so the feed has to be set again before the retry
    // below.
    server.route(kTrendsPath, test::FakeAnswer::failure("200001", "服务器开小差了"));
    loadMore();
    EXPECT_EQ(screen->dataArray().size(), 10u);
    // The page stays at 1, so the next load-more asks for page 1 again instead of skipping its two
    // items.
    EXPECT_EQ(screen->page(), 1);

    setFeed(feed);
    loadMore();
    EXPECT_EQ(screen->dataArray().size(), 12u);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 12);
    // Two items out of ten make a short page, not an empty one, so the toast must not show yet.
    EXPECT_FALSE(driver->findByText(QMTrendsViewController::kNoMoreToast));
    // A later empty page adds nothing, tells so, and the next load-more goes past it.
    loadMore();
    EXPECT_EQ(screen->dataArray().size(), 12u);
    EXPECT_TRUE(onScreen(QMTrendsViewController::kNoMoreToast));
    advance(3);
    loadMore();
    std::vector<std::string> pages;
    for (const auto& r : server.requestsTo(kTrendsPath)) pages.push_back(r.field("page"));
    // In order: the opening load, page 1 failing, page 1 asked again, then the empty pages 2 and
    // 3. An empty page moves the number on; only the failure repeats it.
    EXPECT_EQ(pages, (std::vector<std::string>{"0", "1", "1", "2", "3"}));

    // A pull-down that finds nothing empties the list and says so.
    setFeed({});
    // Without this wait the toast from page 3 could still be up and satisfy the last check by
    // itself.
    advance(3);
    screen->header()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return screen->dataArray().empty(); }));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(onScreen(QMTrendsViewController::kNoMoreToast));
}

TEST_F(TrendsTest, EachKindShowsItsHalvesAndUnknownKindsAreLeftOut)
{
    // A review or post whose ids are not of their kinds could open nothing: no row.
    json badReview = trendReview("4");
    badReview["review_info"]["review_id"] = "a/b";
    json badPost = bbs("5");
    // Number parsers such as strtol accept a leading plus, so an id check built on one would let
    // "+805" through.
    badPost["bbs_info"]["reader_info"]["reader_id"] = "+805";
    // Of seven entries three remain. The "vote" goes although its book is well formed, the two bad
    // ids go, and the bare 7 is not even an object. The review, the post and the paragraph comment
    // then close up into rows 0, 1 and 2.
    setFeed({trendReview("1"), {{"dynamic_type", "vote"}, {"book_info", trendBookInfo("999")}}, badReview, bbs("2"),
             badPost, tsukkomi("3", 42, ""), 7});
    open();
    ASSERT_EQ(screen->dataArray().size(), 3u);
    const auto reviewRow = row(0);
    const auto postRow = row(1);
    const auto commentRow = row(2);
    EXPECT_EQ(reviewRow->trendTypeView()->timeLabel()->text().find("发表了一条书评") != std::string::npos, true);
    EXPECT_NE(postRow->trendTypeView()->timeLabel()->text().find("发表了一条帖子"), std::string::npos);
    EXPECT_NE(commentRow->trendTypeView()->timeLabel()->text().find("发表了一条间贴"), std::string::npos);

    EXPECT_EQ(reviewRow->trendContentView()->titleLabel()->text(), "《书101》");
    EXPECT_EQ(reviewRow->trendContentView()->contentLabel()->text(), "一本好书");
    // A title above a book starts at 10, while a post's, checked below, starts at 15.
    EXPECT_DOUBLE_EQ(reviewRow->trendContentView()->titleLabel()->frame().origin.x, 10);
    EXPECT_EQ(postRow->trendContentView()->titleLabel()->text(), "帖子2");
    EXPECT_EQ(postRow->trendContentView()->contentLabel()->text(), "帖子正文");
    EXPECT_DOUBLE_EQ(postRow->trendContentView()->titleLabel()->frame().origin.x, 15);
    // A book without a description says it has none.
    EXPECT_EQ(commentRow->trendContentView()->contentLabel()->text(), TrendContentView::kNoDescriptionText);
    EXPECT_DOUBLE_EQ(screen->heightForRowAtIndexPath(*screen->tableView(), ui::IndexPath{0, 0}), 145);
}

TEST_F(TrendsTest, TheTapsOpenTheAuthorTheItemAndTheBook)
{
    setFeed({trendReview("1"), bbs("2"), tsukkomi("3", 42)});
    // The screens opened by the taps load their own data, so they get well-formed answers here;
    // empty lists are enough, as only the ids handed over are checked.
    server.route("bbs/get_bbs_comment_list", test::FakeAnswer::success({{"bbs_comment_list", json::array()}}));
    server.route("book/get_review_comment_list", test::FakeAnswer::success({{"review_comment_list", json::array()}}));
    server.route("book/get_info_by_id", test::FakeAnswer::success({{"book_info", trendBookInfo("101")}}));
    // The paragraph's comments screen leaves by itself when its first page fails: it
    // gets a page, so that what the test sees never depends on how soon that answer comes.
    server.route(ShowPostBarViewController::kListPath,
                 test::FakeAnswer::success({{"chapter_info", {{"chapter_id", "10010100003"}}}, {"tsukkomi_list", json::array()}}));
    open();
    ASSERT_EQ(screen->dataArray().size(), 3u);

    auto homepage = opened<QMPersonalIndexViewController>(row(0)->trendTypeView()->authorBtn());
    ASSERT_TRUE(homepage);
    // "90" followed by the review's id "1".
    EXPECT_EQ(homepage->reader_id(), "901");
    EXPECT_EQ(homepage->personalType(), QMPersonalIndexViewController::kOriginalAuthor);

    auto reviewDetail = opened<QMBookCommentDetailViewController>(row(0)->trendTypeView()->backBtn());
    ASSERT_TRUE(reviewDetail);
    EXPECT_FALSE(reviewDetail->isBBS());
    EXPECT_EQ(reviewDetail->review_id(), "1");
    // The two halves of a review's row part ways: the upper one opened the review, the lower one
    // opens its book.
    auto book = opened<QMBookDetailViewController>(row(0)->trendContentView()->backBtn());
    ASSERT_TRUE(book);
    EXPECT_EQ(book->bookID(), "101");

    // A post has no book: both halves open the post.
    for (const auto& half : {row(1)->trendTypeView()->backBtn(), row(1)->trendContentView()->backBtn()}) {
        // Each pass returns to the feed before the next half is tapped, since opened() pops what
        // it pushed.
        auto postDetail = opened<QMBookCommentDetailViewController>(half);
        ASSERT_TRUE(postDetail);
        EXPECT_TRUE(postDetail->isBBS());
        EXPECT_EQ(postDetail->bbs_id(), "2");
    }

    // A paragraph comment opens its paragraph's comments, the index as decimal text.
    auto comments = opened<ShowPostBarViewController>(row(2)->trendTypeView()->backBtn());
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->chapter_id(), "10010100003");
    // The feed carried the number 42; the screen holds it as text.
    EXPECT_EQ(comments->paragraph_index(), "42");
    auto commentBook = opened<QMBookDetailViewController>(row(2)->trendContentView()->backBtn());
    ASSERT_TRUE(commentBook);
    EXPECT_EQ(commentBook->bookID(), "203");
}

TEST_F(TrendsTest, ALongNameIsCutTo80PointsOnAPhoneOnly)
{
    // Twelve full-width characters, enough to pass the 80-point limit.
    const std::string longName = "一个名字非常非常长的读者";
    setFeed({trendReview("1", longName), trendReview("2", "短")});
    open();
    auto type = row(0)->trendTypeView();
    EXPECT_DOUBLE_EQ(type->nameLabel()->frame().size.width, TrendTypeView::kPhoneNameMaxWidth);
    // The button is the name's width plus 45, so a name cut at 80 gives 125; the time label then
    // starts 10 points further, at 135. The short name below follows the same sum with its own
    // width.
    EXPECT_DOUBLE_EQ(type->authorBtn()->frame().size.width, 125);
    EXPECT_DOUBLE_EQ(type->timeLabel()->frame().origin.x, 135);
    auto shortType = row(1)->trendTypeView();
    EXPECT_LT(shortType->nameLabel()->frame().size.width, TrendTypeView::kPhoneNameMaxWidth);
    EXPECT_DOUBLE_EQ(shortType->authorBtn()->frame().size.width, shortType->nameLabel()->frame().size.width + 45);

    // On a tablet the whole name shows.
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    // A new view is made after the switch, because the rows above were already laid out as a
    // phone's.
    auto tablet = TrendTypeView::create({0, 0, 375, TrendTypeView::kHeight});
    tablet->getTrendModel(*QMTrendModel::initWithDic(trendReview("1", longName)));
    // The same long name now goes past the limit, and the button still keeps its 45 points beyond
    // it.
    EXPECT_GT(tablet->nameLabel()->frame().size.width, TrendTypeView::kPhoneNameMaxWidth);
    EXPECT_DOUBLE_EQ(tablet->authorBtn()->frame().size.width, tablet->nameLabel()->frame().size.width + 45);
}

} // namespace
