// The tap menu's choices carried out by the reading screen, driven as a reader would:
// display settings (font size, spacing, themes, page-turn modes, typefaces with and
// without traditional glyphs) stored, applied and keeping the reader at the text he
// was reading; brightness; bookmarks added and removed; the catalogue from the menu
// and jumps to a chapter and a bookmark.
#include "tests/reader/screen/ReaderScreenFixture.h"

#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJChapterFile.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/SubBaseViewController.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Switch.h"
#include "reader/engine/TJReaderSetter.h"
#include "reader/menus/QMSetterManager.h"
#include "reader/menus/QMSlider.h"
#include "reader/menus/QMTopView.h"
#include "reader/menus/TJReaderTopBar.h"
#include "tests/support/StatementCounter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace readertest {
namespace {

struct Place {
    std::int64_t chapter = 0;
    ns::Range range;
};

class ReaderMenuActionsTest : public ReaderScreenTest {
protected:
    // The chapter and text range of the page shown.
    Place shown()
    {
        auto engine = reader->pageController();
        auto path = engine->visiablePath();
        if (!path) return {};
        return {path->section + 1, engine->paginageManager()->rangOfPage(std::size_t(path->row))};
    }

    void open(int swipes)
    {
        reader = push(shelfBook());
        ASSERT_TRUE(waitForPages(reader)) << ::testing::PrintToString(driver->visibleTexts());
        driver->wait(1);
        for (int i = 0; i < swipes; ++i) {
            ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left));
            driver->wait(1);
        }
    }

    void tapName(const std::string& name)
    {
        const auto result = driver->tapName(name);
        ASSERT_TRUE(result.ok) << result.message << ::testing::PrintToString(driver->visibleTexts());
        driver->wait(0.5);
    }
    void tapText(const std::string& text)
    {
        const auto result = driver->tap(text);
        ASSERT_TRUE(result.ok) << result.message << ::testing::PrintToString(driver->visibleTexts());
        driver->wait(0.5);
    }

    void openMenu()
    {
        reader->hideAllOperationViews();
        driver->wait(0.5);
        ASSERT_TRUE(driver->tapAt({187, 330}));
        driver->wait(0.5);
        ASSERT_FALSE(reader->setterManager()->topIsHide());
    }
    void openDisplayPanel()
    {
        openMenu();
        tapName("Read_Setting");
    }
    // A chooser from the display panel: the entry showing `entry`, the rows tapped, back.
    void choose(const std::string& entry, const std::vector<std::string>& rows, bool flipFanTi = false)
    {
        openDisplayPanel();
        tapText(entry);
        for (const auto& row : rows) tapText(row);
        if (flipFanTi) {
            ASSERT_TRUE(driver->tapView(driver->findByClass<ui::Switch>()).ok);
            driver->wait(0.3);
        }
        tapName(SubBaseViewController::kBackImageName);
        driver->wait(0.5);
        ASSERT_EQ(navigation->topViewController(), reader);
    }

    bool hasTapRecognizer() const
    {
        const auto& recognizers = reader->view()->gestureRecognizers();
        return reader->tapGR() && std::find(recognizers.begin(), recognizers.end(),
                                            std::static_pointer_cast<ui::GestureRecognizer>(reader->tapGR()))
                                      != recognizers.end();
    }

    static bool sent(const std::string& name, const kits::Analytics::Attributes& attributes)
    {
        for (const auto& event : kits::Analytics::recordedEvents())
            if (event.name == name && event.attributes == attributes) return true;
        return false;
    }

    // The app quits while reading (the place stored as on quitting) and starts again on
    // the same data: the user defaults as the disk holds them, a new window stack, the
    // book opened where it was left.
    void quit()
    {
        ns::NotificationCenter::defaultCenter().post("app_will_exit");
        navigation->popViewController(ui::Animated::No);
        driver->wait(0.5);
        reader.reset();
    }
    void launch()
    {
        ns::UserDefaults::resetStandard();
        navigation = ui::NavigationController::create(std::make_shared<SubBaseViewController>());
        window->setRootViewController(navigation);
        open(0);
    }
    void relaunch()
    {
        quit();
        launch();
    }

    std::shared_ptr<TJReaderController> reader;
};

TEST_F(ReaderMenuActionsTest, EveryDisplayChangeIsStoredAppliedAndKeepsTheTextInView)
{
    open(3);
    ASSERT_EQ(shown().chapter, 1);
    ASSERT_EQ(reader->pageController()->currentReadPage(), 3);
    const auto originalTap = reader->tapGR();

    struct Case {
        std::string name;
        std::function<void()> act;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"larger font",
         [&] { openDisplayPanel(); tapText("A+"); tapText("A+"); },
         [&] {
             EXPECT_EQ(QMCommonManager::fontSize(), 18u);
             EXPECT_EQ(reader->readerSetter()->font, 18u);
             EXPECT_TRUE(sent("page_menu_reader", {{"fontsize", "18"}}));
         }},
        {"smaller font",
         [&] { openDisplayPanel(); for (int i = 0; i < 4; ++i) tapText("A-"); },
         [&] { EXPECT_EQ(reader->readerSetter()->font, QMCommonManager::fontSize()); EXPECT_EQ(QMCommonManager::fontSize(), 14u); }},
        {"wide spacing",
         [&] { openDisplayPanel(); tapName("行距大"); },
         [&] {
             EXPECT_EQ(QMCommonManager::readRowHeight(), 20);
             EXPECT_EQ(reader->readerSetter()->rowHeight, 20);
             EXPECT_TRUE(sent("page_menu_reader", {{"lineheight", "20"}}));
         }},
        {"middle spacing",
         [&] { openDisplayPanel(); tapName("行距中"); },
         [&] { EXPECT_EQ(reader->readerSetter()->rowHeight, 15); }},
        {"narrow spacing",
         [&] { openDisplayPanel(); tapName("行距小"); },
         [&] {
             EXPECT_EQ(QMCommonManager::readRowHeight(), 10);
             EXPECT_EQ(reader->readerSetter()->rowHeight, 10);
         }},
        {"vertical scrolling",
         [&] { choose("左右滑动", {"上下滑动"}); },
         [&] {
             EXPECT_EQ(QMCommonManager::turnPageStyleForRead(), 1);
             EXPECT_EQ(reader->direction(), 1u);
             EXPECT_TRUE(hasTapRecognizer());
             EXPECT_TRUE(sent("page_menu_reader", {{"page_mode", "1"}}));
         }},
        {"tap turning",
         [&] { choose("上下滑动", {"上下点击"}); },
         [&] {
             EXPECT_EQ(QMCommonManager::turnPageStyleForRead(), 2);
             EXPECT_EQ(reader->direction(), 2u);
             EXPECT_FALSE(hasTapRecognizer());
         }},
        {"sideways again",
         [&] { choose("上下点击", {"左右滑动"}); },
         [&] {
             EXPECT_EQ(reader->direction(), 0u);
             // The same recogniser comes back.
             EXPECT_TRUE(hasTapRecognizer());
             EXPECT_EQ(reader->tapGR(), originalTap);
         }},
        {"song typeface",
         [&] { choose("方正兰亭纤黑", {"宋体"}); },
         [&] {
             EXPECT_EQ(QMCommonManager::readerFontStyle(), 2);
             EXPECT_EQ(reader->readerSetter()->fontType, 2u);
             EXPECT_FALSE(reader->readerSetter()->isFanTi);
             EXPECT_EQ(reader->pageController()->paginageManager()->fontType, 2u);
         }},
        {"system typeface in traditional glyphs",
         [&] { choose("宋体", {"系统字体"}, true); },
         [&] {
             EXPECT_EQ(QMCommonManager::readerFontStyle(), 1);
             EXPECT_TRUE(QMCommonManager::readerFontModeForFanTi());
             EXPECT_EQ(reader->readerSetter()->fontType, 1u);
             EXPECT_TRUE(reader->readerSetter()->isFanTi);
             EXPECT_TRUE(reader->pageController()->paginageManager()->isFanTi);
         }},
        {"default typeface, simplified",
         [&] { choose("系统字体", {"方正兰亭纤黑"}, true); },
         [&] {
             EXPECT_EQ(QMCommonManager::readerFontStyle(), 0);
             EXPECT_FALSE(QMCommonManager::readerFontModeForFanTi());
             EXPECT_FALSE(reader->readerSetter()->isFanTi);
         }},
        {"night theme",
         [&] { openDisplayPanel(); tapName("夜间"); },
         [&] {
             EXPECT_EQ(QMCommonManager::getReadBackgroundTheme(), 2);
             EXPECT_EQ(reader->readerSetter()->themeColor, DefaultColor::rgb255(44, 44, 44));
             EXPECT_EQ(reader->bottomBar()->backgroundColor(), DefaultColor::rgb255(44, 44, 44));
             EXPECT_DOUBLE_EQ(ui::Application::shared().screenBrightness(), reader->originalBrightness() * 0.4);
             EXPECT_TRUE(sent("page_menu_reader", {{"color", "2"}}));
         }},
        {"parchment theme",
         [&] { openDisplayPanel(); tapName("护眼"); },
         [&] {
             EXPECT_EQ(QMCommonManager::getReadBackgroundTheme(), 1);
             EXPECT_EQ(reader->readerSetter()->themeColor, DefaultColor::rgb255(251, 240, 217));
             EXPECT_DOUBLE_EQ(ui::Application::shared().screenBrightness(), reader->originalBrightness());
         }},
        {"green theme",
         [&] { openDisplayPanel(); tapName("绿色"); },
         [&] { EXPECT_EQ(reader->readerSetter()->themeColor, DefaultColor::rgb255(211, 228, 211)); }},
        {"pink theme",
         [&] { openDisplayPanel(); tapName("粉色"); },
         [&] { EXPECT_EQ(reader->readerSetter()->themeColor, DefaultColor::rgb255(253, 223, 231)); }},
        {"white theme",
         [&] { openDisplayPanel(); tapName("白天"); },
         [&] {
             EXPECT_EQ(QMCommonManager::getReadBackgroundTheme(), 0);
             EXPECT_EQ(reader->readerSetter()->themeColor, DefaultColor::rgb255(255, 255, 255));
         }},
    };
    // The first character the reader sees before any change.
    const std::size_t anchor = shown().range.location;
    ASSERT_GT(anchor, 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(shown().chapter, 1);
        c.act();
        if (::testing::Test::HasFatalFailure()) return;
        reader->hideAllOperationViews();
        driver->wait(1);
        c.check();
        // The reader stays at the text he was reading, change after change: the page
        // shown holds the first character he saw (no walk back a page per change).
        const Place after = shown();
        EXPECT_EQ(after.chapter, 1);
        EXPECT_TRUE(after.range.contains(anchor)) << anchor << " not on " << ns::stringFromRange(after.range);
    }
}

TEST_F(ReaderMenuActionsTest, TheBrightnessSliderMovesTheScreenAndAThemeSetsItBack)
{
    ui::Application::shared().setScreenBrightness(0.6);
    open(0);
    openDisplayPanel();
    auto slider = driver->findByClass<QMSlider>();
    ASSERT_TRUE(slider);
    const ui::Rect frame = driver->visibleRect(slider);
    ASSERT_TRUE(driver->drag({frame.origin.x + frame.size.width * 0.6, frame.origin.y + frame.size.height / 2},
                             {frame.origin.x + 2, frame.origin.y + frame.size.height / 2}));
    driver->wait(0.5);
    EXPECT_LT(ui::Application::shared().screenBrightness(), 0.3);
    // A theme chosen afterwards asks for the brightness the screen found.
    tapName("护眼");
    EXPECT_DOUBLE_EQ(ui::Application::shared().screenBrightness(), 0.6);
}

TEST_F(ReaderMenuActionsTest, AFontChangeCutsTheShownTextsAgainWithoutReadingTheirFiles)
{
    open(0);
    // The neighbour's text has arrived too.
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("chapter/get_chapter_info") >= 2; }, 5));
    ASSERT_TRUE(settleRequests());
    driver->wait(1);
    const std::size_t fetches = server.requestCount("chapter/get_chapter_info");
    // The stored file no longer deciphers: read again, it would be fetched anew.
    const auto file = TJChapterFile::chapterPath(kBookId, chapterId(1));
    ASSERT_TRUE(file);
    {
        std::ofstream(*file, std::ios::binary | std::ios::trunc) << "not a chapter";
    }
    reader->setterManagerSetReadViewFontSize(*reader->setterManager(), 20);
    driver->wait(1);
    EXPECT_EQ(reader->readerSetter()->font, 20u);
    EXPECT_EQ(server.requestCount("chapter/get_chapter_info"), fetches);
    EXPECT_EQ(shown().chapter, 1);
    const auto chapter = reader->pageController()->paginageManager()->chapter();
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->chapter_content.value_or("").rfind("第1章开篇之句", 0), 0u);

    // Reopened, the book reads its files again and fetches the one that does not decipher.
    navigation->popViewController(ui::Animated::No);
    driver->wait(1);
    open(0);
    EXPECT_TRUE(driver->waitUntil([&] { return server.requestCount("chapter/get_chapter_info") > fetches; }, 5));
}

TEST_F(ReaderMenuActionsTest, AFontChangeSumsTheWordsBeforeTheChapterAgainOnlyOnceTheDatabaseChanged)
{
    open(0);
    ASSERT_TRUE(settleRequests());
    reader->setterManagerClickCatalogue(*reader->setterManager(), 2);
    ASSERT_TRUE(driver->waitUntil([&] { return shown().chapter == 2; }, 5));
    driver->wait(1);
    // The top strip: the 1,500 words of chapter 1 and the page's end of the book's 4,500.
    const auto progress = [&](std::uint64_t wordsBefore) {
        return TJReaderTopBar::progressText(TJPageController::readProgress(wordsBefore, shown().range, 4500));
    };
    EXPECT_EQ(reader->topBar()->readerProgressLabel->text(), progress(1500));

    // Every page cell made asks for the progress. A first step may find the chapters
    // fetched ahead stored since; at the next nothing the progress is summed from changed.
    ASSERT_TRUE(settleRequests());
    reader->setterManagerSetReadViewFontSize(*reader->setterManager(), 20);
    driver->wait(1);
    test::StatementCounter statements;
    const char* const sums = "sum(cast(word_count as integer))";
    reader->setterManagerSetReadViewFontSize(*reader->setterManager(), 19);
    driver->wait(1);
    EXPECT_EQ(statements.count(sums), 0);
    EXPECT_EQ(reader->topBar()->readerProgressLabel->text(), progress(1500));

    // The catalogue now says chapter 1 is longer: the next font step sums anew.
    auto first = QMChapterDAL::getChapterWithBookIdReadIndex(kBookId, 1);
    ASSERT_TRUE(first);
    first->word_count = "3000";
    QMChapterDAL::updateCoreModel(*first);
    reader->setterManagerSetReadViewFontSize(*reader->setterManager(), 18);
    driver->wait(1);
    EXPECT_GT(statements.count(sums), 0);
    EXPECT_EQ(shown().chapter, 2);
    EXPECT_EQ(reader->topBar()->readerProgressLabel->text(), progress(3000));
}

TEST_F(ReaderMenuActionsTest, DisplayChangesWaitWhileNoReadableChapterIsShown)
{
    // The chapter in view has no access: its purchase page shows.
    server.route("chapter/get_updated_chapter_by_division_id", [](const test::FakeRequest&) {
        auto locked = chapterJSON(1);
        locked["auth_access"] = "0";
        locked["is_paid"] = "1";
        locked["unit_qmb"] = "5";
        return test::FakeAnswer::success({{"max_update_time", "2024-01-01 10:00:00"},
                                          {"max_chapter_index", 3},
                                          {"chapter_list", {locked, chapterJSON(2), chapterJSON(3)}}});
    });
    server.route("chapter/get_chapter_info", [](const test::FakeRequest&) {
        auto info = chapterJSON(1);
        info["auth_access"] = "0";
        return test::FakeAnswer::success({{"chapter_info", info}});
    });
    reader = push(shelfBook());
    ASSERT_TRUE(driver->expectText(TJPageController::kLockedChapterMessage, 15).ok);
    driver->wait(1);
    ASSERT_FALSE(reader->chapterContentIsDisplay());
    const auto setterBefore = *reader->readerSetter();
    QMCommonManager::saveFontSize(20);
    reader->setterManagerSetReadViewFontSize(*reader->setterManager(), 20);
    reader->setterManagerSetReadViewBackgroundColor(*reader->setterManager(), 2);
    reader->setterManagerSetBarrageShowInViewAtLeftOrRight(*reader->setterManager(), true);
    EXPECT_EQ(reader->readerSetter()->font, setterBefore.font);
    EXPECT_EQ(reader->readerSetter()->themeColor, setterBefore.themeColor);
    EXPECT_FALSE(reader->readerSetter()->isDanmuAtLeft);
    EXPECT_TRUE(driver->expectText(TJPageController::kLockedChapterMessage).ok);

    // A comment on a chapter without access is refused before any request.
    ui::AlertController::dismissAll();
    QMUserBase::shareInstance()->phone_num = "13800000000";
    reader->postComment("看不到也想说");
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message().value_or(""), TJReaderController::kNoChapterMessage);
    EXPECT_EQ(alert->alertTitle().value_or(""), TJReaderController::kNoticeTitle);
    driver->wait(0.5);
    EXPECT_EQ(server.requestCount("chapter/add_tsukkomi"), 0u);
}

TEST_F(ReaderMenuActionsTest, TheBookmarkButtonAddsAndRemovesTheBookmarkOfThePageShown)
{
    open(2);
    const Place page = shown();
    openMenu();
    tapName(QMTopView::kMarkImage);
    auto marks = QMBookMarkDAL::getMarkWith(kBookId, "1", "0");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(QMSafeString(marks[0]->offset_range), ns::stringFromRange(page.range));
    EXPECT_FALSE(QMSafeString(marks[0]->mark_content).empty());
    EXPECT_EQ(QMSafeString(marks[0]->barrage_open), "0");
    EXPECT_TRUE(sent("page_bookmark", {{"book_name", kBookName}, {"chapter_index", "1"}}));

    // The menu opened again shows the page marked; a tap removes the bookmark.
    openMenu();
    ASSERT_TRUE(driver->findByName(QMTopView::kMarkSelectedImage));
    tapName(QMTopView::kMarkSelectedImage);
    EXPECT_TRUE(QMBookMarkDAL::getMarkWith(kBookId, "1", "0").empty());

    // A bookmark made in another layout starts on this page with another range: the
    // button shows it, and removing it really removes it.
    QMBookMark older;
    older.book_id = kBookId;
    older.chapter_index = "1";
    older.chapter_title = chapterTitle(1);
    older.mark_content = "旧的书签";
    older.mark_time = "1700000000";
    older.offset_range = ns::stringFromRange({page.range.location + 5, page.range.length + 40});
    older.barrage_open = "0";
    QMBookMarkDAL::updateTableWith(older);
    openMenu();
    ASSERT_TRUE(driver->findByName(QMTopView::kMarkSelectedImage));
    tapName(QMTopView::kMarkSelectedImage);
    EXPECT_TRUE(QMBookMarkDAL::getMarkWith(kBookId, "1", "0").empty());
    openMenu();
    EXPECT_TRUE(driver->findByName(QMTopView::kMarkImage));
}

TEST_F(ReaderMenuActionsTest, TheCatalogueFromTheMenuJumpsToAChapterAndABookmarkToItsPage)
{
    open(2);
    const Place before = shown();
    openMenu();
    tapName("Read_Catalogue");
    driver->wait(0.5);
    auto catalogue = std::dynamic_pointer_cast<QMCatalogueViewController>(navigation->topViewController());
    ASSERT_TRUE(catalogue);
    EXPECT_TRUE(catalogue->isInReader());
    EXPECT_EQ(catalogue->book(), reader->book());
    EXPECT_TRUE(sent("page_menu_chapter", {}));
    // The place was stored before the catalogue came.
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID(kBookId).value_or(""), ns::stringFromRange(before.range));

    ASSERT_TRUE(driver->expectText(chapterTitle(3), 5).ok);
    tapText(chapterTitle(3));
    driver->wait(1);
    ASSERT_EQ(navigation->topViewController(), reader);
    ASSERT_TRUE(driver->waitUntil([&] { return shown().chapter == 3; }, 10));
    EXPECT_EQ(reader->pageController()->currentReadPage(), 0);
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBookId), 3u);
    EXPECT_TRUE(reader->setterManager()->topIsHide());

    // A bookmark jump opens its chapter at the page that holds the stored range, also
    // a range from another layout.
    auto paginator = reader->pageController()->paginateManagerWithIndex(2);
    ASSERT_GT(paginator->pageCount(), 3u);
    const ns::Range third = paginator->rangOfPage(2);
    const ns::Range older{third.location + 7, third.length / 2};
    reader->setterManagerClickBookmark(*reader->setterManager(), 2, ns::stringFromRange(older));
    ASSERT_TRUE(driver->waitUntil([&] { return shown().chapter == 2; }, 10));
    EXPECT_EQ(reader->pageController()->currentReadPage(), 2);
}

// The reader's place across setting changes made a launch apart, as a reader changes
// the size over days: each step shows the page that holds the place he reached, so no
// step skips text he has not read, and steps out and back end on the page they began
// on, however many there are.
TEST_F(ReaderMenuActionsTest, SettingStepsALaunchApartEndOnThePageTheyBeganOn)
{
    open(3);
    const Place start = shown();
    ASSERT_EQ(start.chapter, 1);
    ASSERT_GT(start.range.location, 0u);

    using Step = std::pair<std::string, std::function<void()>>;
    const Step up{"A+", [&] { openDisplayPanel(); tapText("A+"); }};
    const Step down{"A-", [&] { openDisplayPanel(); tapText("A-"); }};
    const Step wide{"wide spacing", [&] { openDisplayPanel(); tapName("行距大"); }};
    const Step middle{"middle spacing", [&] { openDisplayPanel(); tapName("行距中"); }};
    const Step narrow{"narrow spacing", [&] { openDisplayPanel(); tapName("行距小"); }};
    const Step song{"song typeface", [&] { choose("方正兰亭纤黑", {"宋体"}); }};
    const Step systemFanTi{"system typeface, traditional", [&] { choose("宋体", {"系统字体"}, true); }};
    const Step lanTing{"default typeface, simplified", [&] { choose("系统字体", {"方正兰亭纤黑"}, true); }};
    const Step songBack{"default typeface from song", [&] { choose("宋体", {"方正兰亭纤黑"}); }};
    const Step night{"night theme", [&] { openDisplayPanel(); tapName("夜间"); }};
    const Step white{"white theme", [&] { openDisplayPanel(); tapName("白天"); }};
    const Step vertical{"vertical scrolling", [&] { choose("左右滑动", {"上下滑动"}); }};
    const Step tapTurning{"tap turning", [&] { choose("上下滑动", {"上下点击"}); }};
    const Step sideways{"sideways again", [&] { choose("上下点击", {"左右滑动"}); }};

    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"five steps up and five down", {up, up, up, up, up, down, down, down, down, down}},
        {"spacing out and back", {wide, middle, narrow}},
        {"typefaces out and back", {song, systemFanTi, lanTing}},
        {"themes between font steps", {night, up, up, white, down, down}},
        {"every kind mixed", {up, wide, song, night, down, narrow, white, songBack}},
        {"turn modes between font steps", {vertical, up, tapTurning, down, sideways}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each sequence begins at the same place.
        quit();
        QMCommonManager::deleteReadInfoWith(kBookId);
        QMCommonManager::saveCurrentChapter(start.chapter, kBookId);
        QMCommonManager::saveCurrentPage(ns::stringFromRange(start.range), kBookId);
        launch();
        ASSERT_EQ(ns::stringFromRange(shown().range), ns::stringFromRange(start.range));
        for (const auto& [name, act] : c.steps) {
            SCOPED_TRACE(name);
            act();
            if (::testing::Test::HasFatalFailure()) return;
            reader->hideAllOperationViews();
            driver->wait(1);
            const Place changed = shown();
            EXPECT_EQ(changed.chapter, 1);
            EXPECT_TRUE(changed.range.contains(start.range.location))
                << start.range.location << " not on " << ns::stringFromRange(changed.range);
            relaunch();
            const Place launched = shown();
            EXPECT_EQ(launched.chapter, 1);
            EXPECT_EQ(ns::stringFromRange(launched.range), ns::stringFromRange(changed.range))
                << "the launch shows the page left";
        }
        EXPECT_EQ(ns::stringFromRange(shown().range), ns::stringFromRange(start.range));
        EXPECT_EQ(QMCommonManager::fontSize(), 16u);
        EXPECT_EQ(QMCommonManager::readRowHeight(), 10);
        EXPECT_EQ(QMCommonManager::readerFontStyle(), 0u);
    }
}

// A page turned moves the place: the next change shows the page that holds the start
// of the page turned to, not the place reached before the turns.
TEST_F(ReaderMenuActionsTest, PagesTurnedMoveThePlaceKeptAcrossChanges)
{
    open(3);
    const Place start = shown();
    openDisplayPanel();
    tapText("A+");
    tapText("A+");
    reader->hideAllOperationViews();
    driver->wait(1);
    ASSERT_TRUE(shown().range.contains(start.range.location));
    // Turned on to a page that starts after the page the turns began on, at the first
    // size: back at that size the place turned to is on a later page than the start.
    for (int i = 0; i < 6 && shown().range.location < start.range.max(); ++i) {
        ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left));
        driver->wait(1);
    }
    const Place turned = shown();
    ASSERT_EQ(turned.chapter, 1);
    ASSERT_GE(turned.range.location, start.range.max()) << ns::stringFromRange(turned.range);
    relaunch();
    ASSERT_EQ(ns::stringFromRange(shown().range), ns::stringFromRange(turned.range));

    openDisplayPanel();
    tapText("A-");
    tapText("A-");
    reader->hideAllOperationViews();
    driver->wait(1);
    EXPECT_TRUE(shown().range.contains(turned.range.location))
        << turned.range.location << " not on " << ns::stringFromRange(shown().range);
    relaunch();
    EXPECT_TRUE(shown().range.contains(turned.range.location))
        << turned.range.location << " not on " << ns::stringFromRange(shown().range);
}

} // namespace
} // namespace readertest
