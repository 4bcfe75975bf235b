/*
 * Checks the reader settings and per-book reading places that QMCommonManager keeps in the
 * standard user defaults. Values go in through its setters and are read back through its getters,
 * and in places through the raw keys, which pins the stored format. restart() makes later reads
 * come from the file, so it separates setters that save at once from those whose value waits for a
 * later synchronize. Saving a place is also watched through the atomic write hook, to count its
 * writes and see which thread makes them.
 */
#include "core/store/QMCommonManager.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FolvaneTest.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <thread>

namespace {

class QMCommonManagerTest : public test::FolvaneTest {
protected:
    // A new process: the system user defaults are read again from their file.
    static void restart() { ns::UserDefaults::resetStandard(); }
    // Looked up at each call, so code after a restart() works with the reloaded store.
    static ns::UserDefaults& defaults() { return ns::UserDefaults::standard(); }
};

TEST_F(QMCommonManagerTest, ANewInstallReadsTheDefaults)
{
    EXPECT_EQ(QMCommonManager::fontSize(), 16u);
    EXPECT_EQ(QMCommonManager::readRowHeight(), 10);
    EXPECT_EQ(QMCommonManager::barrageSpeed(), 50);
    EXPECT_EQ(QMCommonManager::getReadBackgroundTheme(), 0);
    EXPECT_EQ(QMCommonManager::turnPageStyleForRead(), 0);
    EXPECT_EQ(QMCommonManager::barrageColor(), 0);
    EXPECT_EQ(QMCommonManager::readerFontStyle(), 0u);
    EXPECT_FALSE(QMCommonManager::isBarrageOpen());
    EXPECT_FALSE(QMCommonManager::barrageDirection());
    EXPECT_FALSE(QMCommonManager::readerFontModeForFanTi());
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID("100"), 1u);
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID("100"), std::nullopt);
    EXPECT_FALSE(QMCommonManager::bookIsCached("100"));
    // The replacement values above, such as 16 for the font size, must be worked out on reading.
    // If a getter wrote them back, a key would show up here.
    EXPECT_TRUE(defaults().allKeys().empty()) << "reading stores nothing";
}

TEST_F(QMCommonManagerTest, ReplacementValuesForZeroAndOutOfRangeValues)
{
    // One store and read pair per row. The results are widened to a signed 64-bit number so that
    // signed and unsigned getters fit the same table.
    struct Case {
        const char* what;
        std::function<void()> store;
        std::function<std::int64_t()> read;
        std::int64_t expected;
    };
    // Font size, row height and speed treat 0 as unset and give 16, 10 and 50. A negative theme
    // reads as 0, and chapters 0 and -2 read as 1. Ordinary values come back unchanged. The store
    // is not cleared between rows, so each row relies on its own store step overwriting the value
    // before it.
    const Case cases[] = {
        {"font size 0", [] { QMCommonManager::saveFontSize(0); }, [] { return std::int64_t(QMCommonManager::fontSize()); }, 16},
        {"font size 26", [] { QMCommonManager::saveFontSize(26); }, [] { return std::int64_t(QMCommonManager::fontSize()); }, 26},
        {"theme -3", [] { QMCommonManager::saveCurrentThemeID(-3); }, [] { return QMCommonManager::getReadBackgroundTheme(); }, 0},
        {"theme 4", [] { QMCommonManager::saveCurrentThemeID(4); }, [] { return QMCommonManager::getReadBackgroundTheme(); }, 4},
        {"row height 0", [] { QMCommonManager::setReadRowHeight(0); }, [] { return QMCommonManager::readRowHeight(); }, 10},
        {"row height 20", [] { QMCommonManager::setReadRowHeight(20); }, [] { return QMCommonManager::readRowHeight(); }, 20},
        {"speed 0", [] { QMCommonManager::saveBarrageSpeed(0); }, [] { return QMCommonManager::barrageSpeed(); }, 50},
        {"speed 75", [] { QMCommonManager::saveBarrageSpeed(75); }, [] { return QMCommonManager::barrageSpeed(); }, 75},
        {"chapter 0", [] { QMCommonManager::saveCurrentChapter(0, "7"); }, [] { return std::int64_t(QMCommonManager::getReadedChapterBeforeWithBookID("7")); }, 1},
        {"chapter -2", [] { QMCommonManager::saveCurrentChapter(-2, "7"); }, [] { return std::int64_t(QMCommonManager::getReadedChapterBeforeWithBookID("7")); }, 1},
        {"chapter 35", [] { QMCommonManager::saveCurrentChapter(35, "7"); }, [] { return std::int64_t(QMCommonManager::getReadedChapterBeforeWithBookID("7")); }, 35},
        {"colour 2", [] { QMCommonManager::saveBarrageColor(2); }, [] { return QMCommonManager::barrageColor(); }, 2},
        {"turn style 2", [] { QMCommonManager::setReadTurnPageStyle(2); }, [] { return QMCommonManager::turnPageStyleForRead(); }, 2},
        {"font family 2", [] { QMCommonManager::setReaderFontStyle(2); }, [] { return std::int64_t(QMCommonManager::readerFontStyle()); }, 2},
    };
    for (const auto& c : cases) {
        c.store();
        EXPECT_EQ(c.read(), c.expected) << c.what;
    }

    // A damaged file with a negative unsigned setting reads like 0, not as a huge number.
    defaults().setInteger(-5, QMCommonManager::kFontSize);
    EXPECT_EQ(QMCommonManager::fontSize(), 16u);
    // Set directly in the store, like the font size before it. Converted blindly to unsigned, -1
    // would become the largest value; the font family falls back to 0, whereas the font size falls
    // back to 16.
    defaults().setInteger(-1, QMCommonManager::kReaderFontStyle);
    EXPECT_EQ(QMCommonManager::readerFontStyle(), 0u);
}

TEST_F(QMCommonManagerTest, SettingsUseTheirKeysAndSurviveARestart)
{
    // Every value differs from what a new install reads, so a setting lost in the restart cannot
    // pass by matching its default.
    QMCommonManager::saveFontSize(18);
    QMCommonManager::saveCurrentThemeID(3);
    QMCommonManager::setReadRowHeight(15);
    QMCommonManager::saveBarrageFlag(true);
    QMCommonManager::saveBarrageSpeed(25);
    QMCommonManager::saveBarrageColor(1);
    QMCommonManager::setBarrageLeftOrRight(true);
    QMCommonManager::setReadTurnPageStyle(1);
    QMCommonManager::saveCurrentChapter(12, "100");
    QMCommonManager::saveCurrentPage("{120, 340}", "100");
    restart();

    // The keys are spelled out instead of taken from the class's constants. Renaming a key would
    // leave values already stored by users unread, and these checks make such a change visible.
    EXPECT_EQ(defaults().integerForKey("font_size"), 18);
    EXPECT_EQ(defaults().integerForKey("save_theme"), 3);
    EXPECT_EQ(defaults().integerForKey("read_row_height"), 15);
    EXPECT_TRUE(defaults().boolForKey("barrage_open"));
    EXPECT_EQ(defaults().integerForKey("barrage_speed"), 25);
    EXPECT_EQ(defaults().integerForKey("barrage_backgroundColor"), 1);
    EXPECT_TRUE(defaults().boolForKey("barrage_show_direction"));
    EXPECT_EQ(defaults().integerForKey("turnPageStyle"), 1);
    EXPECT_EQ(defaults().integerForKey("100_open"), 12);
    EXPECT_EQ(defaults().stringForKey("100_save_page"), "{120, 340}");
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID("100"), 12u);
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID("100"), "{120, 340}");
}

TEST_F(QMCommonManagerTest, SettersThatLeaveTheSaveToLaterDoNotSynchronize)
{
    // These three setters change what the getters return at once but do not save, so the restart
    // below brings back false and 0.
    QMCommonManager::setBookCached("100");
    QMCommonManager::setReaderFontStyle(2);
    QMCommonManager::setReaderFontModeToFanTi(true);
    EXPECT_TRUE(QMCommonManager::bookIsCached("100"));
    EXPECT_TRUE(defaults().boolForKey("bookCached_100"));
    EXPECT_EQ(QMCommonManager::readerFontStyle(), 2u);
    EXPECT_TRUE(QMCommonManager::readerFontModeForFanTi());
    restart();
    EXPECT_FALSE(QMCommonManager::bookIsCached("100"));
    EXPECT_EQ(QMCommonManager::readerFontStyle(), 0u);

    // The next synchronizing setter carries them to the file.
    QMCommonManager::setBookCached("100");
    // Saving the font size writes the whole store, not just its own key, so the cached flag set
    // just before reaches the file with it. The flag had to be set again because the restart
    // dropped the first one.
    QMCommonManager::saveFontSize(20);
    restart();
    EXPECT_TRUE(QMCommonManager::bookIsCached("100"));
}

TEST_F(QMCommonManagerTest, PerBookKeysHoldTheWholeBookId)
{
    EXPECT_EQ(QMCommonManager::openKey("12"), "12_open");
    EXPECT_EQ(QMCommonManager::savePageKey("12"), "12_save_page");
    EXPECT_EQ(QMCommonManager::bookCachedKey("12"), "bookCached_12");

    QMCommonManager::saveCurrentChapter(5, "1");
    QMCommonManager::saveCurrentPage("{0, 0}", "1");
    QMCommonManager::setBookCached("1");
    // Ids chosen to collide with "1" under a loose match: "12", "11" and "10" begin with it, "11"
    // and "01" end with it, and "01" equals it as a number.
    for (std::string_view other : {"12", "11", "10", "01"}) {
        EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(other), 1u) << other;
        EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID(other), std::nullopt) << other;
        EXPECT_FALSE(QMCommonManager::bookIsCached(other)) << other;
    }
}

TEST_F(QMCommonManagerTest, DeletingReadInfoRemovesTheBooksThreeKeysOnly)
{
    for (std::string_view book : {"1", "12"}) {
        QMCommonManager::saveCurrentChapter(9, book);
        QMCommonManager::saveCurrentPage("{10, 20}", book);
        QMCommonManager::setBookCached(book);
    }
    QMCommonManager::saveFontSize(20);

    // Only the keys of book 1 may go. "12_open" begins with the same digit as "1_open", so book 12
    // shows that the whole id is matched, and the font size shows that shared settings stay.
    QMCommonManager::deleteReadInfoWith("1");
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID("1"), 1u);
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID("1"), std::nullopt);
    EXPECT_FALSE(QMCommonManager::bookIsCached("1"));
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID("12"), 9u);
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID("12"), "{10, 20}");
    EXPECT_TRUE(QMCommonManager::bookIsCached("12"));
    EXPECT_EQ(QMCommonManager::fontSize(), 20u);
}

TEST_F(QMCommonManagerTest, ThePlaceIsSavedInOneWriteAndSurvivesARestart)
{
    // No hook is set while the first place is stored, so the write counted later replaces an
    // existing place and the first one is not counted.
    ns::setAtomicWriteHook(nullptr);
    QMCommonManager::saveCurrentPlace(3, "{1200, 480}", 1300, "100");
    // The first place's write, beside the caller too, ends before the writes are counted.
    restart();
    // Atomic because the hook runs on the writing thread while the test reads these on its own.
    std::atomic<size_t> writes = 0;
    std::atomic<bool> onTheCallersThread = false;
    const auto caller = std::this_thread::get_id();
    // The hook is called for several steps of a write, and only the rename is counted, so one
    // finished write adds one. It captures locals by reference and must therefore be removed
    // before the test returns.
    ns::setAtomicWriteHook([&](ns::AtomicWriteStep step, const std::filesystem::path&) {
        if (step == ns::AtomicWriteStep::Renamed) ++writes;
        if (std::this_thread::get_id() == caller) onTheCallersThread = true;
    });
    QMCommonManager::saveCurrentPlace(4, "{0, 500}", 260, "100");
    // The write runs beside the caller (a page turn, a font step on the main thread
    // never waits on the disk's flush); a reload of the defaults waits for it.
    EXPECT_FALSE(onTheCallersThread) << "the caller waited on the disk";
    // This has to come before the count is read: it waits for the pending write, without which the
    // count could still be 0.
    restart();
    ns::setAtomicWriteHook(nullptr);
    // Asked again because the first check came right after the save. This one also takes in steps
    // that ran later, including those during restart().
    EXPECT_FALSE(onTheCallersThread) << "the caller waited on the disk";
    EXPECT_EQ(writes, 1u);
    restart();
    // Chapter, page and place all come back after a single write, so a stop between writes cannot
    // leave a new chapter beside an old page.
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID("100"), 4u);
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID("100"), "{0, 500}");
    EXPECT_EQ(QMCommonManager::getReadedPlaceWithBookID("100"), 260u);
}

// The place reached counts only beside the chapter and page it was saved with, and on
// that page; anything else reads the stored page's start, as a store without it does.
TEST_F(QMCommonManagerTest, ThePlaceReachedCountsOnlyBesideItsOwnChapterAndPage)
{
    using json = nlohmann::json;
    // A page is a start and a length, so {300, 160} covers 300 to 459. The place 349 lies on it,
    // while 460 is the first position past its end.
    struct Case {
        const char* what;
        std::function<void()> change; // after the place {349} was saved on chapter 2, page {300, 160}
        std::uint64_t expected;
    };
    // The place survives only while both chapter and page still match. Storing page {460, 160}
    // gives its start, 460. Storing chapter 3 leaves the page as it was, so the answer is 300.
    // Without a page it is 0. The later rows spoil the saved place itself, by range, type or a
    // missing chapter, and each falls back to 300.
    const Case cases[] = {
        {"as saved", [] {}, 349},
        {"through a restart", [] { restart(); }, 349},
        {"the page stored again by a reader that keeps only ranges", [] { QMCommonManager::saveCurrentPage("{300, 160}", "5"); }, 349},
        {"another page stored", [] { QMCommonManager::saveCurrentPage("{460, 160}", "5"); }, 460},
        {"another chapter stored", [] { QMCommonManager::saveCurrentChapter(3, "5"); }, 300},
        {"a chapter's first page stored", [] { QMCommonManager::saveCurrentPlace(4, "{0, 0}", 0, "5"); }, 0},
        {"the page removed", [] { QMCommonManager::saveCurrentPage(std::nullopt, "5"); }, 0},
        {"the read info deleted", [] { QMCommonManager::deleteReadInfoWith("5"); }, 0},
        {"a store from before the place was kept", [] { defaults().removeObjectForKey("5_read_place"); }, 300},
        {"a place off its page", [] { defaults().setObject(json{{"chapter", 2}, {"page", "{300, 160}"}, {"location", 460}}, "5_read_place"); }, 300},
        {"a negative place", [] { defaults().setObject(json{{"chapter", 2}, {"page", "{300, 160}"}, {"location", -1}}, "5_read_place"); }, 300},
        {"a place as text", [] { defaults().setObject(json{{"chapter", 2}, {"page", "{300, 160}"}, {"location", "349"}}, "5_read_place"); }, 300},
        {"no chapter with it", [] { defaults().setObject(json{{"page", "{300, 160}"}, {"location", 349}}, "5_read_place"); }, 300},
        {"a place that is no dictionary", [] { defaults().setString("349", "5_read_place"); }, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left behind, for example a changed page or a malformed
        // place, so each row starts from the same saved place.
        defaults().removeAllObjects();
        QMCommonManager::saveCurrentPlace(2, "{300, 160}", 349, "5");
        (void)defaults().synchronize();
        // Runs after the store was synchronized, so the restart row reads the place back from the
        // file.
        c.change();
        EXPECT_EQ(QMCommonManager::getReadedPlaceWithBookID("5"), c.expected);
    }
    // The page range keeps its own form beside the place.
    defaults().removeAllObjects();
    QMCommonManager::saveCurrentPlace(2, "{300, 160}", 349, "5");
    // saveCurrentPlace() also fills the two keys that saveCurrentPage() and saveCurrentChapter()
    // use, so code that knows only those still finds the chapter and page.
    EXPECT_EQ(defaults().stringForKey("5_save_page"), "{300, 160}");
    EXPECT_EQ(defaults().integerForKey("5_open"), 2);
}

TEST_F(QMCommonManagerTest, SavingNoRangeRemovesTheKey)
{
    // The first page's range is a real stored value and must stay distinct from having no page at
    // all, which reads as nullopt.
    QMCommonManager::saveCurrentPage(std::string(QMCommonManager::kFirstPageRange), "3");
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID("3"), "{0, 0}");
    QMCommonManager::saveCurrentPage(std::nullopt, "3");
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID("3"), std::nullopt);
    restart();
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID("3"), std::nullopt);
    // Looks at the raw key after the restart, which shows that the removal reached the file and
    // that no empty value was left in its place.
    EXPECT_FALSE(defaults().objectForKey("3_save_page").has_value());
}

} // namespace
