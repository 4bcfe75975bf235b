#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/ListsTest.h"

using namespace ui;

namespace {

// `count` plain rows of the table's row height.
struct RowSource : TableViewDataSource {
    int count = 0;
    int numberOfRowsInSection(TableView&, int) override { return count; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override
    {
        return t.dequeueReusableCell("c", p);
    }
};

class Refreshing : public test::ListsTest {
protected:
    Refreshing()
    {
        scroll = ScrollView::create(Rect{0, 0, 375, 667});
        scroll->setContentSize({375, 880});
        window->addSubview(scroll);
        window->layoutIfNeeded();
    }
    std::shared_ptr<ScrollView> scroll;
    int refreshes = 0;
    int loads = 0;
};

} // namespace

TEST_F(Refreshing, HeaderFromCodeRunsTheActionAndHoldsItselfInView)
{
    auto header = RefreshHeader::attach(scroll, [this] { ++refreshes; });
    header->beginRefreshing();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(scroll->contentInset().top, RefreshHeader::kHeight);
    header->beginRefreshing();
    EXPECT_EQ(refreshes, 1) << "already refreshing";
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, -RefreshHeader::kHeight);
    header->endRefreshing();
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(scroll->contentInset().top, 0);
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    header->endRefreshing();
    EXPECT_EQ(scroll->contentInset().top, 0) << "ending twice gives nothing back twice";
}

TEST_F(Refreshing, AnEndBeforeTheRevealFinishesPutsTheListBack)
{
    auto header = RefreshHeader::attach(scroll, [this] { ++refreshes; });
    header->beginRefreshing();
    // An answer in the same turn of the loop: the reveal has not moved the list yet.
    header->endRefreshing();
    advance(1);
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0) << "the list does not rest with the header showing";
}

TEST_F(Refreshing, PullingPastTheHeaderAndLettingGoRefreshes)
{
    auto header = RefreshHeader::attach(scroll, [this] { ++refreshes; });
    // 60 pt of finger moves the content 30 pt past the top: not far enough.
    window->drag({200, 100}, {200, 160});
    advance(1);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);

    window->sendTouchBegan({200, 100});
    window->sendTouchMoved({200, 150});
    window->sendTouchMoved({200, 300});
    EXPECT_EQ(header->state(), RefreshState::Pulling);
    EXPECT_EQ(header->stateText(), "松开即可刷新");
    EXPECT_EQ(refreshes, 0) << "not before the finger lifts";
    window->sendTouchEnded({200, 300});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(header->state(), RefreshState::Refreshing);
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, -RefreshHeader::kHeight) << "rests showing the header";
    header->endRefreshing();
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 0);

    header->remove();
    EXPECT_FALSE(header->superview());
    window->drag({200, 100}, {200, 400});
    advance(1);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(Refreshing, FooterLoadsWhenTheEndComesIntoView)
{
    auto footer = RefreshFooter::attach(scroll, [this] { ++loads; });
    EXPECT_EQ(scroll->contentInset().bottom, RefreshFooter::kHeight);
    EXPECT_EQ(footer->frame(), (Rect{0, 880, 375, RefreshFooter::kHeight}));
    scroll->setContentOffset({0, 100}); // bottom of view at 767: end not in view
    EXPECT_EQ(loads, 0);
    scroll->setContentOffset({0, 250});
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(footer->isRefreshing());
    scroll->setContentOffset({0, 257});
    EXPECT_EQ(loads, 1) << "one load at a time";
    footer->endRefreshing();
    scroll->setContentSize({375, 1760}); // the next page arrived
    EXPECT_EQ(footer->frame().origin.y, 1760);
    scroll->setContentOffset({0, 1200});
    EXPECT_EQ(loads, 2);

    // No more data: nothing loads, the text can be hidden, a reset makes it ready again.
    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
    EXPECT_FALSE(footer->stateText().empty());
    footer->setStateTextHidden(true);
    EXPECT_EQ(footer->stateText(), "");
    scroll->setContentOffset({0, 1000});
    scroll->setContentOffset({0, 1137});
    footer->beginRefreshing();
    EXPECT_EQ(loads, 2);
    footer->resetNoMoreData();
    footer->setStateTextHidden(false);
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    EXPECT_FALSE(footer->stateText().empty());
    footer->beginRefreshing();
    EXPECT_EQ(loads, 3) << "from code";

    footer->remove();
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    scroll->setContentOffset({0, 0});
    scroll->setContentOffset({0, 1137});
    EXPECT_EQ(loads, 3);
}

TEST_F(Refreshing, TableWithBothControls)
{
    struct Source : TableViewDataSource {
        int count = 10;
        int numberOfRowsInSection(TableView&, int) override { return count; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override
        {
            return t.dequeueReusableCell("c", p);
        }
    };
    auto source = std::make_shared<Source>();
    auto table = TableView::create(Rect{0, 0, 375, 667});
    table->setDataSource(source);
    window->addSubview(table);
    std::shared_ptr<RefreshFooter> footer;
    auto header = RefreshHeader::attach(table, [&] {
        ++refreshes;
        footer->resetNoMoreData();
    });
    footer = RefreshFooter::attach(table, [&] { ++loads; });
    window->layoutIfNeeded();
    // Scrolling through a table that does not fill the screen reaches its end at once.
    window->drag({200, 400}, {200, 300});
    EXPECT_EQ(loads, 1);
    footer->endRefreshingWithNoMoreData();
    header->beginRefreshing();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    source->count = 30;
    table->reloadData();
    header->endRefreshing();
    advance(1);
    EXPECT_EQ(footer->frame().origin.y, 30 * 44);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 0}));
}

namespace {

// Swipes at the end of a table of 44-point rows with a load-more control, answering every
// page asked for before the finger's next step (as a quick server does): the answer adds
// `rowsPerAnswer` rows, or nothing (a failed page, or one that came empty but not last).
struct PullUpCase {
    const char* name;
    int rows;
    int rowsPerAnswer;
    int swipes;
    int loads; // page requests the swipes send
};

void PrintTo(const PullUpCase& c, std::ostream* out)
{
    *out << c.name;
}

class PullUp : public test::ListsTest, public ::testing::WithParamInterface<PullUpCase> {
protected:
    PullUp()
    {
        source->count = GetParam().rows;
        table->setDataSource(source);
        window->addSubview(table);
        window->layoutIfNeeded();
        // The list rests at its end before the control comes.
        table->setContentOffset(table->maximumContentOffset());
        footer = RefreshFooter::attach(table, [this] { ++loads; });
        window->layoutIfNeeded();
    }

    void answer()
    {
        if (!footer->isRefreshing()) return;
        if (GetParam().rowsPerAnswer > 0) {
            source->count += GetParam().rowsPerAnswer;
            table->reloadData();
        }
        footer->endRefreshing();
    }

    // The finger pulls up 400 points in 20 steps, lets go, and the list settles.
    void swipeUp()
    {
        window->sendTouchBegan({200, 600});
        for (int i = 1; i <= 20; ++i) {
            answer();
            clock->advance(0.016);
            window->sendTouchMoved({200, 600 - 20.0 * i});
        }
        answer();
        window->sendTouchEnded({200, 200});
        for (int i = 0; i < 200; ++i) {
            answer();
            advance(0.016);
        }
        answer();
    }

    std::shared_ptr<RowSource> source = std::make_shared<RowSource>();
    // Grouped, as the paged lists are: an empty one still has a section's header and footer.
    std::shared_ptr<TableView> table = TableView::create(Rect{0, 0, 375, 667}, TableViewStyle::Grouped);
    RefreshFooter::Ptr footer;
    int loads = 0;
};

} // namespace

TEST_P(PullUp, EachPullUpAtTheEndLoadsOnce)
{
    for (int i = 0; i < GetParam().swipes; ++i) swipeUp();
    EXPECT_EQ(loads, GetParam().loads);
    EXPECT_EQ(footer->state(), RefreshState::Idle);
}

INSTANTIATE_TEST_SUITE_P(Lists, PullUp,
                         ::testing::Values(PullUpCase{"two rows, the page fails", 2, 0, 1, 1},
                                           PullUpCase{"two rows, pulled up twice", 2, 0, 2, 2},
                                           PullUpCase{"a screen and a half, the page fails", 22, 0, 1, 1},
                                           PullUpCase{"a screen and a half, pulled up twice", 22, 0, 2, 2},
                                           PullUpCase{"two rows, the page brings a screenful whose end the pull reaches", 2, 20, 1, 2},
                                           PullUpCase{"no rows", 0, 0, 2, 0}));

TEST_F(Refreshing, AnEmptyListShowsNoFooterText)
{
    auto source = std::make_shared<RowSource>();
    // Grouped: the empty list still has its section's header and footer heights.
    auto table = TableView::create(Rect{0, 0, 375, 667}, TableViewStyle::Grouped);
    table->setDataSource(source);
    window->addSubview(table);
    auto footer = RefreshFooter::attach(table, [] {});
    window->layoutIfNeeded();
    table->reloadData();
    EXPECT_EQ(footer->stateText(), "") << "nothing under the list's own empty text";
    source->count = 3;
    table->reloadData();
    EXPECT_EQ(footer->stateText(), "上拉加载更多");
    source->count = 0;
    table->reloadData();
    EXPECT_EQ(footer->stateText(), "");
}

TEST_F(Refreshing, AfterALoadTheFooterWaitsForANewPullUp)
{
    auto footer = RefreshFooter::attach(scroll, [this] { ++loads; });
    scroll->setContentOffset({0, 250}); // the end comes into view
    ASSERT_EQ(loads, 1);
    footer->endRefreshing(); // the page failed: the list stays as it was
    for (double y : {260.0, 270.0, 280.0}) scroll->setContentOffset({0, y});
    EXPECT_EQ(loads, 1) << "the same pull-up goes on";
    // Back up until the end leaves the view (a wheel has no drag), then down again.
    scroll->setContentOffset({0, 100});
    scroll->setContentOffset({0, 250});
    EXPECT_EQ(loads, 2);
    footer->endRefreshing();
    // A drag that begins is a new pull-up too.
    window->drag({200, 400}, {200, 300});
    EXPECT_EQ(loads, 3);
}
