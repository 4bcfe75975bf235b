// The shelf tab through the UI driver against the fake book server: the shelf with its
// books, carousel and recommendations, the empty and failed states, switching shelves,
// the swipe buttons (delete, download, move, details) and opening a book.
#include "tests/library/shelf/ShelfScreenFixture.h"

#include "core/TJUserDefaults.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/RQTitleView.h"
#include "frame/kit/SubBaseViewController.h"
#include "library/shelf/ManageBookShelfNameViewController.h"
#include "library/shelf/MoveBookShelfView.h"
#include "library/shelf/ShelfTableViewCell.h"
#include "library/shelf/TJBookStroeRecommendCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "reader/screen/TJReaderController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMCategoryBookViewController.h"

#include "platform/text/Utf16.h"
#include "platform/ui/Animation.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/QuickTaps.h"
#include "tests/support/WidestValues.h"

#include <gtest/gtest.h>

using namespace shelftest;

namespace {

// Adds nothing to the fixture; it only names the suite. GoogleTest builds a new fixture object for
// each test, so changes to `state`, the routes or the account stay within one test. A test
// prepares `state` under `mutex`, calls `showShelf()`, waits with `showsText` or `runUntil` for
// replies that come from the server's threads, and then checks the screen, the tables and the
// requests.
class ShelfTabTest : public ShelfScreenFixture {};

// The expected texts are derived from the fixture's `State`: `total_word_count` 12345 is shown as
// 1.2万字 and `total_favor` 12345 as 1.2万人读过, both in units of 10000 with one decimal.
TEST_F(ShelfTabTest, AFirstStartShowsTheFirstShelfWithItsBooksCarouselAndRecommendations)
{
    showShelf();
    ASSERT_TRUE(showsText("春江花月夜")) << ::testing::PrintToString(driver->visibleTexts());
    EXPECT_TRUE(driver->expectText("将进酒"));
    EXPECT_TRUE(driver->expectText("我的书架")) << "the bar title is the current shelf";
    EXPECT_TRUE(driver->expectText("佚名 著 / /1.2万字"));
    // Only the two ends of the update line are checked, its label and the title from
    // `last_chapter_info`; the text between them is left open.
    const auto texts = driver->visibleTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.starts_with("更新: ") && text.ends_with("/第九章");
    })) << ::testing::PrintToString(texts);
    EXPECT_TRUE(driver->expectText(ShelfTableViewCell::kUnreadText));
    ASSERT_TRUE(showsText("登鹳雀楼"));
    EXPECT_TRUE(driver->expectText("向你推荐"));
    EXPECT_TRUE(driver->expectText("1.2万人读过"));
    // The carousel has a route of its own, so its view may come later than the book rows and has
    // to be waited for separately.
    EXPECT_TRUE(runUntil([&] { return shelf->uiManager()->cycleScrollView() != nullptr; }));
    EXPECT_TRUE(driver->findByName("shelf_download_manager"));
    // The recommendations fade in as they arrive: the shot is of the shelf once they have.
    ASSERT_TRUE(driver->waitUntil([] { return ui::Animator::shared().animatingViewCount() == 0; }, 2));
    expectScreenshot("shelf", {"登鹳雀楼", "1.2万人读过", "我的书架"});

    // The shelf and its books are stored; the first book list went out once, for s1.
    EXPECT_EQ(QMBookShelfDAL::getAllShelfFromTable("301").size(), 2u);
    EXPECT_EQ(QMBookDAL::getBookInShelf("101").size(), 2u);
    const auto request = server.lastRequestTo("bookshelf/get_shelf_book_list");
    ASSERT_TRUE(request);
    // Shelf 101 stands first in `State::shelves`; without an earlier choice the first shelf of the
    // answer is the one whose books are fetched.
    EXPECT_EQ(request->field("shelf_id"), "101");
    EXPECT_EQ(request->field("direction"), "prev");
}

// A recommendation row's read count ends 15 pt before the row's right edge and its title
// 115 pt before it, a long title cut there with "…": every row alike, wherever the
// floating download button stands over the list.
TEST_F(ShelfTabTest, ARecommendationRowsTitleAndReadCountEndWhereTheRowGivesThem)
{
    {
        std::lock_guard lock(mutex);
        state.recommend.clear();
        // The ids run from 310 to 315. Six rows with the same long title give the loop below rows
        // to measure even when the floating button covers one of them.
        for (int i = 0; i < 6; ++i)
            state.recommend.push_back({{"book_id", std::to_string(310 + i)}, {"book_name", test::widestText("登", 40)},
                                       {"introduce", "白日依山尽"}, {"total_favor", "17000"}, {"tag", "诗"}});
    }
    showShelf();
    // `total_favor` 17000 is shown as 1.7万, so this text proves that the changed recommendations,
    // not the fixture's default one, are on the screen.
    ASSERT_TRUE(showsText("1.7万人读过"));
    // Colours are read from the shot below. In a row still fading in, the text would be blended
    // with the background and miss the black and green thresholds.
    ASSERT_TRUE(driver->waitUntil([] { return ui::Animator::shared().animatingViewCount() == 0; }, 2));
    const auto button = driver->findByName("shelf_download_manager");
    ASSERT_TRUE(button);
    const ui::Rect floating = driver->visibleRect(button);
    const double width = window->bounds().width();
    const auto shot = test::PixelProbe::ofWindow(*window);
    // The thresholds let dark, nearly opaque pixels count as title text and leave out the pale
    // edges of the glyphs, so a measured box may be slightly narrower than the glyphs.
    const auto black = [](ui::Color c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3 && c.alpha > 0.9; };
    const auto green = [](ui::Color c) { return test::PixelProbe::near(c, DefaultColor::defaultGreenColor(), 0.1); };
    int rows = 0;
    for (const auto& cell : shelf->uiManager()->tableView()->visibleCells()) {
        auto row = std::dynamic_pointer_cast<TJBookStroeRecommendCell>(cell);
        // The visible cells include book rows of the shelf too; the cast keeps only the
        // recommendation rows.
        if (!row) continue;
        // The title's line of the row, clear of the floating button.
        const ui::Rect line = row->bookNameLabel->convertRectToView(row->bookNameLabel->bounds(), nullptr);
        // The band spans the whole window width but only the height of the title's line, so other
        // lines of the row can't add pixels to the boxes measured below.
        const ui::Rect band{0, line.minY(), width, line.height()};
        // A row is skipped when the floating button crosses its title line, since the button's own
        // pixels would be measured, or when its read count isn't visible.
        if (band.intersects(floating) || !driver->visibleRect(row->totleReadLabel).size.width) continue;
        ++rows;
        const auto count = shot.boxWhere(green, band);
        ASSERT_TRUE(count) << "no read count drawn";
        EXPECT_NEAR(count->maxX(), width - 15, 2.5) << "the read count ends 15 pt before the edge";
        // The search reaches 15 pt beyond the allowed end, so a title that runs too far is
        // measured as such and not clipped to a passing value. In a window 375 wide it searches up
        // to 275, while the title must end between 244 and 260.
        const auto title = shot.boxWhere(black, ui::Rect{0, band.minY(), width - 100, band.height()});
        ASSERT_TRUE(title) << "no title drawn";
        EXPECT_LE(title->maxX(), width - 115 + 0.5) << "the title ends 115 pt before the edge";
        // The cut falls between characters, so up to 16 pt before the limit may stay empty.
        EXPECT_GE(title->maxX(), width - 115 - 16) << "a long title fills its width";
        // This strip starts right after the title's limit and runs to 14.5 pt before the edge. The
        // read count lies in it too, but is green and so doesn't match `black`.
        EXPECT_EQ(shot.countWhere(black, ui::Rect{width - 115 + 0.5, band.minY(), 100, band.height()}), 0u);
    }
    // If every row had been skipped, the loop would have checked nothing and the test would pass
    // without proof; at least one measured row is required.
    EXPECT_GT(rows, 0) << "no recommendation row seen";
}

TEST_F(ShelfTabTest, WithoutAnAccountTheShelfShowsNothingAndAsksNothing)
{
    // The fixture's constructor has already signed the reader in, so the account is taken away
    // here, before the shelf screen is created and starts its first load.
    QMUserBase::shareInstance()->account = std::nullopt;
    showShelf();
    runUntilIdle();
    // The refresh notification is a second way to start a load, besides showing the screen; it too
    // must send nothing without an account.
    ns::NotificationCenter::defaultCenter().post(TJBookstoreViewController::kRefreshBookshelfNotification);
    runUntilIdle();
    driver->wait(1);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(driver->findByName("shelf_table"));
}

TEST_F(ShelfTabTest, AFailedFirstLoadShowsTheFailedPanelWhoseRetryLoadsAgain)
{
    {
        std::lock_guard lock(mutex);
        // With this flag set the shelf-list route answers status 500 with an empty body; the other
        // routes still answer normally.
        state.shelfListFails = true;
    }
    showShelf();
    ASSERT_TRUE(showsText(LoadingFailedView::kFailureText));
    {
        std::lock_guard lock(mutex);
        // The flag has to be cleared before the retry is tapped, or the second load would fail
        // like the first. The lock is needed because handler threads of the server read the flag.
        state.shelfListFails = false;
    }
    ASSERT_TRUE(driver->tap(LoadingFailedView::kRetryText));
    ASSERT_TRUE(showsText("春江花月夜"));
    EXPECT_FALSE(driver->findByText(LoadingFailedView::kFailureText));
}

TEST_F(ShelfTabTest, AnEmptyShelfShowsOneRowThatNeitherOpensNorSwipes)
{
    {
        std::lock_guard lock(mutex);
        // The shelf itself stays in the list, so the load succeeds and only its book list comes
        // back empty; this is a different case from a failed load.
        state.books["101"].clear();
    }
    showShelf();
    ASSERT_TRUE(runUntil([&] { window->layoutIfNeeded(); return driver->findByName("shelf_empty") != nullptr; }));
    // Section 1 holds the books. An empty shelf also reports one row, the placeholder, so the row
    // count alone can't tell it from a shelf with one book; the name `shelf_empty` does.
    EXPECT_EQ(table()->numberOfRowsInSection(1), 1);
    EXPECT_DOUBLE_EQ(table()->rectForRowAtIndexPath({1, 0}).height(), TJShelfUIManager::kEmptyShelfRowHeight);
    auto row = table()->cellForRowAtIndexPath({1, 0});
    ASSERT_TRUE(row);
    // The assertion only covers the gesture being carried out. That it had no effect is shown by
    // `swipedOpenRow()` below.
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left, row));
    driver->wait(0.5);
    EXPECT_FALSE(table()->swipedOpenRow());
    row = table()->cellForRowAtIndexPath({1, 0}); // the empty row is made anew on every reload
    const auto tapped = driver->tapView(row);
    ASSERT_TRUE(tapped) << tapped.message;
    driver->wait(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "nothing was opened";
}

TEST_F(ShelfTabTest, SwitchingShelvesThroughTheTitleList)
{
    showShelf();
    ASSERT_TRUE(showsText("春江花月夜"));
    ASSERT_TRUE(driver->tapName("shelf_title"));
    driver->wait(0.5);
    auto list = shelf->uiManager()->titleView();
    ASSERT_TRUE(list && list->isAppear());
    // Two shelves at 40 points each and the management row at 50 make 130.
    EXPECT_DOUBLE_EQ(list->frame().height(), 2 * 40 + 50);
    EXPECT_TRUE(driver->expectText(RQTitleView::kShelfManagerName));

    // The current shelf again: the list closes, nothing else happens.
    const size_t before = server.requestCount("bookshelf/get_shelf_book_list");
    ASSERT_TRUE(driver->tap("我的书架"));
    driver->wait(0.5);
    EXPECT_FALSE(list->isAppear());
    // The count is compared with the one taken before the tap, so earlier loads don't matter;
    // choosing the current shelf must not fetch its books again.
    EXPECT_EQ(server.requestCount("bookshelf/get_shelf_book_list"), before);

    ASSERT_TRUE(driver->tapName("shelf_title"));
    driver->wait(0.5);
    ASSERT_TRUE(driver->tap("收藏"));
    ASSERT_TRUE(showsText("静夜思"));
    // The table must hold only the chosen shelf's books; rows of the former shelf may not stay
    // behind.
    EXPECT_FALSE(driver->findByText("春江花月夜"));
    EXPECT_EQ(shelf->titleForNavigaitionBar(), "收藏");
    EXPECT_TRUE(driver->expectText("收藏"));
    EXPECT_EQ(server.lastRequestTo("bookshelf/get_shelf_book_list")->field("shelf_id"), "102");
    expectScreenshot("shelf-switched", {"静夜思", "收藏"});

    // A tap outside the open list closes it.
    ASSERT_TRUE(driver->tapName("shelf_title"));
    driver->wait(0.5);
    ASSERT_TRUE(list->isAppear());
    ASSERT_TRUE(driver->tapAt({20, 500}));
    driver->wait(0.5);
    EXPECT_FALSE(list->isAppear());
}

TEST_F(ShelfTabTest, SwipeButtonsDependOnTheDownloadAndTheNumberOfShelves)
{
    struct Case {
        bool cached;
        bool twoShelves;
        std::vector<std::string> titles;
    };
    // All four combinations of the two flags. A cached book loses 下载 and a single shelf loses 移动至,
    // as there is nowhere to move to; 删除 stays first and 书籍详情 last.
    const Case cases[] = {
        {true, false, {"删除", "书籍详情"}},
        {true, true, {"删除", "移动至", "书籍详情"}},
        {false, true, {"删除", "下载", "移动至", "书籍详情"}},
        {false, false, {"删除", "下载", "书籍详情"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TJShelfUIManager::swipeTitles(c.cached, c.twoShelves), c.titles);
    }

    showShelf();
    ASSERT_TRUE(showsText("春江花月夜"));
    // The book isn't downloaded and the state has two shelves, so the live row must match the
    // third case of the table. `swipeOpen` lists the buttons from the right end.
    const auto titles = swipeOpen("春江花月夜");
    EXPECT_EQ(titles, (std::vector<std::string>{"删除", "下载", "移动至", "书籍详情"}));
    const auto events = eventNames();
    EXPECT_NE(std::find(events.begin(), events.end(), "shelf_book_menu"), events.end());
    expectScreenshot("shelf-swiped", {"移动至", "删除"});

    // Each button: its white icon centred above its whole white title, 68 points wide.
    const auto probe = test::PixelProbe::ofWindow(*window);
    for (const auto& button : table()->swipeActionButtons()) {
        const std::string title = button->displayedText();
        SCOPED_TRACE(title);
        const ui::Rect rect = driver->visibleRect(button);
        ASSERT_FALSE(rect.isEmpty());
        EXPECT_NEAR(rect.width(), 68, 0.5);
        // Icon and title are both white, so the button is split at its middle and each half
        // searched alone; one search would give a single box around both.
        const ui::Rect upper{rect.minX(), rect.minY(), rect.width(), rect.height() / 2};
        const ui::Rect lower{rect.minX(), rect.midY(), rect.width(), rect.height() / 2};
        const auto icon = probe.boxOf(ui::Color::white(), upper, 0.15);
        const auto text = probe.boxOf(ui::Color::white(), lower, 0.15);
        ASSERT_TRUE(icon && text);
        EXPECT_NEAR(icon->midX(), rect.midX(), 2);
        EXPECT_NEAR(text->midX(), rect.midX(), 2);
        EXPECT_GE(text->minY() - icon->maxY(), 20) << "the title stands well below the icon";
        // The whole title at 14 points: about 14 points a character, nothing cut off.
        const double characters = double(text::utf16Length(title));
        // Each of these characters is one UTF-16 unit, where the byte length of the string would
        // count three. The factor 0.85 allows for the blank margins of the glyphs: a title of two
        // characters must be at least 23.8 points wide, one of four 47.6.
        EXPECT_GE(text->width(), characters * 14 * 0.85);
    }
}

TEST_F(ShelfTabTest, DeletingBooksDownToAnEmptyShelf)
{
    showShelf();
    ASSERT_TRUE(showsText("将进酒"));
    swipeOpen("将进酒");
    ASSERT_TRUE(driver->tap("删除"));
    // The row goes only after the server's answer has been handled, so its absence is polled for
    // up to 10 seconds.
    ASSERT_TRUE(driver->waitUntil([&] { window->layoutIfNeeded(); return driver->findByText("将进酒") == nullptr; }, 10));
    const auto request = server.lastRequestTo("bookshelf/delete_shelf_book");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("book_id"), "202");
    EXPECT_EQ(request->field("shelf_id"), "101");
    EXPECT_EQ(table()->numberOfRowsInSection(1), 1);
    EXPECT_TRUE(driver->expectText("春江花月夜"));
    // The book must be gone from the local table as well, not just from the screen.
    EXPECT_FALSE(QMBookDAL::getBookInfo("202"));

    swipeOpen("春江花月夜");
    ASSERT_TRUE(driver->tap("删除"));
    // After the last book the table still has one row, so the placeholder's name is awaited and
    // not a row count of zero.
    ASSERT_TRUE(runUntil([&] { window->layoutIfNeeded(); return driver->findByName("shelf_empty") != nullptr; }));
    EXPECT_FALSE(driver->findByText("春江花月夜"));
    const auto toasts = app->toastMessages();
    // One toast for each of the two deletions.
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "删除成功"), 2);
}

TEST_F(ShelfTabTest, ATripleTapOnDeleteRemovesTheBookAndOpensNothing)
{
    showShelf();
    ASSERT_TRUE(showsText("将进酒"));
    ASSERT_TRUE(showsText("春江花月夜"));
    // The upper of the two rows goes; the other moves up under the finger.
    const bool poemFirst = driver->visibleRect(rowOf("春江花月夜")).minY() < driver->visibleRect(rowOf("将进酒")).minY();
    // The order of the rows is measured and not assumed, because the test needs a row with another
    // one below it that can move up under the finger.
    const std::string gone = poemFirst ? "春江花月夜" : "将进酒";
    const auto navigationDepth = navigation->viewControllers().size();
    swipeOpen(gone);
    auto remove = driver->findByText("删除");
    ASSERT_TRUE(remove);
    // The rectangle is taken once, before the first tap, so the later taps land on the same spot
    // even after the row under it has changed.
    ASSERT_TRUE(test::quickTaps(*driver, driver->visibleRect(remove)));
    // Waiting and letting the requests finish gives a wrongly opened reader or a second delete
    // time to show up before the counts are read.
    driver->wait(1);
    settleRequests();
    EXPECT_EQ(server.requestCount("bookshelf/delete_shelf_book"), 1u);
    EXPECT_EQ(server.requestCount("book/get_division_list"), 0u) << "a later tap opened a book";
    EXPECT_EQ(navigation->viewControllers().size(), navigationDepth);
    EXPECT_FALSE(std::dynamic_pointer_cast<TJReaderController>(navigation->topViewController()));
    // One of the two books is left: the later taps didn't delete the row that moved up either.
    EXPECT_EQ(table()->numberOfRowsInSection(1), 1);
}

TEST_F(ShelfTabTest, AFailedDeleteKeepsTheRow)
{
    // This answer takes the place of the handler from `serveState`, so the delete is refused and
    // the server's shelf keeps the book.
    server.route("bookshelf/delete_shelf_book", test::FakeAnswer::failure("320001", "不行"));
    showShelf();
    ASSERT_TRUE(showsText("将进酒"));
    swipeOpen("将进酒");
    ASSERT_TRUE(driver->tap("删除"));
    ASSERT_TRUE(runUntil([&] { return server.requestCount("bookshelf/delete_shelf_book") == 1; }));
    // The loop above ends once the request has reached the server. The extra second lets the
    // failed answer come back and be handled, so a row removed by mistake would be noticed.
    driver->wait(1);
    EXPECT_TRUE(driver->expectText("将进酒"));
    EXPECT_EQ(table()->numberOfRowsInSection(1), 2);
}

TEST_F(ShelfTabTest, MovingABookToTheOtherShelf)
{
    showShelf();
    ASSERT_TRUE(showsText("将进酒"));
    swipeOpen("将进酒");
    ASSERT_TRUE(driver->tap("移动至"));
    driver->wait(0.5);
    auto popUp = shelf->uiManager()->movePopUp();
    ASSERT_TRUE(popUp);
    // The pop-up offers only the shelves the book could go to: two shelves less the current one
    // leaves one row of 48 points, plus 121 for the rest, 169 in all.
    EXPECT_DOUBLE_EQ(popUp->frame().height(), 1 * 48 + 121);
    EXPECT_DOUBLE_EQ(popUp->frame().maxY(), ns::Device::current().screenHeight());
    EXPECT_TRUE(driver->expectText(MoveBookShelfView::kPrompt));
    expectScreenshot("shelf-move", {"您确定要将这本书移至:", "收藏"});

    ASSERT_TRUE(driver->tap("收藏"));
    ASSERT_TRUE(driver->waitUntil([&] { window->layoutIfNeeded(); return driver->findByText("将进酒") == nullptr; }, 10));
    const auto request = server.lastRequestTo("bookshelf/move_to_shelf");
    ASSERT_TRUE(request);
    // The request names the target shelf, not the one the book comes from; the fake server finds
    // the source by searching all its shelves for the book.
    EXPECT_EQ(request->field("shelf_id"), "102");
    EXPECT_EQ(request->field("book_id"), "202");
    driver->wait(0.5);
    // The test's own pointer keeps the pop-up alive, so its removal is seen by the missing
    // superview and not by a null pointer.
    EXPECT_FALSE(popUp->superview()) << "the pop-up left the window";

    // The other shelf holds it now.
    ASSERT_TRUE(driver->tapName("shelf_title"));
    driver->wait(0.5);
    ASSERT_TRUE(driver->tap("收藏"));
    ASSERT_TRUE(showsText("将进酒"));
    // The server appended the moved book to shelf 102, so a fetched list holds both. Seeing only
    // the moved book would mean the shelf was filled locally.
    EXPECT_TRUE(showsText("静夜思")) << "the other shelf is fetched when shown";
}

TEST_F(ShelfTabTest, CancellingTheMovePopUpMovesNothing)
{
    showShelf();
    ASSERT_TRUE(showsText("将进酒"));
    for (int i = 0; i < 2; ++i) {
        swipeOpen("将进酒");
        ASSERT_TRUE(driver->tap("移动至"));
        driver->wait(0.5);
        // The first round closes the pop-up by its cancel button, the second by a tap beside it.
        // The second round also shows that a cancelled move leaves the row able to swipe and the
        // pop-up able to open again.
        if (i == 0) {
            ASSERT_TRUE(driver->tap(MoveBookShelfView::kCancelTitle));
        } else {
            ASSERT_TRUE(driver->tapAt({20, 100})); // on the dimming view
        }
        driver->wait(0.5);
        EXPECT_FALSE(shelf->uiManager()->movePopUp()->superview());
    }
    EXPECT_EQ(server.requestCount("bookshelf/move_to_shelf"), 0u);
    EXPECT_TRUE(driver->expectText("将进酒"));
}

TEST_F(ShelfTabTest, DownloadAndDetailsButtons)
{
    showShelf();
    ASSERT_TRUE(showsText("春江花月夜"));
    swipeOpen("春江花月夜");
    ASSERT_TRUE(driver->tap("下载"));
    EXPECT_TRUE(driver->expectText(TJBookstoreViewController::kStartDownloadText, 1));
    const auto events = kits::Analytics::recordedEvents();
    ASSERT_FALSE(events.empty());
    // The tap must be the latest recorded event, so this is read before anything else is touched.
    // Its `function` attribute carries the tapped button's title.
    EXPECT_EQ(events.back().name, "shelf_book_menu_botton");
    EXPECT_EQ(events.back().attributes.at("function"), "下载");
    driver->wait(3);

    swipeOpen("春江花月夜");
    ASSERT_TRUE(driver->tap("书籍详情"));
    driver->wait(1);
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), "201");
}

TEST_F(ShelfTabTest, ATapOnARowThatTheShelfsAnswerReloadsStillOpensTheBook)
{
    showShelf();
    ASSERT_TRUE(showsText("将进酒"));
    auto row = driver->findByText("将进酒");
    ASSERT_TRUE(row);
    const ui::Rect where = driver->visibleRect(row);
    // The point is worked out before the reload and kept as plain numbers, so it stays usable when
    // the label it came from has been replaced.
    const ui::Point finger{where.midX(), where.midY()};
    // The touch is sent in two halves, since a whole tap by the driver would leave no moment for a
    // reload between finger down and finger up.
    window->sendTouchBegan(finger);
    driver->wait(0.05);
    // The shelf's answer arrives under the finger and rebuilds the rows.
    shelf->uiManager()->tableView()->reloadData();
    // The layout builds the new rows before the finger lifts, so the touch ends over a different
    // cell than the one it began on.
    window->layoutIfNeeded();
    window->sendTouchEnded(finger);
    driver->wait(1);
    auto reader = std::dynamic_pointer_cast<TJReaderController>(navigation->topViewController());
    ASSERT_TRUE(reader) << "the tap was lost";
    ASSERT_TRUE(reader->book());
    EXPECT_EQ(QMSafeString(reader->book()->book_id), "202");
}

TEST_F(ShelfTabTest, OpeningABookWritesItsReadingTimeAndPushesTheReader)
{
    clock->set(1767225600); // 2026-01-01 00:00:00 UTC
    showShelf();
    ASSERT_TRUE(showsText("将进酒"));
    ASSERT_TRUE(driver->tap("将进酒"));
    driver->wait(1);
    auto reader = std::dynamic_pointer_cast<TJReaderController>(navigation->topViewController());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->book());
    EXPECT_EQ(QMSafeString(reader->book()->book_id), "202");
    EXPECT_FALSE(reader->isFromCatalogue());
    const auto stored = QMBookDAL::getBookInfo("202");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(QMSafeString(stored->read_time).empty());
    // The table and the reader's own record must agree, which shows that the time was both stored
    // and handed on. The exact value isn't checked, only that it isn't empty.
    EXPECT_EQ(stored->read_time, reader->book()->read_time);
}

TEST_F(ShelfTabTest, RecommendationsFoldAndTheChoiceIsKept)
{
    showShelf();
    ASSERT_TRUE(showsText("登鹳雀楼"));
    // Reloads hand the same header out again; one tap still folds once.
    for (int i = 0; i < 3; ++i) table()->reloadData();
    window->layoutIfNeeded();
    // If every reload added another tap handler to the reused header, one tap would switch the
    // fold several times, and an even number, say four, would leave the section open.
    ASSERT_TRUE(driver->tap(TJShelfUIManager::kRecommendTitle));
    driver->wait(0.5);
    EXPECT_EQ(table()->numberOfRowsInSection(2), 0);
    EXPECT_FALSE(driver->findByText("登鹳雀楼"));
    EXPECT_TRUE(driver->expectText(TJShelfUIManager::kRecommendTitle)) << "the header stays";
    EXPECT_FALSE(TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kBookShelfRecommendOpenFlag));
    // A second manager made without a controller stands for a new start: its flag can't come from
    // the first manager's memory, only from what was kept.
    EXPECT_FALSE(TJShelfUIManager::initWithViewController(nullptr)->openFlag()) << "a new start keeps the choice";

    ASSERT_TRUE(driver->tap(TJShelfUIManager::kRecommendTitle));
    driver->wait(0.5);
    // The state has a single recommendation, so the unfolded section is back to one row.
    EXPECT_EQ(table()->numberOfRowsInSection(2), 1);
}

TEST_F(ShelfTabTest, CarouselTapsOpenByTheirType)
{
    {
        std::lock_guard lock(mutex);
        // One entry for each outcome: type 2 opens a list, type 0 a book's details, and type 9 is
        // unknown to the app.
        state.carousel = {{{"carousel_id", "1"}, {"carousel_type", "2"}, {"list_id", "7"}},
                          {{"carousel_id", "2"}, {"carousel_type", "9"}, {"book_id", "201"}},
                          {{"carousel_id", "3"}, {"carousel_type", "0"}, {"book_id", "202"}}};
    }
    showShelf();
    ASSERT_TRUE(runUntil([&] { return shelf->uiManager()->cycleScrollView() != nullptr; }));
    auto ui = shelf->uiManager();

    // The selection handler is called directly, so the test doesn't depend on which picture the
    // carousel shows at the moment.
    ui->didSelectedAtIndex(1);
    driver->wait(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "an unknown type opens nothing";
    auto events = kits::Analytics::recordedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "shelf_banner_click");
    // The event's index is the zero-based position in the carousel, while `info` carries the
    // server's `carousel_id`, here 2. Fields missing from the entry leave their place empty.
    EXPECT_EQ(events.back().attributes.at("index"), "1");
    EXPECT_EQ(events.back().attributes.at("info"), "carousel_id:2 book_id:201 list_id: page_url:");

    ui->didSelectedAtIndex(0);
    driver->wait(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QMCategoryBookViewController>(navigation->topViewController()));
    // Popping without animation puts the shelf back on top at once, so the next selection starts
    // from the same place as the first.
    navigation->popViewController(ui::Animated::No);

    ui->didSelectedAtIndex(2);
    driver->wait(1);
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), "202");
}

// Left for another screen, the shelf's carousel stops where it stood (the shelf pauses it as
// its screen goes) and asks for no frame; back, it still stands there (it starts again with
// the next refresh of its pictures, which comes no sooner than the shelf's refetch rule).
TEST_F(ShelfTabTest, LeftForAnotherScreenTheCarouselStandsWhereItWas)
{
    {
        std::lock_guard lock(mutex);
        state.carousel = {{{"carousel_id", "1"}, {"carousel_type", "0"}, {"book_id", "201"}},
                          {{"carousel_id", "2"}, {"carousel_type", "0"}, {"book_id", "202"}},
                          {{"carousel_id", "3"}, {"carousel_type", "0"}, {"book_id", "203"}}};
    }
    showShelf();
    ASSERT_TRUE(runUntil([&] { return shelf->uiManager()->cycleScrollView() != nullptr; }));
    const auto carousel = shelf->uiManager()->cycleScrollView();
    const auto offset = [&] { return carousel->scrollView->contentOffset().x; };
    // Long enough for the carousel to move on at least once, so that standing still later can be
    // told from never having moved.
    driver->wait(5.5);
    const double page = offset();
    EXPECT_GT(page, 0) << "it advances while shown";

    navigation->pushViewController(std::make_shared<SubBaseViewController>(), ui::Animated::No);
    driver->wait(0.5);
    // The counter is read half a second after the push, so frames asked for by the change of
    // screens aren't charged to the carousel.
    const size_t frames = ui::Animator::shared().framesAsked();
    // More than twice the time in which the visible carousel was seen to move, so one still
    // running would show in the offset or the frame count.
    driver->wait(12);
    EXPECT_EQ(offset(), page) << "kept where it was";
    EXPECT_EQ(ui::Animator::shared().framesAsked(), frames) << "frames asked for the shelf's carousel";

    navigation->popViewController(ui::Animated::No);
    driver->wait(6);
    EXPECT_EQ(offset(), page) << "back, where it was";
}

TEST_F(ShelfTabTest, ComingBackWithinFiveMinutesAsksNothingAndAForegroundReturnFetchesAtOnce)
{
    showShelf();
    ASSERT_TRUE(showsText("春江花月夜"));
    // The recommendations are waited for before the baseline is taken, so a late request of the
    // first load can't be mistaken for a refetch.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("bookshelf/get_bookself_reommend_list") == 1; }));
    const size_t lists = server.requestCount("bookshelf/get_shelf_book_list");

    tabs->selectTabFromUser(0);
    driver->wait(1);
    // Together with the short waits, 200 seconds stay below the 300 after which coming back may
    // fetch again.
    advance(200);
    tabs->selectTabFromUser(2);
    driver->wait(1);
    runUntilIdle();
    EXPECT_EQ(server.requestCount("bookshelf/get_shelf_book_list"), lists);
    EXPECT_EQ(server.requestCount("bookshelf/get_bookself_reommend_list"), 1u);
    EXPECT_TRUE(driver->expectText("我的书架"));

    ns::NotificationCenter::defaultCenter().post(TJBookstoreViewController::kAppWakeUpFromBackgroundNotification);
    // The same short time has passed as above, yet the wake-up notification brings a new book
    // list: it isn't held back by the five-minute rule.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("bookshelf/get_shelf_book_list") == lists + 1; }));
}

TEST_F(ShelfTabTest, ALoadWhileAnotherTabIsSelectedLeavesTheBarTitle)
{
    showShelf();
    ASSERT_TRUE(showsText("春江花月夜"));
    tabs->selectTabFromUser(0);
    driver->wait(1);
    const std::string otherTitle = std::string(QMTabBarController::tabSpecs()[0].title);
    ASSERT_TRUE(driver->expectText(otherTitle));
    // The shelf's controller still listens while its tab is hidden, so this starts a load whose
    // answer arrives under another tab's bar.
    ns::NotificationCenter::defaultCenter().post(TJBookstoreViewController::kRefreshBookshelfNotification);
    ASSERT_TRUE(runUntil([&] { return server.requestCount("bookshelf/get_shelf_list") >= 1; }));
    driver->wait(1);
    runUntilIdle();
    // The bar belongs to the selected tab. A load that put the shelf's title into it regardless
    // would make this view appear here.
    EXPECT_FALSE(driver->findByName("shelf_title"));
}

TEST_F(ShelfTabTest, TheManagementRowOfTheListOpensTheManagementScreenWithAllShelves)
{
    auto manage = openManagementFromShelf();
    ASSERT_TRUE(manage);
    ASSERT_EQ(manage->bookShelfArr().size(), 2u);
    EXPECT_EQ(manage->bookShelfArr()[0], shelf->modelManager()->managerShelfArray()[0]) << "the shelf tab's own records";
    // The list must have closed on the way to the management screen, or it would still be open
    // when the reader comes back.
    EXPECT_FALSE(shelf->uiManager()->titleView()->isAppear());
}

} // namespace
