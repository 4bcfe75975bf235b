// The review area of a book against the fake book server: the fan-support section with
// 0, 3 and 4 records; the header row's height and its count line; paging and 320001;
// praise and a comment replacing the row; a written review on top with its stored
// count; the follow state across rows; and the book actions: the shelf cap, automatic
// subscription, a free book, nothing to buy, the reward texts and the whole-book
// purchase.
#include "community/CommentDetailTableViewCell.h"
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMCommentDetailViewController.h"
#include "community/QMPostCommentViewController.h"
#include "core/TJCacheFlag.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMFollowRule.h"
#include "frame/kit/QMAlertView.h"
#include "purchase/spend/QMAwardView.h"
#include "purchase/spend/QMOperateView.h"
#include "purchase/spend/QMSubscribeView.h"
#include "purchase/spend/QMTicketView.h"
#include "reader/screen/TJReaderController.h"
#include "store/detail/TJConsumeCell.h"
#include "store/detail/TJConsumeViewController.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/QuickTaps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using nlohmann::json;
using Area = QMCommentDetailViewController;

// The flag stays a string, "0" or "1", because the follow tests read is_following back as text.
// The name is derived from the id, so reader "5601" is shown as "读者5601".
json reviewAuthor(const std::string& id, const std::string& following = "0")
{
    return {{"reader_id", id}, {"reader_name", "读者" + id}, {"gender", "1"}, {"is_following", following}};
}

// Without an authorId the author is "5" plus the review id, so review "601" is by reader "5601"
// and no two reviews share an author. Tests that need one author behind several rows pass the id
// themselves.
json review(const std::string& id, const std::string& authorId = "", const std::string& likes = "0")
{
    return {{"review_id", id},     {"review_content", "书评" + id}, {"like_amount", likes}, {"unlike_amount", "0"},
            {"comment_amount", "0"}, {"is_like", "0"}, {"is_unlike", "0"}, {"ctime", "2026-01-01 10:00:00"},
            {"reader_info", reviewAuthor(authorId.empty() ? "5" + id : authorId)}};
}

// Even indexes give operate_type "1", odd ones "2", so a list of two or more holds both kinds.
// Record 0 is by reader "800", and the names expected in the fan-support test follow from that.
json record(int i)
{
    return {{"operate_type", i % 2 ? "2" : "1"}, {"num", std::to_string(i + 1)}, {"operate_time", "2026-01-01 10:00:00"},
            {"reader_info", reviewAuthor("80" + std::to_string(i))}};
}

// Holds what the fake server answers (book) and the area under test (screen). A test changes the
// data first and then calls open(), because the area takes its book from the answer to page 0.
class QMCommentDetailViewControllerTest : public test::CommunityServerFixture {
protected:
    // The defaults are two reviews, "600" and "601", and no support records. With no records the
    // reviews are section 1, which is the section that most tests below write as a literal.
    QMCommentDetailViewControllerTest()
    {
        book = {{"book_id", "41"},   {"book_name", "书名"}, {"author_name", "作者"}, {"review_amount", "2"},
                {"is_original", "1"},  {"is_paid", "1"},     {"book_description", ""}};
        setReviews(2);
        setRecords(0);
    }
    // The automatic-subscription flag is kept by book id outside the fixture. It is removed here
    // so that a test which subscribes to book 41 doesn't leave the next one starting subscribed.
    ~QMCommentDetailViewControllerTest() override { TJCacheFlag::tj_removerValueForAppend(TJCacheFlag::kBuyAppend, "41"); }

    // The review list answers pages of ten of `count` reviews.
    void setReviews(int count, std::string authorOfAll = "")
    {
        // count and authorOfAll are copied into the handler, but book is read through this when a
        // request arrives. Changing book after this call therefore shows in the next answer to
        // page 0 without a new route.
        server.route(Area::kReviewPathForTests, [=, this](const test::FakeRequest& r) {
            // atoi turns a missing page field into 0, so a request without one gets the first
            // page.
            const int page = std::atoi(r.field("page").c_str());
            json list = json::array();
            // With count 15, page 0 holds i = 0 to 9, page 1 holds 10 to 14, and page 2 is an
            // empty list. Ids are "60" followed by i, so they run "600" to "609" and then "6010".
            for (int i = page * 10; i < count && i < (page + 1) * 10; ++i)
                list.push_back(review("60" + std::to_string(i), authorOfAll));
            json data = {{"review_list", list}};
            // The book, its shelf state and its author come with the first page alone; later pages
            // carry nothing but reviews.
            if (page == 0) {
                data["book_info"] = book;
                data["is_inshelf"] = "0";
                data["up_reader_info"] = reviewAuthor("7777");
            }
            return test::FakeAnswer::success(data);
        });
    }
    void setRecords(int count)
    {
        // The answer is built once and ignores the count the area asks for. A test that wants the
        // line telling of more records must therefore set 4 itself.
        json list = json::array();
        for (int i = 0; i < count; ++i) list.push_back(record(i));
        server.route("book/get_book_operate_list", test::FakeAnswer::success({{"consume_list", list}}));
    }

    // Pushes a new area and returns when its first answers are in and the push has had time to
    // end. Call it after the routes and the reader's data are set, and pop the area before opening
    // another in the same test.
    void open()
    {
        screen = Area::create();
        screen->setBook_id("41");
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        // A second open() in one test may find the request counts already reached by the first.
        // screen->book() belongs to the new area, so it shows that this area has its answer, and
        // settleRequests lets the rest finish.
        ASSERT_TRUE(runUntil([&] {
            return server.requestCount(Area::kReviewPathForTests) >= 1 &&
                   server.requestCount("book/get_book_operate_list") >= 1 && screen->book();
        }));
        settleRequests();
        advance(0.5);
    }

    int rows(int section) { return screen->tableView()->numberOfRowsInSection(section); }
    std::shared_ptr<CommentDetailTableViewCell> reviewRow(int row)
    {
        return std::dynamic_pointer_cast<CommentDetailTableViewCell>(
            screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{screen->reviewSection(), row}));
    }
    bool toastShown(const std::string& message) { return runUntil([&] { return driver->findByText(message) != nullptr; }); }
    // Waits out the delay and the fade of a toast plus half a second. Two cases that expect the
    // same text need this between them, or the second would find the toast of the first.
    void clearToast() { advance(QMAlertView::kFadeDelay + QMAlertView::kFadeDuration + 0.5); }

    json book;
    std::shared_ptr<Area> screen;
};

// The support section exists only when there are records, which moves the reviews from section 1
// to section 2. The rows are therefore counted through reviewSection() here.
TEST_F(QMCommentDetailViewControllerTest, FanSupportShowsUpToThreeRecordsAndTellsOfMore)
{
    struct Case {
        int records;
        int sections;
        std::vector<std::string> lines;
    };
    // Each case gives the records sent, the sections expected and the start of each support line.
    // Three records fill three lines; a fourth isn't shown itself but turns into the line telling
    // of more.
    const std::vector<Case> cases = {
        {0, 2, {}},
        {3, 3, {"【读者800】", "【读者801】", "【读者802】"}},
        {4, 3, {"【读者800】", "【读者801】", "【读者802】", TJConsumeCell::kMoreText}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        setRecords(c.records);
        open();
        EXPECT_EQ(screen->tableView()->numberOfSections(), c.sections);
        EXPECT_EQ(rows(screen->reviewSection()), 2);
        if (c.sections == 3) {
            ASSERT_EQ(rows(1), static_cast<int>(c.lines.size()));
            for (size_t i = 0; i < c.lines.size(); ++i) {
                auto line = std::dynamic_pointer_cast<TJConsumeCell>(
                    screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{1, static_cast<int>(i)}));
                ASSERT_TRUE(line);
                // rfind with position 0 can match at the start alone, so a result of 0 means the
                // label begins with the expected text. What follows the reader's name is left
                // open.
                EXPECT_EQ(line->label()->text().rfind(c.lines[i], 0), 0u) << line->label()->text();
                // A dotted rule but under the last record received and the "更多..." line.
                EXPECT_EQ(line->isDottedLine(), i < 3 && i + 1 != static_cast<size_t>(c.records)) << i;
            }
        }
        // Row 3 exists with 4 records alone. Selecting it must push the full list for the same
        // book; that list is popped here, and the area itself after the if.
        if (c.records == 4) {
            screen->didSelectRowAtIndexPath(*screen->tableView(), ui::IndexPath{1, 3});
            advance(0.5);
            auto list = std::dynamic_pointer_cast<TJConsumeViewController>(navigation->topViewController());
            ASSERT_TRUE(list);
            EXPECT_EQ(list->book_id(), "41");
            navigation->popViewController(ui::Animated::No);
        }
        navigation->popViewController(ui::Animated::No);
        advance(0.5);
    }
}

TEST_F(QMCommentDetailViewControllerTest, TheHeaderRowHoldsTheBookViewAndTheCountLine)
{
    const std::string ninetyPoints = [] {
        // Grow an introduction until it measures just over 90 pt folded.
        std::string text;
        while (BookDetailView::heightForDescription(text + "字", true) == BookDetailView::heightForDescription(text + "字", false))
            text += "字字字字字字字字字字";
        return text;
    }();
    struct Case {
        const char* name;
        std::string description;
        bool isClosed;
    };
    const std::vector<Case> cases = {
        {"no introduction", "", true},
        {"blanks and tabs", " \t ", false},
        {"short", "一段简介", true},
        {"long, folded", ninetyPoints, true},
        {"long, open", ninetyPoints, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is the book view plus the 33 pt of the count line, for any introduction and
        // either state. Changing the height of the count line means changing headerRowHeight with
        // it.
        EXPECT_DOUBLE_EQ(Area::headerRowHeight(c.description, c.isClosed),
                         BookDetailView::heightForDescription(c.description, c.isClosed) + 33);
    }
    // The loop compares two results of heightForDescription. This pins the empty case to a
    // constant, so a wrong height there can't pass on both sides at once.
    EXPECT_DOUBLE_EQ(Area::headerRowHeight("", true), BookDetailView::kNoIntroductionHeight + 33);

    open();
    const ui::Rect row = screen->tableView()->rectForRowAtIndexPath(ui::IndexPath{0, 0});
    EXPECT_DOUBLE_EQ(row.size.height, Area::headerRowHeight("", true));
    ASSERT_TRUE(screen->amountLabel());
    EXPECT_EQ(screen->amountLabel()->text(), "共2条书评");
    // The count line shows whole inside its row.
    const ui::Rect shown = driver->visibleRect(screen->amountLabel());
    // visibleRect leaves out what is clipped, so a full 33 means nothing covers or cuts the label.
    // The next check puts its lower edge exactly on the lower edge of the row.
    EXPECT_DOUBLE_EQ(shown.size.height, 33);
    EXPECT_DOUBLE_EQ(screen->amountLabel()->frame().maxY(), row.size.height);
}

TEST_F(QMCommentDetailViewControllerTest, ReviewsComePageByPageAnd320001ClosesTheArea)
{
    // Fifteen reviews make one full page of 10 and one of 5, so the second page shows that rows
    // are appended and not replaced.
    setReviews(15);
    open();
    EXPECT_EQ(rows(1), 10);
    const auto first = server.lastRequestTo(Area::kReviewPathForTests);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->field("page"), "0");
    EXPECT_EQ(first->field("count"), "10");
    EXPECT_EQ(first->field("book_id"), "41");
    // Four records are asked for though at most three are shown: the fourth is how the area learns
    // that there are more.
    EXPECT_EQ(server.lastRequestTo("book/get_book_operate_list")->field("count"), "4");

    screen->footer()->beginRefreshing();
    settleRequests();
    advance(0.5);
    EXPECT_EQ(server.lastRequestTo(Area::kReviewPathForTests)->field("page"), "1");
    EXPECT_EQ(rows(1), 15);
    // currentPage is the page to ask for next, not the last one received: 1 after page 0, 2 after
    // page 1.
    EXPECT_EQ(screen->currentPage(), 2);
    // A pull-down starts again from page 0.
    screen->header()->beginRefreshing();
    settleRequests();
    advance(0.5);
    EXPECT_EQ(rows(1), 10);
    EXPECT_EQ(screen->currentPage(), 1);

    // Load-more answered 320001 closes the area.
    server.route(Area::kReviewPathForTests, test::FakeAnswer::failure("320001", "书籍已下架"));
    // The rows already loaded don't keep the area open: the failure code pops it, and the
    // controller it was pushed on is on top again.
    screen->footer()->beginRefreshing();
    settleRequests();
    advance(1);
    EXPECT_EQ(navigation->topViewController(), owner);
}

TEST_F(QMCommentDetailViewControllerTest, PraiseAndACommentReplaceTheRowWithTheServersRecord)
{
    open();
    // The answer says 9 likes where the row had 0. Counting up locally would give 1, so a 9 can
    // only have come from the server's record.
    server.route("book/like_review", test::FakeAnswer::success({{"review_info", review("601", "", "9")}}));
    screen->praiseTheCommentAtindexPath(ui::IndexPath{1, 1});
    settleRequests();
    advance(0.5);
    EXPECT_EQ(server.lastRequestTo("book/like_review")->field("review_id"), "601");
    EXPECT_EQ(screen->dataArray()[1]->like_amount.value_or(""), "9");

    // Replying to a second review shows its author in the composer.
    screen->answerUpStairsAtIndexPath(ui::IndexPath{1, 0});
    // The composer was opened for review "600" first and dismissed. Opening it for "601" must show
    // "读者5601", so the name can't be left over from the first reply.
    advance(0.5);
    screen->commentView()->dismiss();
    screen->answerUpStairsAtIndexPath(ui::IndexPath{1, 1});
    advance(0.5);
    EXPECT_EQ(screen->commentView()->reader_name(), "读者5601");
    // A fresh record, so its like_amount is "0" again. When it replaces the row, the 9 from the
    // praise above goes too, which is why the later checks expect 0 likes and 4 comments.
    json commented = review("601");
    commented["comment_amount"] = "4";
    server.route("book/add_review_comment", test::FakeAnswer::success({{"review_info", commented}}));
    writeInComposer("写得好");
    settleRequests();
    EXPECT_TRUE(toastShown(Area::kRepliedToast));
    const auto request = server.lastRequestTo("book/add_review_comment");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("comment_content"), "写得好");
    EXPECT_EQ(request->field("review_id"), "601");
    EXPECT_EQ(screen->dataArray()[1]->comment_amount.value_or(""), "4");

    // A success without its record leaves the row as it was.
    server.route("book/like_review", test::FakeAnswer::success(json::object()));
    // The three answers lack a usable record in different ways: no review_info at all, a null one,
    // and a string where an object is expected.
    server.route("book/unlike_review", test::FakeAnswer::success({{"review_info", nullptr}}));
    server.route("book/add_review_comment", test::FakeAnswer::success({{"review_info", "601"}}));
    const std::vector<std::pair<const char*, std::function<void()>>> tapsWithoutRecord = {
        {"praise", [&] { screen->praiseTheCommentAtindexPath(ui::IndexPath{1, 1}); }},
        {"step on", [&] { screen->stepOnCommentAtindexPath(ui::IndexPath{1, 1}); }},
        {"comment", [&] {
             screen->answerUpStairsAtIndexPath(ui::IndexPath{1, 1});
             advance(0.5);
             writeInComposer("再说一句");
         }},
    };
    // Row 1 must come out of each tap as it went in: review "601", 0 likes, 4 comments. The size
    // is asserted first because the checks after it index into the array.
    for (const auto& [name, tap] : tapsWithoutRecord) {
        tap();
        settleRequests();
        advance(0.5);
        ASSERT_EQ(screen->dataArray().size(), 2u) << name;
        EXPECT_EQ(screen->dataArray()[1]->review_id.value_or(""), "601") << name;
        EXPECT_EQ(screen->dataArray()[1]->like_amount.value_or(""), "0") << name;
        EXPECT_EQ(screen->dataArray()[1]->comment_amount.value_or(""), "4") << name;
    }

    // Nor does one with another review's record: the row shows the review rated.
    server.route("book/like_review", test::FakeAnswer::success({{"review_info", review("600", "", "77")}}));
    // The tap is on review "601" but the answer holds "600" with 77 likes. Taking it would show
    // "600" twice in the list, so the ids have to match before a row is replaced.
    screen->praiseTheCommentAtindexPath(ui::IndexPath{1, 1});
    settleRequests();
    advance(0.5);
    EXPECT_EQ(screen->dataArray()[1]->review_id.value_or(""), "601");
    EXPECT_EQ(screen->dataArray()[1]->like_amount.value_or(""), "0");
}

TEST_F(QMCommentDetailViewControllerTest, AWrittenReviewGoesOnTopAndItsCountIsStored)
{
    // The book has to be in the local store beforehand, since the count is read back from its
    // stored record. It starts at 2, as the book's review_amount says.
    QMBook stored(book);
    QMBookDAL::updateCoreModel(stored);
    open();
    json mine = review("6999");
    mine["book_id"] = "41";
    auto written = std::make_shared<QMReView>(mine);
    // The checks follow at once, with no waiting: the row, the count line and the stored count
    // have to be updated while the notification is being delivered.
    ns::NotificationCenter::defaultCenter().post(QMPostCommentViewController::kUpdatePostCommentNotification, written);
    EXPECT_EQ(rows(1), 3);
    EXPECT_EQ(screen->dataArray().front()->review_id.value_or(""), "6999");
    EXPECT_EQ(screen->amountLabel()->text(), "共3条书评");
    EXPECT_EQ(QMBookDAL::getBookInfo("41")->review_amount.value_or(""), "3");

    // An answer without its review: page 0 again, no empty row, no count stored.
    server.clearRequests();
    // It has a book_id, so it counts as this book's, but no review to insert. The area can't show
    // what was written and asks the server for the list instead.
    auto empty = std::make_shared<QMReView>();
    empty->book_id = "41";
    ns::NotificationCenter::defaultCenter().post(QMPostCommentViewController::kUpdatePostCommentNotification, empty);
    settleRequests();
    advance(0.5);
    EXPECT_EQ(server.lastRequestTo(Area::kReviewPathForTests)->field("page"), "0");
    // Back to 2 rows because the fake server doesn't know review "6999". The stored count stays at
    // 3: neither the empty review nor the reload may write it.
    EXPECT_EQ(rows(1), 2);
    EXPECT_EQ(QMBookDAL::getBookInfo("41")->review_amount.value_or(""), "3");

    // The detail's record replaces its review; one without a review changes nothing.
    ns::NotificationCenter::defaultCenter().post(QMBookCommentDetailViewController::kReviewDidChangedNotification,
                                                 std::make_shared<QMReView>(review("600", "", "5")));
    // The changed record is matched by review id and found in row 0, without a request to the
    // server. The next post carries no object at all and must be harmless.
    EXPECT_EQ(screen->dataArray()[0]->like_amount.value_or(""), "5");
    ns::NotificationCenter::defaultCenter().post(QMBookCommentDetailViewController::kReviewDidChangedNotification);
    EXPECT_EQ(rows(1), 2);
}

// With no rows the footer's text would stand alone in an empty list, so it stays away. The first
// written review has to bring the footer back without a reload.
TEST_F(QMCommentDetailViewControllerTest, AnAreaWithoutReviewsShowsNoLoadMoreTextUntilOneIsWritten)
{
    setReviews(0);
    open();
    EXPECT_EQ(rows(1), 0);
    EXPECT_FALSE(driver->findByText("上拉加载更多"));
    json mine = review("6999");
    mine["book_id"] = "41";
    ns::NotificationCenter::defaultCenter().post(QMPostCommentViewController::kUpdatePostCommentNotification,
                                                 std::make_shared<QMReView>(mine));
    window->layoutIfNeeded();
    EXPECT_FALSE(screen->footer()->isHidden());
}

// With the header and three support lines above it, the first review row may lie below what is
// visible, so inserting it isn't enough for the writer to see it.
TEST_F(QMCommentDetailViewControllerTest, AWrittenReviewBelowTheSupportRecordsIsScrolledIntoView)
{
    setRecords(3);
    open();
    json mine = review("6999");
    mine["book_id"] = "41";
    ns::NotificationCenter::defaultCenter().post(QMPostCommentViewController::kUpdatePostCommentNotification,
                                                 std::make_shared<QMReView>(mine));
    window->layoutIfNeeded();
    ASSERT_EQ(screen->dataArray().front()->review_id.value_or(""), "6999");
    // Section 2 holds the reviews here because the support records take section 1. A null cell
    // would mean that the table hasn't the row on screen.
    auto cell = screen->tableView()->cellForRowAtIndexPath({2, 0});
    ASSERT_TRUE(cell) << "the new review's row is on screen";
    // A row cut by an edge has a visible height smaller than its bounds, so equal heights show
    // that it is whole.
    EXPECT_DOUBLE_EQ(driver->visibleRect(cell).size.height, cell->bounds().size.height) << "and shows whole";
}

TEST_F(QMCommentDetailViewControllerTest, AReviewOfAnotherBookLeavesThisAreaAndItsStoredCountAlone)
{
    // Book A's area, and over it (through an author's works) book B's, with B's writer:
    // each area hears every written review.
    QMBook stored(book);
    QMBookDAL::updateCoreModel(stored);
    open();
    struct Case {
        const char* name;
        std::optional<std::string> bookId;
        bool lands;
    };
    // rowsNow is the one expected number for the rows, the count line and the stored count: 2, 2,
    // then 3. Ids start at "6901", so they don't meet those of the server's reviews.
    int rowsNow = 2;
    int written = 6900;
    for (const Case& c : {Case{"another book", "42", false}, Case{"no book named", std::nullopt, false},
                          Case{"this book", "41", true}}) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        json mine = review(std::to_string(++written));
        // The second case leaves the field out altogether. A review that names no book must not be
        // taken for this area's.
        if (c.bookId) mine["book_id"] = *c.bookId;
        ns::NotificationCenter::defaultCenter().post(QMPostCommentViewController::kUpdatePostCommentNotification,
                                                     std::make_shared<QMReView>(mine));
        settleRequests();
        if (c.lands) ++rowsNow;
        EXPECT_EQ(rows(1), rowsNow);
        EXPECT_EQ(screen->dataArray().front()->review_id.value_or(""), c.lands ? mine["review_id"].get<std::string>() : "600");
        EXPECT_EQ(screen->amountLabel()->text(), "共" + std::to_string(rowsNow) + "条书评");
        EXPECT_EQ(QMBookDAL::getBookInfo("41")->review_amount.value_or(""), std::to_string(rowsNow));
        // A review for this book is inserted from the notification and a foreign one is dropped;
        // in neither case is the server asked.
        EXPECT_EQ(server.requestCount(), 0u);
    }
}

// A failure must not move the page on. Otherwise the next load-more would ask for page 2, and
// reviews 10 to 19 would be missing from the list.
TEST_F(QMCommentDetailViewControllerTest, AFailedLoadMoreIsAskedAgain)
{
    setReviews(25);
    open();
    server.route(Area::kReviewPathForTests, test::FakeAnswer::failure("200001", "稍后再试"));
    screen->footer()->beginRefreshing();
    ASSERT_TRUE(clientToast("稍后再试"));
    settleRequests();
    EXPECT_EQ(rows(1), 10);

    // Puts the working route back. The first retry then asks for page 1 again and the second for
    // page 2, giving 10 + 10 + 5 = 25 rows.
    setReviews(25);
    for (const char* page : {"1", "2"}) {
        SCOPED_TRACE(page);
        screen->footer()->beginRefreshing();
        settleRequests();
        advance(0.5);
        EXPECT_EQ(server.lastRequestTo(Area::kReviewPathForTests)->field("page"), page);
    }
    EXPECT_EQ(rows(1), 25);
}

TEST_F(QMCommentDetailViewControllerTest, NotificationObjectsOfAnotherTypeAreIgnored)
{
    // One author for both reviews, so a follow wrongly taken from the foreign object could show in
    // either row.
    setReviews(2, "5555");
    open();
    auto& center = ns::NotificationCenter::defaultCenter();
    // A single char stands behind this pointer. Reading it as a review or a reader would run past
    // its end, so the receiver has to check the type before using the object.
    const auto stranger = std::make_shared<const char>('x');
    server.clearRequests();
    center.post(QMPostCommentViewController::kUpdatePostCommentNotification, stranger);
    center.post(QMBookCommentDetailViewController::kReviewDidChangedNotification, stranger);
    // The flag in the user info is valid by itself. Without a reader as the object there is nobody
    // to apply it to, so no row may change.
    center.post(QMFollowRule::kAttentionFlagChangedNotification, stranger, json{{"flag", 1}});
    settleRequests();
    EXPECT_EQ(rows(1), 2);
    EXPECT_EQ(screen->dataArray()[0]->review_id.value_or(""), "600");
    for (const auto& r : screen->dataArray()) EXPECT_EQ(r->reader->is_following.value_or(""), "0");
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(QMCommentDetailViewControllerTest, FollowingAnAuthorMarksEveryReviewOfTheirs)
{
    // All three reviews are by reader "5050", so one follow concerns three rows.
    setReviews(3, "5050");
    open();
    server.route("reader/follow", test::FakeAnswer::failure("200001", "关注不了"));
    screen->attentionReaderAtIndexPath(ui::IndexPath{1, 0});
    ASSERT_TRUE(clientToast("关注不了"));
    advance(0.5);
    // The failed follow leaves all rows at "0", the tapped one included.
    for (const auto& r : screen->dataArray()) EXPECT_EQ(r->reader->is_following.value_or(""), "0");

    server.route("reader/follow", test::FakeAnswer::success());
    // The tap is on the last row, and yet rows 0 and 1 must change too: the state goes by the
    // author's id, not by the row.
    screen->attentionReaderAtIndexPath(ui::IndexPath{1, 2});
    settleRequests();
    EXPECT_TRUE(toastShown(QMFollowRule::kFollowedToast));
    for (const auto& r : screen->dataArray()) EXPECT_EQ(r->reader->is_following.value_or(""), "1");
    EXPECT_EQ(server.lastRequestTo("reader/follow")->field("reader_id"), "5050");
}

// Adds what the spending tests need on top of the review area: a shelf filled to a given size and
// a reader with a given VIP level.
class QMCommentDetailActionsTest : public QMCommentDetailViewControllerTest {
protected:
    // `count` books on the reader's first shelf.
    void shelve(int count)
    {
        BookShelf shelf("我的书架", "s1");
        shelf.reader_id = "90000";
        QMBookShelfDAL::updateTableWith(shelf);
        QMBookDAL::ModelList books;
        // The ids are "500", "501" and so on, never "41", so the book under test isn't among the
        // shelved ones and can still be added.
        for (int i = 0; i < count; ++i) {
            auto b = std::make_shared<QMBook>(json{{"book_id", "50" + std::to_string(i)}});
            b->is_inshelf_id = "s1";
            books.push_back(b);
        }
        QMBookDAL::rewriteBooksInShelf("s1", books, true);
    }
    void setVip(const char* level)
    {
        // The shared reader is copied, changed in one field and set back whole, so his account and
        // balances stay as they were.
        QMUserBase reader = *QMUserBase::shareInstance();
        reader.vip_lv = level;
        QMUserBase::shareInstance()->setuserBaseWith(reader);
    }
};

TEST_F(QMCommentDetailActionsTest, TheShelfButtonKeepsTheCapOfFiftyBooksButAutomaticSubscriptionPassesIt)
{
    server.route("bookshelf/favor", test::FakeAnswer::success({{"reader_book_info", {{"book_info", book}}}}));
    struct Case {
        int books;
        const char* vip;
        bool added;
    };
    // With 49 books a reader of level 0 may still add one, making 50. At 50, level 1 is refused,
    // while level 2 goes past the cap.
    for (const Case& c : {Case{49, "0", true}, Case{50, "1", false}, Case{50, "2", true}}) {
        SCOPED_TRACE(std::to_string(c.books) + " books, VIP " + c.vip);
        shelve(c.books);
        setVip(c.vip);
        open();
        // Opening the area makes requests of its own. They are cleared so that the counts below
        // belong to the button alone.
        server.clearRequests();
        clearToast();
        screen->storeBookIntoBookShelf();
        settleRequests();
        // The cap is checked before anything is sent: a refusal shows as no request at all, not as
        // a failed one.
        EXPECT_EQ(server.requestCount("bookshelf/favor"), c.added ? 1u : 0u);
        EXPECT_TRUE(toastShown(c.added ? Area::kStoredToast : Area::kShelfFullToast));
        if (c.added) {
            EXPECT_EQ(screen->bookDetailView()->storeButton->currentTitle(), BookDetailView::kStoredTitle);
        }
        navigation->popViewController(ui::Animated::No);
        advance(0.5);
    }

    // Automatic subscription at 50 books: shelved, flagged, told.
    shelve(50);
    // The same count and level 0: the button would refuse here, so a request that goes out shows
    // that automatic subscription doesn't apply the cap.
    setVip("0");
    open();
    server.clearRequests();
    // The argument chooses the kind of subscription: false is automatic for coming chapters, true
    // is the whole book, which asks for a price first.
    screen->subscribeForBook(false);
    settleRequests();
    EXPECT_EQ(server.requestCount("bookshelf/favor"), 1u);
    EXPECT_TRUE(TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, "41"));
    EXPECT_TRUE(screen->subscribeStateIsOpen());
    EXPECT_TRUE(toastShown(Area::kAutoSubscribeTitle));
    // Closing takes back the flag that subscribing has set. The flag is read from the cache
    // itself, not from the button.
    screen->closeAutoSubscribeChapter();
    EXPECT_FALSE(TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, "41"));
}

TEST_F(QMCommentDetailActionsTest, SpendingAnswersWithItsTextsAndReloads)
{
    // Set before open(), as the area learns whether the book is paid from the answer to page 0.
    book["is_paid"] = "0";
    open();
    // A free book refuses both kinds of subscription before any request.
    server.clearRequests();
    // The toast is cleared in each round because both kinds of subscription use the same text.
    for (bool whole : {false, true}) {
        clearToast();
        screen->subscribeForBook(whole);
        EXPECT_TRUE(toastShown(Area::kFreeBookToast));
    }
    settleRequests();
    EXPECT_EQ(server.requestCount(), 0u);
    navigation->popViewController(ui::Animated::No);
    advance(0.5);

    // The open area would keep the free book it was given, so it was popped above and a new one is
    // opened after the change.
    book["is_paid"] = "1";
    open();
    // A price answer with no chapters left means that the reader owns them all. The area then
    // tells so and takes its loading view down instead of offering a purchase.
    server.route("book/get_price", test::FakeAnswer::success({{"buy_info", {{"chapter_num", "0"}}}}));
    screen->subscribeForBook(true);
    settleRequests();
    EXPECT_TRUE(toastShown(Area::kNothingToBuyToast));
    advance(0.5);
    EXPECT_EQ(screen->loadingView()->superview(), nullptr) << "the loading view goes";

    struct Reward {
        int ticketsAfter;
        std::string toast;
    };
    for (const Reward& r : {Reward{0, Area::kAwardToast}, Reward{2, "打赏成功，获得2张月票"}}) {
        clearToast();
        QMUserBase reader = *QMUserBase::shareInstance();
        // Starting from 0 tickets, a rest of 2 after the reward is a gain of 2 and is named in the
        // toast. A rest of 0 is no gain and gives the plain text. The balance is set anew for each
        // case.
        reader.rest_yp = "0";
        QMUserBase::shareInstance()->setuserBaseWith(reader);
        server.route("book/reward", test::FakeAnswer::success({{"prop_info", {{"rest_yp", std::to_string(r.ticketsAfter)}}}}));
        // Cleared right before the reward, because the counts below are compared for equality and
        // not as a minimum.
        server.clearRequests();
        screen->exceptionalForBookWithNumber(100);
        settleRequests();
        EXPECT_TRUE(toastShown(r.toast));
        // Page 0 and the fan support are asked again (the support records once more: the
        // reward's send read them first, to tell its own record apart if its answer is lost).
        EXPECT_TRUE(runUntil([&] {
            return server.requestCount(Area::kReviewPathForTests) == 1 && server.requestCount("book/get_book_operate_list") == 2;
        }));
    }

    clearToast();
    server.route("book/give_recommend", test::FakeAnswer::success({{"prop_info", {{"rest_recommend", "4"}}}}));
    screen->postRecommendedVotesForBookWithNumber(1);
    settleRequests();
    EXPECT_TRUE(toastShown(Area::kRecommendedToast));

    // The whole book: bought, or failed with its own toast.
    clearToast();
    // A bought book is also a shelved one: the store button must change its title without a reload
    // by the test.
    server.route("book/buy", test::FakeAnswer::success({{"book_info", {{"book_info", book}}}}));
    screen->confirmSubscribeAllOfBook();
    settleRequests();
    EXPECT_TRUE(toastShown(Area::kBoughtToast));
    EXPECT_EQ(screen->bookDetailView()->storeButton->currentTitle(), BookDetailView::kStoredTitle);
    clearToast();
    // The area shows its own text for a failed purchase. The button isn't checked again here, but
    // the loading view has to go on this path as well.
    server.route("book/buy", test::FakeAnswer::failure("200001", "余额不足"));
    screen->confirmSubscribeAllOfBook();
    settleRequests();
    EXPECT_TRUE(toastShown(Area::kBuyFailedToast));
    advance(0.5);
    EXPECT_EQ(screen->loadingView()->superview(), nullptr) << "the loading view goes";
}

// The reader taps and goes back at once: the change is his whether or not the area still
// shows. Its success is told on the window he sees, once; a refused purchase is told so.
TEST_F(QMCommentDetailActionsTest, AChangeOfAnAreaClosedAtOnceIsToldOnTheWindowOnce)
{
    struct Case {
        const char* name;
        const char* path;
        test::FakeAnswer answer;
        std::string toast;
        // Takes the area by reference when it is called. A stored shared pointer would keep the
        // area alive and the test below could never see it go.
        std::function<void(Area&)> act;
    };
    // The first and the fifth case share a path and an answer but expect different toasts, so the
    // text has to follow what the reader did, not the path.
    const std::vector<Case> cases = {
        {"shelf", "bookshelf/favor", test::FakeAnswer::success({{"reader_book_info", {{"book_info", book}}}}),
         Area::kStoredToast, [](Area& area) { area.storeBookIntoBookShelf(); }},
        {"recommendation", "book/give_recommend", test::FakeAnswer::success({{"prop_info", {{"rest_recommend", "4"}}}}),
         Area::kRecommendedToast, [](Area& area) { area.postRecommendedVotesForBookWithNumber(1); }},
        {"monthly", "book/give_yp", test::FakeAnswer::success({{"prop_info", {{"rest_yp", "4"}}}}), Area::kTicketToast,
         [](Area& area) { area.postMonthlyTicketForBookWithNumber(1); }},
        {"reward", "book/reward", test::FakeAnswer::success({{"prop_info", {{"rest_yp", "0"}}}}), Area::kAwardToast,
         [](Area& area) { area.exceptionalForBookWithNumber(100); }},
        {"automatic subscription", "bookshelf/favor",
         test::FakeAnswer::success({{"reader_book_info", {{"book_info", book}}}}), Area::kAutoSubscribeTitle,
         [](Area& area) { area.subscribeForBook(false); }},
        {"whole book", "book/buy", test::FakeAnswer::success({{"book_info", {{"book_info", book}}}}), Area::kBoughtToast,
         [](Area& area) { area.confirmSubscribeAllOfBook(); }},
        {"whole book refused", "book/buy", test::FakeAnswer::failure("200001", "余额不足"), Area::kBuyFailedToast,
         [](Area& area) { area.confirmSubscribeAllOfBook(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same balances, whatever the change before it has spent or
        // gained.
        QMUserBase reader = *QMUserBase::shareInstance();
        reader.rest_recommend = "5";
        reader.rest_yp = "0";
        reader.rest_qmb = "1000";
        QMUserBase::shareInstance()->setuserBaseWith(reader);
        server.route(c.path, c.answer);
        // Watches the area without owning it, so the test can prove that it is destroyed and not
        // merely off the screen.
        std::weak_ptr<Area> gone;
        {
            // Answers on this path wait until held goes out of scope at the end of this block.
            // Everything inside the block therefore happens while the change is still under way.
            auto held = server.hold(c.path);
            open();
            gone = screen;
            c.act(*screen);
            ASSERT_TRUE(runUntil([&] { return held.held() == 1; }, 5)) << "the change is on its way";
            navigation->popToRootViewController(ui::Animated::No);
            // The fixture holds the area too. Popping it alone would leave it alive, and the
            // answer would find a living area.
            screen.reset();
            advance(0.5);
            ASSERT_TRUE(runUntil([&] { return gone.expired(); }, 5)) << "the area is gone before the answer";
            // Done before the answer is released, so the toast found after the block can't be an
            // earlier one.
            clearToast();
        }
        EXPECT_TRUE(runUntil([&] { return driver->findByText(c.toast) != nullptr; }, 5)) << "told though its area is gone";
        // The first toast is waited out, and then time is given for a second one. Finding the text
        // again after that would mean the change was told twice.
        clearToast();
        settleRequests();
        advance(2);
        EXPECT_EQ(driver->findByText(c.toast), nullptr) << "told once";
        // The automatic subscription sets the flag of book 41; it is removed so that the next case
        // doesn't start subscribed.
        TJCacheFlag::tj_removerValueForAppend(TJCacheFlag::kBuyAppend, "41");
    }
}

// The area inside its navigation controller, whose view is shorter than the screen: the
// bar stands at the bottom of what shows and each of its four areas is tapped as a
// finger would, through its sheet to the server.
TEST_F(QMCommentDetailActionsTest, TheBarStandsAtTheBottomAndEachOfItsAreasIsTapped)
{
    QMUserBase reader = *QMUserBase::shareInstance();
    // Balances above zero for tickets, votes and rewards, so that each sheet has something to
    // spend and its confirm leads to a request.
    reader.rest_recommend = "5";
    reader.rest_yp = "5";
    reader.rest_qmb = "1000";
    QMUserBase::shareInstance()->setuserBaseWith(reader);
    server.route("book/give_recommend", test::FakeAnswer::success({{"prop_info", {{"rest_recommend", "4"}}}}));
    server.route("book/give_yp", test::FakeAnswer::success({{"prop_info", {{"rest_yp", "4"}}}}));
    server.route("book/reward", test::FakeAnswer::success({{"prop_info", {{"rest_yp", "0"}}}}));
    server.route("book/get_price", test::FakeAnswer::success({{"buy_info", {{"chapter_num", "0"}}}}));
    open();

    const ui::Rect view = screen->view()->bounds();
    const ui::Rect bar = screen->detailBottomView()->frame();
    ASSERT_LT(view.height(), window->bounds().height()) << "the navigation bar takes its part of the screen";
    EXPECT_DOUBLE_EQ(bar.maxY(), view.height()) << "the bar stands on the bottom of the area";
    EXPECT_DOUBLE_EQ(bar.height(), TJBookDetailBottomView::kHeight);
    // The list's lower edge meets the upper edge of the bar, so the last rows aren't hidden behind
    // it.
    EXPECT_DOUBLE_EQ(screen->tableView()->frame().maxY(), bar.minY()) << "the list ends where the bar begins";

    // The taps in the sheet, in order.
    using Tap = std::function<render::DriverResult()>;
    // Returns the tap as a function and doesn't perform it: the sheet holding the text isn't open
    // yet when the table of cases is built.
    auto text = [&](const char* shown) { return Tap([this, shown] { return driver->tap(shown); }); };
    // The amount button is looked up by the page's class at the moment of the tap. If the reward
    // page isn't there, the failure carries a message instead of a null page being used.
    Tap firstAmount = [&] {
        auto page = driver->findByClass<QMAwardView>();
        return page ? driver->tapView(page->firstBtn) : render::DriverResult::failure("no reward page");
    };
    struct Case {
        const char* area;
        std::vector<Tap> sheetTaps;
        const char* path;
        const char* toast;
    };
    // Subscribing ends at the price request, because the route above says there are 0 chapters to
    // buy. The reward needs two taps, the amount first and then the confirm.
    const std::vector<Case> cases = {
        {"投推荐票", {text(QMRecommendView::kConfirmTitle)}, "book/give_recommend", Area::kRecommendedToast},
        {"投月票", {text(QMCastMonthVoteView::kConfirmTitle)}, "book/give_yp", Area::kTicketToast},
        {"订阅", {text(QMSubscribeView::kSubscribeAllTitle)}, "book/get_price", Area::kNothingToBuyToast},
        {"打赏", {firstAmount, text(QMAwardView::kConfirmTitle)}, "book/reward", Area::kAwardToast},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        clearToast();
        server.clearRequests();
        const auto tapped = driver->tap(c.area);
        ASSERT_TRUE(tapped) << tapped.message;
        advance(0.5);
        ASSERT_FALSE(QMOperateView::shareInstance()->isHide()) << "the area opens its sheet";
        // Each tap must succeed before the next one, and the short wait lets the sheet react in
        // between.
        for (const auto& tap : c.sheetTaps) {
            const auto done = tap();
            ASSERT_TRUE(done) << done.message;
            advance(0.3);
        }
        settleRequests();
        EXPECT_EQ(server.requestCount(c.path), 1u);
        EXPECT_TRUE(toastShown(c.toast));
        // Requests that follow the change, such as a reload, are let finish here. Otherwise they
        // could arrive after the next case has cleared its counts.
        settleRequests();
        advance(0.5);
    }
}

TEST_F(QMCommentDetailActionsTest, ATripleTapOnATicketSheetsConfirmCastsOnceAndOpensNothingMore)
{
    QMUserBase reader = *QMUserBase::shareInstance();
    reader.rest_recommend = "5";
    reader.rest_yp = "5";
    QMUserBase::shareInstance()->setuserBaseWith(reader);
    server.route("book/give_recommend", test::FakeAnswer::success({{"prop_info", {{"rest_recommend", "4"}}}}));
    server.route("book/give_yp", test::FakeAnswer::success({{"prop_info", {{"rest_yp", "4"}}}}));
    open();
    for (const auto& [area, path] : std::vector<std::pair<const char*, const char*>>{{"投推荐票", "book/give_recommend"},
                                                                                      {"投月票", "book/give_yp"}}) {
        SCOPED_TRACE(area);
        server.clearRequests();
        ASSERT_TRUE(driver->tap(area));
        advance(0.5);
        // The reference is to the shared sheet, so isHide() and type() below are read after the
        // taps and give its state at that time.
        const auto& sheet = QMOperateView::shareInstance();
        // Both ticket pages derive from QMTicketView, so one cast gives the confirm button in
        // either case.
        auto page = std::dynamic_pointer_cast<QMTicketView>(sheet->page());
        ASSERT_TRUE(page);
        // The button's place is taken once, before the first tap. Later taps land on the same spot
        // even if the sheet has closed by then, and may hit what lies under it.
        ASSERT_TRUE(test::quickTaps(*driver, driver->visibleRect(page->confirmBtn)));
        advance(1);
        settleRequests();
        EXPECT_EQ(server.requestCount(path), 1u);
        // One request isn't enough: a late tap that falls through could open another sheet or push
        // a screen. This and the next check rule out both.
        EXPECT_TRUE(sheet->isHide()) << "a later tap opened the sheet's page " << sheet->type();
        EXPECT_EQ(navigation->topViewController(), screen);
        advance(0.5);
    }
}

TEST_F(QMCommentDetailActionsTest, ReadingOpensTheReaderAndThePenOpensTheWriter)
{
    open();
    screen->startReadBook();
    advance(0.5);
    // The cast fails on any other controller, and on the area itself if nothing was pushed.
    auto reader = std::dynamic_pointer_cast<TJReaderController>(navigation->topViewController());
    ASSERT_TRUE(reader);
    navigation->popViewController(ui::Animated::No);
    advance(0.5);
    // The pen is an image without a text, so it is found by its image name and not by its label.
    ASSERT_TRUE(driver->tapName(Area::kWriteImageName));
    advance(0.5);
    auto writer = std::dynamic_pointer_cast<QMPostCommentViewController>(navigation->topViewController());
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->book_id(), "41");
}

// A monthly ticket or a whole-book purchase answered (made) after another reader logged
// in: the spinner goes, and nothing of the spend is shown to the reader who holds the app.
TEST_F(QMCommentDetailActionsTest, ASpendWhoseReaderLeftStopsTheSpinnerQuietly)
{
    open();
    const auto reader = QMUserBase::shareInstance();
    // Copies, not references: the shared reader's own fields are overwritten below and set back
    // from these at the end of each round.
    const std::string account = QMSafeString(reader->account), token = QMSafeString(reader->login_token);
    for (const bool wholeBook : {false, true}) {
        SCOPED_TRACE(wholeBook ? "whole book" : "monthly ticket");
        const char* path = wholeBook ? "book/buy" : "book/give_yp";
        // Shared between the test, the guard and the route's handler. The handler stays registered
        // after the round ends, so the flag has to outlive this scope. Inside the loop the name
        // hides the fixture's open().
        const auto open = std::make_shared<std::atomic<bool>>(false);
        // Opened at the end of the case whatever happens, so that the held answer ends.
        const std::unique_ptr<void, std::function<void(void*)>> opens(open.get(), [open](void*) {
            // Runs as the deleter of a unique_ptr over a non-null pointer, so it is called on each
            // way out of the round, a failed ASSERT included. The pointer itself isn't freed here;
            // the shared_ptr owns it.
            open->store(true);
            open->notify_all();
        });
        server.route(path, [open](const test::FakeRequest&) {
            // Blocks as long as the value is false and returns at once if it is already true, so
            // it doesn't matter whether the flag is set before or after the request gets here.
            open->wait(false);
            return test::FakeAnswer::success({{"prop_info", {{"rest_yp", "4"}}}});
        });
        server.clearRequests();
        clearToast();
        if (wholeBook)
            screen->confirmSubscribeAllOfBook();
        else
            screen->postMonthlyTicketForBookWithNumber(1);
        // The request must have reached the server in the first reader's name before the login
        // changes; the answer is still held back at this point.
        ASSERT_TRUE(runUntil([&] { return server.requestCount(path) == 1; }));
        // Account and token are changed together, as another login would do, and before the answer
        // is let go. The area then gets a success that belongs to someone else.
        reader->account = "reader2";
        reader->login_token = "token2";
        open->store(true);
        open->notify_all();
        settleRequests();
        advance(0.5);
        EXPECT_EQ(screen->loadingView()->superview(), nullptr) << "the spinner still waits for the spend";
        // The success texts must be absent, and so must the failure text: the purchase was made,
        // so telling this reader that it failed would be wrong as well.
        EXPECT_EQ(driver->findByText(Area::kTicketToast), nullptr);
        EXPECT_EQ(driver->findByText(Area::kBoughtToast), nullptr);
        EXPECT_EQ(driver->findByText(Area::kBuyFailedToast), nullptr);
        // The first reader is put back, because the same area is used in the next round and was
        // opened for him.
        reader->account = account;
        reader->login_token = token;
    }
}

} // namespace
