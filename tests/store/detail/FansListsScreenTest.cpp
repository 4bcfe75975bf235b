// A book's fans ranking and fan-support list against the fake server: the red first
// five rows and their place texts, the support rows of each kind with a long name
// narrowed beside a long content, the review area's support line and its "更多..." form,
// paging with empty and failed pages, and a row opening the homepage of its kind.
#include "community/QMPersonalIndexViewController.h"
#include "frame/comment/TJRicherRankCell.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "store/detail/TJConsumeCell.h"
#include "store/detail/TJConsumeViewController.h"
#include "store/detail/TJFansConsumeTrendCell.h"
#include "store/detail/TJFansRankViewController.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <tuple>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// Both paths serve twice: as the route the fake server answers on and as the key for reading back
// what a screen asked. A path that no longer matches the screen's request leaves the waits to time
// out.
constexpr const char* kFansPath = "book/get_book_fans_list";
constexpr const char* kOperatePath = "book/get_book_operate_list";
// Every support record carries this one time, and the expected texts pass it through
// QMHandle::convertTimeString too, so they follow that function's format.
constexpr const char* kTime = "2016-03-01 10:00:00";

// All values are strings, flags and levels included. An empty name becomes "书友" plus the id, so
// reader("r0") is shown as "书友r0", the text that the tests look for and tap.
json reader(const std::string& id, const std::string& name = "", const std::string& isAuthor = "0",
            const std::string& isUploader = "0", const std::string& vip = "0")
{
    return {{"reader_id", id},  {"reader_name", name.empty() ? "书友" + id : name}, {"gender", "1"},
            {"is_author", isAuthor}, {"is_uploader", isUploader}, {"vip_lv", vip}};
}

// `count` fans from `first` on; fan i spent (100 - i) * 10 on the book.
json fans(int first, int count)
{
    json list = json::array();
    // Amounts fall by 10 a fan, so a row's amount tells which fan it holds: fan 0 spent 1000, fan
    // 14 spent 860 and fan 34 spent 660.
    for (int i = first; i < first + count; ++i)
        list.push_back({{"reader_info", reader("r" + std::to_string(i))}, {"book_total_qmb", std::to_string((100 - i) * 10)}});
    // The total stays "40" whatever the count, so fans(0, 0) is an empty page that still claims
    // more readers exist.
    return {{"reader_list", list}, {"total_num", "40"}};
}

// Type "1" is shown as monthly tickets and "2" as a reward in coins; with the other types used
// here, "7" and "9", a row shows its time alone.
json record(const std::string& id, const std::string& type, const std::string& num, const std::string& name = "")
{
    return {{"reader_info", reader(id, name)}, {"operate_type", type}, {"num", num}, {"operate_time", kTime}};
}

json records(int first, int count)
{
    json list = json::array();
    // Kinds alternate, tickets on even numbers and rewards on odd ones, and the amount is i + 1 so
    // that it is never zero: record 0 gives 1 ticket, record 1 gives 2 coins.
    for (int i = first; i < first + count; ++i)
        list.push_back(record("c" + std::to_string(i), i % 2 == 0 ? "1" : "2", std::to_string(i + 1)));
    return {{"consume_list", list}};
}

// Both screens are used through their common base TJBookSpendListViewController, so one set of
// helpers serves the ranking and the support list. A test routes its answers first, then calls
// open, waits for the rows or for idle, and only then reads cells or the requests made.
class FansListsScreenTest : public test::LibraryScreenFixture {
protected:
    template <class Screen>
    std::shared_ptr<Screen> open()
    {
        showRoot();
        auto screen = std::make_shared<Screen>();
        // The book id has to be set before the push, since the first request carries it as
        // book_id. The call returns without waiting for the answer, so callers wait for the rows
        // themselves.
        screen->setBook_id("b1");
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        return screen;
    }
    // Returns null both when the table has no cell at that row and when the cell is of another
    // class, so callers check the result before using it. The call moves the table: reaching the
    // last row can set off the request for the next page.
    template <class Cell>
    std::shared_ptr<Cell> row(TJBookSpendListViewController& screen, int row)
    {
        auto table = screen.tableView();
        // The row is scrolled into view and the table laid out before the cell is asked for,
        // because a table keeps cells only for the rows around its visible part.
        table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath({0, row}));
        if (cell) cell->layoutIfNeeded();
        return cell;
    }
    // Gives the page field of each request to the path, which shows at once whether a page was
    // skipped or asked for twice.
    std::vector<std::string> pagesAsked(const char* path) const
    {
        std::vector<std::string> pages;
        for (const auto& request : server.requestsTo(path)) pages.push_back(request.field("page"));
        return pages;
    }
    bool idle(TJBookSpendListViewController& screen, const char* path, size_t requests) const
    {
        // The request count alone would already match while the answer is still on its way, so
        // both refresh controls must have stopped as well. The count is compared exactly: one
        // request too many makes the wait fail instead of passing unnoticed.
        return server.requestCount(path) == requests && !screen.header()->isRefreshing() && !screen.footer()->isRefreshing();
    }
};

TEST_F(FansListsScreenTest, TheFansRankingMarksTheFirstFiveRedWithTheirPlaces)
{
    server.route(kFansPath, FakeAnswer::success(fans(0, 15)));
    auto screen = open<TJFansRankViewController>();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->dataArray().size() == 15; }, 5));
    EXPECT_TRUE(driver->expectText("铁杆粉丝榜"));
    const auto request = server.lastRequestTo(kFansPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("book_id"), "b1");
    EXPECT_EQ(request->field("page"), "0");
    EXPECT_EQ(request->field("count"), "15");
    // placeText takes the row counted from zero and shows the place counted from one.
    EXPECT_EQ(TJFansRankViewController::placeText(0, "1200"), "第1名：1200");

    // Rows 4 and 5 stand on either side of the change from red to plain, and 14 is the last row of
    // the page.
    for (int i : {0, 4, 5, 14}) {
        auto cell = row<TJRicherRankCell>(*screen, i);
        ASSERT_TRUE(cell) << i;
        const bool red = i < 5;
        // Row 4 reads "第5名：960" and row 5 "第6名：950".
        EXPECT_EQ(cell->qmbLabel()->text(), "第" + std::to_string(i + 1) + "名：" + std::to_string((100 - i) * 10)) << i;
        EXPECT_EQ(cell->nameLabel()->text(), "书友r" + std::to_string(i)) << i;
        EXPECT_DOUBLE_EQ(cell->frame().size.height, TJRicherRankCell::kHeight);
        // The amount is drawn red on the first five rows only.
        auto probe = test::PixelProbe::ofView(*cell);
        const ui::Rect amount = cell->qmbLabel()->frame();
        // Red is searched for inside the amount's own frame, so the red icon of the same row can't
        // make this check pass.
        const bool redInk = probe.boxOf(DefaultColor::defaultRedColor(), amount, 0.12).has_value();
        EXPECT_EQ(redInk, red) << i;
        const ui::Rect icon = cell->arrawImageView()->frame();
        EXPECT_EQ(probe.boxOf(DefaultColor::defaultRedColor(), icon, 0.12).has_value(), red) << i;
    }
    expectScreenshot("fans-ranking", {"书友r0", "第16名：1000"});
}

TEST_F(FansListsScreenTest, AVipOrALongAmountLeavesTheNameLessRoom)
{
    const std::string longName = "一个名字很长很长很长很长很长很长很长很长很长的书友";
    // The cells are filled directly, without a table or a server. The vip and rich cells each
    // differ from the plain one in a single respect besides the id, so a change in the name's
    // width has one cause.
    TJRicherRankCell plain, vip, rich;
    plain.refreshCellWithModel(QMBaseModel(reader("a", longName)), "第1名：10", false);
    vip.refreshCellWithModel(QMBaseModel(reader("b", longName, "0", "0", "3")), "第1名：10", false);
    rich.refreshCellWithModel(QMBaseModel(reader("c", longName)), "第1名：1234567890", false);
    const double room = plain.nameLabel()->frame().size.width;
    // Measuring in a box 10000 wide gives the width the name would take on one line with no limit.
    EXPECT_LT(room, QMHandle::getSizeWithTitle(longName, {10000, 15}, 0, 15).width) << "a long name is narrowed";
    // The VIP badge costs the name exactly 23 points.
    EXPECT_NEAR(room - vip.nameLabel()->frame().size.width, 23, 0.01);
    EXPECT_FALSE(vip.vipImageView()->isHidden());
    EXPECT_TRUE(plain.vipImageView()->isHidden());
    // The name must give up just what the amount gains, so the expected loss is the difference
    // between the two amounts' widths at their own text size.
    const double amounts = QMHandle::getSizeWithTitle("第1名：1234567890", {10000, 10}, 0, 10).width -
                           QMHandle::getSizeWithTitle("第1名：10", {10000, 10}, 0, 10).width;
    EXPECT_NEAR(room - rich.nameLabel()->frame().size.width, amounts, 0.01);
    // Short names keep their own width, the badge after them.
    TJRicherRankCell author;
    author.refreshCellWithModel(QMBaseModel(reader("d", "短名", "1")), "第1名：10", true);
    EXPECT_NEAR(author.nameLabel()->frame().size.width, QMHandle::getSizeWithTitle("短名", {10000, 15}, 0, 15).width, 0.01);
    EXPECT_FALSE(author.upImageView()->isHidden());
    EXPECT_TRUE(plain.upImageView()->isHidden());
    // The gender icon follows the end of the name at a gap of 5 points, so it moves with a short
    // name instead of staying at a fixed column.
    EXPECT_NEAR(author.genderImageView()->frame().origin.x, author.nameLabel()->frame().maxX() + 5, 0.01);
}

TEST_F(FansListsScreenTest, ARowOpensTheHomepageOfItsKind)
{
    // The three rows cover the flags that decide the homepage: author and uploader together,
    // author alone, and uploader alone. The last one opens the plain personal page, so the
    // uploader flag counts only along with the author flag.
    json list = json::array({{{"reader_info", reader("6001", "上传作者", "1", "1")}, {"book_total_qmb", "30"}},
                             {{"reader_info", reader("6002", "原创作者", "1", "0")}, {"book_total_qmb", "20"}},
                             {{"reader_info", reader("6003", "读者", "0", "1")}, {"book_total_qmb", "10"}}});
    server.route(kFansPath, FakeAnswer::success({{"reader_list", list}, {"total_num", "3"}}));
    auto screen = open<TJFansRankViewController>();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->dataArray().size() == 3; }, 5));
    const std::vector<std::tuple<const char*, const char*, std::uint64_t, const char*>> cases = {
        {"上传作者", "6001", QMPersonalIndexViewController::kUploader, "UP主主页"},
        {"原创作者", "6002", QMPersonalIndexViewController::kOriginalAuthor, "原创作者主页"},
        {"读者", "6003", QMPersonalIndexViewController::kPersonal, "个人主页"},
    };
    for (const auto& [name, id, kind, title] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(driver->tap(name));
        // The top controller is read only after this pause, which gives the tap time to bring the
        // homepage up.
        driver->wait(0.5);
        auto homepage = std::dynamic_pointer_cast<QMPersonalIndexViewController>(navigation->topViewController());
        ASSERT_TRUE(homepage);
        EXPECT_EQ(homepage->reader_id(), id);
        EXPECT_EQ(homepage->personalType(), kind);
        EXPECT_TRUE(driver->expectText(title));
        // The homepage asks for the record of the reader of the row.
        const std::string readerId = id;
        // The newest request may still be the one for the previous row's reader, so the wait
        // compares the id and not just the presence of a request. The id is copied into readerId
        // because a lambda can't portably capture a structured binding before C++20.
        ASSERT_TRUE(driver->waitUntil([&] {
            const auto asked = server.lastRequestTo(QMPersonalIndexViewController::kHomepagePath);
            return asked && asked->field("reader_id") == readerId;
        }, 5));
        // Back to the list, or the next name in the loop would not be there to tap.
        navigation->popViewController(ui::Animated::No);
        driver->wait(0.5);
    }
}

TEST_F(FansListsScreenTest, PagesAnEmptyPageSaysSoAndAFailedOneIsAskedForAgain)
{
    // The answers are used up in order: page 0, a server error, page 1, an empty page 2, five rows
    // for page 2, and an empty page 3. Changing one shifts the sizes and page numbers expected
    // below.
    server.routeSequence(kFansPath, {FakeAnswer::success(fans(0, 15)), FakeAnswer::raw("").withStatus(500),
                                     FakeAnswer::success(fans(15, 15)), FakeAnswer::success(fans(0, 0)),
                                     FakeAnswer::success(fans(30, 5)), FakeAnswer::success(fans(0, 0))});
    auto screen = open<TJFansRankViewController>();
    ASSERT_TRUE(driver->waitUntil([&] { return idle(*screen, kFansPath, 1); }, 5));
    ASSERT_EQ(screen->dataArray().size(), 15u);
    // Row counts after each pull-up: the error leaves 15, the repeated page makes 30, the empty
    // page leaves 30 and the short page makes 35.
    const std::vector<size_t> sizes = {15, 30, 30, 35};
    for (size_t i = 0; i < sizes.size(); ++i) {
        screen->footer()->beginRefreshing();
        // The first load was request 1, so pull-up i is complete at i + 2 requests.
        ASSERT_TRUE(driver->waitUntil([&] { return idle(*screen, kFansPath, i + 2); }, 5)) << i;
        EXPECT_EQ(screen->dataArray().size(), sizes[i]) << i;
        // Neither an error nor an empty page may leave the footer in a finished state, since the
        // next round pulls it again.
        EXPECT_EQ(screen->footer()->state(), ui::RefreshState::Idle) << "the footer stays ready";
    }
    // The page number moves on only when a page has brought rows: 1 is repeated after the error
    // and 2 after the empty answer.
    EXPECT_EQ(pagesAsked(kFansPath), (std::vector<std::string>{"0", "1", "1", "2", "2"}))
        << "a failed or empty page is asked for again";
    EXPECT_TRUE(driver->findByText(TJBookSpendListViewController::kNoMoreToast));

    // Scrolling to the last row asks for the next page by itself.
    passTime(4);
    // The earlier toast must be gone by now, otherwise the search further down would find the old
    // one and prove nothing about the new request.
    ASSERT_FALSE(driver->findByText(TJBookSpendListViewController::kNoMoreToast));
    // The row helper scrolls to row 34, the last of 35, and that scroll is what starts the sixth
    // request. The amount is (100 - 34) * 10 = 660.
    EXPECT_EQ(row<TJRicherRankCell>(*screen, 34)->qmbLabel()->text(), "第35名：660");
    ASSERT_TRUE(driver->waitUntil([&] { return idle(*screen, kFansPath, 6); }, 5));
    // The page of only five rows counted as a full step, so the next page asked for is 3.
    EXPECT_EQ(pagesAsked(kFansPath).back(), "3");
    // An empty further page leaves the loaded rows in place, unlike the empty first page below.
    EXPECT_EQ(screen->dataArray().size(), 35u);
    EXPECT_TRUE(driver->findByText(TJBookSpendListViewController::kNoMoreToast));

    // A pull-down that brings nothing empties the list and says so.
    passTime(4);
    ASSERT_FALSE(driver->findByText(TJBookSpendListViewController::kNoMoreToast));
    // Pulling the header starts again from page 0 and makes the seventh request.
    screen->header()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return idle(*screen, kFansPath, 7); }, 5));
    EXPECT_EQ(pagesAsked(kFansPath).back(), "0");
    EXPECT_TRUE(screen->dataArray().empty());
    // The table is asked as well as the data, because rows left over from before the reload would
    // point past the end of the empty array.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(driver->findByText(TJBookSpendListViewController::kNoMoreToast));
    EXPECT_EQ(screen->page(), 0);
}

TEST_F(FansListsScreenTest, SupportRowsOfEachKindAndALongNameNarrowedBesideALongContent)
{
    const std::string longName = "名字很长很长很长很长很长的一位书友";
    // One record of each known kind, one of an unknown kind "9", and one with the largest signed
    // 32-bit amount beside a long name, where the two compete for the width.
    json list = json::array({record("3001", "1", "3"), record("3002", "2", "100"), record("3003", "9", "5"),
                             record("3004", "2", "2147483647", longName)});
    server.route(kOperatePath, FakeAnswer::success({{"consume_list", list}}));
    auto screen = open<TJConsumeViewController>();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->dataArray().size() == 4; }, 5));
    EXPECT_TRUE(driver->expectText("粉丝支持"));
    const auto request = server.lastRequestTo(kOperatePath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("book_id"), "b1");
    EXPECT_EQ(request->field("page"), "0");
    EXPECT_EQ(request->field("count"), "15");

    const std::string time = QMHandle::convertTimeString(std::string(kTime));
    // The third text is the time alone, since kind "9" has no wording of its own.
    const std::vector<std::string> contents = {time + "投了3张月票", time + "打赏了100青芒币", time,
                                               time + "打赏了2147483647青芒币"};
    for (int i = 0; i < 4; ++i) {
        auto cell = row<TJFansConsumeTrendCell>(*screen, i);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->contentLabel()->text(), contents[static_cast<size_t>(i)]) << i;
        EXPECT_DOUBLE_EQ(cell->frame().size.height, TJFansConsumeTrendCell::kHeight);
        // The gap of 10 points holds in every row, the crowded one included, so a narrowed name
        // pulls the content's start along with it.
        EXPECT_NEAR(cell->contentLabel()->frame().origin.x, cell->nameLabel()->frame().maxX() + 10, 0.01);
    }
    // The long content keeps its whole width, ending at the right margin; the name gives way.
    auto crowded = row<TJFansConsumeTrendCell>(*screen, 3);
    const double content = QMHandle::getSizeWithTitle(contents[3], {10000, 20}, 0, 13).width;
    EXPECT_NEAR(crowded->contentLabel()->frame().size.width, content, 0.01);
    // The screen is 375 points wide and the margin 15, so the content ends at 360.
    EXPECT_NEAR(crowded->contentLabel()->frame().maxX(), 375 - 15, 0.01);
    EXPECT_LT(crowded->nameLabel()->frame().size.width, QMHandle::getSizeWithTitle(longName, {10000, 20}, 0, 13).width);
    // Asking for row 0 also scrolls the table back to the top, where the screenshot and the tap
    // below expect the first rows.
    auto roomy = row<TJFansConsumeTrendCell>(*screen, 0);
    EXPECT_NEAR(roomy->nameLabel()->frame().size.width, QMHandle::getSizeWithTitle("书友3001", {10000, 20}, 0, 13).width, 0.01);
    expectScreenshot("fan-support", {"2016-03-01投了3张月票", "书友3001"});

    // The support list opens homepages too, and the second row is tapped so that opening the first
    // row regardless would show.
    ASSERT_TRUE(driver->tap("书友3002"));
    driver->wait(0.5);
    auto homepage = std::dynamic_pointer_cast<QMPersonalIndexViewController>(navigation->topViewController());
    ASSERT_TRUE(homepage);
    EXPECT_EQ(homepage->reader_id(), "3002");
}

TEST_F(FansListsScreenTest, SupportListPagesAndAFailedPullUpAsksForTheSamePage)
{
    // Here the failure is an answer with an error code, not an HTTP status as in the ranking's
    // test; the list has to treat both alike.
    server.routeSequence(kOperatePath, {FakeAnswer::success(records(0, 15)), FakeAnswer::failure("300001", "稍后再试"),
                                        FakeAnswer::success(records(15, 15))});
    auto screen = open<TJConsumeViewController>();
    ASSERT_TRUE(driver->waitUntil([&] { return idle(*screen, kOperatePath, 1); }, 5));
    screen->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return idle(*screen, kOperatePath, 2); }, 5));
    // The failed pull-up keeps the first 15 rows, and the next one adds to them.
    EXPECT_EQ(screen->dataArray().size(), 15u);
    screen->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return idle(*screen, kOperatePath, 3); }, 5));
    EXPECT_EQ(screen->dataArray().size(), 30u);
    // Page 1 appears twice because the failure did not move the page number on.
    EXPECT_EQ(pagesAsked(kOperatePath), (std::vector<std::string>{"0", "1", "1"}));
}

TEST_F(FansListsScreenTest, TheReviewAreaLineAndItsMoreForm)
{
    // The line's text is made from the record alone, so these three kinds need no cell and no
    // screen.
    TJRichReader reward(record("c1", "2", "100", "小明"));
    TJRichReader tickets(record("c2", "1", "3", "小红"));
    TJRichReader other(record("c3", "7", "3", "小刚"));
    const std::string time = QMHandle::convertTimeString(std::string(kTime));
    EXPECT_EQ(TJConsumeCell::textForRecord(reward), "【小明】" + time + "打赏了100青芒币\\^o^/");
    EXPECT_EQ(TJConsumeCell::textForRecord(tickets), "【小红】" + time + "投了3张月票\\^o^/");
    // A record of an unknown kind ends after the time, without the closing face that the two known
    // kinds carry.
    EXPECT_EQ(TJConsumeCell::textForRecord(other), "【小刚】" + time);

    // A record line with a dotted rule from x 15, the "更多..." line with a solid one from x 0.
    auto line = std::make_shared<TJConsumeCell>();
    // No table sizes this cell, so the test gives it a frame before the layout and the drawing are
    // examined.
    line->setFrame({0, 0, 375, TJConsumeCell::kHeight});
    line->refreshCellWithModel(std::make_shared<TJRichReader>(reward), false, true);
    EXPECT_EQ(line->label()->text(), TJConsumeCell::textForRecord(reward));
    line->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(line->label()->frame().origin.x, 10);
    auto dotted = test::PixelProbe::ofView(*line);
    const auto grey = DefaultColor::rgb255(210, 210, 210);
    // The strip covers x 0 to 14 and y 36 to 40, just left of where the dotted rule starts, and
    // must hold no grey at all.
    EXPECT_EQ(dotted.countWhere([&](ui::Color c) { return test::PixelProbe::near(c, grey, 0.1); }, ui::Rect{0, 36, 14, 4}), 0u);
    // From x 15 on, anything that is not white counts as the rule, so the check doesn't depend on
    // how a dot's edges blend.
    EXPECT_GT(dotted.countWhere([&](ui::Color c) { return !test::PixelProbe::near(c, ui::Color::white(), 0.05); },
                                ui::Rect{15, 36, 300, 4}),
              0u);

    auto more = std::make_shared<TJConsumeCell>();
    more->setFrame({0, 0, 375, TJConsumeCell::kHeight});
    // The "更多..." form has no record behind it, so the cell must accept null here.
    more->refreshCellWithModel(nullptr, true, false);
    EXPECT_EQ(more->label()->text(), TJConsumeCell::kMoreText);
    // The text starts at 15 in this form, against 10 for a record line, while the rule moves the
    // other way, from 15 to 0.
    EXPECT_DOUBLE_EQ(more->label()->frame().origin.x, 15);
    EXPECT_FALSE(more->isDottedLine());
    auto solid = test::PixelProbe::ofView(*more);
    // Ink within the first 10 points tells this rule from the dotted one, which leaves that
    // stretch empty.
    EXPECT_GT(solid.countWhere([&](ui::Color c) { return !test::PixelProbe::near(c, ui::Color::white(), 0.05); },
                               ui::Rect{0, 36, 10, 4}),
              0u)
        << "the solid rule starts at the left edge";
}

} // namespace
