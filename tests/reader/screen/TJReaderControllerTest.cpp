// The reading screen against the fake book server: a book opened from the shelf
// (catalogue, chapter fetch, cipher file, pages, position, reading record), reopened
// offline at the same page, each page-turn mode chosen through the stored setting,
// the theme and brightness rules, the failed-load alert and the leaving rules.
#include "tests/reader/screen/ReaderScreenFixture.h"

#include "core/TJCacheFlag.h"
#include "core/TJUserDefaults.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJReadTextManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/LoadingFailedView.h"
#include "platform/foundation/Range.h"
#include "reader/engine/TJPaginateManager.h"
#include "reader/engine/TJReaderSetter.h"
#include "reader/engine/TJReaderView.h"
#include "reader/menus/QMSetterManager.h"
#include "reader/menus/QMTopView.h"
#include "reader/menus/TJPageSettingController.h"
#include "reader/menus/TJReaderTopBar.h"

#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

namespace readertest {
namespace {

// The page shown: its chapter's read_index and its row.
std::pair<std::int64_t, std::int64_t> pageInView(const std::shared_ptr<TJReaderController>& reader)
{
    auto engine = reader->pageController();
    auto path = engine->visiablePath();
    if (!path) return {0, -1};
    return {path->section + 1, path->row};
}

TEST_F(ReaderScreenTest, OpensFromTheShelfLeavesWithTheRecordAndReopensOfflineAtTheSamePage)
{
    TJUserDefaults::shareInstance().tj_setBool(false, TJUserDefaults::kReadGiudeCompleted);
    auto reader = push(shelfBook());
    ASSERT_TRUE(waitForPages(reader)) << ::testing::PrintToString(driver->visibleTexts());
    // The reading guide shows once over everything; a tap dismisses it for good.
    ASSERT_TRUE(driver->waitUntil([&] { return reader->pageController()->guideViewForTesting() != nullptr; }, 5));
    // Touches reach nothing until the screen has come in.
    ASSERT_TRUE(driver->waitUntil([&] { return !window->isTransitioning(); }, 1));
    // The guide's picture over the dark veil: its white outlines and words, not an empty veil.
    const size_t guideInk = test::PixelProbe::ofWindow(*window).countWhere(
        [](ui::Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; });
    EXPECT_GT(guideInk, 2000u);
    ASSERT_TRUE(driver->tapAt({187, 333}));
    EXPECT_FALSE(reader->pageController()->guideViewForTesting());
    EXPECT_TRUE(TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kReadGiudeCompleted));

    // The catalogue came first, then the chapter in view and its neighbour.
    EXPECT_GE(server.requestCount("book/get_division_list"), 1u);
    EXPECT_GE(server.requestCount("chapter/get_updated_chapter_by_division_id"), 1u);
    ASSERT_TRUE(server.lastRequestTo("chapter/get_chapter_info"));
    auto first = QMChapterDAL::getChapterWithBookId(kBookId, chapterId(1));
    ASSERT_TRUE(first);
    EXPECT_EQ(QMSafeString(first->isCached), "1");
    // Stored enciphered: the file is no plain text, and it deciphers to the chapter.
    const auto file = TJReadTextManager(kBookId).textFromDocument(chapterId(1));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->find("开篇之句"), std::string::npos);
    TJReadTextManager(kBookId).readTextWithIndex(1, [](std::shared_ptr<QMEveryChapter> chapter) {
        ASSERT_TRUE(chapter);
        EXPECT_EQ(chapter->chapter_content.value_or("").rfind("第1章开篇之句", 0), 0u);
    });

    // The first page of chapter 1 is shown, framed by the top strip.
    EXPECT_EQ(pageInView(reader), (std::pair<std::int64_t, std::int64_t>{1, 0}));
    // The page on screen holds the chapter's opening (the strip's title alone proves nothing).
    bool openingShown = false;
    for (const auto& page : driver->findAllByClass<TJReaderView>())
        if (!driver->visibleRect(page).isEmpty() && page->content().rfind("第1章开篇之句。", 0) == 0) openingShown = true;
    EXPECT_TRUE(openingShown) << ::testing::PrintToString(driver->visibleTexts());
    EXPECT_EQ(reader->topBar()->chapterTitleLabel->text(), chapterTitle(1));
    EXPECT_NE(reader->topBar()->readerProgressLabel->text().find('%'), std::string::npos);
    // The reader reads full screen: it hides the status bar, and the platform does.
    EXPECT_TRUE(reader->statusBarHidden());
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());

    // A page on: the swipe of the sideways mode.
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left));
    driver->wait(1);
    ASSERT_EQ(pageInView(reader), (std::pair<std::int64_t, std::int64_t>{1, 1}));
    const auto pageRange = reader->pageController()->paginageManager()->rangOfPage(1);

    // Leaving a shelved book: position saved, reading record uploaded, its time kept.
    ASSERT_TRUE(driver->tapAt({187, 330}));
    driver->wait(0.5);
    ASSERT_TRUE(driver->tapName("Read_Back")) << ::testing::PrintToString(driver->visibleTexts());
    ASSERT_TRUE(driver->waitUntil([&] { return navigation->viewControllers().size() == 1; }, 5));
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBookId), 1u);
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID(kBookId).value_or(""), ns::stringFromRange(pageRange));
    ASSERT_TRUE(driver->waitUntil(
        [&] { return TJCacheFlag::tj_doubleForAppend(TJCacheFlag::kBookReadLastTimeAppend, kBookId) == kRecordTime; },
        10));
    EXPECT_EQ(server.lastRequestTo("bookshelf/set_last_read_chapter")->field("last_read_chapter_id"), chapterId(1));
    EXPECT_EQ(server.lastRequestTo("bookshelf/set_last_read_chapter")->field("book_id"), kBookId);
    reader.reset();
    driver->wait(1);

    // Offline: the stored catalogue and file serve the same page.
    goOffline();
    auto again = push(shelfBook());
    ASSERT_TRUE(waitForPages(again));
    driver->wait(1);
    EXPECT_EQ(pageInView(again), (std::pair<std::int64_t, std::int64_t>{1, 1}));
}

TEST_F(ReaderScreenTest, EachStoredPageTurnModeTurnsPages)
{
    struct Case {
        std::int64_t mode;
        std::function<void(render::UIDriver&)> turn;
    };
    const std::vector<Case> cases = {
        {0, [](render::UIDriver& d) { ASSERT_TRUE(d.swipe(render::SwipeDirection::Left)); }},
        {1, [](render::UIDriver& d) { ASSERT_TRUE(d.drag({187, 560}, {187, 40}, 0.3, 12)); }},
        // Tap mode: the bottom third of the page turns it on.
        {2, [](render::UIDriver& d) { ASSERT_TRUE(d.tapAt({187, 600})); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        QMCommonManager::setReadTurnPageStyle(c.mode);
        QMCommonManager::saveCurrentChapter(1, kBookId);
        QMCommonManager::saveCurrentPage(std::string("{0, 0}"), kBookId);
        auto reader = push(shelfBook());
        ASSERT_TRUE(waitForPages(reader));
        EXPECT_EQ(reader->direction(), static_cast<std::uint64_t>(c.mode));
        // Only the swipe and scroll modes put the menu's tap recogniser on the screen.
        const auto& recognizers = reader->view()->gestureRecognizers();
        const bool hasTap = std::find(recognizers.begin(), recognizers.end(),
                                      std::static_pointer_cast<ui::GestureRecognizer>(reader->tapGR()))
                            != recognizers.end();
        EXPECT_EQ(hasTap, c.mode != 2);
        driver->wait(0.5);
        c.turn(*driver);
        driver->wait(1.5);
        const auto [chapter, row] = pageInView(reader);
        EXPECT_EQ(chapter, 1);
        EXPECT_GE(row, 1);
        navigation->popViewController(ui::Animated::No);
        driver->wait(1);
    }
}

TEST_F(ReaderScreenTest, ThemesColourTheScreenAndBrightnessComesBackWhenTheReaderLeaves)
{
    ui::Application::shared().setScreenBrightness(0.5);
    QMCommonManager::saveCurrentThemeID(2);
    auto reader = push(shelfBook());
    driver->wait(1);
    // Night theme: the screen counts as dimmed already.
    EXPECT_DOUBLE_EQ(reader->originalBrightness(), 1.25);
    EXPECT_DOUBLE_EQ(ui::Application::shared().screenBrightness(), 0.5);
    EXPECT_EQ(reader->readerSetter()->themeColor, DefaultColor::rgb255(44, 44, 44));

    struct Case {
        std::int64_t theme;
        ui::Color themeColor;
        ui::Color titleColor;
    };
    for (const auto& c : std::vector<Case>{{0, DefaultColor::rgb255(255, 255, 255), DefaultColor::defaultTextColor()},
                                           {1, DefaultColor::rgb255(251, 240, 217), DefaultColor::rgb255(189, 174, 150)},
                                           {3, DefaultColor::rgb255(211, 228, 211), DefaultColor::rgb255(145, 159, 145)},
                                           {4, DefaultColor::rgb255(253, 223, 231), DefaultColor::rgb255(173, 124, 138)}}) {
        reader->setWordColorAndThemeColor(c.theme);
        EXPECT_EQ(reader->readerSetter()->themeColor, c.themeColor) << c.theme;
        EXPECT_EQ(reader->readerSetter()->titleColor, c.titleColor) << c.theme;
    }
    // A number outside the themes keeps the colours and asks for the day brightness
    // (the platform keeps it within 0..1).
    ui::Application::shared().setScreenBrightness(0.2);
    reader->setWordColorAndThemeColor(9);
    EXPECT_EQ(reader->readerSetter()->themeColor, DefaultColor::rgb255(253, 223, 231));
    EXPECT_DOUBLE_EQ(ui::Application::shared().screenBrightness(), 1.0);

    // Leaving gives back the brightness the reader had before the book.
    navigation->popViewController(ui::Animated::Yes);
    driver->wait(1);
    EXPECT_DOUBLE_EQ(ui::Application::shared().screenBrightness(), 0.5);
}

TEST_F(ReaderScreenTest, TopStripShowsZeroPercentForABookWithoutWordCount)
{
    struct Case {
        std::optional<std::string> total;
        std::string expected;
    };
    for (const auto& c : std::vector<Case>{{std::nullopt, "0.00%"}, {std::string("0"), "0.00%"},
                                           {std::string("abc"), "0.00%"}, {std::string("100"), "100.00%"}}) {
        auto book = shelfBook();
        book->total_word_count = c.total;
        auto reader = push(book);
        driver->wait(1);
        reader->updateTopBarTitle("第1章", 1, kDivisionId, ns::Range{0, 500});
        EXPECT_EQ(reader->topBar()->readerProgressLabel->text(), c.expected) << c.total.value_or("(none)");
        navigation->popViewController(ui::Animated::No);
        driver->wait(1);
    }
}

TEST_F(ReaderScreenTest, AReaderClosedUnderItsGuideTakesTheGuideAlong)
{
    TJUserDefaults::shareInstance().tj_setBool(false, TJUserDefaults::kReadGiudeCompleted);
    std::weak_ptr<ui::View> guide;
    {
        auto reader = push(shelfBook());
        ASSERT_TRUE(driver->waitUntil([&] { return reader->pageController()->guideViewForTesting() != nullptr; }, 5));
        guide = reader->pageController()->guideViewForTesting();
        navigation->popViewController(ui::Animated::No);
    }
    ASSERT_TRUE(driver->waitUntil([&] { return !guide.lock() || !guide.lock()->superview(); }, 5))
        << "the dark guide would cover every screen";
    EXPECT_FALSE(TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kReadGiudeCompleted))
        << "not seen to the end: it shows again next time";
}

TEST_F(ReaderScreenTest, AStoredChapterMissingFromTheCatalogueAlertsUnderTheNoticeTitleAndLeaves)
{
    // The stored position names a chapter the book does not have (any more).
    QMCommonManager::saveCurrentChapter(5, kBookId);
    auto reader = push(shelfBook());
    ASSERT_TRUE(driver->waitUntil([] { return ui::AlertController::topAlert() != nullptr; }, 20));
    auto alert = ui::AlertController::topAlert();
    EXPECT_EQ(alert->alertTitle().value_or(""), "温馨提示");
    EXPECT_EQ(alert->message().value_or(""), TJPageController::kChapterDataErrorTitle);
    ASSERT_TRUE(alert->tapButtonWithTitle("好"));
    ASSERT_TRUE(driver->waitUntil([&] { return navigation->viewControllers().size() == 1; }, 5));
}

TEST_F(ReaderScreenTest, AFailedChapterFetchOffersARetryThatLoadsIt)
{
    server.route("chapter/get_chapter_info", test::FakeAnswer::raw("").withStatus(503));
    QMCommonManager::setReadTurnPageStyle(2);
    auto reader = push(shelfBook());
    ASSERT_TRUE(driver->waitUntil([&] { return reader->failedView()->superview() != nullptr; }, 20));
    // The menu can be called up over the failure panel, also in tap mode.
    const auto& recognizers = reader->view()->gestureRecognizers();
    EXPECT_NE(std::find(recognizers.begin(), recognizers.end(),
                        std::static_pointer_cast<ui::GestureRecognizer>(reader->tapGR())),
              recognizers.end());
    routeBook();
    ASSERT_TRUE(driver->tap(LoadingFailedView::kRetryText));
    ASSERT_TRUE(waitForPages(reader));
    EXPECT_TRUE(reader->view()->gestureRecognizers().empty()
                || std::find(reader->view()->gestureRecognizers().begin(), reader->view()->gestureRecognizers().end(),
                             std::static_pointer_cast<ui::GestureRecognizer>(reader->tapGR()))
                       == reader->view()->gestureRecognizers().end());
}

TEST_F(ReaderScreenTest, LeavingABookOffTheShelfPromptsAndRefusingForgetsIt)
{
    auto book = shelfBook();
    book->is_inshelf = "0";
    QMBookDAL::updateCoreModel(*book);
    auto reader = push(book);
    ASSERT_TRUE(waitForPages(reader));
    // A book read from outside the shelves loses its stale row at once.
    EXPECT_FALSE(QMBookDAL::getBookInfo(kBookId));
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, kBookId);
    // The neighbour fetched ahead has arrived.
    ASSERT_TRUE(driver->waitUntil([&] { return reader->pageController()->paginateDict().count("2") != 0; }, 10));

    reader->setterManagerReaderViewDismiss(*reader->setterManager());
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle().value_or(""), TJReaderController::kShelfPromptTitle);
    EXPECT_EQ(alert->message().value_or(""), TJReaderController::kShelfPromptMessage);
    ASSERT_TRUE(alert->tapButtonWithTitle("取消"));
    ASSERT_TRUE(driver->waitUntil([&] { return navigation->viewControllers().size() == 1; }, 5));
    driver->wait(1);
    EXPECT_FALSE(reader->canSave());
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID(kBookId).value_or(""), "{0, 0}");
    EXPECT_EQ(QMChapterDAL::getChapterTotalCountWithBookId(kBookId), 0);
    EXPECT_TRUE(QMDivisionDAL::getAllDivisionIdWithBookId(kBookId).empty());
    EXPECT_FALSE(TJReadTextManager(kBookId).textFromDocument(chapterId(1)));
    EXPECT_FALSE(TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, kBookId));
    // Nothing was uploaded for a book off the shelves.
    EXPECT_EQ(server.requestCount("bookshelf/set_last_read_chapter"), 0u);
}

TEST_F(ReaderScreenTest, ATapOpensTheMenuWithTheBookmarkOfThePageAndATapWithTheSheetOnlyClosesIt)
{
    auto reader = push(shelfBook());
    ASSERT_TRUE(waitForPages(reader));
    // A bookmark starting on the page shown selects the menu's bookmark button.
    QMBookMark mark;
    mark.book_id = kBookId;
    mark.chapter_index = "1";
    mark.barrage_open = "0";
    mark.offset_range = "{0, 10}";
    mark.mark_time = "1";
    QMBookMarkDAL::updateTableWith(mark);

    reader->didTapAndShowToolbars();
    EXPECT_FALSE(reader->setterManager()->topIsHide());
    EXPECT_FALSE(reader->statusBarHidden());
    reader->didTapAndShowToolbars();
    EXPECT_TRUE(reader->setterManager()->topIsHide());
    EXPECT_TRUE(reader->statusBarHidden());

    reader->showOperationViewWithType(5);
    EXPECT_FALSE(QMOperateView::shareInstance()->isHide());
    reader->didTapAndShowToolbars();
    EXPECT_TRUE(QMOperateView::shareInstance()->isHide());
    EXPECT_TRUE(reader->setterManager()->topIsHide());
}

} // namespace
} // namespace readertest

namespace readertest {
namespace {

TEST_F(ReaderScreenTest, ThePageTurnChooserStoresAndAppliesTheMode)
{
    auto reader = push(shelfBook());
    ASSERT_TRUE(waitForPages(reader));
    driver->wait(1);
    reader->setterManagerShowTurnPageStyleController(*reader->setterManager());
    driver->wait(1);
    auto chooser = std::dynamic_pointer_cast<TJPageSettingController>(navigation->topViewController());
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(driver->tap("上下点击"));
    chooser->leftBtnClicked();
    driver->wait(1);
    ASSERT_EQ(navigation->topViewController(), reader);
    EXPECT_EQ(QMCommonManager::turnPageStyleForRead(), 2);
    EXPECT_EQ(reader->direction(), 2u);
    const auto& recognizers = reader->view()->gestureRecognizers();
    EXPECT_EQ(std::find(recognizers.begin(), recognizers.end(),
                        std::static_pointer_cast<ui::GestureRecognizer>(reader->tapGR())),
              recognizers.end());
    ASSERT_TRUE(waitForPages(reader));
    EXPECT_EQ(reader->pageController()->direction(), 2u);
}

} // namespace
} // namespace readertest

namespace readertest {
namespace {

TEST_F(ReaderScreenTest, AChapterFetchUnderWayWhenTheBookIsForgottenWritesNothingBack)
{
    // Chapter 2, fetched ahead as the neighbour, answers slowly.
    server.route("chapter/get_chapter_info", [](const test::FakeRequest& request) {
        for (int i = 1; i <= 3; ++i) {
            if (request.field("chapter_id") != chapterId(i)) continue;
            auto info = chapterJSON(i);
            info["txt_content"] = chapterText(i);
            info["txt_content"] = chapterText(i);
            info["author_say"] = "";
            auto answer = test::FakeAnswer::success({{"chapter_info", info}});
            return i == 1 ? answer : answer.withDelay(std::chrono::milliseconds(1500));
        }
        return test::FakeAnswer::failure("300003", "章节不存在");
    });
    auto book = shelfBook();
    book->is_inshelf = "0";
    auto reader = push(book);
    ASSERT_TRUE(waitForPages(reader)) << ::testing::PrintToString(driver->visibleTexts()) << server.requestCount("chapter/get_chapter_info");
    ASSERT_TRUE(driver->runUntil(
        [&] {
            auto last = server.lastRequestTo("chapter/get_chapter_info");
            return last && last->field("chapter_id") != chapterId(1);
        }));
    ASSERT_EQ(reader->pageController()->paginateDict().count("2"), 0u);

    reader->setterManagerReaderViewDismiss(*reader->setterManager());
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->tapButtonWithTitle("取消"));
    ASSERT_TRUE(driver->waitUntil([&] { return navigation->viewControllers().size() == 1; }, 5));
    // Long enough for the slow answer to have come.
    passTime(2.5);
    EXPECT_EQ(QMChapterDAL::getChapterTotalCountWithBookId(kBookId), 0);
    EXPECT_FALSE(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2)));
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(TJReadTextManager(kBookId).textFromDocument(chapterId(i))) << i;
    EXPECT_TRUE(QMDivisionDAL::getAllDivisionIdWithBookId(kBookId).empty());
}

} // namespace
} // namespace readertest
