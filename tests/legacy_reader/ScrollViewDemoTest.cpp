// The earlier reading screen on a demo book, against the demo server itself: nothing
// in the app opens the screen, so the test pushes it. Pictures of the first page under
// the reading guide, the page once the guide is gone, a turn into the next chapter, a
// paid chapter with its subscription sheet and the shelf offer on leaving; then the
// menus, a larger font and the dark theme, the bullet comments flying with a comment
// written from the band by a device reader (no phone, no gate on this screen), and a
// recommendation ticket cast from the more menu.
#include "core/TJUserDefaults.h"
#include "core/model/QMTsukkomi.h"
#include "core/model/QMUserBase.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommentView.h"
#include "frame/kit/DefaultColor.h"
#include "legacy_reader/QMReaderViewController.h"
#include "legacy_reader/QMScrollViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "purchase/spend/QMOperateView.h"
#include "purchase/spend/QMTicketView.h"
#include "reader/comments/DanmuManager.h"
#include "reader/comments/DanmuView.h"
#include "reader/menus/QMBottomView.h"
#include "reader/menus/QMSetterManager.h"
#include "reader/menus/QMTopView.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

namespace {

// Ink: a pixel clearly darker than the white page.
bool isInk(ui::Color c)
{
    return c.red < 0.6 && c.green < 0.6 && c.blue < 0.6;
}

class ScrollViewDemoTest : public test::DemoServerScreenFixture {
protected:
    ScrollViewDemoTest()
    {
        // The fixture's books have one chapter each; the first book here has a dozen or more,
        // those after the first volume of ten paid, each a few pages long. (The library's
        // last book is the one the demo rebuilds once; this is not it.)
        demo->stop();
        std::string text;
        for (int i = 1; i <= 160; ++i)
            text += "第" + std::to_string(i) + "则：春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。白日依山尽，黄河入海流。\n%\n";
        server::DemoLibrary::Options options;
        options.chapterCharacters = 500;
        library = std::make_shared<const server::DemoLibrary>(
            server::DemoLibrary::fromSources({{"old", "旧时书", "佚名", "1", "诗", "简介", 7001, text},
                                              {"other", "别的书", "佚名", "1", "诗", "简介", 7002, "一句话\n"}},
                                             options));
        std::string error;
        auto readers = server::ReaderStore::open(ns::Sandbox::dataRoot() / "demo-server-old", error);
        EXPECT_TRUE(readers) << error;
        demo = std::make_unique<server::DemoServer>(library, std::move(readers), kAESPassPhrase());
        EXPECT_TRUE(demo->start(0, error)) << error;
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(demo->baseURL())));
    }

    ~ScrollViewDemoTest() override
    {
        ui::AlertController::dismissAll();
        QMOperateView::shareInstance()->delegate.reset();
        QMOperateView::shareInstance()->removeFromSuperview();
        QMOperateView::shareInstance()->setIsHide(true);
    }

    std::shared_ptr<QMReaderViewController> page() const { return screen->currentReaderController(); }

    bool waitForText(std::uint64_t chapter)
    {
        return driver->waitUntil(
            [&] {
                auto shown = page();
                return shown && shown->current_index == chapter && !shown->text().empty();
            },
            10);
    }

    // The first demo book's record, as the shelf or the store would give it.
    std::shared_ptr<QMBook> firstDemoBook() const
    {
        const auto& demoBook = library->books().front();
        auto book = std::make_shared<QMBook>();
        book->book_id = demoBook.bookId;
        book->book_name = demoBook.bookName;
        book->chapter_amount = std::to_string(demoBook.chapterAmount);
        book->total_word_count = std::to_string(demoBook.totalWordCount);
        return book;
    }

    void openScreen(std::shared_ptr<QMBook> book)
    {
        screen = std::make_shared<QMScrollViewController>();
        screen->setBook(std::move(book));
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
    }

    std::shared_ptr<QMScrollViewController> screen;
};

TEST_F(ScrollViewDemoTest, ReadsADemoBookTurnsIntoTheNextChapterMeetsAPaidOneAndIsOfferedTheShelf)
{
    registerDevice();
    const auto& demoBook = library->books().front();
    ASSERT_GE(demoBook.chapterAmount, 12);
    TJUserDefaults::shareInstance().tj_setBool(false, TJUserDefaults::kReadGiudeCompleted);
    show(std::make_shared<SubBaseViewController>());

    auto book = firstDemoBook();
    book->is_inshelf = "0";
    openScreen(book);
    ASSERT_TRUE(waitForText(1)) << ::testing::PrintToString(driver->visibleTexts());

    // The first page under the reading guide: the page darkened all over.
    ASSERT_TRUE(driver->findByName(QMScrollViewController::kGuideImageName));
    auto guided = test::PixelProbe::ofWindow(*window);
    EXPECT_FALSE(test::PixelProbe::near(guided.colorAt({360, 640}), ui::Color::white()))
        << test::PixelProbe::describe(guided.colorAt({360, 640}));

    ASSERT_TRUE(driver->tapName(QMScrollViewController::kGuideImageName).ok);
    advance(1);
    expectScreenshot("first-page", {"《旧时书》", "开启弹幕"});
    auto first = test::PixelProbe::ofWindow(*window);
    // A white page; the large chapter title around y 105, the text from y 170 in the box
    // that starts 10 points in; nothing to the right of the box.
    EXPECT_TRUE(test::PixelProbe::near(first.colorAt({360, 640}), ui::Color::white()));
    EXPECT_TRUE(first.boxWhere(isInk, ui::Rect{10, 85, 300, 40})) << "the large chapter title";
    const auto text = first.boxWhere(isInk, ui::Rect{0, 160, 375, 440});
    ASSERT_TRUE(text);
    EXPECT_GE(text->origin.x, 9.0);
    EXPECT_GE(text->origin.y, 165.0);
    EXPECT_LE(text->origin.x + text->size.width, 336.0);
    EXPECT_TRUE(driver->findByText("《旧时书》"));

    // To the last page of chapter 1, then a swipe into chapter 2.
    const auto count = screen->paginaterManager()->pageCount();
    ASSERT_GT(count, 1u);
    screen->showPage(count - 1);
    advance(0.5);
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left).ok);
    ASSERT_TRUE(driver->waitUntil([&] { return page()->current_index == 2; }, 5));
    advance(1);
    EXPECT_EQ(page()->currentPage, 0u);
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(demoBook.bookId), 2u);
    expectScreenshot("next-chapter", {"第2章 第14则：春眠不觉晓，处处闻啼鸟", "《旧时书》"});
    auto second = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(second.boxWhere(isInk, ui::Rect{10, 85, 300, 40})) << "chapter 2's large title";

    // A paid chapter: the book opened again at chapter 11, as after a return from the
    // background; its page comes with the subscription sheet at the bottom.
    QMCommonManager::saveCurrentChapter(11, demoBook.bookId);
    QMCommonManager::saveCurrentPage(std::string("{0, 0}"), demoBook.bookId);
    ns::NotificationCenter::defaultCenter().post(QMScrollViewController::kWakeUpNotification);
    ASSERT_TRUE(driver->waitUntil([&] { return page() && page()->current_index == 11; }, 5));
    advance(1);
    auto sheet = QMOperateView::shareInstance();
    ASSERT_FALSE(sheet->isHide());
    expectScreenshot("paid-chapter-sheet", {"订阅全本", "此章节是VIP章节,请订阅后再阅读"});
    auto paid = test::PixelProbe::ofWindow(*window);
    const auto sheetBox = driver->visibleRect(sheet);
    ASSERT_FALSE(sheetBox.isEmpty());
    EXPECT_FALSE(test::PixelProbe::near(paid.colorAt({187, sheetBox.origin.y + sheetBox.size.height - 5}), ui::Color::white()));
    // A tap for the menus takes the sheet away first; the next opens the menus.
    screen->showTopAndBottomView();
    advance(1);
    EXPECT_TRUE(sheet->isHide());
    screen->showTopAndBottomView();
    advance(1);
    ASSERT_FALSE(screen->setterManager()->topIsHide());

    // The menu's back button on a book not on the shelf: the shelf offer.
    ASSERT_TRUE(driver->tapName(QMTopView::kBackImage).ok);
    advance(1);
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle().value_or(""), QMScrollViewController::kShelfPromptTitle);
    expectScreenshot("shelf-offer", {"这本书还没有加入书架，现在加入书架吗?", "确定"});
    ASSERT_TRUE(alert->tapButtonWithTitle("取消"));
    ASSERT_TRUE(driver->waitUntil([&] { return navigation->topViewController() != screen; }, 5));
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(demoBook.bookId), 1u);
    // The pop's animation ends before the window goes.
    advance(1);
}

TEST_F(ScrollViewDemoTest, MenusFontThemeBulletCommentsABandCommentAndARecommendationTicket)
{
    registerDevice();
    ASSERT_TRUE(QMSafeString(QMUserBase::shareInstance()->phone_num).empty()) << "a device reader without a phone";
    TJUserDefaults::shareInstance().tj_setBool(true, TJUserDefaults::kReadGiudeCompleted);
    show(std::make_shared<SubBaseViewController>());
    auto book = firstDemoBook();
    book->originate = "1";
    book->is_paid = "1";
    book->is_inshelf = "1";
    openScreen(book);
    ASSERT_TRUE(waitForText(1));
    advance(1);

    // A tap in the middle of the page opens the menus.
    ASSERT_TRUE(driver->tapAt({187, 330}).ok);
    advance(1);
    ASSERT_FALSE(screen->setterManager()->topIsHide());
    // The menus' bars cover the page's header and foot.
    const auto menus = screen->setterManager();
    expectScreenshot("legacy-menus",
                     {test::OnShot::fill(DefaultColor::defaultNavigationBarColor(), menus->topView()->frame(), "the top bar"),
                      test::OnShot::fill(DefaultColor::defaultNavigationBarColor(), menus->bottomView()->frame(), "the bottom bar")});

    // A larger font keeps the text that was shown.
    const ns::Range before = page()->textRange;
    screen->setterManagerSetReadViewFontSize(*screen->setterManager(), 22);
    advance(1);
    ASSERT_EQ(page()->current_index, 1u);
    EXPECT_LT(page()->textRange.location, before.max());
    EXPECT_GT(page()->textRange.max(), before.location);
    EXPECT_EQ(screen->paginaterManager()->contentFont, 22u);

    // The dark theme, with the menus closed.
    screen->setterManagerSetReadViewBackgroundColor(*screen->setterManager(), 2);
    ASSERT_TRUE(driver->tapAt({187, 330}).ok);
    advance(1);
    ASSERT_TRUE(screen->setterManager()->topIsHide());
    expectScreenshot("legacy-larger-font-theme-2", {"《旧时书》"});
    auto dark = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(test::PixelProbe::near(dark.colorAt({372, 300}), DefaultColor::rgb255(44, 44, 44)))
        << test::PixelProbe::describe(dark.colorAt({372, 300}));

    // The page's "开启弹幕": the band comes in and the chapter's comments fly over it.
    ASSERT_TRUE(driver->tap(QMReaderView::kOpenBarrageTitle).ok) << ::testing::PrintToString(driver->visibleTexts());
    ASSERT_TRUE(driver->waitUntil([&] { return screen->danmuManager() && !screen->danmuManager()->dataArray().empty(); }, 5));
    auto engine = screen->danmuManager();
    auto flying = [&] {
        for (const auto& view : engine->danmuView()->subviews())
            if (std::dynamic_pointer_cast<DanmuView>(view)) return true;
        return false;
    };
    // The clock moves only once what is under way (the band's answers, their pictures) has
    // come, as on an idle machine.
    driver->waitUntil(flying, 4);
    EXPECT_EQ(engine->state(), DanmuManager::Running);
    EXPECT_TRUE(flying());
    // Well into the band.
    advance(2);
    expectScreenshot("legacy-bullet-comments", {"发送弹幕"});
    auto band = test::PixelProbe::ofWindow(*window);
    const auto bandColor = DanmuManager::barrageColorForIndex(QMCommonManager::barrageColor());
    ASSERT_TRUE(bandColor);
    EXPECT_TRUE(test::PixelProbe::near(band.colorAt({2, 664}), *bandColor)) << test::PixelProbe::describe(band.colorAt({2, 664}));

    // A comment from the band, for the paragraph at the top of the page, flies in green.
    const std::int64_t top = page()->renderView()->paragraphIndex() + 1;
    ASSERT_TRUE(driver->tap(DanmuManager::kSendTitle).ok);
    advance(0.3);
    ASSERT_TRUE(screen->commentView());
    ASSERT_TRUE(driver->type("好诗好诗").ok);
    ASSERT_TRUE(driver->tapName(QMCommentView::kConfirmImageName).ok);
    ASSERT_TRUE(driver->waitUntil(
        [&] {
            const auto* entry = screen->tsukkomiOfChapter(1);
            if (!entry || !entry->count(std::to_string(top))) return false;
            return entry->at(std::to_string(top)).front()->tsukkomi_content == std::optional<std::string>("好诗好诗");
        },
        5));
    bool green = false;
    for (const auto& source : engine->dataArray())
        if (source->content == "好诗好诗") green = source->textColor == DefaultColor::defaultGreenColor();
    EXPECT_TRUE(green);
    advance(1.5);
    expectScreenshot("legacy-band-comment", {"发送弹幕", "发送成功"});

    // The more menu's recommendation ticket, cast on its sheet.
    ASSERT_TRUE(driver->tapAt({187, 250}).ok);
    advance(1);
    ASSERT_TRUE(driver->tapName(QMTopView::kMoreImage).ok);
    advance(1);
    ASSERT_TRUE(screen->moreView() && screen->moreView()->isAppear());
    EXPECT_EQ(screen->moreView()->frame().size.height, 290);
    expectScreenshot("legacy-more-menu", {"投推荐票"});
    ASSERT_TRUE(driver->tap("投推荐票").ok);
    advance(1);
    auto sheet = QMOperateView::shareInstance();
    ASSERT_FALSE(sheet->isHide());
    EXPECT_EQ(sheet->type(), QMOperateView::kTypeRecommend);
    const auto tickets = QMSafeString(QMUserBase::shareInstance()->rest_recommend);
    ASSERT_TRUE(driver->tap(QMRecommendView::kConfirmTitle).ok);
    ASSERT_TRUE(driver->expectText(QMScrollViewController::kRecommendToast, 5).ok);
    advance(0.5);
    EXPECT_TRUE(sheet->isHide());
    expectScreenshot("legacy-recommendation-ticket", {QMScrollViewController::kRecommendToast});
    EXPECT_NE(QMSafeString(QMUserBase::shareInstance()->rest_recommend), tickets);
    advance(3);
}

} // namespace
