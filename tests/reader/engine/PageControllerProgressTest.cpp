// Where the reader is: the stored place in vertical scrolling, bookmarks of the page
// in view, the one-time reading guide, the cloud-record prompt, and the paragraph
// counts handed to the visible pages.
#include "tests/reader/engine/EngineFixture.h"

#include "core/dal/QMBookMarkDAL.h"
#include "platform/kits/Analytics.h"
#include "reader/comments/ShowPostBarViewController.h"
#include "reader/engine/TJReaderCell.h"

using enginetest::EngineFixture;

namespace {

// Drives the page engine through the shared fixture and checks what it stores, restores, prompts
// for and hands to its cells. A test first sets what the host, the setter or the server will
// answer, then opens the book, waits for the catalogue walk and the page work to finish, and after
// that reads the result. Pages go by two numberings: index paths count chapters from 0, so {0, 1}
// is the second page of chapter 1, while the paginated chapters are keyed by the chapter number as
// text, from "1". The stored place, walksEnded and recordComparisons carry over when a test opens
// the book again.
class PageControllerProgressTest : public EngineFixture {
protected:
    // Returns void because the ASSERT macros need it; a failed one leaves this helper alone, not
    // the calling test. It returns once chapter 2, the next neighbour, is paginated too, so a test
    // can page out of chapter 1 without a further wait.
    void openLong(std::uint64_t direction = TJPageController::kDirectionHorizontal)
    {
        useLongTexts();
        open(direction);
        ASSERT_TRUE(walkEnds());
        ASSERT_TRUE(settle([&] { return engine().paginateDict().count("2") == 1 && host->pending == 0; }));
        runUntilIdle();
    }
    // The chapter counts from 1 and the page from 0. The chapter must be paginated already, since
    // at() throws on a missing key.
    std::string pageText(int chapter, std::size_t page)
    {
        return engine().paginateDict().at(std::to_string(chapter))->stringOfPage(page);
    }
};

TEST_F(PageControllerProgressTest, BookmarkOfThePageInView)
{
    openLong();
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left).ok);
    driver->wait(1);
    ASSERT_EQ(*visible(), (ui::IndexPath{0, 1}));

    const auto text = engine().visiableText();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, pageText(1, 1));
    auto mark = engine().createABookMark();
    EXPECT_EQ(mark->book_id.value_or(""), kBook);
    EXPECT_EQ(mark->chapter_title.value_or(""), "第1章");
    EXPECT_EQ(mark->chapter_index.value_or(""), "1");
    // The mark keeps the page's text up to its first line break. On a page with no break find
    // gives npos, and substr then returns the whole text.
    EXPECT_EQ(mark->mark_content.value_or(""), text->substr(0, text->find('\n')));
    // The place is kept as the page's character range in the chapter, not as a page number.
    EXPECT_EQ(mark->offset_range.value_or(""),
              ns::stringFromRange(engine().paginateDict().at("1")->rangOfPage(1)));
    EXPECT_EQ(mark->barrage_open.value_or(""), "0");
    EXPECT_EQ(mark->mark_time.value_or(""), std::to_string(static_cast<long long>(clock->now())));

    // The owner stores and removes it.
    QMBookMarkDAL::updateTableWith(*mark);
    // The third argument is the bullet-comment mode: a mark made with the mode off is found under
    // "0" and not under "1".
    EXPECT_EQ(QMBookMarkDAL::getMarkWith(kBook, "1", "0").size(), 1u);
    EXPECT_TRUE(QMBookMarkDAL::getMarkWith(kBook, "1", "1").empty());
    QMBookMarkDAL::deleteMark(*mark);
    EXPECT_TRUE(QMBookMarkDAL::getMarkWith(kBook, "1", "0").empty());

    // Paged into the next chapter without a save: the mark is of the new chapter, in
    // the bullet-comment mode of the moment.
    const int last = int(engine().paginateDict().at("1")->pageCount()) - 1;
    // Jumps to the chapter's last page, so that a single swipe crosses into chapter 2. Rows count
    // from 0: with 3 pages the last is row 2.
    engine().tableView()->scrollToRowAtIndexPath({0, last}, ui::TableViewScrollPosition::None, false);
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left).ok);
    driver->wait(1);
    ASSERT_EQ(*visible(), (ui::IndexPath{1, 0}));
    // Switched on after the pages were laid out, so the "1" expected below shows that the mark
    // reads the setter when it is made.
    setter->isBarrageOpen = true;
    mark = engine().createABookMark();
    EXPECT_EQ(mark->chapter_title.value_or(""), "第2章");
    EXPECT_EQ(mark->chapter_index.value_or(""), "2");
    EXPECT_EQ(mark->offset_range.value_or(""),
              ns::stringFromRange(engine().paginateDict().at("2")->rangOfPage(0)));
    EXPECT_EQ(mark->barrage_open.value_or(""), "1");
}

TEST_F(PageControllerProgressTest, NothingVisibleSavesNothingAndMarksNoText)
{
    // This engine is built directly instead of through open(), so it has no chapter and no page in
    // view.
    host->engine = TJPageController::initWithViewController(host, kBook);
    // With the delegate set, a callback from the reload at the end would reach the host, which
    // gives the check for no calls its meaning.
    host->engine->setDelegate(host);
    // A marker value put in beforehand: if the save wrote anything without a page in view, it
    // would replace this range.
    QMCommonManager::saveCurrentPage(std::string("{5, 5}"), kBook);
    engine().saveReadProgress();
    EXPECT_EQ(storedPage(), "{5, 5}");
    EXPECT_FALSE(engine().visiableText());
    EXPECT_FALSE(engine().createABookMark()->mark_content);
    engine().reloadDataWithCleanOldData(false, false);
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(PageControllerProgressTest, VerticalScrollKeepsThePagesOffsetWhileTheScreenLives)
{
    openLong(TJPageController::kDirectionVertical);
    const auto& table = engine().tableView();
    const double pageTop = table->rectForRowAtIndexPath({0, 1}).origin.y;
    // Page 1 stands 120 points below the table's top; page 0 shows above it.
    table->setContentOffset({0, pageTop - 120}, false);
    runUntilIdle();
    ASSERT_EQ(*visible(), (ui::IndexPath{0, 1}));
    engine().saveReadProgress();
    // The kept offset is the page's top less the table's content offset. If pageTop were 587, the
    // table would stand at 467, and 587 - 467 = 120.
    EXPECT_DOUBLE_EQ(engine().readCellOffset(), 120);

    // A reload with cleaning brings the page back to the same spot.
    engine().reloadDataWithCleanOldData(true, false);
    ASSERT_TRUE(settle([&] { return host->pending == 0; }));
    runUntilIdle();
    EXPECT_DOUBLE_EQ(engine().tableView()->contentOffset().y, pageTop - 120);

    // A new reading screen starts with the stored page at the top.
    open(TJPageController::kDirectionVertical, false);
    ASSERT_TRUE(settle([&] { return host->pending == 0; }));
    runUntilIdle();
    // The stored range names a page but not where it stood on screen, so the 120 points are gone
    // with the earlier engine.
    EXPECT_DOUBLE_EQ(engine().tableView()->contentOffset().y, pageTop);
}

TEST_F(PageControllerProgressTest, TheGuideShowsOnceAndTheCloudPromptWaitsForIt)
{
    // Cleared before opening, because the end of the walk is where the guide is expected.
    TJUserDefaults::shareInstance().tj_setBool(false, TJUserDefaults::kReadGiudeCompleted);
    host->hasCloudRecord = true;
    host->cloudChapterId = catalogue.chapterId(4);
    open();
    ASSERT_TRUE(walkEnds());
    runUntilIdle();
    ASSERT_TRUE(engine().guideViewForTesting());
    EXPECT_TRUE(driver->findByName(TJPageController::kGuideImageName));
    // Zero shows that the comparison itself is put off while the guide is up, not just its prompt.
    EXPECT_EQ(host->recordComparisons, 0);
    EXPECT_FALSE(driver->findByText(TJPageController::kSyncTitle));

    // This one tap closes the guide, records it as completed and lets the waiting comparison run,
    // as the next four checks show.
    ASSERT_TRUE(driver->tapName(TJPageController::kGuideImageName).ok);
    runUntilIdle();
    EXPECT_FALSE(engine().guideViewForTesting());
    EXPECT_TRUE(TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kReadGiudeCompleted));
    EXPECT_EQ(host->recordComparisons, 1);
    EXPECT_TRUE(driver->findByText(TJPageController::kSyncTitle));

    // The next walk shows no guide.
    host->hasCloudRecord = false;
    open();
    // The argument is the total over both openings, so 2 waits for the second walk; 1 would
    // already be met by the first.
    ASSERT_TRUE(walkEnds(2));
    EXPECT_FALSE(engine().guideViewForTesting());
    // One comparison came after the guide and one after this walk: the host is asked even when it
    // has no cloud record.
    EXPECT_EQ(host->recordComparisons, 2);
}

TEST_F(PageControllerProgressTest, ConfirmingTheCloudPromptReopensOnTheCloudChapter)
{
    host->hasCloudRecord = true;
    host->cloudChapterId = catalogue.chapterId(4);
    open();
    ASSERT_TRUE(walkEnds());
    ASSERT_TRUE(settle([&] { return host->pending == 0; }));
    runUntilIdle();
    ASSERT_TRUE(driver->findByText(TJPageController::kSyncTitle));
    EXPECT_TRUE(driver->findByText("第4章"));
    EXPECT_TRUE(driver->findByText(host->cloudTime));
    // Taken before the confirmation, so that the last check can show the reopening makes no new
    // request for the volume list.
    const auto divisionRequests = server.requestCount("book/get_division_list");

    ASSERT_TRUE(driver->tap(TJPageController::kSyncConfirmTitle).ok);
    ASSERT_TRUE(settle([&] { return engine().paginateDict().count("4") == 1 && host->pending == 0; }));
    runUntilIdle();
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBook), 4u);
    // Section 3 is chapter 4, opened at its first page.
    EXPECT_EQ(*visible(), (ui::IndexPath{3, 0}));
    EXPECT_EQ(server.requestCount("book/get_division_list"), divisionRequests);
}

TEST_F(PageControllerProgressTest, NoPromptForTheChapterInViewOrAnUnknownChapter)
{
    // Read once, so that each reopening shows the stored chapter before its walk starts
    // (a first opening's two orders are cases of CloudPromptOrderTest).
    open();
    ASSERT_TRUE(walkEnds());
    ASSERT_TRUE(settle([&] { return host->pending == 0; }));
    runUntilIdle();
    // Chapter 1 is the one in view, and 99 lies outside the book's 6 chapters, so neither leaves a
    // place to jump to.
    for (const std::string& cloud : {catalogue.chapterId(1), catalogue.chapterId(99)}) {
        SCOPED_TRACE(cloud);
        host->hasCloudRecord = true;
        host->cloudChapterId = cloud;
        // walksEnded keeps counting across openings, so each round waits for one more than it
        // found: from 1 it waits for 2, then from 2 for 3.
        const int walks = walksEnded;
        open();
        ASSERT_EQ(*visible(), (ui::IndexPath{0, 0}));
        ASSERT_TRUE(walkEnds(walks + 1));
        ASSERT_TRUE(settle([&] { return host->pending == 0; }));
        runUntilIdle();
        // Checked after the walk has ended and the queue is idle, since an earlier look could miss
        // a prompt still to come.
        EXPECT_FALSE(driver->findByText(TJPageController::kSyncTitle));
    }
}

// On a first opening the walk's last volume and the opened chapter's text are in flight
// together. Each order is chosen by holding one answer until the other has come: the
// chapter being opened counts as the chapter in view before its page shows.
struct CloudPromptOrder {
    // Also becomes the test name's suffix, so it must be unique in the list and hold letters and
    // digits only.
    const char* name;
    bool walkFirst;     // else the chapter's text comes first
    std::int64_t cloud; // the cloud record's chapter (the book has 6; 1 is opened)
    // True only when the cloud chapter is in the book and is not the one being opened: 4 prompts,
    // 1 and 99 do not.
    bool prompts;
    // GoogleTest finds this by argument lookup and prints the case's name in failures instead of
    // the struct's raw bytes.
    friend void PrintTo(const CloudPromptOrder& c, std::ostream* os) { *os << c.name; }
};

class CloudPromptOrderTest : public PageControllerProgressTest,
                             public ::testing::WithParamInterface<CloudPromptOrder> {};

TEST_P(CloudPromptOrderTest, ComparesWithTheChapterBeingOpened)
{
    const auto& c = GetParam();
    host->hasCloudRecord = true;
    host->cloudChapterId = catalogue.chapterId(c.cloud);
    const std::string lastVolume = catalogue.volumeId(2);
    // The hold is in place before open(), so the chosen request cannot be answered first. For the
    // chapter-first order it matches the last volume alone: answers for earlier volumes still
    // come, but the walk cannot end.
    auto held = c.walkFirst ? server.hold("chapter/get_chapter_info")
                            : server.hold([lastVolume](const test::FakeRequest& request) {
                                  return request.path == "chapter/get_updated_chapter_by_division_id" &&
                                         request.field("division_id") == lastVolume;
                              });
    open();
    if (c.walkFirst) {
        ASSERT_TRUE(walkEnds());
        // No page is in view yet, which confirms that the walk ended while the chapter's text was
        // still held.
        EXPECT_FALSE(visible());
    } else {
        ASSERT_TRUE(settle([&] { return host->count("checkChapterContentDone") == 1 && visible(); }));
        runUntilIdle();
        EXPECT_EQ(walksEnded, 0);
    }
    // The other answer was held until now.
    ASSERT_EQ(held.held(), 1u);
    held.release();
    ASSERT_TRUE(walkEnds());
    ASSERT_TRUE(settle([&] { return visible() && host->pending == 0; }));
    runUntilIdle();
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 0}));
    EXPECT_EQ(bool(driver->findByText(TJPageController::kSyncTitle)), c.prompts);
    // One comparison in either order, also where no prompt follows: the late answer must not set
    // off a second.
    EXPECT_EQ(host->recordComparisons, 1);
}

INSTANTIATE_TEST_SUITE_P(
    BothOrders, CloudPromptOrderTest,
    ::testing::Values(CloudPromptOrder{"WalkFirstTheChapterBeingOpened", true, 1, false},
                      CloudPromptOrder{"ChapterFirstTheChapterBeingOpened", false, 1, false},
                      CloudPromptOrder{"WalkFirstAnotherChapter", true, 4, true},
                      CloudPromptOrder{"ChapterFirstAnotherChapter", false, 4, true},
                      CloudPromptOrder{"WalkFirstAnUnknownChapter", true, 99, false},
                      CloudPromptOrder{"ChapterFirstAnUnknownChapter", false, 99, false}),
    [](const ::testing::TestParamInfo<CloudPromptOrder>& info) { return std::string(info.param.name); });

TEST_F(PageControllerProgressTest, CountsReachTheVisiblePagesAndMarkersOpenTheComments)
{
    // Counts are keyed by paragraph index and kept as text. They are set before opening so that
    // they are there when the first pages are filled.
    host->counts = {{"1", std::make_shared<TJDanmuNumber>("1", "5")}};
    openLong();
    auto cells = driver->findAllByClass<TJReaderCell>();
    ASSERT_FALSE(cells.empty());
    ASSERT_TRUE(cells.back()->tsukkomiDict());
    EXPECT_EQ(cells.back()->tsukkomiDict()->at("1")->tsukkomi_num, "5");

    // Each call adds one comment: paragraph 1 goes from "5" to "6", and paragraph 3, which had no
    // entry, starts at "1".
    engine().updateDanmuAmountWithParagraphIndex(1);
    engine().updateDanmuAmountWithParagraphIndex(3);
    const auto& held = engine().danmuDict().at(catalogue.chapterId(1));
    EXPECT_EQ(held.at("1")->tsukkomi_num, "6");
    EXPECT_EQ(held.at("3")->tsukkomi_num, "1");
    engine().reloadDataWithCleanOldData(false, false);
    // The cells were fetched before the reload, so this also expects the reload to refill the same
    // cell, not replace it.
    EXPECT_EQ(cells.back()->tsukkomiDict()->at("3")->tsukkomi_num, "1");

    // Drops events recorded while the book was opened, so that the count of one below covers the
    // comment screen alone.
    kits::Analytics::reset();
    engine().presentPostTsukkomiViewControllerWithParagraphIndex("2");
    const auto events = kits::Analytics::recordedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, TJPageController::kDiscussOpenEvent);
    // The paragraph's comment screen goes onto the reading screen's stack.
    auto comments = std::dynamic_pointer_cast<ShowPostBarViewController>(navigation->topViewController());
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->chapter_id(), catalogue.chapterId(1));
    EXPECT_EQ(comments->paragraph_index(), "2");
}

TEST_F(PageControllerProgressTest, PagesAboutToShowSwitchTheBulletCommentsWhenOn)
{
    // A fresh setter with bullet comments on, put in place before open() so that the engine starts
    // with it.
    setter = TJReaderSetter::create();
    setter->font = 16;
    setter->isBarrageOpen = true;
    open();
    ASSERT_TRUE(walkEnds());
    ASSERT_TRUE(settle([&] { return host->pending == 0; }));
    runUntilIdle();
    EXPECT_GE(host->count("didMoveToReadChapter"), 1);
}

} // namespace
