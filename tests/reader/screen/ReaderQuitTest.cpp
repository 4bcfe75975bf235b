// Quitting the app while reading keeps the place: the reading screen stores the page
// in view on the app-exit notification, as leaving stores it, and the next start
// opens that page. What is stored is always the range of the page shown, also after
// the pages were laid out anew.
#include "core/store/QMCommonManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/reader/screen/ReaderScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace readertest;

class ReaderQuitTest : public ReaderScreenTest {
protected:
    struct Place {
        std::int64_t chapter = 0;
        std::int64_t page = 0;
        ns::Range range;
    };

    Place shown() const
    {
        auto engine = reader->pageController();
        auto path = engine->visiablePath();
        if (!path) return {};
        return {path->section + 1, path->row, engine->paginageManager()->rangOfPage(std::size_t(path->row))};
    }

    void open(int swipes)
    {
        reader = push(shelfBook());
        ASSERT_TRUE(waitForPages(reader)) << ::testing::PrintToString(driver->visibleTexts());
        // The next chapter is fetched ahead and stores the page in view as it arrives:
        // it arrives before any page is turned, so that only the turns are measured.
        ASSERT_TRUE(passTimeUntil([&] {
            const auto& table = reader->pageController()->tableView();
            return table->numberOfSections() > 1 && table->numberOfRowsInSection(1) > 0;
        }));
        driver->wait(1);
        for (int i = 0; i < swipes; ++i) {
            ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left));
            driver->wait(1);
        }
    }

    std::shared_ptr<TJReaderController> reader;
};

TEST_F(ReaderQuitTest, TheAppEndingWhileReadingStoresThePageAndTheNextStartOpensIt)
{
    open(3);
    const Place before = shown();
    ASSERT_EQ(before.chapter, 1);
    ASSERT_EQ(before.page, 3);
    EXPECT_NE(QMCommonManager::getReadedPageBeforeWithBookID(kBookId).value_or(""), ns::stringFromRange(before.range))
        << "turning pages alone stores nothing";

    // The app ends with the screen still up: no leaving, only the app's last word.
    ns::NotificationCenter::defaultCenter().post("app_will_exit");
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBookId), 1u);
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID(kBookId).value_or(""), ns::stringFromRange(before.range));

    // The next start: the user defaults as the disk holds them, a new window, the book
    // opened again.
    ns::UserDefaults::resetStandard();
    reader.reset();
    navigation = ui::NavigationController::create(std::make_shared<SubBaseViewController>());
    window->setRootViewController(navigation);
    open(0);
    ASSERT_TRUE(driver->waitUntil([&] { return shown().page == before.page; }, 10));
    EXPECT_EQ(shown().chapter, 1);
    EXPECT_EQ(shown().range, before.range);
}

TEST_F(ReaderQuitTest, TheStoredRangeIsThePageShownAfterLayoutChangesThatKeepThePlace)
{
    open(3);
    const std::size_t anchor = shown().range.location;
    ASSERT_GT(anchor, 0u);
    // Font sizes whose pages start before the place the reader was at: the page shown
    // holds that place change after change, and the place stored on ending is the
    // range of the page shown, never a range of an earlier layout.
    for (const std::int64_t size : {21, 23, 19}) {
        SCOPED_TRACE(size);
        QMCommonManager::saveFontSize(size);
        reader->setterManagerSetReadViewFontSize(*reader->setterManager(), size);
        driver->wait(1);
        const Place now = shown();
        ASSERT_EQ(now.chapter, 1);
        EXPECT_TRUE(now.range.contains(anchor)) << anchor << " not on " << ns::stringFromRange(now.range);
        ns::NotificationCenter::defaultCenter().post("app_will_exit");
        EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID(kBookId).value_or(""), ns::stringFromRange(now.range));
    }

    // A place written from elsewhere that lies inside the page shown but is no page of
    // this layout: saving stores the page shown.
    const Place before = shown();
    const ns::Range older{before.range.location + 5, before.range.length / 2};
    QMCommonManager::saveCurrentPage(ns::stringFromRange(older), kBookId);
    reader->pageController()->saveReadProgress();
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID(kBookId).value_or(""), ns::stringFromRange(before.range));
}

} // namespace
