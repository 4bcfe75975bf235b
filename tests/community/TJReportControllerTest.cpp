// The report screen against the fake book server: its header and two reasons, no
// reason chosen, each reason's "inform_type" with the mark on the last choice only, a
// success closing the screen, answers that are no success or are refused leaving the
// choice, and one report at a time.
#include "community/TJReportCell.h"
#include "community/TJReportController.h"
#include "frame/kit/DefaultColor.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
// The routes, counts and lookups below use the controller's own constant, so they follow the
// screen if its path changes.
constexpr const char* kInformPath = TJReportController::kInformPath;

// Tests run in the order open(), choose(), submit(): each works on the screen that open() pushed
// onto the fixture's navigation. They act by tapping visible texts and judge the result by the
// controller's state, the toasts and the requests the fake server recorded.
class TJReportControllerTest : public test::CommunityServerFixture {
protected:
    // The reader id is set before the push, so it is in place when the screen first loads; "r7"
    // comes back later as the request's reader_id. Layout and the idle run come last, so that rows
    // have cells and frames when a test reads them.
    std::shared_ptr<TJReportController> open()
    {
        auto report = std::make_shared<TJReportController>();
        report->setReader_id("r7");
        navigation->pushViewController(report, ui::Animated::No);
        window->layoutIfNeeded();
        runUntilIdle();
        return report;
    }

    // Null both when the table has no cell for the row and when the cell is of another class, so
    // callers check it before use.
    static std::shared_ptr<TJReportCell> row(const std::shared_ptr<TJReportController>& report, int index)
    {
        return std::dynamic_pointer_cast<TJReportCell>(report->tableView()->cellForRowAtIndexPath({0, index}));
    }

    // Which rows show the selection mark.
    static std::vector<int> markedRows(const std::shared_ptr<TJReportController>& report)
    {
        std::vector<int> marked;
        // The bound is the number of reasons; a third reason's mark would go unseen until it
        // grows. A row without a cell counts as unmarked, so an empty result alone does not prove
        // that the rows are there.
        for (int i = 0; i < 2; ++i)
            if (auto cell = row(report, i); cell && cell->accessoryView()) marked.push_back(i);
        return marked;
    }

    // A failed ASSERT here leaves only this helper, not the calling test: the failure is recorded
    // and the test goes on. The layout after the idle run gives a newly set mark its frame before
    // it is read.
    void choose(const std::string& title)
    {
        ASSERT_TRUE(driver->tap(title));
        runUntilIdle();
        window->layoutIfNeeded();
    }

    // Requests are settled before the idle run, so what the caller checks next is the screen after
    // the answer, not while it waits.
    void submit()
    {
        ASSERT_TRUE(driver->tap(TJReportController::kSubmitTitle));
        settleRequests();
        runUntilIdle();
    }
};

TEST_F(TJReportControllerTest, TheReasonsUnderTheirHeader)
{
    auto report = open();
    EXPECT_TRUE(driver->expectText(TJReportController::kTitle));
    EXPECT_TRUE(driver->expectText(TJReportController::kSubmitTitle));
    EXPECT_TRUE(driver->expectText(TJReportController::kHeaderTitle));
    EXPECT_TRUE(driver->expectText("头像内容不健康"));
    EXPECT_TRUE(driver->expectText("该用户在评论区发布广告、违法等不正当内容"));
    // -1 stands for no choice, because 0 is already the first reason's row.
    EXPECT_EQ(report->selectedIndex(), -1);
    EXPECT_TRUE(markedRows(report).empty());
    EXPECT_DOUBLE_EQ(report->tableView()->rectForRowAtIndexPath({0, 1}).height(), TJReportCell::kRowHeight);
    EXPECT_DOUBLE_EQ(report->tableView()->rectForHeaderInSection(0).height(), TJReportController::kHeaderHeight);

    auto first = row(report, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLabel()->frame().origin, (ui::Point{15, 12}));
    // The 12 is the title's top checked above; with the 22 points added, the content starts at 34.
    EXPECT_DOUBLE_EQ(first->contentLabel()->frame().minY(), 12 + 16 + 6);
    EXPECT_EQ(first->contentLabel()->textColor(), DefaultColor::defaultTextColor());

    // The header's title stands on the list's grey, 19 points down.
    const auto header = driver->findByText(TJReportController::kHeaderTitle);
    ASSERT_TRUE(header);
    const ui::Rect title = driver->visibleRect(header);
    // The header's rectangle comes in the table's coordinates and is turned into the window's, so
    // it can be subtracted from the title's and sampled by the probe.
    const ui::Rect section = report->tableView()->convertRectToView(report->tableView()->rectForHeaderInSection(0), nullptr);
    EXPECT_NEAR(title.minY() - section.minY(), 19, 0.5);
    EXPECT_NEAR(title.minX(), 15, 0.5);
    const auto probe = test::PixelProbe::ofWindow(*window);
    // The sample lies 5 points in from the top right corner, away from the title, which starts at
    // the left.
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({section.maxX() - 5, section.minY() + 5}),
                                       DefaultColor::defaultBackgroundColor()));
}

TEST_F(TJReportControllerTest, NoReasonChosenSendsNothing)
{
    auto report = open();
    submit();
    EXPECT_TRUE(onScreen(TJReportController::kNoReasonToast));
    // With no request counted, the toast can only come from the screen's own check, not from an
    // answer.
    EXPECT_EQ(server.requestCount(kInformPath), 0u);
    EXPECT_EQ(navigation->topViewController(), report);
}

TEST_F(TJReportControllerTest, TheLastReasonChosenIsMarkedAndSent)
{
    // A successful answer whose is_success is false keeps the screen open, so both cases can run
    // on one controller.
    server.route(kInformPath, test::FakeAnswer::success({{"is_success", false}}));
    auto report = open();
    // The type sent is the row plus one, as text: row 1 sends "2" and row 0 sends "1". The second
    // case starts with the first one's mark still showing, so it also proves that the old mark
    // goes away.
    const struct {
        const char* title;
        int row;
        const char* informType;
    } cases[] = {{"发布不当内容", 1, "2"}, {"头像内容不健康", 0, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        choose(c.title);
        EXPECT_EQ(report->selectedIndex(), c.row);
        EXPECT_EQ(markedRows(report), (std::vector<int>{c.row}));
        submit();
        const auto request = server.lastRequestTo(kInformPath);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->field("inform_type"), c.informType);
        EXPECT_EQ(request->field("reader_id"), "r7");
        EXPECT_EQ(request->field("account"), "reader1");
        // An answer that is no success does nothing: the choice stays.
        EXPECT_EQ(navigation->topViewController(), report);
        // The flag has to fall after such an answer, since a tap made while it is set sends
        // nothing and the next case could not report.
        EXPECT_FALSE(report->isReporting());
    }
    // The mark is drawn at the chosen row's right end.
    auto chosen = row(report, 0);
    // Row 0 is the choice the last case left behind.
    ASSERT_TRUE(chosen && chosen->accessoryView());
    const auto probe = test::PixelProbe::ofWindow(*window);
    const auto mark = chosen->accessoryView();
    const ui::Rect markRect = mark->convertRectToView(mark->bounds(), nullptr);
    EXPECT_GT(markRect.minX(), 300);
    // Green is searched for only inside the mark's own rectangle, so green drawn elsewhere in the
    // window cannot satisfy the check.
    EXPECT_TRUE(probe.boxOf(DefaultColor::defaultGreenColor(), markRect, 0.15));
    expectScreenshot("report-chosen", {"头像内容不健康", "提交"});
}

TEST_F(TJReportControllerTest, ASuccessShowsItsToastAndCloses)
{
    // The server's success flag in each form it sends.
    for (const json& flag : {json(true), json("1"), json(1)}) {
        SCOPED_TRACE(flag.dump());
        server.route(kInformPath, test::FakeAnswer::success({{"is_success", flag}}));
        // A success closes the screen, so each flag needs a newly opened one.
        auto report = open();
        choose("头像内容不健康");
        submit();
        EXPECT_TRUE(onScreen(TJReportController::kReportedToast));
        // The toast is checked before the clock moves on; one second later the report screen must
        // be gone and the one beneath it back on top.
        advance(1);
        EXPECT_EQ(navigation->topViewController(), owner);
    }
}

TEST_F(TJReportControllerTest, ARefusedOrLostReportKeepsTheChoiceAndMayBeSentAgain)
{
    const struct {
        const char* name;
        test::FakeAnswer answer;
    } cases[] = {
        {"a refused code", test::FakeAnswer::failure("300043", "请稍后再试")},
        {"a transport failure", test::FakeAnswer::raw("down").withStatus(500)},
        {"no is_success", test::FakeAnswer::success(json::object())},
        // A success flag not of its kind tells no success.
        {"is_success yes", test::FakeAnswer::success({{"is_success", "yes"}})},
        {"is_success Y", test::FakeAnswer::success({{"is_success", "Y"}})},
        {"is_success 2", test::FakeAnswer::success({{"is_success", 2}})},
        {"is_success 0.5", test::FakeAnswer::success({{"is_success", 0.5}})},
        {"is_success 1 in a list", test::FakeAnswer::success({{"is_success", json::array({1})}})},
    };
    // One screen and one choice serve all the cases, so row 1 has to stay selected through every
    // answer in the list.
    auto report = open();
    choose("发布不当内容");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route(kInformPath, c.answer);
        // Requests add up over the loop, so the count is taken anew in each pass. Exactly one more
        // shows that the retry was sent, and sent once.
        const size_t before = server.requestCount(kInformPath);
        submit();
        EXPECT_EQ(server.requestCount(kInformPath), before + 1);
        EXPECT_EQ(navigation->topViewController(), report);
        EXPECT_EQ(report->selectedIndex(), 1);
        EXPECT_FALSE(report->isReporting());
        advance(1); // another try is a new tap, not a later tap of the same quick series
    }
    // Only the first case, the refused code, carries this message.
    EXPECT_TRUE(clientToast("请稍后再试"));
}

TEST_F(TJReportControllerTest, OneTapSendsOneReport)
{
    // The one-second delay keeps the first report under way while the second tap is made.
    server.route(kInformPath, test::FakeAnswer::success({{"is_success", true}}).withDelay(std::chrono::milliseconds(1000)));
    auto report = open();
    choose("头像内容不健康");
    // The taps are made directly, because submit() would settle the request and leave nothing
    // under way for the second tap to meet.
    ASSERT_TRUE(driver->tap(TJReportController::kSubmitTitle));
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kInformPath) == 1; }));
    EXPECT_TRUE(report->isReporting());
    ASSERT_TRUE(driver->tap(TJReportController::kSubmitTitle));
    // 1.5 seconds outlast the 1-second delay, so by now the answer has arrived and a second
    // report, had one been sent, would be in the count.
    passTime(1.5);
    EXPECT_EQ(server.requestCount(kInformPath), 1u);
    EXPECT_TRUE(onScreen(TJReportController::kReportedToast));
    advance(1);
    EXPECT_EQ(navigation->topViewController(), owner);
}

} // namespace
