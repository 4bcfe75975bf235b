#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/ListsTest.h"

using namespace ui;

namespace {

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
