// The earlier reading screen while reading: pages supplied across chapters, turns and
// what they save, both ends of the book, a one-page chapter, touches during a turn,
// the bookmark button, the one-time guide, the percentage, leaving, the shelf and the
// whole-book caching.
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookMarkDAL.h"
#include "core/model/QMBookMark.h"
#include "core/store/ArchiveManager.h"
#include "core/store/FileManager.h"
#include "platform/foundation/Range.h"
#include "platform/ui/Button.h"
#include "reader/menus/QMSetterManager.h"
#include "reader/menus/QMTopView.h"
#include "tests/legacy_reader/ScrollViewFixture.h"
#include "tests/support/Toast.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace legacytest;
using nlohmann::json;

class ScrollViewReadingTest : public ScrollViewTest {
protected:
    void openAt(int chapter, bool onShelf = true)
    {
        storeCatalogue(kChapters);
        QMCommonManager::saveCurrentChapter(chapter, kBookId);
        push(book(onShelf));
        ASSERT_TRUE(waitForPage(static_cast<std::uint64_t>(chapter)));
        // The neighbours fetched ahead arrive before anything is turned.
        pass(1);
    }

    void showLastPage()
    {
        const auto count = screen->paginaterManager()->pageCount();
        ASSERT_GT(count, 1u);
        screen->showPage(count - 1);
    }
};

TEST_F(ScrollViewReadingTest, TurnsInsideAChapterSaveThePageAndTurnsAcrossSaveTheChapter)
{
    openAt(1);
    ASSERT_EQ(page()->currentPage, 0u);
    const auto start = savedChapter();
    turn(true);
    ASSERT_EQ(page()->current_index, 1u);
    ASSERT_EQ(page()->currentPage, 1u);
    EXPECT_EQ(savedPage(), ns::stringFromRange(page()->textRange));
    EXPECT_EQ(savedChapter(), start) << "a turn inside a chapter saves only the page";

    showLastPage();
    turn(true);
    ASSERT_EQ(page()->current_index, 2u);
    EXPECT_EQ(page()->currentPage, 0u);
    EXPECT_EQ(savedChapter(), 2u);
    EXPECT_EQ(savedPage(), ns::stringFromRange(page()->textRange));
    EXPECT_EQ(ArchiveManager::archiveGetReadChapterWithKey(kBookId)->chapter_id, std::optional<std::string>(chapterId(2)));

    // Back across the boundary: the last page of chapter 1.
    turn(false);
    EXPECT_EQ(page()->current_index, 1u);
    EXPECT_EQ(page()->currentPage + 1, page()->totlePage);
    EXPECT_EQ(savedChapter(), 1u);
}

TEST_F(ScrollViewReadingTest, TheBookStopsAtItsFirstPageAndAtTheLastChapterItHolds)
{
    openAt(1);
    turn(false);
    EXPECT_EQ(page()->current_index, 1u);
    EXPECT_EQ(page()->currentPage, 0u);
    EXPECT_FALSE(screen->viewControllerBeforeViewController(*screen->pageViewController(), page()));

    // Only three chapters held: after the last page of chapter 3 there is nothing.
    auto shelf = book(true);
    shelf->chapter_amount = "3";
    screen.reset();
    navigation->popViewController(ui::Animated::No);
    pass(1);
    QMChapterDAL::deleteAllChapterWith(kBookId);
    storeCatalogue(3);
    QMCommonManager::saveCurrentChapter(3, kBookId);
    QMCommonManager::saveCurrentPage(std::string("{0, 0}"), kBookId);
    server.route(QMScrollViewController::kChapterListPath, test::FakeAnswer::success({{"chapter_list", json::array()}}));
    push(shelf);
    ASSERT_TRUE(waitForPage(3));
    turn(true);
    EXPECT_EQ(page()->current_index, 3u);
    EXPECT_FALSE(screen->viewControllerAfterViewController(*screen->pageViewController(), page()));
}

TEST_F(ScrollViewReadingTest, AOnePageChapterIsSuppliedOnceBetweenItsNeighbours)
{
    openAt(3);
    ASSERT_EQ(page()->totlePage, 1u);
    auto pvc = screen->pageViewController();
    auto before = std::dynamic_pointer_cast<QMReaderViewController>(screen->viewControllerBeforeViewController(*pvc, page()));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->current_index, 2u);
    EXPECT_EQ(before->currentPage + 1, before->totlePage);
    EXPECT_GT(before->totlePage, 1u);
    // Asked from the one page again: the chapter after it (the paid one, no text yet).
    auto after = std::dynamic_pointer_cast<QMReaderViewController>(screen->viewControllerAfterViewController(*pvc, page()));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->current_index, 4u);
    EXPECT_EQ(after->currentPage, 0u);
    // The one page is drawn as a first and a last page.
    EXPECT_TRUE(page()->renderView()->isFirstPage());
    EXPECT_TRUE(page()->renderView()->isLastPage());

    // Turning onto the paid chapter offers the sheet and saves nothing.
    const auto savedBefore = savedPage();
    turn(true);
    EXPECT_EQ(page()->current_index, 4u);
    EXPECT_FALSE(QMOperateView::shareInstance()->isHide());
    EXPECT_EQ(savedChapter(), 3u);
    EXPECT_EQ(savedPage(), savedBefore);
}

TEST_F(ScrollViewReadingTest, TouchesAreBlockedWhileATurnRuns)
{
    openAt(1);
    auto pvc = screen->pageViewController();
    screen->turnToNextReaderViewController(page());
    EXPECT_FALSE(pvc->view()->isUserInteractionEnabled());
    EXPECT_TRUE(pvc->isTransitioning());
    // A tap in the middle of the page during the turn opens no menu.
    (void)driver->tapAt({187, 330});
    EXPECT_TRUE(screen->setterManager()->topIsHide());
    pass(1);
    EXPECT_TRUE(pvc->view()->isUserInteractionEnabled());
    EXPECT_EQ(page()->currentPage, 1u);
}

TEST_F(ScrollViewReadingTest, TheBookmarkButtonShowsWhetherThePageShownHasABookmark)
{
    openAt(1);
    auto manager = screen->setterManager();
    auto markButton = manager->topView()->markBtn.lock();
    ASSERT_TRUE(markButton);

    screen->showTopAndBottomView();
    EXPECT_FALSE(manager->topIsHide());
    EXPECT_FALSE(markButton->isSelected());
    screen->showTopAndBottomView();
    EXPECT_TRUE(manager->topIsHide());

    // A bookmark inside the page shown (same chapter, same bullet-comment mode).
    QMBookMark mark;
    mark.book_id = kBookId;
    mark.chapter_index = "1";
    mark.offset_range = ns::stringFromRange({page()->textRange.location + 3, 10});
    mark.barrage_open = screen->readerSetter()->isBarrageOpen ? "1" : "0";
    QMBookMarkDAL::updateTableWith(mark);
    screen->showTopAndBottomView();
    EXPECT_TRUE(markButton->isSelected());
    screen->showTopAndBottomView();

    // On the next page the bookmark is behind.
    turn(true);
    screen->showTopAndBottomView();
    EXPECT_FALSE(markButton->isSelected());
}

TEST_F(ScrollViewReadingTest, TheReadingGuideShowsOnceOnTheFirstPageEverShown)
{
    TJUserDefaults::shareInstance().tj_setBool(false, TJUserDefaults::kReadGiudeCompleted);
    openAt(1);
    auto guide = screen->guideView();
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->superview());
    EXPECT_TRUE(TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kReadGiudeCompleted));
    ASSERT_TRUE(driver->tapName(QMScrollViewController::kGuideImageName).ok);
    EXPECT_FALSE(guide->superview());

    // Later pages and later screens bring no guide.
    turn(true);
    EXPECT_FALSE(driver->findByName(QMScrollViewController::kGuideImageName));
    navigation->popViewController(ui::Animated::No);
    pass(1);
    push(book(true));
    ASSERT_TRUE(waitForPage(1));
    EXPECT_FALSE(screen->guideView());
    EXPECT_FALSE(driver->findByName(QMScrollViewController::kGuideImageName));
}

TEST_F(ScrollViewReadingTest, APercentageRunsToOneOnTheLastPageAndIsZeroWithoutAWordCount)
{
    openAt(1);
    // Chapters 1 to 3 before the last one hold 3000 of 4000 words: the last chapter's
    // pages share the remaining quarter, its last page ends at 1.
    const ns::Range whole{0, 500};
    EXPECT_DOUBLE_EQ(screen->percentageOf(4, {0, 250}, 500), 0.75 + 0.25 * 0.5);
    EXPECT_DOUBLE_EQ(screen->percentageOf(4, {250, 250}, whole.length), 1.0);
    // Any other chapter: the words before it and the text up to the page's end.
    EXPECT_DOUBLE_EQ(screen->percentageOf(2, {0, 400}, 900), (1000.0 + 400) / 4000);
    // Never beyond the whole book, even with a word count smaller than the text.
    screen->book()->total_word_count = "10";
    EXPECT_DOUBLE_EQ(screen->percentageOf(2, {0, 400}, 900), 1.0);
    for (const char* total : {"0", "", "abc"}) {
        screen->book()->total_word_count = total;
        EXPECT_DOUBLE_EQ(screen->percentageOf(4, {250, 250}, 500), 0.0) << total;
    }
    screen->book()->total_word_count.reset();
    EXPECT_DOUBLE_EQ(screen->percentageOf(2, {0, 400}, 900), 0.0);

    // What the page prints at its top right.
    screen->book()->total_word_count = "0";
    screen->showPage(0);
    window->layoutIfNeeded();
    EXPECT_TRUE(driver->findByText("0.00%")) << ::testing::PrintToString(driver->visibleTexts());
}

TEST_F(ScrollViewReadingTest, TheLastPageOfTheBookShows100Percent)
{
    // Chapter 4 bought already, so that its text is there.
    storeCatalogue(kChapters);
    QMChapterDAL::setChapterPaidWith(kBookId, chapterId(4));
    server.route("txt/" + chapterId(4), test::FakeAnswer::raw(chapterText(4)));
    QMCommonManager::saveCurrentChapter(4, kBookId);
    push(book(true));
    ASSERT_TRUE(waitForPage(4));
    showLastPage();
    window->layoutIfNeeded();
    EXPECT_TRUE(driver->findByText("100.00%")) << ::testing::PrintToString(driver->visibleTexts());
}

// --- leaving, the shelf and the caching -----------------------------------------------------------

TEST_F(ScrollViewReadingTest, LeavingABookOnTheShelfSavesThePlaceAndPopsAtOnce)
{
    openAt(1);
    turn(true);
    turn(true);
    const auto range = ns::stringFromRange(page()->textRange);
    screen->leftBtnClicked();
    pass(1);
    EXPECT_FALSE(ui::AlertController::topAlert());
    EXPECT_NE(navigation->topViewController(), screen);
    EXPECT_EQ(savedPage(), range);
    EXPECT_EQ(savedChapter(), 1u);
}

TEST_F(ScrollViewReadingTest, LeavingABookNotOnTheShelfAndRefusingTheShelfForgetsIt)
{
    openAt(2, false);
    screen->leftBtnClicked();
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle().value_or(""), QMScrollViewController::kShelfPromptTitle);
    EXPECT_EQ(alert->message().value_or(""), QMScrollViewController::kShelfPromptMessage);
    ASSERT_TRUE(alert->tapButtonWithTitle("取消"));
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != screen; }));
    EXPECT_TRUE(QMChapterDAL::getAllChatperWith(kBookId, true).empty());
    auto first = chapterJSON(1);
    EXPECT_FALSE(FileManager::checkChapterContentExist(QMEveryChapter(first)));
    EXPECT_EQ(savedChapter(), 1u);
    EXPECT_EQ(savedPage(), "{0, 0}");
    EXPECT_EQ(server.requestCount("bookshelf/favor"), 0u);
}

TEST_F(ScrollViewReadingTest, RefusingTheShelfKeepsTheRowsOfABookTheLocalShelfHolds)
{
    openAt(1, false);
    // Shelved meanwhile by another way: the stored row says so.
    QMBook stored = *book(true);
    QMBookDAL::updateCoreModel(stored);
    screen->leftBtnClicked();
    ASSERT_TRUE(ui::AlertController::topAlert()->tapButtonWithTitle("取消"));
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != screen; }));
    EXPECT_EQ(QMChapterDAL::getAllChatperWith(kBookId, true).size(), 4u);
    EXPECT_TRUE(FileManager::checkChapterContentExist(QMEveryChapter(chapterJSON(1))));
}

TEST_F(ScrollViewReadingTest, LeavingAndTakingTheShelfAddsTheBookWithoutALocalShelfThenPops)
{
    server.route("bookshelf/favor",
                 test::FakeAnswer::success({{"reader_book_info",
                                             {{"book_info", {{"book_id", kBookId}, {"book_name", "旧书"}}},
                                              {"mod_time", "9"},
                                              {"is_buy", "0"}}},
                                            {"shelf_id", "31"}}));
    openAt(1, false);
    screen->leftBtnClicked();
    ASSERT_TRUE(ui::AlertController::topAlert()->tapButtonWithTitle("确定"));
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != screen; }));
    EXPECT_EQ(server.lastRequestTo("bookshelf/favor")->field("book_id"), kBookId);
    EXPECT_EQ(test::toastMessage(), QMScrollViewController::kAddedToShelfToast);
    // No shelf on the device: stored with an empty shelf id for the next shelf sync.
    const auto stored = QMBookDAL::getBookInfo(kBookId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->is_inshelf, std::optional<std::string>("1"));
    EXPECT_EQ(QMSafeString(stored->is_inshelf_id), "");
    EXPECT_EQ(screen->book()->is_inshelf, std::optional<std::string>("1"));
    EXPECT_EQ(QMChapterDAL::getAllChatperWith(kBookId, true).size(), 4u);
}

TEST_F(ScrollViewReadingTest, CachingABookOnTheShelfStoresEveryReadableChapterThenMarksTheBook)
{
    openAt(1);
    screen->updateBook();
    EXPECT_EQ(test::toastMessage(), QMScrollViewController::kCachingToast);
    ASSERT_TRUE(waitFor([&] { return !screen->isCaching(); }, 30));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(FileManager::checkChapterContentExist(QMEveryChapter(chapterJSON(i)))) << i;
    EXPECT_EQ(server.requestCount("txt/" + chapterId(4)), 0u) << "a chapter without access is not fetched";
    EXPECT_TRUE(QMCommonManager::bookIsCached(kBookId));
}

TEST_F(ScrollViewReadingTest, ACachingRunWithAFailedChapterDoesNotMarkTheBook)
{
    server.route("txt/" + chapterId(3), test::FakeAnswer::raw("").withStatus(500));
    openAt(1);
    screen->updateBook();
    ASSERT_TRUE(waitFor([&] { return !screen->isCaching(); }, 30));
    EXPECT_FALSE(FileManager::checkChapterContentExist(QMEveryChapter(chapterJSON(3))));
    EXPECT_FALSE(QMCommonManager::bookIsCached(kBookId));
}

TEST_F(ScrollViewReadingTest, CachingABookNotOnTheShelfAsksFirstAndTheShelfStartsIt)
{
    server.route("bookshelf/favor",
                 test::FakeAnswer::success({{"reader_book_info", {{"book_info", {{"book_id", kBookId}}}}}}));
    openAt(1, false);
    screen->updateBook();
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle().value_or(""), QMScrollViewController::kNoticeTitle);
    EXPECT_EQ(alert->message().value_or(""), QMScrollViewController::kCacheNeedsShelfMessage);
    EXPECT_FALSE(screen->isCaching());
    ASSERT_TRUE(alert->tapButtonWithTitle(QMScrollViewController::kAddToShelfTitle));
    ASSERT_TRUE(waitFor([&] { return QMCommonManager::bookIsCached(kBookId); }, 30));
    EXPECT_EQ(server.requestCount("bookshelf/favor"), 1u);
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(ScrollViewReadingTest, ForgettingTheBookWaitsForTheCachingToStopFirst)
{
    // Chapter 3 answers only after a while, so that the caching is under way.
    server.route("txt/" + chapterId(3), test::FakeAnswer::raw(chapterText(3)).withDelay(std::chrono::seconds(5)));
    storeCatalogue(kChapters);
    QMCommonManager::saveCurrentChapter(1, kBookId);
    push(book(true));
    ASSERT_TRUE(waitForPage(1));
    screen->updateBook();
    ASSERT_TRUE(screen->isCaching());
    // The book left the shelf meanwhile; the reader refuses to keep it.
    screen->book()->is_inshelf = "0";
    screen->leftBtnClicked();
    ASSERT_TRUE(ui::AlertController::topAlert()->tapButtonWithTitle("取消"));
    runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), screen) << "the screen waits for the caching";
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != screen; }, 30));
    EXPECT_FALSE(screen->isCaching());
    EXPECT_TRUE(QMChapterDAL::getAllChatperWith(kBookId, true).empty());
    EXPECT_FALSE(FileManager::checkChapterContentExist(QMEveryChapter(chapterJSON(1))));
    EXPECT_FALSE(FileManager::checkChapterContentExist(QMEveryChapter(chapterJSON(3))));
    EXPECT_FALSE(QMCommonManager::bookIsCached(kBookId));
}

} // namespace
