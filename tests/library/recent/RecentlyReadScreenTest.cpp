// The recently read list: its rows, the empty state, removal by swipe and by "清空"
// with the archives each leaves, and a row opening the book's detail page.
#include "core/model/QMEveryChapter.h"
#include "core/store/ArchiveManager.h"
#include "library/recent/QMRecentlyReadViewController.h"
#include "library/shelf/ShelfTableViewCell.h"
#include "store/detail/QMBookDetailViewController.h"
#include "tests/support/LibraryScreenFixture.h"

#include <gtest/gtest.h>

namespace {

// Drives the recently read list as a reader would, over stored archives: a test builds a book
// list, opens the screen on it, then checks the rows, the tip and what is left in the archives.
// The screen is handed the same list object the test holds, so a removal shows through the test's
// own pointer. Books are archived before the screen opens, since the rows read those archives.
// What a removal leaves behind depends on whether the book is in the shelf.
class RecentlyReadScreenTest : public test::LibraryScreenFixture {
protected:
    std::shared_ptr<QMRecentlyReadViewController> openScreen(std::shared_ptr<QMRecentlyReadViewController::BookList> list)
    {
        showRoot();
        auto screen = std::make_shared<QMRecentlyReadViewController>();
        screen->setReadArray(std::move(list));
        navigation->pushViewController(screen, ui::Animated::Yes);
        // The push is animated; the wait lets it end before a test looks for texts or taps.
        driver->wait(1);
        return screen;
    }

    // A recently read book with its two chapter archives.
    std::shared_ptr<QMBook> archived(const std::string& id, const std::string& name, bool inShelf)
    {
        auto book = makeBook(id, name, inShelf);
        EXPECT_TRUE(ArchiveManager::archiveSaveLastestReadBook(book));
        auto newest = std::make_shared<QMEveryChapter>();
        newest->chapter_title = name + "最新章";
        newest->uptime = "2026-01-01 00:00:00";
        // Both chapter archives are keyed by the book's id, the key hasChapterArchives asks with.
        EXPECT_TRUE(ArchiveManager::archiveSaveLastestChapterWith(newest, id));
        auto read = std::make_shared<QMEveryChapter>();
        read->chapter_title = name + "读到章";
        EXPECT_TRUE(ArchiveManager::archiveSaveReadChapterWith(read, id));
        return book;
    }
    static bool hasChapterArchives(const std::string& id)
    {
        // Holds only when both chapters are found, so true proves that neither was removed.
        return ArchiveManager::archiveGetLastestChapterWithKey(id) && ArchiveManager::archiveGetReadChapterWithKey(id);
    }
};

TEST_F(RecentlyReadScreenTest, AnEmptyListShowsItsTipAndKeepsTheClearButton)
{
    auto screen = openScreen(std::make_shared<QMRecentlyReadViewController::BookList>());
    ASSERT_TRUE(driver->expectText("最近阅读"));
    EXPECT_FALSE(screen->noRecordView()->isHidden());
    ASSERT_TRUE(driver->expectText("暂无阅读记录，快去挑选您喜欢的书籍吧"));
    // The button works with nothing to remove: the tap still ends in the cleared message.
    ASSERT_TRUE(driver->tap("清空"));
    ASSERT_TRUE(driver->expectText("阅读记录已清空"));
}

TEST_F(RecentlyReadScreenTest, RowsShowTheArchivedChaptersAndOpenTheDetailPage)
{
    auto list = std::make_shared<QMRecentlyReadViewController::BookList>();
    list->push_back(archived("b1", "一号书", true));
    list->push_back(makeBook("b2", "二号书", false)); // no chapter archives
    auto screen = openScreen(list);
    EXPECT_TRUE(screen->noRecordView()->isHidden());
    ASSERT_TRUE(driver->expectText("一号书"));
    ASSERT_TRUE(driver->expectText("阅读至: 一号书读到章"));
    // Index paths are section, then row: {0, 1} is the second book, the one without chapter
    // archives.
    auto second = std::dynamic_pointer_cast<ShelfTableViewCell>(screen->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(second);
    EXPECT_NE(second->readChapterLabel->text().find("未读"), std::string::npos) << "no archive reads 未读";
    EXPECT_TRUE(second->updateImageView->isHidden() || !second->updateImageView->superview()) << "never an updated mark";
    expectScreenshot("recently-read", {"阅读至: 一号书读到章", "清空"});

    // Not the first row, so the id checked below shows that the page got the tapped row's book.
    ASSERT_TRUE(driver->tap("二号书"));
    driver->wait(1);
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), "b2");
}

TEST_F(RecentlyReadScreenTest, RemovingABookKeepsTheChapterArchivesOnlyForShelfBooks)
{
    auto list = std::make_shared<QMRecentlyReadViewController::BookList>();
    list->push_back(archived("b1", "一号书", true));
    list->push_back(archived("b2", "二号书", false));
    auto screen = openScreen(list);

    // Swipe the shelf book away: it leaves the recent list, its chapters stay.
    auto actions = screen->editActionsForRowAtIndexPath(*screen->tableView(), {0, 0});
    // Stops the test unless there is exactly one action, as actions[0] is indexed next.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].width, 68);
    EXPECT_TRUE(actions[0].title.empty());
    actions[0].handler({0, 0});
    driver->wait(1);
    EXPECT_EQ(list->size(), 1u) << "the caller's own list changes";
    EXPECT_EQ(list->front()->book_id, "b2");
    EXPECT_TRUE(hasChapterArchives("b1"));

    // The last book by a swipe: an empty table, but no empty-list tip.
    screen->editActionsForRowAtIndexPath(*screen->tableView(), {0, 0})[0].handler({0, 0});
    // With b1 gone, b2 had moved up to row 0, so the same path {0, 0} removes it.
    driver->wait(1);
    EXPECT_TRUE(list->empty());
    EXPECT_FALSE(hasChapterArchives("b2"));
    EXPECT_TRUE(ArchiveManager::archiveGetLastestReadBook().empty());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    // Unlike the clear button, which brings the tip up, removing the last row leaves it hidden.
    EXPECT_TRUE(screen->noRecordView()->isHidden());
}

TEST_F(RecentlyReadScreenTest, ClearingRemovesEveryBookAndShowsTheTip)
{
    auto list = std::make_shared<QMRecentlyReadViewController::BookList>();
    list->push_back(archived("b1", "一号书", true));
    list->push_back(archived("b2", "二号书", false));
    auto screen = openScreen(list);
    ASSERT_TRUE(driver->tap("清空"));
    // Checked with no wait: the list is already empty when the tap returns.
    EXPECT_TRUE(list->empty());
    EXPECT_TRUE(ArchiveManager::archiveGetLastestReadBook().empty());
    // Clearing follows the same rule as a swipe: b1 is in the shelf and keeps its chapters, b2 is
    // not and loses them.
    EXPECT_TRUE(hasChapterArchives("b1"));
    EXPECT_FALSE(hasChapterArchives("b2"));
    ASSERT_TRUE(driver->expectText("阅读记录已清空"));
    ASSERT_TRUE(driver->expectText("暂无阅读记录，快去挑选您喜欢的书籍吧"));
}

} // namespace
