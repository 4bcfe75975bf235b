/*
 * Drives a paging container by finger and from code under a test clock, and checks which page it
 * shows, where the page views lie, and what the pages and the delegate were told. One object
 * serves the pager as both data source and delegate: it makes numbered pages on demand and keeps
 * two logs, one of delegate calls and one of appearance calls. The fixture leaves page 0 at rest
 * with the appearance log emptied. Turns run by the clock, so a test starts a turn, may look at it
 * part way, and advances time before it checks the end state.
 */
#include "platform/ui/PageViewController.h"
#include "tests/platform/ui/PagesTest.h"

#include <map>
#include <string>
#include <vector>

using namespace ui;

namespace {

// A page view that counts the touches it hears.
class TouchCounter : public View {
public:
    using View::View;
    int touches = 0;
    // Counts starts alone, so a tap adds 1, and so does a touch that a swipe takes over after it
    // began.
    void touchesBegan(const Touch&) override { ++touches; }
};

// Writes its appearance calls, each with its number, into a log it shares with the other pages of
// a book, so the order of calls between two pages can be read from one list.
class Page : public ViewController {
public:
    Page(int number, std::vector<std::string>& log) : number(number), m_log(log) {}
    // This size is just a start: the tests expect a page at rest to have the pager's own bounds.
    void loadView() override { setView(std::make_shared<TouchCounter>(Rect{0, 0, 320, 480})); }
    void viewWillAppear(bool) override { m_log.push_back("will appear " + std::to_string(number)); }
    void viewDidAppear(bool) override { m_log.push_back("did appear " + std::to_string(number)); }
    void viewWillDisappear(bool) override { m_log.push_back("will disappear " + std::to_string(number)); }
    void viewDidDisappear(bool) override { m_log.push_back("did disappear " + std::to_string(number)); }
    // The unchecked cast relies on loadView having installed a TouchCounter; a page given another
    // kind of view would break it.
    int touches() { return static_cast<TouchCounter&>(*view()).touches; }

    const int number;

private:
    std::vector<std::string>& m_log;
};

// Pages 0..count-1, made once each, and a record of the delegate calls.
class Book : public PageViewControllerDataSource, public PageViewControllerDelegate {
public:
    int count = 3;
    std::vector<std::string> events;
    // The pages refer to this vector, so it stands before m_pages: members are destroyed in
    // reverse order, and the map lets go of its pages first.
    std::vector<std::string> appearance;

    std::shared_ptr<Page> page(int n)
    {
        // A number not seen before gets an empty pointer here, which the next line fills. Later
        // calls return the same controller, so tests can ask for a page again to look at its
        // parent, frame or touches.
        auto& p = m_pages[n];
        if (!p) p = std::make_shared<Page>(n, appearance);
        return p;
    }
    // The cast is unchecked: a controller that reaches the book through the pager must be a Page.
    static int numberOf(const ViewController::Ptr& vc) { return static_cast<Page&>(*vc).number; }

    ViewController::Ptr viewControllerBeforeViewController(PageViewController&, const ViewController::Ptr& vc) override
    {
        int n = numberOf(vc);
        return n > 0 ? page(n - 1) : nullptr;
    }
    ViewController::Ptr viewControllerAfterViewController(PageViewController&, const ViewController::Ptr& vc) override
    {
        int n = numberOf(vc);
        // With count 3, page 1 is followed by page 2, as 2 < 3, while page 2 has no follower, as 3
        // is not below 3.
        return n + 1 < count ? page(n + 1) : nullptr;
    }
    void willTransitionToViewControllers(PageViewController&, const std::vector<ViewController::Ptr>& pending) override
    {
        // at(0) throws on an empty list, so a call that names no page fails the test instead of
        // being logged.
        events.push_back("will transition to " + std::to_string(numberOf(pending.at(0))));
    }
    void didFinishAnimating(PageViewController&, bool finished, const std::vector<ViewController::Ptr>& previous,
                           bool completed) override
    {
        // The two flags differ: a swipe that slides back is logged as "finished" because its
        // animation ran to the end, and as "not completed" because the page did not change.
        events.push_back(std::string("did finish ") + (finished ? "finished" : "unfinished") + " from " +
                         std::to_string(numberOf(previous.at(0))) + (completed ? " completed" : " not completed"));
    }

private:
    std::map<int, std::shared_ptr<Page>> m_pages;
};

class PageViews : public test::PagesTest {
protected:
    PageViews()
    {
        // The last argument is the gap between pages: with 1, neighbours lie one page width plus 1
        // apart during a drag.
        pager = PageViewController::create(PageViewControllerTransitionStyle::Scroll,
                                           PageViewControllerNavigationOrientation::Horizontal, 1);
        pager->setDataSource(book);
        pager->setDelegate(book);
        pager->setViewControllers({book->page(0)}, PageViewControllerNavigationDirection::Forward, Animated::No);
        window->setRootViewController(pager);
        window->layoutIfNeeded();
        // Whatever appearance calls the setup causes are run to their end and then cleared, so a
        // test compares the log with its own turns alone.
        runUntilIdle();
        book->appearance.clear();
    }
    // This body runs before book and pager are destroyed, so a page that is told it disappears
    // still has a log to write to.
    ~PageViews() override { window->setRootViewController(nullptr); }

    // During an animated turn from code this is the new page from the start, so it does not show
    // that the turn has ended; isTransitioning() does.
    int shown() const { return Book::numberOf(pager->viewControllers().at(0)); }
    double width() const { return pager->view()->bounds().width(); }

    std::shared_ptr<Book> book = std::make_shared<Book>();
    PageViewController::Ptr pager;
};

} // namespace

TEST_F(PageViews, ASwipeLeftTurnsToTheNextPage)
{
    // The finger goes 260 points left and lifts. At that moment the delegate has heard of the
    // start alone; the end is told once the clock has moved on.
    window->drag({300, 240}, {40, 240}, 10);
    EXPECT_EQ(book->events, std::vector<std::string>{"will transition to 1"});
    EXPECT_TRUE(pager->isTransitioning()) << "the pages slide to rest by the clock";
    advance(PageViewController::kTurnDuration);
    // The inner parentheses keep the commas between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(book->events, (std::vector<std::string>{"will transition to 1", "did finish finished from 0 completed"}));
    EXPECT_EQ(shown(), 1);
    EXPECT_FALSE(pager->isTransitioning());
    // After the turn the old page has lost both its parent controller and its place in the view
    // tree, while the new one fills the pager.
    EXPECT_EQ(book->page(1)->parentViewController(), pager);
    EXPECT_EQ(book->page(0)->parentViewController(), nullptr);
    EXPECT_EQ(book->page(0)->view()->superview(), nullptr);
    EXPECT_EQ(book->page(1)->view()->frame(), pager->view()->bounds());
    // The two pages' calls interleave: both "will" calls come before both "did" calls, and the
    // arriving page is told first each time.
    EXPECT_EQ(book->appearance,
              (std::vector<std::string>{"will appear 1", "will disappear 0", "did appear 1", "did disappear 0"}));

    // And back with a swipe right.
    book->events.clear();
    window->drag({20, 240}, {300, 240}, 10);
    advance(PageViewController::kTurnDuration);
    EXPECT_EQ(book->events, (std::vector<std::string>{"will transition to 0", "did finish finished from 1 completed"}));
    EXPECT_EQ(shown(), 0);
}

TEST_F(PageViews, PagesSitSideBySideWithTheSpacingWhileDragged)
{
    // The touch is sent by hand and not lifted, so that the frames can be read in the middle of
    // the drag.
    window->sendTouchBegan({300, 240});
    window->sendTouchMoved({250, 240});
    window->sendTouchMoved({100, 240});
    ASSERT_TRUE(pager->isDragging());
    Rect leaving = book->page(0)->view()->frame();
    Rect coming = book->page(1)->view()->frame();
    EXPECT_LT(leaving.origin.x, 0);
    EXPECT_EQ(coming.origin.x - leaving.origin.x, width() + 1);
    EXPECT_EQ(book->page(0)->touches(), 1) << "the page heard the touch begin, then the swipe took it";
    window->sendTouchEnded({100, 240});
    advance(PageViewController::kTurnDuration);
    EXPECT_EQ(shown(), 1) << "released past half the page";
}

TEST_F(PageViews, AShortSwipeSlidesBack)
{
    // 80 points are too few to turn the page. Page 1 was brought in for the drag, so the slide
    // back has to take its view and its controller out again.
    window->drag({300, 240}, {220, 240}, 8);
    advance(PageViewController::kTurnDuration);
    EXPECT_EQ(book->events, (std::vector<std::string>{"will transition to 1", "did finish finished from 0 not completed"}));
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(book->page(0)->view()->frame(), pager->view()->bounds());
    EXPECT_EQ(book->page(1)->parentViewController(), nullptr);
    EXPECT_EQ(book->page(1)->view()->superview(), nullptr);
    EXPECT_TRUE(book->page(0)->isVisible());
    EXPECT_FALSE(book->page(1)->isVisible());
}

TEST_F(PageViews, ThePagesStopWhereTheDataSourceHasNoNeighbour)
{
    // Before the first page there is none.
    window->drag({20, 240}, {300, 240}, 10);
    advance(1);
    EXPECT_TRUE(book->events.empty());
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(book->page(0)->view()->frame(), pager->view()->bounds());

    // After the last page there is none either.
    pager->setViewControllers({book->page(2)}, PageViewControllerNavigationDirection::Forward, Animated::No);
    // Setting page 2 from code told the delegate nothing, so the event list is still empty before
    // this swipe. With count 3 there is no page to the left swipe's side.
    window->drag({300, 240}, {20, 240}, 10);
    advance(1);
    EXPECT_TRUE(book->events.empty());
    EXPECT_EQ(shown(), 2);
}

TEST_F(PageViews, AnAnimatedTurnInCodeBlocksTouchesUntilItsCompletion)
{
    // The completion refers to this local, so the test lets the turn end before it returns.
    std::vector<bool> done;
    pager->setViewControllers({book->page(2)}, PageViewControllerNavigationDirection::Reverse, Animated::Yes,
                              [&](bool finished) { done.push_back(finished); });
    EXPECT_TRUE(pager->isTransitioning());
    EXPECT_EQ(shown(), 2);
    // Half way, the moving places are read from presentationFrame; the end checks below use frame.
    advance(PageViewController::kTurnDuration / 2);
    EXPECT_LT(book->page(2)->view()->presentationFrame().origin.x, 0) << "reverse: the new page comes from the left";
    EXPECT_GT(book->page(0)->view()->presentationFrame().origin.x, 0);

    // Touches and swipes during the turn reach nothing.
    window->tap({160, 240});
    window->drag({300, 240}, {20, 240}, 10);
    EXPECT_EQ(book->page(2)->touches(), 0);
    EXPECT_EQ(book->page(0)->touches(), 0);
    EXPECT_TRUE(done.empty());

    // Half the turn was left, so a whole duration carries the clock past its end.
    advance(PageViewController::kTurnDuration);
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_TRUE(book->events.empty()) << "a turn in code tells the delegate nothing";
    EXPECT_EQ(book->page(0)->parentViewController(), nullptr);
    EXPECT_EQ(book->page(2)->view()->frame(), pager->view()->bounds());
    window->tap({160, 240});
    EXPECT_EQ(book->page(2)->touches(), 1);
}

TEST_F(PageViews, ANewTurnFinishesTheOneUnderWayFirst)
{
    std::vector<std::string> done;
    pager->setViewControllers({book->page(1)}, PageViewControllerNavigationDirection::Forward, Animated::Yes,
                              [&](bool finished) { done.push_back(finished ? "first finished" : "first cut short"); });
    // This has to be shorter than kTurnDuration; otherwise the first turn would end by itself and
    // report that it finished.
    advance(0.1);
    pager->setViewControllers({book->page(2)}, PageViewControllerNavigationDirection::Forward, Animated::Yes,
                              [&](bool finished) { done.push_back(finished ? "second finished" : "second cut short"); });
    // No time has passed since the second call, so it was that call which ended the first turn,
    // passed false to its completion and let page 0 go.
    EXPECT_EQ(done, std::vector<std::string>{"first cut short"});
    EXPECT_EQ(book->page(0)->parentViewController(), nullptr);
    advance(1);
    EXPECT_EQ(done, (std::vector<std::string>{"first cut short", "second finished"}));
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(pager->childViewControllers().size(), 1u);
    EXPECT_EQ(book->page(1)->view()->superview(), nullptr);
}

TEST_F(PageViews, ATurnWithoutAnimationIsInPlaceAtOnce)
{
    std::vector<bool> done;
    pager->setViewControllers({book->page(1)}, PageViewControllerNavigationDirection::Forward, Animated::No,
                              [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(shown(), 1);
    EXPECT_FALSE(pager->isTransitioning());
    EXPECT_EQ(book->appearance,
              (std::vector<std::string>{"will appear 1", "will disappear 0", "did appear 1", "did disappear 0"}));
    // The completion is checked after the loop has run, so the test leaves open whether it is
    // called inside setViewControllers or a little later.
    runUntilIdle();
    EXPECT_EQ(done, std::vector<bool>{true});
}

TEST_F(PageViews, AVerticalPagerTurnsWithASwipeUp)
{
    // Shares the book with the fixture's pager and starts on page 1, because page 0 is still held
    // by that other pager.
    auto vertical = PageViewController::create(PageViewControllerTransitionStyle::Scroll,
                                               PageViewControllerNavigationOrientation::Vertical, 0);
    vertical->setDataSource(book);
    vertical->setDelegate(book);
    vertical->setViewControllers({book->page(1)}, PageViewControllerNavigationDirection::Forward, Animated::No);
    window->setRootViewController(vertical);
    window->layoutIfNeeded();
    window->drag({160, 400}, {160, 40}, 10);
    advance(PageViewController::kTurnDuration);
    EXPECT_EQ(book->events, (std::vector<std::string>{"will transition to 2", "did finish finished from 1 completed"}));
    EXPECT_EQ(Book::numberOf(vertical->viewControllers().at(0)), 2);
    EXPECT_EQ(book->page(2)->view()->frame(), vertical->view()->bounds());
}
