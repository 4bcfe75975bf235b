// One flying comment and one lane by the manual clock: its width and run time, where
// it enters and where it ends, start, stop, pause and resume with their guards, and
// the lane measures the engine chooses by.
#include "reader/comments/ChannelManager.h"
#include "reader/comments/DanmuView.h"

#include "platform/foundation/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

namespace {

// The tests advance a clock by hand and compare a view's state, position and remaining time with
// worked values. The fixture supplies an overlay 375 points wide, and fixedView adds views of a
// known width to it. Run time is the width divided by runSpeed, while the distance flown is 375
// plus the width. The result is kept in the data source's runTime, which creating a view sets and
// pausing rewrites. The last test gives such views to a ChannelManager as lastView and reads from
// their state and position whether the lane is open.
constexpr double kLane = 31.25; // a quarter of a 125 pt overlay

class DanmuViewTest : public test::FolvaneTest {
protected:
    DanmuViewTest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        overlay->setFrame({0, 542, 375, 125});
    }
    // The extra width source is static, so one set by fixedView would outlast its test and pin the
    // widths that the random-width test expects to vary.
    ~DanmuViewTest() override { DanmuView::setExtraWidthSourceForTesting(nullptr); }

    // A comment with no text and a fixed extra width of 30: 68.25 pt wide.
    std::shared_ptr<DanmuView> fixedView(double speed, double y = 0)
    {
        // Must be set before the view is created, because the width is fixed there: 31.25 + 7 + 0
        // for the empty text + 30 = 68.25.
        DanmuView::setExtraWidthSourceForTesting([] { return 30; });
        auto source = DanmuDataSource::create();
        source->runSpeed = speed;
        auto view = DanmuView::create({0, y, 0, kLane}, source);
        overlay->addSubview(view);
        return view;
    }

    std::shared_ptr<ui::View> overlay = ui::View::create();
};

TEST_F(DanmuViewTest, WidthAndRunTimeFollowTheTextAndARandomExtra)
{
    auto source = DanmuDataSource::create();
    source->content = "一段一百点宽左右的吐槽";
    const double textWidth = DanmuView::getSizeWithString(source->content, source->textFont, {1e9, 20}).width;
    ASSERT_GT(textWidth, 0);
    std::set<double> widths;
    for (int i = 0; i < 40; ++i) {
        auto view = DanmuView::create({123, 10, 999, kLane}, source);
        const double width = view->frame().size.width;
        const double extra = width - (kLane + 7 + textWidth);
        EXPECT_GE(extra, 30 - 1e-9);
        EXPECT_LE(extra, 79 + 1e-9);
        // Every view made from this shared source overwrites its runTime, so the value is compared
        // before the next one is created.
        EXPECT_DOUBLE_EQ(source->runTime, width / 50);
        widths.insert(width);
    }
    // Drawn anew for every view.
    EXPECT_GT(widths.size(), 1u);
}

TEST_F(DanmuViewTest, LayoutEntersAtTheScreenEdgeWhateverTheGivenX)
{
    auto view = fixedView(50, 62.5);
    EXPECT_EQ(view->frame(), (ui::Rect{375, 62.5, 68.25, kLane}));
    // The flight ends with the whole view past the left edge, so x is minus its width.
    EXPECT_EQ(view->endFrame(), (ui::Rect{-68.25, 62.5, 68.25, kLane}));
    EXPECT_DOUBLE_EQ(view->danmuData()->runTime, 68.25 / 50);
    EXPECT_EQ(view->photoView()->frame(), (ui::Rect{0, (kLane - 22) / 2, 22, 22}));
    EXPECT_DOUBLE_EQ(view->photoView()->cornerRadius(), 11);
    EXPECT_TRUE(view->photoView()->clipsToBounds());
    // The label starts after the 22 point photo and a gap of 7, and takes the remaining 39.25
    // points, extra width included.
    EXPECT_EQ(view->textLabel()->frame(), (ui::Rect{29, (kLane - 20) / 2, 68.25 - 29, 20}));
    EXPECT_EQ(view->state(), DanmuView::New);
    EXPECT_EQ(view->startTime, 0);
}

TEST_F(DanmuViewTest, AViewWithoutASourceMakesADefaultOne)
{
    auto view = DanmuView::create({0, 0, 0, kLane}, nullptr);
    ASSERT_NE(view->danmuData(), nullptr);
    EXPECT_EQ(view->danmuData()->content, "");
    EXPECT_EQ(view->danmuData()->runSpeed, 50);
}

TEST_F(DanmuViewTest, FliesRightToLeftAndStopsItselfAtTheEnd)
{
    auto view = fixedView(50);
    view->start();
    EXPECT_EQ(view->state(), DanmuView::Running);
    EXPECT_EQ(view->startTime, clock->now());
    EXPECT_DOUBLE_EQ(view->currentRightX(), 375 + 68.25);

    const double runTime = 68.25 / 50;
    advance(runTime / 2);
    // Halfway between x = 375 and x = -68.25 is 153.375.
    EXPECT_NEAR(view->presentationFrame().origin.x, (375 - 68.25) / 2, 0.01);
    EXPECT_NEAR(view->currentRightX(), (375 - 68.25) / 2 + 68.25, 0.01);

    // The added 0.05 s carries the clock past the end, so that the view has stopped itself.
    advance(runTime / 2 + 0.05);
    EXPECT_EQ(view->state(), DanmuView::Stopped);
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(view->currentRightX(), 0);
}

TEST_F(DanmuViewTest, PauseFreezesAndResumeRunsTheOtherHalf)
{
    auto view = fixedView(50);
    const double runTime = 68.25 / 50;
    view->start();
    advance(runTime / 2);
    view->pause();
    EXPECT_EQ(view->state(), DanmuView::New);
    // Pausing stores what is left of the run, 0.6825 of 1.365 s, and the state goes back to New
    // rather than to one of its own.
    EXPECT_NEAR(view->danmuData()->runTime, runTime / 2, 1e-6);
    const double frozen = view->currentRightX();
    advance(5);
    EXPECT_DOUBLE_EQ(view->currentRightX(), frozen);
    EXPECT_EQ(view->superview(), overlay);

    view->resume();
    EXPECT_EQ(view->state(), DanmuView::Running);
    advance(runTime / 4);
    // Half of the remaining time covers half of the remaining way: from 153.375 to -68.25 the
    // middle is 42.5625.
    EXPECT_NEAR(view->presentationFrame().origin.x, ((375 - 68.25) / 2 - 68.25) / 2, 0.01);
    advance(runTime / 4 + 0.05);
    EXPECT_EQ(view->state(), DanmuView::Stopped);
}

TEST_F(DanmuViewTest, RepeatedCallsChangeNothing)
{
    auto view = fixedView(50);
    view->pause(); // new: nothing
    EXPECT_EQ(view->state(), DanmuView::New);
    EXPECT_DOUBLE_EQ(view->danmuData()->runTime, 68.25 / 50);

    view->start();
    const double started = view->startTime;
    advance(0.2);
    // A second start that reset startTime would make the next pause count too little elapsed time.
    view->start(); // running: nothing
    EXPECT_EQ(view->startTime, started);
    view->pause();
    const double left = view->danmuData()->runTime;
    advance(0.2);
    // Without the guard the elapsed time would be subtracted from runTime twice.
    view->pause(); // paused: nothing
    EXPECT_DOUBLE_EQ(view->danmuData()->runTime, left);

    view->stop();
    EXPECT_EQ(view->state(), DanmuView::Stopped);
    view->stop();
    EXPECT_EQ(view->state(), DanmuView::Stopped);
    EXPECT_EQ(view->currentRightX(), 0);
}

TEST_F(DanmuViewTest, PauseAfterTheWholeRunLeavesNoTimeAndResumeStopsAtOnce)
{
    auto view = fixedView(50);
    view->start();
    // The animation ends with the next frame; freeze it first.
    clock->advance(10);
    view->pause();
    // 10 s have passed of a 1.365 s run; the remainder is held at 0 instead of going negative.
    EXPECT_EQ(view->danmuData()->runTime, 0);
    view->resume();
    EXPECT_EQ(view->state(), DanmuView::Stopped);
    EXPECT_EQ(view->superview(), nullptr);

    auto other = fixedView(50);
    other->animateWithTime(-1);
    EXPECT_EQ(other->state(), DanmuView::Stopped);
}

TEST_F(DanmuViewTest, LaneMeasuresFollowTheLastView)
{
    ChannelManager lane;
    lane.channelId = 2;
    lane.startX = 375;
    lane.offsetY = 62.5;
    lane.channelHeight = kLane;
    EXPECT_EQ(lane.startRect(), (ui::Rect{375, 62.5, 0, kLane}));
    EXPECT_TRUE(lane.isAllowed());
    EXPECT_EQ(lane.maxRightDistance(), 375);
    EXPECT_FALSE(lane.hasLeftRunTime());

    // Slow: 68.25 pt wide, 13.65 s over 443.25 pt; fully entered after 2.1 s.
    lane.lastView = fixedView(5, 62.5);
    EXPECT_FALSE(lane.isAllowed()); // new
    // The view moves 443.25 / 13.65 = 32.47 points a second, so its right edge, starting at
    // 443.25, needs 68.25 / 32.47 = 2.1 s to reach 375.
    lane.lastView->start();
    EXPECT_FALSE(lane.isAllowed()); // running, not yet in
    advance(2.0);
    EXPECT_FALSE(lane.isAllowed());
    advance(0.2);
    EXPECT_TRUE(lane.isAllowed());
    // After 2.2 s the right edge is at about 371.81, which leaves 3.19 points free behind it.
    EXPECT_NEAR(lane.maxRightDistance(), 375 - (443.25 - 443.25 * 2.2 / 13.65), 0.01);
    EXPECT_NEAR(lane.leftRunTime(), 13.65 - 2.2, 1e-6);

    lane.lastView->pause();
    EXPECT_FALSE(lane.isAllowed()); // paused keeps the lane closed
    lane.lastView->stop();
    EXPECT_TRUE(lane.isAllowed()); // stopped leaves it fully free
    // The lane still holds the stopped view, whose right edge now reads 0, so the full 375 points
    // count as free.
    EXPECT_EQ(lane.maxRightDistance(), 375);
}

} // namespace
