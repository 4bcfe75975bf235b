// The earlier reading screen's settings and menus: the five themes on the page, a
// larger font or spacing on the same text, bookmarks added and removed, the catalogue
// and its jumps, and the more menu with its actions.
#include "community/QMCommentDetailViewController.h"
#include "core/dal/QMBookMarkDAL.h"
#include "core/model/QMBookMark.h"
#include "frame/kit/DefaultColor.h"
#include "legacy_reader/QMBookSource.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/UserDefaults.h"
#include "reader/comments/QMCorrectViewController.h"
#include "reader/menus/QMBottomView.h"
#include "reader/menus/QMSetterManager.h"
#include "tests/legacy_reader/ScrollViewFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace legacytest;

// Tests drive the screen through its setterManager... methods directly, passing the screen's own
// manager, so no settings panel has to be opened first. The screen opens at the place held in the
// store, which is why stored values are written before the push.
class ScrollViewSettingsTest : public ScrollViewTest {
protected:
    // The catalogue and the current chapter have to be stored before push, because the pushed
    // screen opens the stored chapter and waitForPage then waits for that same number.
    void openAt(int chapter, const std::string& originate = "0")
    {
        storeCatalogue(kChapters);
        QMCommonManager::saveCurrentChapter(chapter, kBookId);
        auto b = book(true);
        // The value decides the length of the more menu: "0" gives four items, "1" gives seven.
        b->originate = originate;
        push(b);
        ASSERT_TRUE(waitForPage(static_cast<std::uint64_t>(chapter)));
        pass(1);
    }
    // Needs a live screen. Ask for it anew after a relaunch, since the manager belongs to the
    // screen that was dropped.
    QMSetterManager& manager() { return *screen->setterManager(); }
    // The page shown after a layout change holds (most of) the text shown before.
    static bool overlaps(ns::Range a, ns::Range b) { return a.location < b.max() && b.location < a.max(); }
};

struct ThemeCase {
    std::int64_t theme;
    ui::Color page;
    ui::Color word;
};

TEST_F(ScrollViewSettingsTest, EachThemeColoursThePageAndANumberAbove4ChangesNothing)
{
    const auto rgb255 = [](int r, int g, int b) { return DefaultColor::rgb255(r, g, b); };
    // Theme 0 stands last, so white and black have to replace the colours of theme 4 and cannot
    // pass just by being there from the start.
    const ThemeCase cases[] = {
        {1, rgb255(251, 240, 217), rgb255(95, 75, 50)},  {2, rgb255(44, 44, 44), rgb255(148, 148, 148)},
        {3, rgb255(211, 228, 211), rgb255(69, 81, 70)},  {4, rgb255(253, 223, 231), rgb255(93, 26, 46)},
        {0, ui::Color::white(), ui::Color::black()},
    };
    openAt(1);
    const std::string text = page()->text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        screen->setterManagerSetReadViewBackgroundColor(manager(), c.theme);
        advance(1);
        EXPECT_EQ(screen->readerSetter()->themeColor, c.page);
        EXPECT_EQ(screen->readerSetter()->wordColor, c.word);
        // A new theme may redraw the page but must not move the reader to another one.
        EXPECT_EQ(page()->text(), text) << "the same page shown again";
        // The setter only holds the colour asked for; the captured window shows that it was really
        // painted.
        auto shot = test::PixelProbe::ofWindow(*window);
        EXPECT_TRUE(test::PixelProbe::near(shot.colorAt({360, 640}), c.page))
            << test::PixelProbe::describe(shot.colorAt({360, 640}));
    }
    // Theme 2 gives the numbers out of range a known state to leave alone. A fall back to theme 0
    // would turn the page white and fail the check on 44, 44, 44.
    screen->setterManagerSetReadViewBackgroundColor(manager(), 2);
    for (std::int64_t beyond : {5, -1}) {
        screen->setterManagerSetReadViewBackgroundColor(manager(), beyond);
        EXPECT_EQ(screen->readerSetter()->themeColor, rgb255(44, 44, 44));
        EXPECT_EQ(screen->readerSetter()->lineColor, rgb255(65, 65, 65));
    }
}

TEST_F(ScrollViewSettingsTest, TheStoredThemeColoursTheFirstPage)
{
    // No setter is called in this test, so the colours can only come from the stored number, which
    // must be there before the screen is pushed.
    QMCommonManager::saveCurrentThemeID(3);
    openAt(1);
    EXPECT_EQ(screen->readerSetter()->themeColor, DefaultColor::rgb255(211, 228, 211));
    EXPECT_EQ(screen->readerSetter()->titleColor, DefaultColor::rgb255(145, 159, 145));
}

TEST_F(ScrollViewSettingsTest, AnotherFontSizeOrSpacingKeepsTheTextOfThePageShown)
{
    openAt(1);
    // Pages count from 0, so this is the third one. Starting away from the front makes a change
    // that throws the reader back to the chapter's start visible.
    screen->showPage(2);
    const ns::Range before = page()->textRange;
    const std::size_t pagesBefore = screen->paginaterManager()->pageCount();

    screen->setterManagerSetReadViewFontSize(manager(), 24);
    EXPECT_EQ(screen->readerSetter()->font, 24u);
    EXPECT_EQ(screen->paginaterManager()->contentFont, 24u);
    // Larger letters leave less text on a page, so the count must grow; this shows that the
    // chapter was paginated again and the size not merely noted.
    EXPECT_GT(screen->paginaterManager()->pageCount(), pagesBefore);
    // Ranges are places within one chapter, so comparing them means something only while the
    // chapter is the same.
    ASSERT_EQ(page()->current_index, 1u);
    EXPECT_TRUE(overlaps(page()->textRange, before)) << ns::stringFromRange(page()->textRange);

    // The spacing change is measured against the page the font change left, not against the first
    // page, because overlap is promised for one step at a time.
    const ns::Range larger = page()->textRange;
    screen->setterManagerSetReadTextRowHeight(manager(), 30);
    EXPECT_EQ(screen->readerSetter()->rowHeight, 30);
    EXPECT_EQ(screen->paginaterManager()->rowHeight, 30);
    EXPECT_TRUE(overlaps(page()->textRange, larger)) << ns::stringFromRange(page()->textRange);
}

// The reader's place across layout changes made a launch apart: each change shows the
// page that holds the place he reached (no text he has not read skipped), and changes
// out and back end on the page they began on, however many there are.
TEST_F(ScrollViewSettingsTest, LayoutStepsALaunchApartEndOnThePageTheyBeganOn)
{
    // Leaving stores the place (the book is on the shelf); the next launch reads the
    // user defaults as the disk holds them and opens the book where it was left.
    const auto quit = [&] {
        screen->leftBtnClicked();
        pass(1);
        // Dropping the screen makes the next push build a new one, which can know the place only
        // from what was stored.
        screen.reset();
    };
    const auto launch = [&] {
        ns::UserDefaults::resetStandard();
        push(book(true));
        ASSERT_TRUE(waitForPage(2));
        pass(1);
    };
    const auto relaunch = [&] {
        quit();
        launch();
    };
    using Step = std::pair<std::string, std::function<void()>>;
    // A step both saves the size and applies it. Without the save the next launch would paginate
    // at the old size; without the call the open screen would not change. The size is captured by
    // value because the step runs long after font has returned.
    const auto font = [&](std::int64_t size) {
        return Step{"font " + std::to_string(size), [&, size] {
                        QMCommonManager::saveFontSize(static_cast<std::uint64_t>(size));
                        screen->setterManagerSetReadViewFontSize(manager(), size);
                    }};
    };
    const auto spacing = [&](std::int64_t height) {
        return Step{"spacing " + std::to_string(height), [&, height] {
                        QMCommonManager::setReadRowHeight(height);
                        screen->setterManagerSetReadTextRowHeight(manager(), height);
                    }};
    };
    // The theme is never set back within its case: colours do not move page breaks, so the closing
    // comparison still holds.
    const Step night{"night theme", [&] {
                         QMCommonManager::saveCurrentThemeID(2);
                         screen->setterManagerSetReadViewBackgroundColor(manager(), 2);
                     }};
    const Step comments{"bullet comments on", [&] { screen->openBarrageView(); }};
    const Step noComments{"bullet comments off", [&] { screen->closeDanmu(); }};
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    // The last check of a case expects the very first page, so the steps must end on the layout
    // the screen opened with: font 16, spacing 10 and no bullet comments. A new case has to come
    // back to the same values.
    const std::vector<Case> cases = {
        {"five steps up and five down", {font(17), font(18), font(19), font(20), font(21),
                                         font(20), font(19), font(18), font(17), font(16)}},
        {"spacing out and back", {spacing(20), spacing(15), spacing(10)}},
        {"a theme and a smaller box between font steps", {night, font(18), comments, font(16), noComments}},
    };

    storeCatalogue(kChapters);
    QMCommonManager::saveCurrentChapter(2, kBookId);
    push(book(true));
    ASSERT_TRUE(waitForPage(2));
    screen->showPage(2);
    const ns::Range start = page()->textRange;
    // A start of 0 lies on the first page at whatever size, so the test would pass even if the
    // place were lost.
    ASSERT_GT(start.location, 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: leaving stores a place, so the old screen has to go before the record
        // is deleted and the start page written. Done the other way round, the place left by the
        // last case would overwrite the start.
        quit();
        QMCommonManager::deleteReadInfoWith(kBookId);
        QMCommonManager::saveCurrentChapter(2, kBookId);
        QMCommonManager::saveCurrentPage(ns::stringFromRange(start), kBookId);
        launch();
        // An ASSERT that fails inside the launch lambda leaves only the lambda, so the test has to
        // look for the failure itself before it touches the page.
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(ns::stringFromRange(page()->textRange), ns::stringFromRange(start));
        for (const auto& [name, act] : c.steps) {
            SCOPED_TRACE(name);
            act();
            pass(1);
            ASSERT_EQ(page()->current_index, 2u);
            const ns::Range changed = page()->textRange;
            // The check is against the first start, not the page before. If each step took the
            // place anew from its page's first character, a start of 500 shown on {450, 300} would
            // become 450, and later steps could slip back further.
            EXPECT_TRUE(changed.contains(start.location))
                << start.location << " not on " << ns::stringFromRange(changed);
            relaunch();
            if (::testing::Test::HasFatalFailure()) return;
            // Nothing in the layout changes between leaving and launching, so here the range must
            // be equal and not merely hold the place.
            EXPECT_EQ(ns::stringFromRange(page()->textRange), ns::stringFromRange(changed))
                << "the launch shows the page left";
        }
        EXPECT_EQ(ns::stringFromRange(page()->textRange), ns::stringFromRange(start));
    }

    // A page turned moves the place: a change shows the page that holds the start of
    // the page turned to.
    font(19).second();
    turn(true);
    turn(true);
    const ns::Range turned = page()->textRange;
    // The turned page must begin outside the start page, or the last check could pass with the old
    // place still in use.
    ASSERT_FALSE(start.contains(turned.location));
    relaunch();
    // Font 16 is the opening size, so a place that had not moved would bring back the start page,
    // which was just shown not to hold the turned one.
    font(16).second();
    EXPECT_TRUE(page()->textRange.contains(turned.location)) << ns::stringFromRange(page()->textRange);
}

TEST_F(ScrollViewSettingsTest, ALayoutChangeWhileThePaginatorHoldsTheNextChapterStaysInTheShownOne)
{
    openAt(1);
    // Pages count from 0, so the last one is pageCount() - 1.
    screen->showPage(screen->paginaterManager()->pageCount() - 1);
    const std::string text = page()->text();
    // The page after the last one is supplied from chapter 2.
    ASSERT_TRUE(screen->viewControllerAfterViewController(*screen->pageViewController(), page()));
    // Asking for the following page loads chapter 2 into the paginator while chapter 1 is still on
    // the screen. The font change below must go by the page shown, not by the chapter the
    // paginator happens to hold.
    ASSERT_EQ(screen->paginaterManager()->chapter->chapter_index, 2);

    screen->setterManagerSetReadViewFontSize(manager(), 20);
    ASSERT_EQ(page()->current_index, 1u);
    EXPECT_EQ(screen->paginaterManager()->chapter->chapter_index, 1);
    // Only the tail is looked for, since at a larger size the old page may no longer fit on one.
    // The 30 are bytes, ten characters of Chinese text in UTF-8, and the old page must have at
    // least that many or substr throws.
    EXPECT_NE(page()->text().find(text.substr(text.size() - 30)), std::string::npos) << page()->text();
}

TEST_F(ScrollViewSettingsTest, BookmarksAreAddedAndRemovedForThePageShown)
{
    openAt(1);
    screen->showPage(1);
    const std::string range = ns::stringFromRange(page()->textRange);
    screen->setterManagerSaveBookmark(manager(), true);
    auto marks = QMBookMarkDAL::getMarkWith(kBookId, "1", "0");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(QMSafeString(marks[0]->offset_range), range);
    EXPECT_EQ(QMSafeString(marks[0]->chapter_title), chapterTitle(1));
    // The bookmark keeps the page's text up to its first line break. Without a break find gives
    // npos, and substr then takes the whole page.
    EXPECT_EQ(QMSafeString(marks[0]->mark_content), page()->text().substr(0, page()->text().find('\n')));
    // The time is kept in whole seconds, rounded to the nearest: 1700.6 is stored as "1701".
    EXPECT_EQ(QMSafeString(marks[0]->mark_time), std::to_string(std::llround(ns::now())));
    EXPECT_EQ(QMSafeString(marks[0]->barrage_open), "0");

    // Removing on another page (a range no bookmark has) leaves the store as it is.
    screen->showPage(2);
    screen->setterManagerSaveBookmark(manager(), false);
    EXPECT_EQ(QMBookMarkDAL::getMarkWith(kBookId, "1", "0").size(), 1u);
    screen->showPage(1);
    // Back on the page of the bookmark the range is the stored one again, so this time the removal
    // finds it.
    screen->setterManagerSaveBookmark(manager(), false);
    EXPECT_TRUE(QMBookMarkDAL::getMarkWith(kBookId, "1", "0").empty());
}

TEST_F(ScrollViewSettingsTest, TheCatalogueIsPushedWithTheBookAndItsJumpsOpenTheChapter)
{
    openAt(1);
    screen->setterManagerShowCatalogueWith(manager(), manager().bottomView());
    std::shared_ptr<QMCatalogueViewController> catalogue;
    // The catalogue may reach the top of the stack only after a while, so the cast is tried again
    // until it succeeds.
    ASSERT_TRUE(waitFor([&] {
        catalogue = std::dynamic_pointer_cast<QMCatalogueViewController>(navigation->topViewController());
        return catalogue != nullptr;
    }, 2));
    EXPECT_EQ(catalogue->book(), screen->book());
    // The cast brings both pointers to the same base type before they are compared; the base part
    // of an object need not lie at the object's own address.
    EXPECT_EQ(catalogue->delegate().get(), static_cast<CatalogueDelegate*>(manager().bottomView().get()));
    EXPECT_FALSE(catalogue->isInReader());
    navigation->popViewController(ui::Animated::No);
    advance(1);

    screen->setterManagerClickCatalogue(manager(), 2);
    ASSERT_TRUE(waitForPage(2));
    EXPECT_EQ(page()->currentPage, 0u);

    // A bookmark jump opens the page of its range.
    screen->showPage(2);
    const ns::Range third = page()->textRange;
    // Going to chapter 1 first means the bookmark jump has to change the chapter as well as find
    // the page.
    screen->setterManagerClickCatalogue(manager(), 1);
    ASSERT_TRUE(waitForPage(1));
    screen->setterManagerClickBookmark(manager(), 2, ns::stringFromRange(third));
    ASSERT_TRUE(waitForPage(2));
    EXPECT_EQ(page()->currentPage, 2u);
    // The jump also stores its chapter as the current one, so the book would next be opened there.
    EXPECT_EQ(QMBookSource::getCurrentChapterIndexWithBookID(kBookId), 2u);
}

TEST_F(ScrollViewSettingsTest, TheMoreMenuHasFourOrSevenItemsAndASecondTapClosesIt)
{
    struct MenuCase {
        std::string originate;
        std::size_t items;
        double height;
    };
    for (const auto& c : {MenuCase{"0", 4, 170}, MenuCase{"1", 7, 290}}) {
        SCOPED_TRACE(c.originate);
        openAt(1, c.originate);
        screen->setterManagerClickedBtnShowMore(manager());
        const auto menu = screen->moreView();
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->isAppear());
        EXPECT_EQ(menu->dateArray.size(), c.items);
        // With x = 375 - 140 = 235 and a width of 130 the menu ends at 365, ten points short of
        // 375. The heights fit 40 for an item plus 10: 4 * 40 + 10 = 170 and 7 * 40 + 10 = 290.
        EXPECT_EQ(menu->frame(), ui::Rect(375 - 140, 67, 130, c.height));
        EXPECT_EQ(QMScrollViewController::moreMenuTitles(c.originate == "1").size(), c.items);
        // The same call opens and closes the menu. The pointer taken above is kept, so the check
        // is on the menu that was open.
        screen->setterManagerClickedBtnShowMore(manager());
        advance(1);
        EXPECT_FALSE(menu->isAppear());
        // The next round pushes a screen with another originate, so this one is taken off the
        // stack and released first.
        navigation->popToRootViewController(ui::Animated::No);
        screen.reset();
        advance(1);
    }
}

TEST_F(ScrollViewSettingsTest, EachMoreMenuActionOpensItsSheetOrScreen)
{
    openAt(1, "1");
    // A tap on a shown item: the menu closes and the recommendation-ticket sheet opens.
    screen->setterManagerClickedBtnShowMore(manager());
    advance(1);
    ASSERT_TRUE(driver->tap("投推荐票").ok) << ::testing::PrintToString(driver->visibleTexts());
    advance(1);
    EXPECT_FALSE(screen->moreView()->isAppear());
    EXPECT_FALSE(QMOperateView::shareInstance()->isHide());
    EXPECT_EQ(QMOperateView::shareInstance()->type(), QMOperateView::kTypeRecommend);
    // The sheet is one shared object. It has to be hidden before the next action, or that action
    // would seem to have opened it.
    QMOperateView::shareInstance()->hide();
    advance(1);

    const std::pair<unsigned, std::uint64_t> sheets[] = {
        {3, QMOperateView::kTypeRecommend}, {4, QMOperateView::kTypeMonthVote},
        {5, QMOperateView::kTypeSubscribe}, {6, QMOperateView::kTypeAward}};
    for (const auto& [code, type] : sheets) {
        SCOPED_TRACE(code);
        // The menu is opened again for each code, so that its closing by the selection can be
        // checked.
        screen->setterManagerClickedBtnShowMore(manager());
        screen->didSelectIndexType(code);
        advance(1);
        EXPECT_FALSE(screen->moreView()->isAppear());
        auto sheet = QMOperateView::shareInstance();
        EXPECT_FALSE(sheet->isHide());
        EXPECT_EQ(sheet->type(), type);
        sheet->hide();
        advance(1);
    }

    screen->didSelectIndexType(0);
    advance(1);
    auto area = std::dynamic_pointer_cast<QMCommentDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(area);
    EXPECT_EQ(area->book_id(), kBookId);
    navigation->popViewController(ui::Animated::No);
    advance(1);

    screen->didSelectIndexType(7);
    advance(1);
    auto report = std::dynamic_pointer_cast<QMCorrectViewController>(navigation->topViewController());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->chapterInfo(), "旧书 " + chapterTitle(1));
    navigation->popViewController(ui::Animated::No);
    advance(1);

    // Background caching of the whole book (on the shelf: at once).
    screen->didSelectIndexType(2);
    EXPECT_TRUE(screen->isCaching());
    ASSERT_TRUE(waitFor([&] { return !screen->isCaching(); }, 30));

    // An unknown code does nothing.
    screen->didSelectIndexType(1);
    advance(1);
    EXPECT_EQ(navigation->topViewController(), screen);
}

} // namespace
