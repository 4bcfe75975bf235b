/*
 * Loads the paragraph comment list from a fake server and checks its rows, paging, refresh,
 * folding and the panel that stands in for missing comments. The table's row 0 is the paragraph,
 * so n comments make n + 1 rows. Pages hold ten comments and are numbered from 0; currentPage() is
 * the number of pages loaded and so the next page to ask for. A full page leaves the footer ready
 * for more, a shorter one ends the list. A failed first page or refresh closes the screen, while a
 * failed later page keeps it and its rows.
 */
#include "tests/reader/comments/PostBarFixture.h"

#include "frame/kit/QMHandle.h"
#include "platform/foundation/Device.h"

#include <gtest/gtest.h>

namespace postbartest {
namespace {

class ShowPostBarListTest : public PostBarFixture {};

// Twenty-two characters a line at 15 pt in 345 pt: this text takes many lines.
const std::string kLongParagraph = [] {
    std::string text;
    // 24 characters a round, 288 in all: at 22 a line that makes 14 lines.
    for (int i = 0; i < 12; ++i) text += "春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。";
    return text;
}();

TEST_F(ShowPostBarListTest, FirstPageShowsTheParagraphItsCountAndTenComments)
{
    setList(kShortParagraph, comments(12), 12);
    open();

    const auto request = server.lastRequestTo(ShowPostBarViewController::kListPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("chapter_id"), "10010100001");
    EXPECT_EQ(request->field("paragraph_index"), "3");
    EXPECT_EQ(request->field("page"), "0");
    EXPECT_EQ(request->field("count"), "10");
    EXPECT_EQ(request->field("account"), "reader1");
    EXPECT_EQ(request->field("login_token"), "token1");

    EXPECT_EQ(screen->book_id(), "101");
    EXPECT_EQ(screen->chapter_title(), "第一章 春眠");
    EXPECT_EQ(screen->comment_number(), 12);
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(rowCount(), 11);
    EXPECT_TRUE(driver->expectText("第一章 春眠"));
    EXPECT_TRUE(driver->expectText("关闭"));
    EXPECT_TRUE(driver->expectText("共12条间贴"));
    EXPECT_TRUE(driver->expectText("吐槽第0条"));
    EXPECT_TRUE(driver->expectText("吐槽这一段"));
    // Ten comments may have more behind them; no invitation to write the first one.
    EXPECT_EQ(screen->refreshFooter()->state(), ui::RefreshState::Idle);
    EXPECT_FALSE(screen->showWriteView());
    // Neither bar shows over the screen.
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(screen->statusBarHidden());
    expectScreenshot("postbar-first-page", {"共12条间贴", "吐槽第0条", "读者900"});

    ASSERT_TRUE(driver->tap("关闭"));
    advance(1);
    EXPECT_EQ(navigation->topViewController(), host);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

TEST_F(ShowPostBarListTest, LoadMoreAppendsPagesUntilAShortOne)
{
    struct Case {
        int comments;
        std::vector<int> rowsAfterEachLoad; // after the first page, then each load-more
        std::vector<bool> endedAfterEachLoad;
    };
    // 12 comments come as 10 and 2: 11 rows, then 13, and the short page ends the list. 20 come as
    // 10, 10 and 0: a full page cannot tell that it was the last, so a third, empty load is needed
    // to end it.
    const Case cases[] = {
        {12, {11, 13}, {false, true}},
        {10, {11, 11}, {false, true}}, // exactly ten: a load-more that brings none ends it
        {20, {11, 21, 21}, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comments);
        kits::Analytics::reset();
        setList(kShortParagraph, comments(c.comments));
        open();
        for (size_t load = 0; load < c.rowsAfterEachLoad.size(); ++load) {
            if (load > 0) {
                const size_t asked = server.requestCount(ShowPostBarViewController::kListPath);
                screen->refreshFooter()->beginRefreshing();
                // Both halves are needed: the request is counted before its answer is handled, and
                // the footer alone does not show that a request was made.
                ASSERT_TRUE(settle([&] {
                    return server.requestCount(ShowPostBarViewController::kListPath) > asked &&
                           !screen->refreshFooter()->isRefreshing();
                }));
                EXPECT_EQ(server.lastRequestTo(ShowPostBarViewController::kListPath)->field("page"),
                          std::to_string(load));
            }
            EXPECT_EQ(rowCount(), c.rowsAfterEachLoad[load]);
            EXPECT_EQ(screen->refreshFooter()->state() == ui::RefreshState::NoMoreData, c.endedAfterEachLoad[load]);
        }
        // An empty page counts as loaded too: ten comments take two loads and leave currentPage()
        // at 2, though the second brought no rows.
        EXPECT_EQ(screen->currentPage(), static_cast<std::int64_t>(c.rowsAfterEachLoad.size()));
        // Each load-more tells how many comments were held when it started.
        const auto loads = events("page_discuss_load");
        ASSERT_EQ(loads.size(), c.rowsAfterEachLoad.size() - 1);
        EXPECT_EQ(loads.front(), "count=10;");
        driver->tap("关闭");
        advance(1);
        server.clearRequests();
    }
}

TEST_F(ShowPostBarListTest, AParagraphWithoutCommentsInvitesTheFirstOne)
{
    open();
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(screen->refreshFooter()->state(), ui::RefreshState::NoMoreData);
    ASSERT_TRUE(screen->showWriteView());
    EXPECT_TRUE(driver->isVisible(screen->showWriteView()));
    EXPECT_TRUE(driver->expectText("这段内容还没有人吐槽,"));
    EXPECT_TRUE(driver->expectText("快来吐槽吧..."));
    EXPECT_TRUE(driver->expectText("共0条间贴"));
    // The panel starts right below the paragraph row and ends at the comment bar.
    const ui::Rect frame = screen->showWriteView()->frame();
    // The panel's place and the paragraph row's height share one part: folded, the row is 118 + 20
    // high and the panel starts at 118 + 60. Unfolding puts h + 68 in the place of 118, h being
    // the height of the text.
    EXPECT_DOUBLE_EQ(frame.origin.y, 118 + 60);
    EXPECT_DOUBLE_EQ(frame.origin.y + frame.size.height, 667 - 48);
    expectScreenshot("postbar-empty", {"共0条间贴", "这段内容还没有人吐槽,"});

    ASSERT_TRUE(driver->tap("快来吐槽吧..."));
    advance(0.5);
    ASSERT_TRUE(screen->commentView());
    EXPECT_TRUE(screen->commentView()->isShown());
    EXPECT_TRUE(driver->expectText("吐槽这一段(50字以内)"));
}

TEST_F(ShowPostBarListTest, AFailedFirstPageOrRefreshClosesTheScreen)
{
    for (const bool byRefresh : {false, true}) {
        SCOPED_TRACE(byRefresh ? "refresh" : "first page");
        // Empties the recorded toasts, as the comparison at the end of the round expects this
        // round's message alone. The wait below does the same for the tip on the screen.
        app->clear();
        // An earlier toast has gone.
        ASSERT_TRUE(driver->waitUntil([&] { return !driver->findByText("网络不好，请稍后尝试"); }, 10));
        if (byRefresh) {
            setList(kShortParagraph, comments(3));
            open();
            server.route(ShowPostBarViewController::kListPath, test::FakeAnswer::failure("200001", "服务器忙"));
            // A refresh asks for the first page again, so its failure closes the screen even with
            // three comments already shown.
            screen->refreshHeader()->beginRefreshing();
        } else {
            server.route(ShowPostBarViewController::kListPath, test::FakeAnswer::failure("200001", "服务器忙"));
            open(false);
        }
        // The client's own tip follows the screen's failure handling.
        ASSERT_TRUE(toastShown("服务器忙"));
        EXPECT_TRUE(driver->findByText("网络不好，请稍后尝试"));
        advance(1);
        EXPECT_EQ(navigation->topViewController(), host);
        // The request client told its own message too.
        EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{"服务器忙"}));
    }
}

TEST_F(ShowPostBarListTest, OddAnswersShowWhatTheyCan)
{
    // An answer that is no object, a list that is no list, and a list whose entries are no proper
    // comments. The rows expected are 1, 1 and 3: an empty object and a bare 5 each still make a
    // row. A count written as the text "7" is read as 7.
    const json cases[] = {
        json::array(),
        json{{"tsukkomi_list", "none"}, {"paragraph_tsukkomi_amount", "7"}},
        json{{"chapter_info", nullptr}, {"paragraph_content", nullptr}, {"tsukkomi_list", {json::object(), 5}}},
    };
    for (const json& data : cases) {
        SCOPED_TRACE(data.dump());
        server.route(ShowPostBarViewController::kListPath, test::FakeAnswer::success(data));
        open();
        // An object added to the cases must have "tsukkomi_list": data is const, and operator[] on
        // a const json must not be given a missing key. The array case is stopped by is_object()
        // first.
        EXPECT_EQ(rowCount(), 1 + static_cast<int>(data.is_object() && data["tsukkomi_list"].is_array()
                                                       ? data["tsukkomi_list"].size()
                                                       : 0));
        EXPECT_EQ(screen->refreshFooter()->state(), ui::RefreshState::NoMoreData);
        // Rows of comments without an author or a text still draw.
        for (int i = 1; i < rowCount(); ++i) EXPECT_TRUE(row(i));
        EXPECT_TRUE(driver->expectText(data.is_object() && data.contains("paragraph_tsukkomi_amount") ? "共7条间贴"
                                                                                                       : "共0条间贴"));
        driver->tap("关闭");
        advance(1);
    }
}

// Rows are rated and their authors followed by their ids: a comment whose ids are not
// of their kinds makes no row, the sound ones around it keep their order; a chapter id
// not of its kind in the answer leaves the screen asking for its own chapter.
TEST_F(ShowPostBarListTest, CommentsWithIdsOfNoKindAreLeftOutAndTheChapterKept)
{
    json badComment = comment("701", "900", "坏的");
    badComment["tsukkomi_id"] = "+701";
    json badAuthor = comment("702", "5/../../x", "也坏");
    json badChapter = comment("703", "900", "又坏");
    badChapter["chapter_id"] = "010010100001";
    // The three bad ids are a comment id with a sign, an author id with a path in it and a chapter
    // id with a leading zero. One bad id of any of these kinds drops its comment, so five comments
    // leave "700" and "704": three rows with the paragraph.
    const std::vector<json> all = {comment("700", "900", "好的"), badComment, badAuthor, badChapter, comment("704", "901", "也好")};
    server.route(ShowPostBarViewController::kListPath, [all](const test::FakeRequest&) {
        return test::FakeAnswer::success({{"chapter_info", {{"chapter_id", "a/b"}, {"book_id", "0x1"}}},
                                          {"paragraph_content", kShortParagraph},
                                          {"paragraph_tsukkomi_amount", 5},
                                          {"tsukkomi_list", all}});
    });
    open();
    ASSERT_EQ(rowCount(), 3);
    EXPECT_EQ(screen->totleArray()[0]->tsukkomi_id, "700");
    EXPECT_EQ(screen->totleArray()[1]->tsukkomi_id, "704");

    const size_t asked = server.requestCount(ShowPostBarViewController::kListPath);
    // The first answer named the chapter "a/b". Only a new request shows which id the screen kept,
    // so it is made to refresh.
    screen->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return server.requestCount(ShowPostBarViewController::kListPath) > asked; }));
    EXPECT_EQ(server.lastRequestTo(ShowPostBarViewController::kListPath)->field("chapter_id"), "10010100001");
}

TEST_F(ShowPostBarListTest, AFailedLoadMoreAsksTheSamePageAgain)
{
    setList(kShortParagraph, comments(25));
    open();
    const auto good = comments(25);
    bool failNext = true;
    std::mutex mutex;
    server.route(ShowPostBarViewController::kListPath, [&](const test::FakeRequest& r) {
        std::lock_guard lock(mutex);
        // Fails the first request for page 1 and no other. The lock is held from the test of
        // failNext to its change, so two requests cannot both be refused. Page 1 asked again gives
        // comments 10 to 19.
        if (r.field("page") == "1" && failNext) {
            failNext = false;
            return test::FakeAnswer::failure("200001", "服务器忙");
        }
        const size_t page = static_cast<size_t>(std::atoi(r.field("page").c_str()));
        json list = json::array();
        for (size_t i = page * 10; i < good.size() && i < page * 10 + 10; ++i) list.push_back(good[i]);
        return test::FakeAnswer::success({{"chapter_info", {{"chapter_id", "10010100001"}, {"book_id", "101"}}},
                                          {"paragraph_content", kShortParagraph},
                                          {"paragraph_tsukkomi_amount", 25},
                                          {"tsukkomi_list", list}});
    });

    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(toastShown("服务器忙"));
    EXPECT_FALSE(screen->refreshFooter()->isRefreshing());
    EXPECT_EQ(rowCount(), 11);
    // The page number moves on only with a sound answer. Had it gone to 2 here, the next load
    // would skip comments 10 to 19.
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(navigation->topViewController(), screen); // a later page never closes the screen

    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return rowCount() == 21; }));
    const auto pages = server.requestsTo(ShowPostBarViewController::kListPath);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].field("page"), "1");
    EXPECT_EQ(pages[2].field("page"), "1");
    EXPECT_TRUE(driver->expectText("共25条间贴"));
}

TEST_F(ShowPostBarListTest, ARefreshThatBringsCommentsRemovesTheEmptyPanel)
{
    open();
    ASSERT_TRUE(screen->showWriteView());
    ASSERT_TRUE(screen->showWriteView()->superview());

    setList(kShortParagraph, comments(2));
    screen->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return rowCount() == 3; }));
    // The panel object outlives its removal, so its superview tells whether it is shown;
    // showWriteView() being set does not. The refresh also starts the paging anew, which leaves
    // currentPage() at 1.
    EXPECT_FALSE(screen->showWriteView()->superview());
    EXPECT_TRUE(driver->expectNoText("快来吐槽吧..."));
    EXPECT_TRUE(driver->expectText("吐槽第1条"));
    EXPECT_EQ(screen->currentPage(), 1);
}

TEST_F(ShowPostBarListTest, FoldingKeepsTheLoadMoreFooter)
{
    setList(kLongParagraph, comments(15));
    open();
    ASSERT_TRUE(screen->isAppear());
    // A phone paragraph starts folded, so this tap unfolds it. The row grows by many lines, and
    // the footer must still be there and load page 1, the last five of the 15 comments.
    ASSERT_TRUE(driver->tapName(ShowPostBarViewController::kFoldButtonName));
    advance(0.5);
    EXPECT_FALSE(screen->isClosed());
    EXPECT_FALSE(screen->refreshFooter()->isHidden());

    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return rowCount() == 16; }));
    EXPECT_EQ(server.lastRequestTo(ShowPostBarViewController::kListPath)->field("page"), "1");
}

TEST_F(ShowPostBarListTest, TheParagraphRowFoldsOnlyALongTextOnAPhone)
{
    struct Case {
        bool tablet;
        bool longText;
        bool foldButton;
    };
    // Only a long text on a phone gets the button. A tablet shows the whole text at either length,
    // h + 88 high, while a short text on a phone keeps the folded height of 138 without a button
    // to change it.
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tablet ? "tablet " : "phone ") + (c.longText ? "long" : "short"));
        // The device, its screen and the window are set before open(), so that the screen is laid
        // out for them from the start.
        ns::Device::current().setIdiom(c.tablet ? ns::UserInterfaceIdiom::Pad : ns::UserInterfaceIdiom::Phone);
        ns::Device::current().setScreen(c.tablet ? 768 : 375, c.tablet ? 1024 : 667, 2);
        window->setFrame(ui::Rect{0, 0, c.tablet ? 768.0 : 375.0, c.tablet ? 1024.0 : 667.0});
        // One arm is a named string and the other a temporary, so the result is a temporary copy
        // in both cases; binding it to a const reference keeps it alive to the end of the round.
        const std::string& text = c.longText ? kLongParagraph : std::string(kShortParagraph);
        setList(text, comments(1));
        open();
        const double width = c.tablet ? 768 - 50 : 375 - 30;
        const double h = QMHandle::getSizeWithTitle(text, ui::Size{width, 10000}, 1, 15).height;
        auto& table = *screen->qmTableView();
        const double rowHeight = screen->heightForRowAtIndexPath(table, ui::IndexPath{0, 0});
        // A phone paragraph starts folded, short or long: 118 + 20.
        EXPECT_DOUBLE_EQ(rowHeight, c.tablet ? h + 88 : 138);
        // The button may not exist at all, so the pointer is tested before its visibility is
        // asked.
        EXPECT_EQ(screen->foldButton() && driver->isVisible(screen->foldButton()), c.foldButton);
        if (c.foldButton) {
            ASSERT_TRUE(driver->tapName(ShowPostBarViewController::kFoldButtonName));
            advance(0.5);
            EXPECT_DOUBLE_EQ(screen->heightForRowAtIndexPath(table, ui::IndexPath{0, 0}), h + 88);
            ASSERT_TRUE(driver->tapName(ShowPostBarViewController::kFoldButtonName));
            advance(0.5);
            EXPECT_DOUBLE_EQ(screen->heightForRowAtIndexPath(table, ui::IndexPath{0, 0}), 138);
        }
        driver->tap("关闭");
        advance(1);
    }
}

TEST_F(ShowPostBarListTest, UnfoldingMovesTheEmptyPanelAndTakesItAwayWhenTooLow)
{
    setList(kLongParagraph, {});
    open();
    auto panel = screen->showWriteView();
    ASSERT_TRUE(panel && panel->superview());
    ASSERT_TRUE(driver->tapName(ShowPostBarViewController::kFoldButtonName));
    advance(0.5);
    // The unfolded paragraph pushes the panel below the limit: it leaves.
    const double h = QMHandle::getSizeWithTitle(kLongParagraph, ui::Size{345, 10000}, 1, 15).height;
    // Guards the test's own premise: the panel leaves only when its new top, h + 128, is past 330,
    // so the text must be more than 202 high. A shorter text would make the next check fail for
    // the wrong reason.
    ASSERT_GT(h + 68 + 60, 330);
    EXPECT_FALSE(panel->superview());
    // The panel is moved even though it has left the screen. Folding must then bring this same
    // panel back to 178, with a height of 667 - 178 - 48 = 441.
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, h + 68 + 60);

    ASSERT_TRUE(driver->tapName(ShowPostBarViewController::kFoldButtonName));
    advance(0.5);
    EXPECT_TRUE(panel->superview());
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, 118 + 60);
    EXPECT_DOUBLE_EQ(panel->frame().size.height, 667 - 178 - 48);
}

// A refresh's comment count is read by its kind: a count that is no count (a huge or
// fractional number, a negative one, a word, digits with letters after them) keeps the
// count shown, and a sound one replaces it.
TEST_F(ShowPostBarListTest, ACountNotOfItsKindKeepsTheCountShown)
{
    setList(kShortParagraph, comments(2), 12);
    open();
    ASSERT_TRUE(driver->expectText("共12条间贴"));
    // The order matters, as all rounds share one screen: seven bad counts must each leave 12
    // standing, and the sound "9" comes last because it replaces it. The long number is one more
    // than a signed 64-bit integer can hold. Numbers and texts are both tried, as the server may
    // send either.
    const struct {
        json amount;
        const char* shown;
    } cases[] = {
        {"1e308", "共12条间贴"}, {1e308, "共12条间贴"}, {-1, "共12条间贴"},  {5.5, "共12条间贴"},
        {"yes", "共12条间贴"},   {"7abc", "共12条间贴"}, {"9223372036854775808", "共12条间贴"}, {"9", "共9条间贴"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount.dump());
        json data = {{"chapter_info", {{"chapter_id", "10010100001"}, {"book_id", "101"}}},
                     {"paragraph_content", kShortParagraph},
                     {"paragraph_tsukkomi_amount", c.amount},
                     {"tsukkomi_list", comments(2)}};
        server.route(ShowPostBarViewController::kListPath, test::FakeAnswer::success(data));
        const size_t asked = server.requestCount(ShowPostBarViewController::kListPath);
        screen->refreshHeader()->beginRefreshing();
        // The bad counts expect the text that is already there, so without waiting for the refresh
        // to end they would pass before the answer was read.
        ASSERT_TRUE(settle([&] {
            return server.requestCount(ShowPostBarViewController::kListPath) > asked &&
                   !screen->refreshHeader()->isRefreshing();
        }));
        EXPECT_TRUE(driver->expectText(c.shown));
    }
}

} // namespace
} // namespace postbartest
