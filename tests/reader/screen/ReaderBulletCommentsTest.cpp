// Bullet comments inside the reading screen, against the fake book server: turned on
// from the bottom strip (the overlay takes its place, the page gets shorter, the
// reader stays at his text), the chapter's comments flying over the page by the manual
// clock (the engine's timer thread hands each tick to the main queue; the test
// advances the clock and waits on a condition), turned off from the overlay; the
// reader's own comment posted with and without a bound account, for the paragraph at
// the top of the page read; comments announced by the comment screen; the counts on
// the pages.
#include "tests/reader/screen/ReaderScreenFixture.h"

#include "core/dal/QMChapterDAL.h"
#include "core/model/QMTsukkomi.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/kit/DefaultColor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/Sandbox.h"
#include "platform/kits/Analytics.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "purchase/spend/QMOperateView.h"
#include "reader/comments/DanmuManager.h"
#include "reader/comments/DanmuView.h"
#include "reader/comments/ShowPostBarViewController.h"
#include "reader/comments/TJDanmuData.h"
#include "reader/comments/TJDanmuNumber.h"
#include "reader/engine/TJPageGeometry.h"
#include "reader/engine/TJReaderCell.h"
#include "reader/engine/TJReaderSetter.h"
#include "reader/engine/TJReaderView.h"
#include "reader/menus/TJReaderBottomBar.h"
#include "tests/reader/comments/BulletFlights.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>

namespace readertest {
namespace {

using nlohmann::json;

// The comments of chapter 1: more than fly in the few ticks of a test.
constexpr std::size_t kListSize = 12;

class ReaderBulletCommentsTest : public ReaderScreenTest {
protected:
    ReaderBulletCommentsTest()
    {
        server.route("chapter/get_tsukkomi_num", [](const test::FakeRequest& request) {
            if (request.field("chapter_id") != chapterId(1)) return test::FakeAnswer::success({{"tsukkomi_num_info", json::array()}});
            return test::FakeAnswer::success(
                {{"tsukkomi_num_info",
                  {{{"paragraph_index", "1"}, {"tsukkomi_num", "2"}}, {{"paragraph_index", "3"}, {"tsukkomi_num", "1"}}}}});
        });
        server.route("chapter/get_short_tsukkomi_list", [](const test::FakeRequest& request) {
            json list = json::array();
            const int count = request.field("chapter_id") == chapterId(1) ? kListSize : 0;
            for (int i = 1; i <= count; ++i)
                list.push_back({{"A", ""}, {"I", std::to_string(i)}, {"C", "第" + std::to_string(i) + "条弹幕"}, {"G", 1}});
            return test::FakeAnswer::success({{"total_num", count}, {"tsukkomi_list", list}});
        });
        server.route("chapter/add_tsukkomi", [](const test::FakeRequest& request) {
            return test::FakeAnswer::success({{"tsukkomi_info",
                                               {{"tsukkomi_id", "900"},
                                                {"book_id", request.field("book_id")},
                                                {"chapter_id", request.field("chapter_id")},
                                                {"paragraph_index", request.field("paragraph_index")},
                                                {"tsukkomi_content", request.field("tsukkomi_content")},
                                                {"like_amount", 0},
                                                {"reader_info", {{"reader_id", "5"}, {"reader_name", "我"}, {"gender", "1"}}}}}});
        });
        DanmuView::setExtraWidthSourceForTesting([] { return 30; });
    }
    ~ReaderBulletCommentsTest() override { DanmuView::setExtraWidthSourceForTesting(nullptr); }

    void open(int swipes = 0)
    {
        reader = push(shelfBook());
        ASSERT_TRUE(waitForPages(reader)) << ::testing::PrintToString(driver->visibleTexts());
        driver->wait(1);
        for (int i = 0; i < swipes; ++i) {
            ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left));
            driver->wait(1);
        }
    }

    ns::Range shownRange()
    {
        auto engine = reader->pageController();
        return engine->paginageManager()->rangOfPage(std::size_t(engine->currentReadPage()));
    }

    // The chapter's paragraphs name themselves: after the opening line (paragraph 1),
    // "第N段" is paragraph N + 1. A page that begins inside a paragraph shows its tail
    // first, then a line break before the next named one.
    std::int64_t paragraphAtTopOfPageShown() const
    {
        static const std::regex named("第1章的第([0-9]+)段");
        for (const auto& page : driver->findAllByClass<TJReaderView>()) {
            if (driver->visibleRect(page).isEmpty()) continue;
            const std::string text = page->content();
            if (text.rfind("第1章开篇之句", 0) == 0) return 1;
            std::smatch match;
            if (!std::regex_search(text, match, named)) continue;
            const std::int64_t n = std::stoll(match[1]);
            const bool beginsInside = text.substr(0, size_t(match.position(0))).find('\n') != std::string::npos;
            return beginsInside ? n : n + 1;
        }
        return 0;
    }

    void turnOn()
    {
        const auto result = driver->tap(TJReaderBottomBar::kOpenBarrageTitle);
        ASSERT_TRUE(result.ok) << result.message;
        driver->wait(0.5);
    }

    std::vector<std::shared_ptr<DanmuView>> flying() const
    {
        std::vector<std::shared_ptr<DanmuView>> views;
        if (!reader->danmuManager()) return views;
        for (const auto& view : reader->danmuManager()->danmuView()->subviews())
            if (auto danmu = std::dynamic_pointer_cast<DanmuView>(view)) views.push_back(danmu);
        return views;
    }

    // Moves the clock on a tick and waits (bounded) for the tick's hand-off.
    bool tick()
    {
        auto engine = reader->danmuManager();
        const auto before = engine->tickCount();
        clock->advance(DanmuManager::kTickInterval);
        return driver->runUntil([&] { return engine->tickCount() > before; });
    }

    // Writes `text` in the composer opened by the overlay's send button and confirms.
    void postFromTheOverlay(const std::string& text)
    {
        ASSERT_TRUE(driver->tap(DanmuManager::kSendTitle).ok);
        driver->wait(0.3);
        ASSERT_TRUE(reader->commentView());
        ASSERT_TRUE(driver->type(text).ok);
        ASSERT_TRUE(driver->tapName(QMCommentView::kConfirmImageName).ok);
        driver->wait(0.5);
    }

    static bool sent(const std::string& name, const kits::Analytics::Attributes& attributes)
    {
        for (const auto& event : kits::Analytics::recordedEvents())
            if (event.name == name && event.attributes == attributes) return true;
        return false;
    }

    std::shared_ptr<TJReaderController> reader;
};

TEST_F(ReaderBulletCommentsTest, OnTheyFlyOverAShorterPageOffTheStripComesBack)
{
    open(2);
    const double tallHeight = TJPageGeometry::current().textBoxHeight;
    const std::size_t anchor = shownRange().location;
    ASSERT_TRUE(reader->bottomBar()->superview());

    turnOn();
    EXPECT_TRUE(QMCommonManager::isBarrageOpen());
    EXPECT_TRUE(reader->readerSetter()->isBarrageOpen);
    EXPECT_FALSE(reader->bottomBar()->superview());
    auto engine = reader->danmuManager();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->danmuView()->superview(), reader->view());
    EXPECT_EQ(engine->danmuFrame(), (ui::Rect{0, 667 - 125, 375, 125}));
    EXPECT_TRUE(sent("page_bullet", {{"open_state", "开启"}}));
    // 85 points less text (the overlay's 125 instead of the strip's 40), the same text in view.
    EXPECT_DOUBLE_EQ(TJPageGeometry::current().textBoxHeight, tallHeight - 85);
    EXPECT_TRUE(shownRange().contains(anchor));

    // The chapter's short list becomes the play list; the comments fly tick by tick.
    ASSERT_TRUE(driver->waitUntil([&] { return engine->dataArray().size() == kListSize; }, 10));
    EXPECT_EQ(engine->currentChapterId, chapterId(1));
    driver->wait(0.5);
    ASSERT_TRUE(tick());
    ASSERT_TRUE(driver->runUntil([&] { return !flying().empty(); }));
    EXPECT_EQ(engine->state(), DanmuManager::Running);
    ASSERT_TRUE(tick());
    EXPECT_GE(flying().size(), 2u);
    // A moment on, comments have come in over the right edge and fly over the page.
    clock->advance(1.5);
    driver->runUntilIdle();
    EXPECT_TRUE(driver->findByText("第2条弹幕") || driver->findByText("第3条弹幕"))
        << ::testing::PrintToString(driver->visibleTexts());

    // A picture of the screen shows the overlay in its colour under the page.
    const auto shot = ns::Sandbox::dataRoot() / "bullet-comments.png";
    ASSERT_TRUE(render::Renderer::saveWindowPNG(*window, shot));
    EXPECT_TRUE(std::filesystem::exists(shot));
    auto picture = render::Renderer::captureWindow(*window, 1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelAt(5, 667 - 3), *DanmuManager::barrageColorForIndex(0));

    // Leaving for another screen stops them; coming back starts them again.
    ASSERT_EQ(engine->state(), DanmuManager::Running);
    navigation->pushViewController(std::make_shared<SubBaseViewController>(), ui::Animated::No);
    driver->wait(0.5);
    EXPECT_EQ(engine->state(), DanmuManager::Stopped);
    const auto ticks = engine->tickCount();
    navigation->popViewController(ui::Animated::No);
    ASSERT_TRUE(driver->runUntil([&] { return engine->tickCount() > ticks; }));
    EXPECT_EQ(engine->state(), DanmuManager::Running);

    // The close button: the strip comes back in its place and the page grows again.
    ASSERT_TRUE(driver->tapName(DanmuManager::kCloseImageName).ok);
    driver->wait(0.5);
    EXPECT_FALSE(QMCommonManager::isBarrageOpen());
    EXPECT_FALSE(reader->readerSetter()->isBarrageOpen);
    EXPECT_FALSE(engine->danmuView()->superview());
    EXPECT_EQ(engine->state(), DanmuManager::Stopped);
    EXPECT_EQ(reader->bottomBar()->superview(), reader->view());
    EXPECT_EQ(reader->bottomBar()->frame(), (ui::Rect{0, 667 - 40, 375, 40}));
    EXPECT_DOUBLE_EQ(TJPageGeometry::current().textBoxHeight, tallHeight);
    EXPECT_TRUE(shownRange().contains(anchor));
    EXPECT_TRUE(sent("page_bullet", {{"open_state", "关闭"}}));

    // On again: the same engine.
    turnOn();
    EXPECT_EQ(reader->danmuManager(), engine);
    EXPECT_EQ(engine->danmuView()->superview(), reader->view());
}

// Flying, the comments draw the band they cross and nothing else. With the composer their
// send button opens over the band, they fly on and come in drawing nothing and asking for
// no frame; closed again, where they have flown to is drawn and they fly in sight again.
TEST_F(ReaderBulletCommentsTest, TheyDrawOnlyTheBandTheyCrossAndNothingUnderTheComposer)
{
    open();
    turnOn();
    auto engine = reader->danmuManager();
    ASSERT_TRUE(driver->waitUntil([&] { return engine->dataArray().size() == kListSize; }, 10));
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    ASSERT_GE(flying().size(), 2u);
    const auto frames = [&](int count) {
        std::vector<ui::Rect> damage;
        for (int i = 0; i < count; ++i) {
            clock->advance(1.0 / 60);
            driver->runUntilIdle();
            for (const auto& rect : window->takeDamage()) damage.push_back(rect);
        }
        return damage;
    };
    (void)frames(1);
    const auto band = engine->danmuView()->convertRectToView(engine->danmuView()->bounds(), nullptr);
    const auto flown = frames(10);
    ASSERT_FALSE(flown.empty()) << "they fly";
    for (const auto& rect : flown)
        EXPECT_EQ(band.insetBy(-3, -3).unite(rect), band.insetBy(-3, -3))
            << "drawn outside the band: " << rect.minX() << "," << rect.minY() << " " << rect.width() << "x" << rect.height();

    // The composer over the band (its box's caret blinks on, above the band; the list's
    // bar shown as it came on has faded).
    ASSERT_TRUE(driver->tap(DanmuManager::kSendTitle).ok);
    driver->wait(ui::ScrollView::kIndicatorFlash + 0.5);
    ASSERT_TRUE(reader->commentView());
    (void)frames(1);
    const size_t asked = ui::Animator::shared().framesAsked();
    const auto before = flying();
    const double x = before.front()->presentationFrame().minX();
    const auto sentBefore = engine->currentIndex();
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    for (const auto& rect : frames(30))
        EXPECT_FALSE(rect.intersects(band)) << "drawn under the composer: " << rect.minX() << "," << rect.minY() << " "
                                            << rect.width() << "x" << rect.height();
    EXPECT_EQ(ui::Animator::shared().framesAsked(), asked) << "frames asked under the composer";
    EXPECT_GT(engine->currentIndex(), sentBefore) << "they come in";
    EXPECT_LT(before.front()->presentationFrame().minX(), x) << "they fly on";

    ASSERT_TRUE(driver->tapName(QMCommentView::kCancelImageName).ok);
    driver->wait(0.5);
    const auto shown = frames(2);
    EXPECT_FALSE(shown.empty());
    EXPECT_GT(ui::Animator::shared().framesAsked(), asked) << "they fly in sight again";
}

TEST_F(ReaderBulletCommentsTest, AReaderOpenedWithBulletCommentsOnShowsTheOverlayAndTheCounts)
{
    QMCommonManager::saveBarrageFlag(true);
    open();
    EXPECT_FALSE(reader->bottomBar()->superview());
    ASSERT_TRUE(reader->danmuManager());
    ASSERT_TRUE(driver->waitUntil([&] { return reader->danmuManager()->dataArray().size() == kListSize; }, 10));
    // The counts of the chapter reach the page cells.
    ASSERT_TRUE(driver->waitUntil([&] { return reader->pageController()->danmuDict().count(chapterId(1)) == 1; }, 10));
    const auto& counts = reader->pageController()->danmuDict().at(chapterId(1));
    ASSERT_TRUE(counts.count("1"));
    EXPECT_EQ(counts.at("1")->tsukkomi_num, "2");
}

TEST_F(ReaderBulletCommentsTest, PostingNeedsABoundAccount)
{
    open();
    turnOn();
    postFromTheOverlay("这段写得好");
    // The binding alert; "以后再说" closes it and nothing is sent.
    ASSERT_TRUE(driver->expectText(QMPostingGate::kMessage, 2).ok);
    ASSERT_TRUE(driver->tap(QMPostingGate::kLaterTitle).ok);
    driver->wait(0.5);
    EXPECT_TRUE(driver->expectNoText(QMPostingGate::kMessage).ok);
    EXPECT_EQ(server.requestCount("chapter/add_tsukkomi"), 0u);
    EXPECT_EQ(navigation->topViewController(), reader);
}

TEST_F(ReaderBulletCommentsTest, TheOwnCommentGoesToTheParagraphReadFliesNextInGreenAndIsCounted)
{
    QMUserBase::shareInstance()->phone_num = "13800000000";
    open(3);
    turnOn();
    auto engine = reader->danmuManager();
    ASSERT_TRUE(driver->waitUntil([&] { return engine->dataArray().size() == kListSize; }, 10));
    // The paragraph at the top of the page shown, read off the page on screen.
    const std::int64_t paragraph = paragraphAtTopOfPageShown();
    ASSERT_GT(paragraph, 1);

    postFromTheOverlay("这段写得好");
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("chapter/add_tsukkomi") == 1; }, 10));
    const auto request = server.lastRequestTo("chapter/add_tsukkomi");
    EXPECT_EQ(request->field("paragraph_index"), std::to_string(paragraph));
    EXPECT_EQ(request->field("chapter_id"), chapterId(1));
    EXPECT_EQ(request->field("book_id"), kBookId);
    EXPECT_EQ(request->field("tsukkomi_content"), "这段写得好");
    EXPECT_EQ(request->field("account"), "reader1");
    EXPECT_TRUE(sent("page_bullet", {{"send", "发送"}}));

    // It joins the play list as the next to fly, in green, and the paragraph's count.
    ASSERT_TRUE(driver->waitUntil([&] { return engine->dataArray().size() == kListSize + 1; }, 10));
    EXPECT_TRUE(driver->expectText(TJReaderController::kPostSuccessToast).ok);
    std::shared_ptr<DanmuDataSource> own;
    for (const auto& source : engine->dataArray())
        if (source->content == "这段写得好") own = source;
    ASSERT_TRUE(own);
    EXPECT_EQ(own->textColor, DefaultColor::defaultGreenColor());
    const auto& counts = reader->pageController()->danmuDict().at(chapterId(1));
    ASSERT_TRUE(counts.count(std::to_string(paragraph)));
    EXPECT_EQ(counts.at(std::to_string(paragraph))->tsukkomi_num, paragraph == 3 ? "2" : "1");

    // Ticks until it has flown: green on the overlay.
    std::shared_ptr<DanmuView> ownView;
    for (int i = 0; i < 8 && !ownView; ++i) {
        ASSERT_TRUE(tick());
        for (const auto& view : flying())
            if (view->danmuData() == own) ownView = view;
    }
    ASSERT_TRUE(ownView);
    EXPECT_EQ(own->textColor, DefaultColor::defaultGreenColor());
}

TEST_F(ReaderBulletCommentsTest, APostBeforeTheChapterListWasFetchedDoesNotStandInForIt)
{
    QMUserBase::shareInstance()->phone_num = "13800000000";
    open();
    // Bullet comments off: only the counts were fetched.
    EXPECT_EQ(server.requestCount("chapter/get_short_tsukkomi_list"), 0u);
    reader->postComment("先说一句");
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("chapter/add_tsukkomi") == 1; }, 10));
    driver->wait(1);
    ASSERT_TRUE(reader->danmuData());
    EXPECT_FALSE(reader->danmuData()->totalDict().count(chapterId(1)));

    // Turned on, the chapter's real list is still fetched and played.
    turnOn();
    ASSERT_TRUE(driver->waitUntil([&] { return reader->danmuManager()->dataArray().size() == kListSize; }, 10));
    EXPECT_GE(server.requestCount("chapter/get_short_tsukkomi_list"), 1u);
}

TEST_F(ReaderBulletCommentsTest, AListForAnotherChapterIsIgnoredAndTheNextChapterStopsTheEngine)
{
    open();
    turnOn();
    auto engine = reader->danmuManager();
    ASSERT_TRUE(driver->waitUntil([&] { return engine->dataArray().size() == kListSize; }, 10));
    reader->didReceiveDanmuTotalDataOfChapter(chapterId(2), {});
    EXPECT_EQ(engine->dataArray().size(), kListSize);

    // The same chapter again changes nothing; the next chapter stops the engine and
    // plays that chapter's list (empty: nothing flies). The reader really moves there:
    // announced while chapter 1 is still shown, the next redraw of its page would
    // rightly announce chapter 1 again.
    auto first = QMChapterDAL::getChapterWithBookId(kBookId, chapterId(1));
    ASSERT_TRUE(first);
    driver->wait(0.5);
    ASSERT_TRUE(tick());
    ASSERT_EQ(engine->state(), DanmuManager::Running);
    reader->didMoveToReadChapter(first);
    EXPECT_EQ(engine->state(), DanmuManager::Running);
    reader->setterManagerClickCatalogue(*reader->setterManager(), 2);
    ASSERT_TRUE(driver->waitUntil(
        [&] { return engine->currentChapterId == chapterId(2) && engine->dataArray().empty(); }, 10))
        << engine->currentChapterId << " " << engine->dataArray().size();
    EXPECT_NE(engine->state(), DanmuManager::Running);
}

TEST_F(ReaderBulletCommentsTest, AChapterWithoutCommentsLeavesNoDarkBandOnlyTheButtons)
{
    server.route("chapter/get_short_tsukkomi_list", [](const test::FakeRequest&) {
        return test::FakeAnswer::success({{"total_num", 0}, {"tsukkomi_list", json::array()}});
    });
    open();
    turnOn();
    auto engine = reader->danmuManager();
    ASSERT_TRUE(driver->waitUntil(
        [&] { return engine->currentChapterId == chapterId(1) && engine->state() == DanmuManager::Empty; }, 10));
    driver->wait(0.5);
    const auto band = engine->danmuView()->frame();
    auto empty = test::PixelProbe::ofWindow(*window);
    // Where the band lies the page shows through, as it does just above it; the send
    // button stays, to write the chapter's first comment.
    const ui::Point inBand{5, band.maxY() - 3}, abovePage{5, band.minY() - 3};
    EXPECT_FALSE(test::PixelProbe::near(empty.colorAt(inBand), *engine->bandColor()))
        << test::PixelProbe::describe(empty.colorAt(inBand));
    EXPECT_TRUE(test::PixelProbe::near(empty.colorAt(inBand), empty.colorAt(abovePage)))
        << test::PixelProbe::describe(empty.colorAt(inBand)) << " " << test::PixelProbe::describe(empty.colorAt(abovePage));
    EXPECT_TRUE(driver->findByText(DanmuManager::kSendTitle));

    // A comment to fly puts the band's colour back.
    engine->insertNewDanmuSource(DanmuDataSource::create(), false);
    auto shown = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(test::PixelProbe::near(shown.colorAt(inBand), *engine->bandColor()))
        << test::PixelProbe::describe(shown.colorAt(inBand));
}

// On a tablet the band (180 points) is taller than the subscribe sheet (170): while a
// sheet covers the reader no strip of the band, nor of its close button, shows above it.
TEST_F(ReaderBulletCommentsTest, OnATabletNoStripOfTheBandShowsAboveASheet)
{
    struct PhoneAgain {
        ~PhoneAgain()
        {
            ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
            ns::Device::current().setScreen(375, 667, 2);
        }
    } phoneAgain;
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    ns::Device::current().setScreen(768, 1024, 2);
    window->setFrame({0, 0, 768, 1024});
    open();
    turnOn();
    auto engine = reader->danmuManager();
    ASSERT_TRUE(driver->waitUntil([&] { return engine->dataArray().size() == kListSize; }, 10));
    driver->wait(0.5);
    const auto band = engine->danmuView()->frame();
    ASSERT_EQ(band, (ui::Rect{0, 1024 - 180, 768, 180}));

    const auto& sheet = QMOperateView::shareInstance();
    reader->showOperationViewWithType(5);
    driver->wait(0.5);
    ASSERT_FALSE(sheet->isHide());
    const double sheetTop = sheet->frame().minY();
    ASSERT_GT(sheetTop, band.minY() + 2);
    auto covered = test::PixelProbe::ofWindow(*window);
    const ui::Point aboveSheet{5, (band.minY() + sheetTop) / 2}, closeStrip{768 - 10, (band.minY() + sheetTop) / 2};
    for (const auto& point : {aboveSheet, closeStrip})
        EXPECT_FALSE(test::PixelProbe::near(covered.colorAt(point), *engine->bandColor()))
            << point.x << " " << test::PixelProbe::describe(covered.colorAt(point));
    EXPECT_TRUE(driver->wholeScreenProblems().empty()) << ::testing::PrintToString(driver->wholeScreenProblems());

    // The sheet gone, the band is back.
    sheet->hide();
    driver->wait(0.5);
    auto uncovered = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(test::PixelProbe::near(uncovered.colorAt(aboveSheet), *engine->bandColor()))
        << test::PixelProbe::describe(uncovered.colorAt(aboveSheet));
}

// The reader's own comment written on a paragraph's comment screen, opened from the
// paragraph's marker on the page shown: once the server has made it, it flies once, in
// green, over the page of its chapter, whatever the comment screen did meanwhile.
class ReaderOwnCommentFlightTest : public ReaderBulletCommentsTest {
protected:
    static constexpr const char* kOwnText = "我的这一句";

    ReaderOwnCommentFlightTest()
    {
        QMUserBase::shareInstance()->phone_num = "13800000000";
        server.route(ShowPostBarViewController::kListPath, [](const test::FakeRequest& request) {
            return test::FakeAnswer::success(
                {{"chapter_info",
                  {{"chapter_id", request.field("chapter_id")}, {"book_id", kBookId}, {"chapter_title", chapterTitle(1)}}},
                 {"paragraph_content", "这一段"},
                 {"paragraph_tsukkomi_amount", 0},
                 {"tsukkomi_list", json::array()}});
        });
    }
    ~ReaderOwnCommentFlightTest() override { ns::NotificationCenter::defaultCenter().removeObserver(announcements); }

    // The reader with bullet comments on, chapter 1's list under way.
    void openWithBulletComments()
    {
        open();
        turnOn();
        ASSERT_TRUE(driver->waitUntil([&] { return reader->danmuManager()->dataArray().size() == kListSize; }, 10));
        driver->wait(0.5);
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(tick());
    }

    // Taps the first paragraph marker of the page shown and waits for the comment screen.
    void openParagraphComments()
    {
        std::string marker;
        for (const auto& cell : driver->findAllByClass<TJReaderCell>())
            if (!driver->visibleRect(cell).isEmpty() && !cell->buttonArray().empty())
                marker = cell->buttonArray().front()->accessibilityIdentifier();
        ASSERT_FALSE(marker.empty());
        ASSERT_TRUE(driver->tapName(marker).ok);
        ASSERT_TRUE(driver->waitUntil(
            [&] { return std::dynamic_pointer_cast<ShowPostBarViewController>(navigation->topViewController()) != nullptr; },
            5));
        ASSERT_TRUE(driver->expectText(ShowPostBarViewController::kCommentBarText, 5).ok);
    }

    // Writes the comment in the screen's composer and confirms it; its answer is held.
    void writeOwnComment()
    {
        ASSERT_TRUE(driver->tapName(ShowPostBarViewController::kCommentBarName).ok);
        driver->wait(0.5);
        ASSERT_TRUE(driver->type(kOwnText).ok);
        ASSERT_TRUE(driver->tapName(QMCommentView::kConfirmImageName).ok);
        ASSERT_TRUE(driver->waitUntil([&] { return answer && answer->held() == 1; }, 10));
    }

    void closeParagraphComments()
    {
        ASSERT_TRUE(driver->tap(ShowPostBarViewController::kCloseTitle).ok);
        ASSERT_TRUE(driver->waitUntil([&] { return navigation->topViewController() == reader; }, 5));
        driver->wait(1);
    }

    // Lets the answer go and waits until the comment screen has announced the comment.
    void answerMade()
    {
        answer.reset();
        ASSERT_TRUE(driver->waitUntil([&] { return announced == 1; }, 10));
        driver->wait(0.5);
    }

    // Plays the list out and keeps what flew of `text` (see watchBulletFlights).
    test::BulletFlights flightsOf(const std::string& text)
    {
        return test::watchBulletFlights(*reader->danmuManager(), *driver, *window, *clock, text);
    }

    // Swipes on until the page shows chapter `index` and the engine plays its list.
    void turnToChapter(int index, render::SwipeDirection direction)
    {
        auto engine = reader->danmuManager();
        for (int i = 0; i < 20 && engine->currentChapterId != chapterId(index); ++i) {
            ASSERT_TRUE(driver->swipe(direction).ok);
            driver->wait(1);
        }
        ASSERT_EQ(engine->currentChapterId, chapterId(index));
        ASSERT_TRUE(driver->waitUntil([&] { return engine->state() == DanmuManager::Running; }, 10));
    }

    std::optional<test::FakeBookServer::Hold> answer;
    int announced = 0;
    ns::ObserverToken announcements = ns::NotificationCenter::defaultCenter().addObserver(
        TJReaderController::kPostTsukkomiNotification, [this](const ns::Notification&) { ++announced; });
};

// The comment screen closed at once, before the answer, or left open until it came.
class ReaderOwnCommentScreenTest : public ReaderOwnCommentFlightTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReaderOwnCommentScreenTest, TheCommentFliesOnceInGreen)
{
    const bool closedAtOnce = GetParam();
    openWithBulletComments();
    answer.emplace(server.hold("chapter/add_tsukkomi"));
    openParagraphComments();
    writeOwnComment();
    if (closedAtOnce) closeParagraphComments();
    answerMade();
    if (!closedAtOnce) closeParagraphComments();
    const auto flights = flightsOf(kOwnText);
    EXPECT_EQ(flights.views.size(), 1u);
    EXPECT_TRUE(flights.firstInGreen);
}

INSTANTIATE_TEST_SUITE_P(ByScreen, ReaderOwnCommentScreenTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ClosedAtOnce" : "LeftOpenUntilTheAnswer"; });

// With bullet comments off the comment waits: counted, nothing plays; turned on, it flies
// once, first, in green, however often it was announced. An announcement that carries
// no comment is not read as one.
TEST_F(ReaderOwnCommentFlightTest, MadeWhileBulletCommentsAreOffItFliesOnceTheyAreOn)
{
    openWithBulletComments();
    auto engine = reader->danmuManager();
    ASSERT_TRUE(driver->tapName(DanmuManager::kCloseImageName).ok);
    driver->wait(0.5);
    ns::NotificationCenter::defaultCenter().post(TJReaderController::kPostTsukkomiNotification, std::make_shared<const char>('x'));
    auto record = QMTsukkomi::initWithDict({{"tsukkomi_id", "901"}, {"chapter_id", chapterId(1)}, {"paragraph_index", 2},
                                             {"tsukkomi_content", kOwnText}, {"reader_info", json::object()}});
    for (int i = 0; i < 2; ++i) {
        // Announced twice, it is one comment.
        ns::NotificationCenter::defaultCenter().post(TJReaderController::kPostTsukkomiNotification, record);
        driver->wait(0.5);
    }
    EXPECT_EQ(engine->dataArray().size(), kListSize);
    EXPECT_EQ(engine->state(), DanmuManager::Stopped);
    EXPECT_EQ(reader->pageController()->danmuDict().at(chapterId(1)).at("2")->tsukkomi_num, "1");

    turnOn();
    const auto flights = flightsOf(kOwnText);
    EXPECT_EQ(flights.views.size(), 1u);
    EXPECT_TRUE(flights.firstInGreen);
}

// The page turned to chapter 2 before the answer: the comment does not fly over chapter
// 2's pages; back on chapter 1 it flies once, in green, whichever composer sent it.
class ReaderOwnCommentOtherChapterTest : public ReaderOwnCommentFlightTest,
                                         public ::testing::WithParamInterface<bool> {
protected:
    ReaderOwnCommentOtherChapterTest()
    {
        server.route("chapter/get_short_tsukkomi_list", [](const test::FakeRequest& request) {
            json list = json::array();
            const int count = request.field("chapter_id") == chapterId(1) ? kListSize
                              : request.field("chapter_id") == chapterId(2) ? 3
                                                                           : 0;
            for (int i = 1; i <= count; ++i)
                list.push_back({{"A", ""}, {"I", request.field("chapter_id") + std::to_string(i)},
                                {"C", "第" + std::to_string(i) + "条弹幕"}, {"G", 1}});
            return test::FakeAnswer::success({{"total_num", count}, {"tsukkomi_list", list}});
        });
    }
};

TEST_P(ReaderOwnCommentOtherChapterTest, ItFliesOnlyBackOnItsOwnChapter)
{
    const bool fromTheCommentScreen = GetParam();
    openWithBulletComments();
    answer.emplace(server.hold("chapter/add_tsukkomi"));
    if (fromTheCommentScreen) {
        openParagraphComments();
        writeOwnComment();
        closeParagraphComments();
    } else {
        postFromTheOverlay(kOwnText);
        ASSERT_TRUE(driver->waitUntil([&] { return answer->held() == 1; }, 10));
    }
    turnToChapter(2, render::SwipeDirection::Left);

    answer.reset();
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("chapter/add_tsukkomi") == 1; }, 10));
    if (fromTheCommentScreen)
        ASSERT_TRUE(driver->waitUntil([&] { return announced == 1; }, 10));
    else
        ASSERT_TRUE(driver->expectText(TJReaderController::kPostSuccessToast, 10).ok);
    driver->wait(0.5);
    EXPECT_TRUE(flightsOf(kOwnText).views.empty()) << "not over another chapter's page";

    turnToChapter(1, render::SwipeDirection::Right);
    const auto flights = flightsOf(kOwnText);
    EXPECT_EQ(flights.views.size(), 1u);
    EXPECT_TRUE(flights.firstInGreen);
}

INSTANTIATE_TEST_SUITE_P(BySender, ReaderOwnCommentOtherChapterTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FromTheCommentScreen" : "FromTheOverlay"; });

// The server refuses the comment with its tip: the tip is told and nothing flies or counts.
TEST_F(ReaderOwnCommentFlightTest, ARefusedCommentFliesNothing)
{
    server.route("chapter/add_tsukkomi", test::FakeAnswer::failure("300000", "内容不合规"));
    openWithBulletComments();
    const auto counts = reader->pageController()->danmuDict().at(chapterId(1));
    openParagraphComments();
    ASSERT_TRUE(driver->tapName(ShowPostBarViewController::kCommentBarName).ok);
    driver->wait(0.5);
    ASSERT_TRUE(driver->type(kOwnText).ok);
    ASSERT_TRUE(driver->tapName(QMCommentView::kConfirmImageName).ok);
    ASSERT_TRUE(driver->waitUntil(
        [&] {
            const auto told = app->toastMessages();
            return std::find(told.begin(), told.end(), "内容不合规") != told.end();
        },
        10));
    closeParagraphComments();
    EXPECT_TRUE(flightsOf(kOwnText).views.empty());
    EXPECT_EQ(announced, 0);
    for (const auto& [paragraph, number] : reader->pageController()->danmuDict().at(chapterId(1)))
        EXPECT_EQ(number->tsukkomi_num, counts.count(paragraph) ? counts.at(paragraph)->tsukkomi_num : "") << paragraph;
}

} // namespace
} // namespace readertest
