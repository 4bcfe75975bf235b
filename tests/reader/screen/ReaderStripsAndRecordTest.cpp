// The two thin strips that frame the page, and the reading record: the comparison
// of the local and the cloud record, the card that offers the jump, and the prompt
// the reading screen shows after its catalogue walk.
#include "tests/reader/screen/ReaderScreenFixture.h"

#include "core/TJCacheFlag.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMDateManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "reader/menus/TJReaderBottomBar.h"
#include "reader/menus/TJReaderTopBar.h"
#include "reader/screen/TJSyncRecordAlert.h"

#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

namespace readertest {
namespace {

// Checks the two strips first on their own, built with a given frame, then framing a page in a
// pushed reading screen, and after that the reading record. Three pieces of state meet in the
// record tests: the local time cached under the book's id, the cloud time and chapter held by the
// book object, and the fake server's answer to an upload. An upload's answer may rewrite the
// cached time, and the comparison weighs that time against the book's. Confirming the card moves
// both the page shown and the stored chapter.
class StripsTest : public test::FolvaneTest {
protected:
    // The idiom belongs to the shared current device, not to one test. Left at Pad by the tablet
    // case, it would give later tests the tablet layout. The destructor also runs after a failed
    // ASSERT.
    ~StripsTest() override { ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone); }
};

TEST_F(StripsTest, ProgressTextHasTwoDecimalsAndIsNotClamped)
{
    struct Case {
        double progress;
        const char* text;
    };
    // 0.123456 is 12.3456 percent and rounds up to 12.35%. A share of 1.5 must come out as
    // 150.00%, so a wrong word total stays visible instead of being cut to 100.
    for (const auto& c : std::vector<Case>{{0, "0.00%"}, {0.5, "50.00%"}, {1, "100.00%"}, {0.123456, "12.35%"},
                                           {1.5, "150.00%"}})
        EXPECT_EQ(TJReaderTopBar::progressText(c.progress), c.text) << c.progress;
}

TEST_F(StripsTest, PhoneTopBarHasNoBookNameAndLaysOutTitleAndProgress)
{
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    auto bar = TJReaderTopBar::create({0, 0, 375, 40});
    // The phone bar leaves this label null, so code that touches it has to test it first. The book
    // name passed to the refresh below is then simply not shown.
    EXPECT_FALSE(bar->bookNameLabel);
    EXPECT_EQ(bar->backgroundColor(), ui::Color::white());
    EXPECT_EQ(bar->chapterTitleLabel->textColor(), DefaultColor::defaultTextColor());

    const auto font = UIFontCategory::readerTextFontSize(11, 1, false);
    bar->refreshViewWithBookName("书名", "第1章", 0.25, font);
    EXPECT_EQ(bar->chapterTitleLabel->text(), "第1章");
    EXPECT_EQ(bar->readerProgressLabel->text(), "25.00%");
    EXPECT_EQ(bar->chapterTitleLabel->font(), font);
    // The title is 262.5 points wide and ends at 272.5, while the progress label starts at 315, so
    // the two cannot overlap on a 375 point bar. Both are 20 high at y 10, the middle of the 40
    // point strip.
    EXPECT_EQ(bar->chapterTitleLabel->frame(), (ui::Rect{10, 10, 375 * 0.7, 20}));
    EXPECT_EQ(bar->readerProgressLabel->frame(), (ui::Rect{375 - 60, 10, 50, 20}));
    EXPECT_EQ(bar->readerProgressLabel->textAlignment(), text::TextAlignment::Right);

    // The first colour is the background, the second goes to both labels.
    bar->updateBackgroundColor(DefaultColor::rgb255(44, 44, 44), DefaultColor::rgb255(100, 100, 100));
    EXPECT_EQ(bar->backgroundColor(), DefaultColor::rgb255(44, 44, 44));
    EXPECT_EQ(bar->readerProgressLabel->textColor(), DefaultColor::rgb255(100, 100, 100));
    EXPECT_EQ(bar->chapterTitleLabel->textColor(), DefaultColor::rgb255(100, 100, 100));
}

TEST_F(StripsTest, TabletTopBarShowsTheBookName)
{
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    auto bar = TJReaderTopBar::create({0, 0, 768, 100});
    ASSERT_TRUE(bar->bookNameLabel);
    bar->refreshViewWithBookName("书名", "第1章", 1, UIFontCategory::defaultFontWithSize(11));
    EXPECT_EQ(bar->bookNameLabel->text(), "书名");
    EXPECT_EQ(bar->readerProgressLabel->text(), "100.00%");
    // The tablet columns follow one another: the name runs from 50 to 335, the title starts 20
    // points later at 355, and the progress runs from 698 to 748, 20 points short of the right
    // edge.
    EXPECT_EQ(bar->bookNameLabel->frame(), (ui::Rect{50, 25, 285, 50}));
    EXPECT_NEAR(bar->chapterTitleLabel->frame().origin.x, 355, 1e-9);
    EXPECT_EQ(bar->readerProgressLabel->frame(), (ui::Rect{768 - 70, 25, 50, 50}));
}

// Counts the calls, so that a tap reported twice would fail as surely as one not reported.
struct Recorder : TJReaderBottomBarDelegate {
    int opened = 0;
    void openBarrage() override { ++opened; }
};

TEST_F(StripsTest, BottomBarButtonAsksItsDelegateToOpenBulletComments)
{
    auto recorder = std::make_shared<Recorder>();
    auto bar = TJReaderBottomBar::create({0, 627, 375, 40}, recorder);
    EXPECT_EQ(bar->button->currentTitle(), TJReaderBottomBar::kOpenBarrageTitle);
    EXPECT_EQ(bar->button->frame().size, (ui::Size{52, 14}));
    // The centre is in the bar's own coordinates, so the bar's y of 627 plays no part. Half of 375
    // is 187.5, and at 14 points high the button spans y 16 to 30.
    EXPECT_EQ(bar->button->center(), (ui::Point{187.5, 23}));
    EXPECT_DOUBLE_EQ(bar->button->borderWidth(), 0.5);
    bar->button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(recorder->opened, 1);

    // Without a delegate the tap does nothing; the page position is only kept.
    recorder.reset();
    bar->button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    bar->updateCurrentPosition("{0, 10}");
    EXPECT_EQ(bar->pageSting(), "{0, 10}");
    // The button is still the only subview: keeping a position adds nothing to the strip.
    EXPECT_TRUE(bar->subviews().size() == 1);
}

TEST_F(ReaderScreenTest, ScreenFramesThePageWithBothStrips)
{
    // The theme is saved before the push, so the screen already finds it while it builds its
    // strips.
    QMCommonManager::saveCurrentThemeID(1);
    auto reader = push(shelfBook());
    ASSERT_TRUE(waitForPages(reader));
    driver->wait(1); // the push has ended
    EXPECT_EQ(reader->topBar()->frame(), (ui::Rect{0, 0, 375, 40}));
    EXPECT_EQ(reader->topBar()->backgroundColor(), DefaultColor::rgb255(251, 240, 217));
    EXPECT_EQ(reader->topBar()->chapterTitleLabel->textColor(), DefaultColor::rgb255(189, 174, 150));
    EXPECT_EQ(reader->bottomBar()->frame(), (ui::Rect{0, 667 - 40, 375, 40}));
    EXPECT_EQ(reader->bottomBar()->backgroundColor(), DefaultColor::rgb255(251, 240, 217));
    EXPECT_TRUE(driver->findByText(TJReaderBottomBar::kOpenBarrageTitle));
    // The title and the share of the book's words up to the end of the page shown.
    EXPECT_EQ(reader->topBar()->chapterTitleLabel->text(), chapterTitle(1));
    // Where a page ends depends on the pagination, so no exact share is expected. Even the first
    // page must count for something, because its own words are included.
    const auto progress = reader->topBar()->readerProgressLabel->text();
    EXPECT_NE(progress, "0.00%");
    EXPECT_EQ(progress.back(), '%');
}

// --- the reading record ---------------------------------------------------------------

TEST_F(ReaderScreenTest, CompareReadRecordAnswersByLocalAndCloudTimes)
{
    struct Case {
        double local;
        double cloud;
        std::optional<bool> answer; // none: the callback is not called
    };
    auto reader = push(shelfBook());
    driver->wait(1);
    // A cloud time of 0 means no cloud record and answers false, even against a local 300. With a
    // cloud time of 200, a missing local time (0) answers true, an equal one false, and a newer
    // one of 300 makes no call at all.
    for (const auto& c : std::vector<Case>{{0, 200, true}, {200, 200, false}, {300, 200, std::nullopt},
                                           {300, 0, false}, {0, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.local) + " / " + std::to_string(c.cloud));
        // One screen serves all the cases, so each round sets both sides anew: the local time in
        // the cache under the book's id, the cloud time and chapter on the screen's own book.
        TJCacheFlag::tj_cacheDouble(c.local, TJCacheFlag::kBookReadLastTimeAppend, kBookId);
        reader->book()->last_read_chapter_update_time = c.cloud;
        reader->book()->last_read_chapter_id = chapterId(2);
        std::optional<bool> answer;
        std::string id, time;
        // The answer is checked straight after this call, so the callback has to run before the
        // call returns. It writes to locals of this round, which would be gone if it came later.
        reader->compareReadRecordComplete([&](bool has, const std::string& chapter, const std::string& when) {
            answer = has;
            id = chapter;
            time = when;
        });
        EXPECT_EQ(answer, c.answer);
        // An empty optional does not equal true, so the silent case goes to the else branch
        // together with false.
        if (answer == true) {
            EXPECT_EQ(id, chapterId(2));
            EXPECT_EQ(time, QMDateManager::convertTimeIntervalToString(c.cloud, false));
        } else {
            EXPECT_TRUE(id.empty());
        }
    }
}

TEST_F(ReaderScreenTest, ANewerCloudRecordIsOfferedAndConfirmingJumpsThere)
{
    auto book = shelfBook();
    book->last_read_chapter_id = chapterId(3);
    book->last_read_chapter_update_time = 1700000000;
    auto reader = push(book);
    ASSERT_TRUE(waitForPages(reader));
    std::shared_ptr<TJSyncRecordAlert> card;
    // The assignment inside the condition keeps the card that ended the wait, so it need not be
    // looked up again.
    ASSERT_TRUE(driver->waitUntil([&] { return (card = driver->findByClass<TJSyncRecordAlert>()) != nullptr; }, 10));
    EXPECT_EQ(card->titleLabel->text(), "阅读进度同步");
    EXPECT_EQ(card->contentLabel->text(), chapterTitle(3));
    EXPECT_EQ(card->timeLabel->text(), QMDateManager::convertTimeIntervalToString(1700000000, false));
    EXPECT_EQ(card->confirmBtnTitle(), "跳转到云端进度");
    // The card's picture, the cloud, shows at its left.
    ASSERT_TRUE(card->leftImageView->image());
    EXPECT_EQ(card->leftImageView->image()->name(), "Read_Cloud");
    const ui::Rect pictureRect = driver->visibleRect(card->leftImageView);
    // An image that is set could still be drawn empty or far too small. So the probe looks for
    // green pixels within the picture's visible part and wants them to span more than 60 percent
    // of its width.
    const auto cloud = test::PixelProbe::ofWindow(*window).boxOf(DefaultColor::defaultGreenColor(), pictureRect, 0.1);
    ASSERT_TRUE(cloud) << "no cloud on the card";
    EXPECT_GT(cloud->width(), pictureRect.width() * 0.6);
    // The time line sits 6 points below the message, however many lines it takes.
    EXPECT_DOUBLE_EQ(card->timeLabel->frame().origin.y, card->contentLabel->frame().maxY() + 6);

    card->confirmBtnClicked();
    ASSERT_TRUE(driver->waitUntil(
        [&] {
            auto path = reader->pageController()->visiablePath();
            // Sections and rows count from 0, so chapter 3 is section 2 and its first page row 0.
            // The stored chapter checked below counts from 1 and is 3.
            return path && path->section == 2 && path->row == 0;
        },
        10));
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBookId), 3u);
}

TEST_F(ReaderScreenTest, SyncCardGrowsWithALongMessage)
{
    // 120 letters without a space offer no word break, so the message must wrap inside the word to
    // grow past one line of 15 points.
    const std::string longTitle(120, 'x');
    auto card = TJSyncRecordAlert::showTitle("阅读进度同步", longTitle, "2024-01-01 10:00", nullptr, "取消",
                                             "跳转到云端进度", [] {});
    ASSERT_TRUE(card);
    EXPECT_GT(card->contentLabel->frame().size.height, 15);
    EXPECT_DOUBLE_EQ(card->timeLabel->frame().origin.y, card->contentLabel->frame().maxY() + 6);
    EXPECT_EQ(card->contentLabel->frame().origin.x, 58);
    card->cancelBtnClicked();
}

TEST_F(ReaderScreenTest, AFailedUploadStoresNoRecordTime)
{
    server.route("bookshelf/set_last_read_chapter", test::FakeAnswer::failure("300003", "书架上没有这本书"));
    auto reader = push(shelfBook());
    ASSERT_TRUE(waitForPages(reader));
    reader->syncRecordToYunDuan();
    // The count must be exactly 1, so this also fails if opening the book had already sent an
    // upload of its own.
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("bookshelf/set_last_read_chapter") == 1; }, 5));
    // The request is counted when it reaches the server, before the screen has handled the answer.
    // Without this pause the check for 0 could pass simply by being too early.
    driver->wait(1);
    EXPECT_EQ(TJCacheFlag::tj_doubleForAppend(TJCacheFlag::kBookReadLastTimeAppend, kBookId), 0);

    // An answer that says it did not record stores nothing either.
    server.route("bookshelf/set_last_read_chapter",
                 test::FakeAnswer::success({{"is_success", false}, {"last_read_chapter_update_time", 0}}));
    reader->syncRecordToYunDuan();
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("bookshelf/set_last_read_chapter") == 2; }, 5));
    driver->wait(1);
    EXPECT_EQ(TJCacheFlag::tj_doubleForAppend(TJCacheFlag::kBookReadLastTimeAppend, kBookId), 0);
}

// The record's answer is read by its kinds: only a success flag of its kind ("1", 1,
// true) with a time of its kind (whole seconds) replaces the time held; a flag such as
// "yes" or 2, or a time such as "1e308", -5, 1.5 or "17e8", keeps it.
TEST_F(ReaderScreenTest, OnlyARecordAnswerOfItsKindsReplacesTheRecordTime)
{
    auto reader = push(shelfBook());
    ASSERT_TRUE(waitForPages(reader));
    // The order matters, because the cached time carries over from case to case. The first stores
    // 1700000000, the next seven must leave it alone, and the last moves it to 1700000200. The
    // cases with a bad flag carry the good time 1700000100, so only the flag can be what turns
    // them down.
    const struct {
        nlohmann::json success;
        nlohmann::json time;
        double held;
    } cases[] = {
        {true, 1700000000, 1700000000}, {"yes", 1700000100, 1700000000}, {2, 1700000100, 1700000000},
        {true, "1e308", 1700000000},    {true, 1e308, 1700000000},       {true, -5, 1700000000},
        {true, 1.5, 1700000000},        {"1", "17e8", 1700000000},       {1, "1700000200", 1700000200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.success.dump() + " " + c.time.dump());
        server.route("bookshelf/set_last_read_chapter",
                     test::FakeAnswer::success({{"is_success", c.success}, {"last_read_chapter_update_time", c.time}}));
        // Uploads of earlier rounds stay in the count, so each round waits for one more than it
        // found.
        const size_t before = server.requestCount("bookshelf/set_last_read_chapter");
        reader->syncRecordToYunDuan();
        ASSERT_TRUE(driver->waitUntil(
            [&] { return server.requestCount("bookshelf/set_last_read_chapter") == before + 1; }, 5));
        driver->wait(1);
        EXPECT_EQ(TJCacheFlag::tj_doubleForAppend(TJCacheFlag::kBookReadLastTimeAppend, kBookId), c.held);
    }
}

TEST_F(ReaderScreenTest, ReadRecordErrorForgetsThePositionAndStopsSaving)
{
    auto reader = push(shelfBook());
    ASSERT_TRUE(waitForPages(reader));
    // The neighbour fetched ahead has arrived (the engine saves the place when it comes).
    ASSERT_TRUE(driver->waitUntil([&] { return reader->pageController()->paginateDict().count("2") != 0; }, 10));
    driver->wait(0.5);
    reader->readChapterRecordError();
    EXPECT_FALSE(reader->canSave());
    // Leaving comes after the error, so a save made on the way out would show in the two checks
    // below.
    navigation->popViewController(ui::Animated::No);
    driver->wait(1);
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBookId), 1u);
    // A forgotten place reads as chapter 1 with the empty range {0, 0}, not as a missing value.
    // With nothing stored, value_or gives an empty string and the check fails.
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID(kBookId).value_or(""), "{0, 0}");
}

} // namespace
} // namespace readertest
