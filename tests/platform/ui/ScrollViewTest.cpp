/*
 * Checks how a scroll view moves under drags, flicks, wheel steps and offsets set from code, and
 * when its vertical indicator shows. A recording delegate stands beside the view and turns its
 * callbacks into words, so a test can compare both the final offset and the order of calls. Motion
 * after a release runs by the test clock: the tests send touches, advance time, and then read the
 * offset. Most limits follow from the fixture's view of 375 by 600, since the furthest offset is
 * the content's length less the view's, plus any inset.
 */
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/ListsTest.h"
#include "tests/support/ScrollBarProbe.h"

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace ui;

namespace {

// Writes down what a scroll view says, one word per call (didScroll runs are folded).
class Recorder : public ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    // Empty unless a test sets it; it may then change where the view comes to rest after a
    // release.
    std::function<void(Point&)> retarget;

    void add(const std::string& call)
    {
        // Only neighbouring scrolls are folded: scroll, scroll, willEndDragging, scroll becomes
        // scroll, willEndDragging, scroll. The number of frames a motion takes therefore does not
        // matter to the expected lists, but its place among the other calls does.
        if (call == "scroll" && !calls.empty() && calls.back() == "scroll") return;
        calls.push_back(call);
    }
    void scrollViewDidScroll(ScrollView&) override { add("scroll"); }
    void scrollViewWillBeginDragging(ScrollView&) override { add("willBeginDragging"); }
    void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override
    {
        add("willEndDragging");
        // Calling an empty std::function throws, hence the test first. The target is passed by
        // reference, so a change made here reaches the scroll view.
        if (retarget) retarget(target);
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        add(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { add("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { add("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { add("didEndScrollingAnimation"); }
};

class ScrollViews : public test::ListsTest {
protected:
    ScrollViews()
    {
        scroll = ScrollView::create(Rect{0, 0, 375, 600});
        recorder = std::make_shared<Recorder>();
        // The delegate is in place before the view enters the window, so the log covers everything
        // from the start; the expected lists therefore also show that layout adds no call.
        scroll->setDelegate(recorder);
        window->addSubview(scroll);
        window->layoutIfNeeded();
    }
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Recorder> recorder;
};

// The first "scroll" is the drag and the second the run after release. Three other calls lie
// between them, so folding keeps the two apart.
const std::vector<std::string> kFlickCalls{"willBeginDragging", "scroll", "willEndDragging", "didEndDragging(decelerate)",
                                           "willBeginDecelerating", "scroll", "didEndDecelerating"};

} // namespace

TEST_F(ScrollViews, PagingFlickEndsOnTheNextPageWithTheCallsInOrder)
{
    scroll->setContentSize({375 * 4, 600});
    scroll->setPagingEnabled(true);
    scroll->setBounces(false);
    // The finger covers 120 points, less than half a page of 187.5. It is the speed at release
    // that carries the view to page 1; a slow drag that short would go back.
    flick({300, 300}, {180, 300});
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_GT(scroll->contentOffset().x, 100);
    EXPECT_LT(scroll->contentOffset().x, 375);
    advance(0.15);
    double halfway = scroll->contentOffset().x;
    EXPECT_GT(halfway, 120);
    EXPECT_LT(halfway, 375);
    advance(0.5);
    EXPECT_FALSE(scroll->isDecelerating());
    // 0.65 s have passed since the release, and the offset must be exactly one page width, so that
    // the division below gives a whole index.
    EXPECT_EQ(scroll->contentOffset(), (Point{375, 0}));
    EXPECT_EQ(scroll->contentOffset().x / scroll->bounds().size.width, 1) << "the page index at deceleration end";
    EXPECT_EQ(recorder->calls, kFlickCalls);
}

TEST_F(ScrollViews, PagingSnapsASlowDragToTheNearestPage)
{
    scroll->setContentSize({375 * 3, 600});
    scroll->setPagingEnabled(true);
    struct Case {
        // Each case starts where the one before it ended, so their order matters. Dragging 100
        // points left from 0 is below half a page (187.5) and returns to 0; 240 points is above it
        // and goes to page 1; 240 points back from 375 leaves 135, which snaps to page 0.
        double from, to;
        double page;
    } cases[] = {{300, 200, 0}, {300, 60, 1}, {60, 300, 0}};
    for (auto& c : cases) {
        // A drag that stops before lifting has no speed left.
        window->drag({c.from, 300}, {c.to, 300}, 6);
        advance(1);
        EXPECT_EQ(scroll->contentOffset().x, c.page * 375) << c.from << " -> " << c.to;
    }
    // A flick past the last page stays on it.
    scroll->setContentOffset({750, 0});
    // Three pages end at offset 750, so there is no page further on for this flick to reach.
    flick({300, 300}, {100, 300});
    advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 750);
}

TEST_F(ScrollViews, ReleaseWithoutSpeedOnAPageDoesNotDecelerate)
{
    scroll->setContentSize({375, 2000});
    window->drag({100, 400}, {100, 300}, 4);
    // Read without advancing the clock: the 100 points of the drag are the whole movement, and the
    // decelerating calls must be missing from the list.
    EXPECT_EQ(scroll->contentOffset().y, 100);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"willBeginDragging", "scroll", "willEndDragging", "didEndDragging"}));
}

TEST_F(ScrollViews, FlickRunsOnAndSlowsDownWithinTheContent)
{
    scroll->setContentSize({375, 5000});
    flick({100, 500}, {100, 300});
    // The offset at release is about the finger's 200 points. The two slices of 0.1 s that follow
    // are compared as distances: the first must be longer than the second.
    double released = scroll->contentOffset().y;
    EXPECT_NEAR(released, 200, 1);
    advance(0.1);
    double early = scroll->contentOffset().y;
    advance(0.1);
    double later = scroll->contentOffset().y;
    EXPECT_GT(early - released, later - early) << "slows down";
    advance(5);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_GT(scroll->contentOffset().y, later);
    // 4400 is the last offset at which the content still fills the view.
    EXPECT_LE(scroll->contentOffset().y, 5000 - 600);
    EXPECT_EQ(recorder->calls, kFlickCalls);

    // A fast rate stops sooner than the normal one.
    scroll->setContentOffset({0, 0});
    // The offset was put back to 0 before this, so the drag's own 200 points are the lower limit
    // and less than 5 points remain for the run after it.
    scroll->setDecelerationRate(0.2);
    flick({100, 500}, {100, 300});
    advance(5);
    EXPECT_GE(scroll->contentOffset().y, 200);
    EXPECT_LT(scroll->contentOffset().y, 205) << "a rate of 0.2 stops within a few points";
}

TEST_F(ScrollViews, DelegateMayMoveTheRestingPlace)
{
    scroll->setContentSize({375, 5000});
    // Only y is changed, and the view has to stop at exactly 1000 whatever place it had chosen
    // itself.
    recorder->retarget = [](Point& target) { target.y = 1000; };
    flick({100, 500}, {100, 300});
    advance(5);
    EXPECT_EQ(scroll->contentOffset().y, 1000);
}

TEST_F(ScrollViews, PullPastTheTopBouncesBack)
{
    scroll->setContentSize({375, 2000});
    window->sendTouchBegan({100, 100});
    window->sendTouchMoved({100, 150});
    window->sendTouchMoved({100, 300});
    // The finger has moved 200 points down in two steps, and half of that is 100, so no part of
    // the movement is lost while the drag is being recognised.
    EXPECT_EQ(scroll->contentOffset().y, -100) << "past the edge the content follows half as far";
    window->sendTouchEnded({100, 300});
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 0);

    scroll->setBounces(false);
    window->drag({100, 100}, {100, 300});
    // With bouncing off the same pull has no effect, and no time needs to pass for the offset to
    // be 0.
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViews, AnimatedOffsetTravelsByTheClock)
{
    scroll->setContentSize({375, 2000});
    scroll->setContentOffset({0, 400}, true);
    // The animated call itself moves nothing; the offset changes as the clock advances.
    EXPECT_EQ(scroll->contentOffset().y, 0);
    advance(ScrollView::kScrollAnimationDuration / 2);
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 400);
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 400);
    EXPECT_EQ(recorder->calls.back(), "didEndScrollingAnimation");

    // Without animation: at once, one didScroll.
    recorder->calls.clear();
    scroll->setContentOffset({0, 50});
    EXPECT_EQ(scroll->contentOffset().y, 50);
    // Runs of didScroll are folded, so this shows that the offset was told and that no
    // didEndScrollingAnimation followed.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"scroll"}));
}

// Out of sight (hidden), an animated offset asks for no frame on the way; it is there, and
// told, when its time is up.
TEST_F(ScrollViews, AnAnimatedOffsetOutOfSightAsksForNoFrame)
{
    scroll->setContentSize({375, 2000});
    scroll->setHidden(true);
    scroll->setContentOffset({0, 400}, true);
    advance(1.0 / 60); // the first frame finds it out of sight
    loop->runUntilIdle();
    // Taken after the first frame and an idle loop, so a frame asked for at the start of the
    // motion is not counted against it.
    const size_t before = Animator::shared().framesAsked();
    // Twelve frames are 0.2 s, about 0.217 s with the first one. That has to stay below
    // kScrollAnimationDuration for the check that the end has not been told yet.
    for (int i = 0; i < 12; ++i) advance(1.0 / 60);
    EXPECT_EQ(Animator::shared().framesAsked(), before) << "frames asked for a hidden scroll view's motion";
    // Counts afresh at each call, so the same lambda serves before and after the end.
    const auto ends = [&] { return std::count(recorder->calls.begin(), recorder->calls.end(), "didEndScrollingAnimation"); };
    EXPECT_EQ(ends(), 0);
    advance(ScrollView::kScrollAnimationDuration);
    EXPECT_EQ(scroll->contentOffset().y, 400);
    EXPECT_EQ(ends(), 1);
}

// Hidden a moment into an animated offset and shown again a frame later, the content goes
// on from where the motion's curve puts it at each frame, as if it had never been hidden,
// and ends on time; and so when its window is hidden from the display a while.
TEST_F(ScrollViews, AMotionShownAgainStandsWhereItsCurvePutsIt)
{
    scroll->setContentSize({375, 4000});
    const double target = 400;
    const auto expected = [&](double seconds) {
        return target * applyCurve(AnimationCurve::EaseInOut, seconds / ScrollView::kScrollAnimationDuration);
    };
    // One frame's way at the curve's fastest, and the frame that rounds the time.
    const double tolerance = target * 2 / ScrollView::kScrollAnimationDuration / 60;
    // Each case hides and shows again by its own means, and leaves everything visible for the next
    // one.
    const struct {
        const char* what;
        std::function<void(bool hidden)> hide;
    } cases[] = {
        {"the scroll view hidden", [&](bool hidden) { scroll->setHidden(hidden); }},
        {"the window minimised",
         [&](bool hidden) { window->setDisplay(hidden ? Window::Display::Minimized : Window::Display::Shown); }},
    };
    for (const auto& c : cases) {
        scroll->setContentOffset({0, 0});
        // The samples are measured from this moment and not from one another, so the steps already
        // taken need no adding up.
        const double start = ns::now();
        scroll->setContentOffset({0, target}, true);
        advance(0.05);
        c.hide(true);
        advance(1.0 / 60);
        c.hide(false);
        loop->runUntilIdle(); // the turn that looks at what came into sight
        for (double at : {0.1, 0.15, 0.2}) {
            // Advances just what is left until the sample: for the first, 0.1 - 0.05 - 1/60, about
            // 0.033 s.
            advance(start + at - ns::now());
            EXPECT_NEAR(scroll->contentOffset().y, expected(at), tolerance) << c.what << ", at " << at << " s";
        }
        advance(ScrollView::kScrollAnimationDuration);
        EXPECT_EQ(scroll->contentOffset().y, target) << c.what;
        // Reaching the target is not enough: the motion must also have ended, or it could carry
        // into the next case.
        EXPECT_FALSE(scroll->isMovingByItself()) << c.what;
    }
}

TEST_F(ScrollViews, WheelScrollsWithinTheContent)
{
    scroll->setContentSize({375, 1000});
    scroll->scrollBy(0, 300);
    EXPECT_EQ(scroll->contentOffset().y, 300);
    scroll->scrollBy(0, 300);
    // 1000 of content in a view of 600 leaves 400 to scroll, so the second step of 300 is cut to
    // 100. Unlike a finger, the wheel does not go past the edge, though bouncing is on.
    EXPECT_EQ(scroll->contentOffset().y, 400);
    scroll->scrollBy(0, -1000);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // The insets widen the range at both ends: from -10 at the top to 1000 + 20 - 600 = 420 at the
    // bottom.
    scroll->setContentInset({10, 0, 20, 0});
    scroll->scrollBy(0, -50);
    EXPECT_EQ(scroll->contentOffset().y, -10);
    scroll->scrollBy(0, 5000);
    EXPECT_EQ(scroll->contentOffset().y, 420);
}

TEST_F(ScrollViews, DisabledScrollingAndCrossAxisPansAreLeftAlone)
{
    scroll->setContentSize({375, 2000});
    scroll->setScrollEnabled(false);
    window->drag({100, 400}, {100, 200});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    scroll->setScrollEnabled(true);

    // A vertical list inside a horizontal pager: sideways pans go to the pager.
    auto pager = ScrollView::create(Rect{0, 0, 375, 600});
    pager->setContentSize({375 * 2, 600});
    pager->setPagingEnabled(true);
    scroll->removeFromSuperview();
    window->addSubview(pager);
    pager->addSubview(scroll);
    window->layoutIfNeeded();
    // 260 points sideways is past half a page, so the pager settles on its second page while the
    // list inside it stays still.
    window->drag({300, 300}, {40, 300});
    advance(1);
    EXPECT_EQ(pager->contentOffset().x, 375);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // With the pager at 375, a touch at 125 on screen lies at 500 in its content, on the second
    // page, where there is no list.
    window->drag({500 - 375, 400}, {500 - 375, 200});
    EXPECT_EQ(scroll->contentOffset().y, 0) << "the list is on the first page, now off screen";
    pager->setContentOffset({0, 0});
    // Back on the first page, the same vertical movement belongs to the list, and the pager must
    // not move with it.
    window->drag({100, 400}, {100, 200});
    EXPECT_EQ(scroll->contentOffset().y, 200);
    EXPECT_EQ(pager->contentOffset().x, 0);
}

TEST_F(ScrollViews, DraggingCanHideTheKeyboard)
{
    scroll->setContentSize({375, 2000});
    auto field = std::make_shared<TextField>(Rect{10, 10, 200, 30});
    scroll->addSubview(field);
    // Without the keyboard focus at the start, neither check below would mean anything, so the
    // test stops here if it fails.
    ASSERT_TRUE(field->becomeFirstResponder());
    window->drag({100, 400}, {100, 300});
    EXPECT_TRUE(field->isFirstResponder()) << "off by default";
    scroll->setKeyboardDismissOnDrag(true);
    window->drag({100, 400}, {100, 300});
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(ScrollViews, TheIndicatorShowsOnlyWhileTheContentOverflowsAndFollowsTheOffset)
{
    struct Case {
        const char* what;
        double contentHeight;
        double offset;
        bool shows;
        std::optional<Rect> bar;
    };
    // 600 high: a track of 594 from y 3; 1200 of content shows half of it.
    const double x = 375 - ScrollView::kIndicatorMargin - ScrollView::kIndicatorWidth;
    for (const auto& c : std::vector<Case>{
             {"content that fits", 600, 0, true, std::nullopt},
             {"half a point more", 600.5, 0, true, std::nullopt},
             {"twice the height, at the top", 1200, 0, true, Rect{x, 3, 3, 297}},
             {"twice the height, half way", 1200, 300, true, Rect{x, 300 + 3 + 148.5, 3, 297}},
             {"twice the height, at the end", 1200, 600, true, Rect{x, 600 + 3 + 297, 3, 297}},
             {"very long content: the shortest bar", 600000, 0, true, Rect{x, 3, 3, ScrollView::kIndicatorShortest}},
             {"switched off", 1200, 0, false, std::nullopt},
         }) {
        // No time passes in this loop, so fading plays no part: whether a bar exists depends on
        // the switch and the content's height. An overflow of half a point still counts as
        // fitting.
        scroll->setShowsVerticalScrollIndicator(c.shows);
        scroll->setContentSize({375, c.contentHeight});
        scroll->setContentOffset({0, c.offset});
        const auto bar = scroll->verticalIndicatorRect();
        // A mismatch stops the test here, before an empty optional could be read below.
        ASSERT_EQ(bar.has_value(), c.bar.has_value()) << c.what;
        if (!bar) continue;
        EXPECT_NEAR(bar->minX(), c.bar->minX(), 1e-9) << c.what;
        EXPECT_NEAR(bar->minY(), c.bar->minY(), 1e-6) << c.what;
        EXPECT_NEAR(bar->width(), c.bar->width(), 1e-9) << c.what;
        EXPECT_NEAR(bar->height(), c.bar->height(), 1e-6) << c.what;
    }
    // Light over a dark background, dark otherwise.
    scroll->setBackgroundColor(Color::white(0.2));
    EXPECT_GT(scroll->verticalIndicatorColor().red, 0.5);
    scroll->setBackgroundColor(Color::white());
    EXPECT_LT(scroll->verticalIndicatorColor().red, 0.5);
}

// A phone's indicator: briefly when the list comes on screen, while the content moves
// and a moment after, never at rest, and never where nothing scrolls, whatever moves.
TEST_F(ScrollViews, TheIndicatorShowsOnlyWhileTheContentMovesOrJustAfterItAppears)
{
    struct Case {
        const char* what;
        double contentHeight;
        bool scrolls;
    };
    for (const auto& c : std::vector<Case>{{"content twice the view", 1200, true},
                                           {"content that fits", 600, false},
                                           {"an empty list", 0, false}}) {
        SCOPED_TRACE(c.what);
        // Each case gets a new list, because coming on screen is one of the things that show the
        // bar. It covers the fixture's view, so the drag below reaches it.
        auto list = ScrollView::create(Rect{0, 0, 375, 600});
        list->setContentSize({375, c.contentHeight});
        EXPECT_FALSE(list->verticalIndicatorRect()) << "off screen";
        window->addSubview(list);
        EXPECT_EQ(list->verticalIndicatorRect().has_value(), c.scrolls) << "flashed as it comes on screen";
        advance(ScrollView::kIndicatorFlash + 0.1);
        EXPECT_FALSE(list->verticalIndicatorRect()) << "at rest after the flash";

        window->drag({100, 500}, {100, 300}, 5);
        runUntilIdle();
        EXPECT_EQ(list->verticalIndicatorRect().has_value(), c.scrolls) << "just after a drag";
        // Waits out the longest possible run after a release and then the lingering bar, so the
        // check does not depend on how fast the drag was.
        passTime(ScrollView::kLongestDeceleration + ScrollView::kIndicatorLinger + 0.1);
        EXPECT_FALSE(list->isMovingByItself());
        EXPECT_FALSE(list->verticalIndicatorRect()) << "at rest after a drag";

        // Content that scrolls is moved to 100; the rest is set to 0, the only offset it has, and
        // must show nothing.
        list->setContentOffset({0, c.scrolls ? 100.0 : 0.0});
        EXPECT_EQ(list->verticalIndicatorRect().has_value(), c.scrolls) << "an offset set";
        advance(ScrollView::kIndicatorLinger + 0.1);
        EXPECT_FALSE(list->verticalIndicatorRect()) << "at rest after an offset set";
        list->flashScrollIndicators();
        EXPECT_EQ(list->verticalIndicatorRect().has_value(), c.scrolls) << "flashed";
        list->removeFromSuperview();
    }
}

// What the screen shows: a long list that keeps its bar shows it while a finger moves it;
// content as high as the view shows none, however it is moved or flashed.
TEST_F(ScrollViews, TheBarIsDrawnOnlyOverContentLongerThanTheView)
{
    for (const double contentHeight : {600.0, 1800.0}) {
        SCOPED_TRACE(contentHeight);
        auto list = ScrollView::create(Rect{0, 0, 375, 600});
        list->setBackgroundColor(Color::white());
        list->setContentSize({375, contentHeight});
        window->addSubview(list);
        const bool overflows = contentHeight > 600;
        // Draws the window anew at each call and counts the bar's points inside the list's frame,
        // so it follows the state at that moment.
        const auto barShown = [&] { return test::scrollBarPoints(test::PixelProbe::ofWindow(*window), list->frame()); };
        EXPECT_EQ(barShown() >= test::kLeastScrollBarPoints, overflows) << "as it comes on screen";
        // Needed beside the line above: for content that fits, that one would accept a few points
        // of a bar, while this one demands none.
        EXPECT_EQ(barShown() > 0, overflows) << "as it comes on screen";
        advance(ScrollView::kIndicatorFlash + 0.1);
        EXPECT_EQ(barShown(), 0u) << "at rest";
        window->sendTouchBegan({100, 500});
        for (int i = 1; i <= 5; ++i) {
            // The finger takes 5 steps of 40 points, 0.016 s apart, and stays down, so the next
            // check sees the bar during the drag and not after it.
            clock->advance(0.016);
            window->sendTouchMoved({100, 500 - 40.0 * i});
        }
        EXPECT_EQ(barShown() >= test::kLeastScrollBarPoints, overflows) << "while a finger moves it";
        window->sendTouchEnded({100, 300});
        // Lets the motion and the bar end before the list is removed and the next height gets a
        // list of its own.
        passTime(ScrollView::kLongestDeceleration + ScrollView::kIndicatorLinger + 0.1);
        list->removeFromSuperview();
    }
}
