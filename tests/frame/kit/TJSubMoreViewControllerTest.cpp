#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/frame/kit/PagedListTestPage.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/TableViewCell.h"

#include <gtest/gtest.h>

namespace test {

class TJSubMoreViewControllerTest : public KitScreenFixture {
protected:
    TJSubMoreViewControllerTest()
    {
        page = std::make_shared<PagedListTestPage>();
        show(page);
    }
    void scrollToEnd()
    {
        const auto& table = page->tableView();
        window->layoutIfNeeded();
        table->setContentOffset(table->maximumContentOffset());
        window->layoutIfNeeded();
    }
    void pullDown()
    {
        const auto frame = driver->visibleRect(page->tableView());
        const ui::Point from{frame.midX(), frame.origin.y + 100};
        EXPECT_TRUE(driver->drag(from, {from.x, from.y + 250}));
        advance(0.5);
    }

    std::shared_ptr<PagedListTestPage> page;
};

TEST_F(TJSubMoreViewControllerTest, TableAndDefaultRows)
{
    const auto& table = page->tableView();
    EXPECT_EQ(table->superview(), page->view());
    EXPECT_EQ(table->frame().size, page->view()->frame().size);
    EXPECT_EQ(table->separatorStyle(), ui::TableViewSeparatorStyle::None);
    EXPECT_FALSE(table->showsVerticalScrollIndicator());
    EXPECT_EQ(table->backgroundColor(), DefaultColor::defaultBackgroundColor());
    ASSERT_TRUE(page->header());
    ASSERT_TRUE(page->footer());
    EXPECT_TRUE(page->dataArray().empty());

    page->dataArray() = {7, "x"};
    table->reloadData();
    window->layoutIfNeeded();
    EXPECT_TRUE(driver->expectText("第7个cell"));
    EXPECT_TRUE(driver->expectText("第x个cell"));
}

TEST_F(TJSubMoreViewControllerTest, LoadsRefreshesLoadsMoreAndEnds)
{
    page->header()->beginRefreshing();
    ASSERT_EQ(page->requests, (std::vector<int>{0}));
    page->answer(0, 10);
    EXPECT_FALSE(page->header()->isRefreshing());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 10);

    // Pull to refresh asks for page 0 again and the answer replaces the rows.
    pullDown();
    ASSERT_EQ(page->requests, (std::vector<int>{0, 0}));
    EXPECT_TRUE(page->header()->isRefreshing());
    page->answer(0, 10);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 10);

    // Reaching the end loads page 1; a failure asks for the same page next time.
    scrollToEnd();
    ASSERT_EQ(page->requests, (std::vector<int>{0, 0, 1}));
    EXPECT_TRUE(page->footer()->isRefreshing());
    page->fail();
    EXPECT_FALSE(page->footer()->isRefreshing());
    page->tableView()->setContentOffset({0, 0});
    scrollToEnd();
    ASSERT_EQ(page->requests, (std::vector<int>{0, 0, 1, 1}));
    page->answer(1, 4);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 14);
    EXPECT_EQ(page->footer()->state(), ui::RefreshState::NoMoreData);
    EXPECT_TRUE(page->footer()->isStateTextHidden());

    // No more data: the end of the list asks for nothing.
    page->tableView()->setContentOffset({0, 0});
    scrollToEnd();
    EXPECT_EQ(page->requests.size(), 4u);

    // A pull to refresh brings the load-more control back with its text.
    page->tableView()->setContentOffset({0, 0});
    pullDown();
    EXPECT_EQ(page->requests.back(), 0);
    EXPECT_NE(page->footer()->state(), ui::RefreshState::NoMoreData);
    EXPECT_FALSE(page->footer()->isStateTextHidden());
}

// Pull-down and pull-up never run together, whichever starts first: otherwise the one
// answer that counts ends only the header and the footer spins for good.
TEST_F(TJSubMoreViewControllerTest, APullDownAndAPullUpNeverRunTogether)
{
    page->header()->beginRefreshing();
    page->answer(0, 10);

    // A pull-up while a pull-down runs asks for nothing and ends at once.
    page->header()->beginRefreshing();
    page->footer()->beginRefreshing();
    EXPECT_EQ(page->requests, (std::vector<int>{0, 0}));
    EXPECT_FALSE(page->footer()->isRefreshing());
    page->answer(0, 10);

    // A pull-down while a pull-up runs gives the pull-up up.
    page->footer()->beginRefreshing();
    ASSERT_EQ(page->requests, (std::vector<int>{0, 0, 1}));
    page->header()->beginRefreshing();
    EXPECT_FALSE(page->footer()->isRefreshing());
    page->answer(0, 10);
    EXPECT_EQ(page->header()->state(), ui::RefreshState::Idle);
    EXPECT_EQ(page->footer()->state(), ui::RefreshState::Idle);

    // The list pages on.
    page->footer()->beginRefreshing();
    EXPECT_EQ(page->requests, (std::vector<int>{0, 0, 1, 0, 1}));
}

TEST_F(TJSubMoreViewControllerTest, EmptyAnswerShowsTheTip)
{
    page->header()->beginRefreshing();
    page->answer(0, 0);
    EXPECT_TRUE(driver->expectText("暂无内容"));
    page->header()->beginRefreshing();
    page->answer(0, 3);
    EXPECT_FALSE(page->noneRecordLabel()->superview());
}

TEST_F(TJSubMoreViewControllerTest, EndRefreshingWithNothingRunningDoesNothing)
{
    page->tableViewEndRefreshing();
    EXPECT_EQ(page->header()->state(), ui::RefreshState::Idle);
    EXPECT_EQ(page->footer()->state(), ui::RefreshState::Idle);
}

} // namespace test
