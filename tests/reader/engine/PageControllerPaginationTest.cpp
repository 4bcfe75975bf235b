// Long chapters paginated on the pagination queue, with a queue the test holds: the
// pages from the stored place show at once, the whole chapter and its neighbours
// arrive when the test lets the queue run, and page turns and setting changes that
// land in between keep the reader on the text he was at.
#include "tests/reader/engine/EngineFixture.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/StatementCounter.h"

#include <deque>
#include <mutex>

using enginetest::EngineFixture;

namespace {

// A pagination queue that keeps its jobs until the test runs them, in order, on the
// test's own thread.
class HeldQueue : public ns::DispatchQueue {
public:
    HeldQueue() : ns::DispatchQueue("held pagination") {}
    void async(Task task) override
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(task));
    }
    bool isCurrent() const override { return false; }
    std::size_t waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_jobs.size();
    }
    // Runs the first `count` jobs held (all by default).
    void release(std::size_t count = SIZE_MAX)
    {
        std::deque<Task> jobs;
        {
            std::lock_guard lock(m_mutex);
            while (count-- > 0 && !m_jobs.empty()) {
                jobs.push_back(std::move(m_jobs.front()));
                m_jobs.pop_front();
            }
        }
        for (auto& job : jobs) job();
    }

private:
    mutable std::mutex m_mutex;
    std::deque<Task> m_jobs;
};

class PageControllerPaginationTest : public EngineFixture {
protected:
    PageControllerPaginationTest()
    {
        TJPageController::setPaginationQueue(queue);
        TJPageController::setGlyphQueue(glyphs);
    }
    ~PageControllerPaginationTest() override
    {
        TJPageController::setPaginationQueue(nullptr);
        TJPageController::setGlyphQueue(nullptr);
    }

    // Opens the book with chapters too long to paginate at once and waits until
    // chapters 1 and 2 are on the queue.
    void openHeld(std::uint64_t direction)
    {
        useLongTexts(90);
        ASSERT_GT(longText(1, 90).size(), TJPageController::kInlinePaginationBytes);
        open(direction);
        ASSERT_TRUE(walkEnds());
        ASSERT_TRUE(settle([&] { return queue->waiting() >= 2; }));
        runUntilIdle();
    }

    const TJPaginateManager& pages(int chapter) { return *engine().paginateDict().at(std::to_string(chapter)); }

    bool complete(int chapter)
    {
        auto it = engine().paginateDict().find(std::to_string(chapter));
        if (it == engine().paginateDict().end()) return false;
        const auto& p = *it->second;
        return p.pageCount() > 0 && p.isFirstPage(0) && p.isLastPage(p.pageCount() - 1);
    }

    // Lets the queue run and waits until the pages of chapters 1 and 2 are in the table.
    void finish()
    {
        queue->release();
        ASSERT_TRUE(settle([&] { return complete(1) && complete(2); }));
        runUntilIdle();
    }

    // The pages a paginator with the engine's present settings makes of the chapter.
    std::vector<std::string> wholePages(int chapter)
    {
        const auto stored = engine().paginateManagerWithIndex(chapter);
        TJPaginateManager reference;
        const TJPaginateManager::Settings s = stored->settings();
        reference.contentFont = s.contentFont;
        reference.fontType = s.fontType;
        reference.isFanTi = s.isFanTi;
        reference.rowHeight = s.rowHeight;
        reference.textReaderSize = s.textReaderSize;
        reference.paginateChapter(stored->chapter());
        return reference.rangeArr();
    }

    ns::Range visibleRange() { return pages(visible()->section + 1).rangOfPage(std::size_t(visible()->row)); }

    // The centre of the page's text box on screen, at a fraction of its height.
    ui::Point pagePoint(double fraction)
    {
        const TJPageGeometry g = TJPageGeometry::current();
        return {g.textBoxX + g.textBoxWidth / 2, g.top + g.textBoxHeight * fraction};
    }

    std::shared_ptr<HeldQueue> queue = std::make_shared<HeldQueue>();
    std::shared_ptr<HeldQueue> glyphs = std::make_shared<HeldQueue>();
};

TEST_F(PageControllerPaginationTest, TheFirstPagesShowAtOnceAndTheWholeChapterArrivesFromTheQueue)
{
    openHeld(TJPageController::kDirectionHorizontal);
    EXPECT_EQ(queue->waiting(), 2u);
    ASSERT_TRUE(visible());
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 0}));
    EXPECT_EQ(pages(1).pageCount(), TJPageController::kPagesShownFirst);
    EXPECT_TRUE(pages(1).isFirstPage(0));
    EXPECT_FALSE(pages(1).isLastPage(1));
    EXPECT_EQ(engine().paginateDict().count("2"), 0u) << "a neighbour shows only with all its pages";
    EXPECT_TRUE(driver->findByText(pages(1).stringOfPage(0)));
    const std::string firstPage = pages(1).stringOfPage(0);

    finish();
    EXPECT_EQ(pages(1).rangeArr(), wholePages(1));
    EXPECT_EQ(pages(2).rangeArr(), wholePages(2));
    EXPECT_GT(pages(1).pageCount(), TJPageController::kPagesShownFirst);
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 0}));
    EXPECT_EQ(pages(1).stringOfPage(0), firstPage);
    EXPECT_EQ(engine().tableView()->numberOfRowsInSection(1), int(pages(2).pageCount()));
}

TEST_F(PageControllerPaginationTest, APageTurnWhilePaginationRunsStaysOnTheTextItTurnedTo)
{
    openHeld(TJPageController::kDirectionTap);
    ASSERT_TRUE(driver->tapAt(pagePoint(5.0 / 6)).ok);
    runUntilIdle();
    ASSERT_EQ(*visible(), (ui::IndexPath{0, 1}));
    const ns::Range turnedTo = visibleRange();
    const std::string text = pages(1).stringOfPage(1);
    EXPECT_TRUE(driver->findByText(text));
    // Past the last page known so far: the reader stays where he is.
    ASSERT_TRUE(driver->tapAt(pagePoint(5.0 / 6)).ok);
    runUntilIdle();
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 1}));

    finish();
    EXPECT_EQ(pages(1).rangeArr(), wholePages(1));
    ASSERT_TRUE(visible());
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 1}));
    EXPECT_EQ(visibleRange(), turnedTo);
    EXPECT_TRUE(driver->findByText(text));
    // The rest of the chapter is there now.
    ASSERT_TRUE(driver->tapAt(pagePoint(5.0 / 6)).ok);
    runUntilIdle();
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 2}));
}

TEST_F(PageControllerPaginationTest, ASettingChangeWhilePaginationRunsKeepsTheTextInView)
{
    openHeld(TJPageController::kDirectionHorizontal);
    finish();
    engine().tableView()->scrollToRowAtIndexPath({0, 3}, ui::TableViewScrollPosition::None, false);
    runUntilIdle();
    ASSERT_EQ(*visible(), (ui::IndexPath{0, 3}));
    const std::size_t place = visibleRange().location;

    // A larger font: the page from the place in view shows at once, the rest waits.
    setter->font = 22;
    engine().reloadDataWithCleanOldData(true, false);
    runUntilIdle();
    ASSERT_EQ(queue->waiting(), 2u);
    ASSERT_TRUE(visible());
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 0}));
    EXPECT_EQ(visibleRange().location, place);
    EXPECT_FALSE(pages(1).isFirstPage(0));
    EXPECT_EQ(pages(1).settings().contentFont, 22u);

    // A second change before the first one's pages are made: those are dropped.
    setter->font = 18;
    engine().reloadDataWithCleanOldData(true, false);
    runUntilIdle();
    ASSERT_EQ(queue->waiting(), 4u);
    EXPECT_EQ(visibleRange().location, place);
    queue->release(2);
    runUntilIdle();
    EXPECT_EQ(pages(1).pageCount(), TJPageController::kPagesShownFirst) << "pages for the old font arrived";
    EXPECT_EQ(visibleRange().location, place);

    finish();
    EXPECT_EQ(pages(1).rangeArr(), wholePages(1));
    EXPECT_EQ(pages(1).settings().contentFont, 18u);
    EXPECT_TRUE(visibleRange().contains(place)) << ns::stringFromRange(visibleRange());
    EXPECT_EQ(ns::rangeFromString(storedPage()).location, place) << "the place is the first character seen";
}

// Chapters laid out on the queue, font steps out and back with a launch between them
// (the place saved as on quitting, the user defaults read again from the disk, a new
// engine): each step shows the page that holds the place reached, each launch the
// page left, and the last step the page the steps began on.
TEST_F(PageControllerPaginationTest, FontStepsALaunchApartEndOnThePageTheyBeganOn)
{
    openHeld(TJPageController::kDirectionHorizontal);
    finish();
    engine().tableView()->scrollToRowAtIndexPath({0, 3}, ui::TableViewScrollPosition::None, false);
    runUntilIdle();
    ASSERT_EQ(*visible(), (ui::IndexPath{0, 3}));
    const ns::Range start = visibleRange();
    for (const std::uint64_t size : {17, 18, 19, 18, 17, 16}) {
        SCOPED_TRACE(size);
        setter->font = size;
        engine().reloadDataWithCleanOldData(true, false);
        runUntilIdle();
        finish();
        const ns::Range shown = visibleRange();
        EXPECT_TRUE(shown.contains(start.location)) << start.location << " not on " << ns::stringFromRange(shown);

        engine().saveReadProgress();
        ns::UserDefaults::resetStandard();
        open(TJPageController::kDirectionHorizontal, false);
        runUntilIdle();
        finish();
        EXPECT_EQ(ns::stringFromRange(visibleRange()), ns::stringFromRange(shown)) << "the launch shows the page left";
    }
    EXPECT_EQ(ns::stringFromRange(visibleRange()), ns::stringFromRange(start));
}

TEST_F(PageControllerPaginationTest, AFontChangeShowsThePageReadInItsOwnTaskAndCutsTheNeighboursInTheNext)
{
    openHeld(TJPageController::kDirectionHorizontal);
    finish();
    engine().tableView()->scrollToRowAtIndexPath({0, 3}, ui::TableViewScrollPosition::None, false);
    runUntilIdle();
    const std::size_t place = visibleRange().location;
    // A first step reads the volumes the catalogue walk stored since the book opened.
    setter->font = 20;
    engine().reloadDataWithCleanOldData(true, false);
    runUntilIdle();
    finish();

    // The task of the next change itself: the chapter read's row, its pages from the place
    // and its whole pagination handed on; nothing of its neighbour, and the volumes and
    // the chapter count as they were read before (the database wrote nothing since).
    test::StatementCounter statements;
    const char* const row = "and read_index = ?";
    setter->font = 22;
    engine().reloadDataWithCleanOldData(true, false);
    EXPECT_EQ(statements.count(row), 1) << "the chapter read's row only";
    EXPECT_EQ(statements.count("count(*)"), 0);
    EXPECT_EQ(statements.count("division_index"), 0);
    EXPECT_EQ(queue->waiting(), 1u) << "the chapter read only";
    EXPECT_EQ(engine().paginateDict().count("2"), 0u);
    ASSERT_TRUE(visible());
    EXPECT_EQ(visibleRange().location, place);
    EXPECT_EQ(pages(1).pageCount(), TJPageController::kPagesShownFirst);

    // The next task hands the neighbour on, its text taken from memory as the chapter
    // read's was (a file read would have needed the fake server or the decipherer).
    runUntilIdle();
    EXPECT_EQ(statements.count(row), 2);
    EXPECT_EQ(queue->waiting(), 2u);
    finish();
    EXPECT_EQ(pages(1).rangeArr(), wholePages(1));
    EXPECT_EQ(pages(2).rangeArr(), wholePages(2));
    EXPECT_EQ(pages(2).settings().contentFont, 22u);
    EXPECT_TRUE(visibleRange().contains(place)) << ns::stringFromRange(visibleRange());
}

TEST_F(PageControllerPaginationTest, TheNeighbouringFontSizesAreWarmedOncePerSettingsAndMoveNothing)
{
    openHeld(TJPageController::kDirectionTap);
    EXPECT_EQ(glyphs->waiting(), 0u) << "nothing beside the first frames while the chapter is cut";
    finish();
    EXPECT_EQ(glyphs->waiting(), 1u) << "the page in view, one size up and one down";
    ASSERT_TRUE(driver->tapAt(pagePoint(5.0 / 6)).ok);
    runUntilIdle();
    ASSERT_EQ(*visible(), (ui::IndexPath{0, 1}));
    EXPECT_EQ(glyphs->waiting(), 1u) << "a page turn changes no size";

    setter->font = 22;
    engine().reloadDataWithCleanOldData(true, false);
    runUntilIdle();
    EXPECT_EQ(glyphs->waiting(), 1u);
    finish();
    EXPECT_EQ(glyphs->waiting(), 2u);
    const ns::Range place = visibleRange();
    glyphs->release();
    runUntilIdle();
    EXPECT_EQ(visibleRange(), place);
    EXPECT_EQ(pages(1).settings().contentFont, 22u);

    // Texts and boxes that give nothing to draw are left alone.
    TJPaginateManager::Settings settings = pages(1).settings();
    TJPaginateManager::warmGlyphs(settings, "", 2);
    TJPaginateManager::warmGlyphs(settings, "字", 0);
    TJPaginateManager::warmGlyphs(settings, "字", 1e9);
    settings.textReaderSize = {0, 0};
    TJPaginateManager::warmGlyphs(settings, "字", 2);
}

} // namespace
