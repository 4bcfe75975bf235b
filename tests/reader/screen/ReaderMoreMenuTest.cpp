// The reading screen's more menu, driven as a reader would: the sheet made once and
// shown with the stored automatic-purchase flag, the switch by row and by the switch
// itself, every row's action (book details, the four spending sheets, the report
// form), sharing the book with its cover thumbnail, the whole-book download with and
// without the shelf, and the usage events of each.
#include "tests/reader/screen/ReaderScreenFixture.h"

#include "core/TJCacheFlag.h"
#include "core/dal/QMBookDAL.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMAlertView.h"
#include "frame/share/TJShareCover.h"
#include "frame/share/TJShareInfo.h"
#include "frame/share/TJShareManager.h"
#include "frame/share/TJShareView.h"
#include "library/TJDownloadManager.h"
#include "library/catalogue/TJLibraryImages.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/WeChatShareKit.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "purchase/spend/QMOperateView.h"
#include "purchase/spend/QMSubscribeView.h"
#include "reader/comments/QMCorrectViewController.h"
#include "reader/menus/TJReaderMenuCell.h"
#include "reader/menus/TJReaderMenuView.h"
#include "store/detail/QMBookDetailViewController.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

namespace readertest {
namespace {

// Drives a pushed reading controller and checks what it leaves behind: the sheet's rows, the
// shared views, the fake server's request counts and the recorded events. A test normally calls
// open(), then openMoreMenu(), then tapRow(), because each step needs the `reader` or the sheet
// that the step before it brought up. Some tests call the row handler didSelectIndexType()
// directly when the menu itself is not their subject. The share view, the WeChat kit and the
// download manager are shared objects that outlive a test, so the fixture resets them on the way
// out.
class ReaderMoreMenuTest : public ReaderScreenTest {
protected:
    ~ReaderMoreMenuTest() override
    {
        // Without these resets one test's state would count in the next: the sharing test, for
        // example, expects exactly one sent WeChat request.
        TJShareView::shareInstance()->removeShareView();
        TJShareCover::setEncoder({});
        kits::WeChatShareKit::reset();
        TJDownloadManager::resetShareInstance();
    }

    // A failed assertion here returns from this helper but not from the calling test. `reader` is
    // assigned before the wait, so it is set even when the pages never come.
    void open(std::shared_ptr<QMBook> book = shelfBook())
    {
        reader = push(std::move(book));
        ASSERT_TRUE(waitForPages(reader)) << ::testing::PrintToString(driver->visibleTexts());
        driver->wait(1);
    }

    // The tap menu, then its more button.
    void openMoreMenu()
    {
        // A tap on the page would close the purchase sheet of a locked page first.
        reader->hideAllOperationViews();
        reader->hideOperateionView();
        driver->wait(0.5);
        ASSERT_TRUE(driver->tapAt({187, 330}));
        driver->wait(0.5);
        // A fatal failure in this helper ends the helper alone, so callers that go on to use the
        // sheet check HasFatalFailure() first.
        auto more = driver->tapName("Read_More");
        ASSERT_TRUE(more.ok) << more.message;
        driver->wait(0.5);
        ASSERT_TRUE(reader->readerMenuView());
        ASSERT_FALSE(reader->readerMenuView()->isHide);
    }

    // The row showing `title`, scrolled into the sheet and tapped.
    void tapRow(const std::string& title)
    {
        // The row is looked up by title, so tests don't depend on row order. A title that isn't in
        // the sheet scrolls nothing and fails at the tap below.
        const auto& sheet = reader->readerMenuView();
        for (std::size_t row = 0; row < sheet->dataArray->size(); ++row)
            if ((*sheet->dataArray)[row].title == title)
                sheet->tableView->scrollToRowAtIndexPath({0, int(row)}, ui::TableViewScrollPosition::Bottom, false);
        // The scroll is not animated, but the table still has to lay out the row it brought in
        // before the driver can find its text.
        driver->runUntilIdle();
        auto result = driver->tap(title);
        ASSERT_TRUE(result.ok) << result.message;
        driver->wait(0.5);
    }

    // Name and attributes must both be equal, so `{}` matches only an event without attributes:
    // the opening's "page_dropdown" is not confused with a row's, which carries "function". The
    // whole recording is searched, so a match says nothing about count or order.
    static bool sent(const std::string& name, const kits::Analytics::Attributes& attributes)
    {
        for (const auto& event : kits::Analytics::recordedEvents())
            if (event.name == name && event.attributes == attributes) return true;
        return false;
    }

    // Polls for up to 2 seconds and returns at once on a match. A toast left from an earlier step
    // would match too, so clear it first when the same message is expected twice.
    bool toasted(const std::string& message) const
    {
        return driver->waitUntil([&] { return test::toastMessage() == message; }, 2);
    }

    // The whole-book download was started: under way, or done already.
    static bool downloadStarted()
    {
        // Both places are asked because a short download may finish before the test looks.
        return TJDownloadManager::shareInstance()->downloadDict().count(kBookId) != 0
               || QMCommonManager::bookIsCached(kBookId);
    }

    // Judged by whether the view hangs in a window, so a view that was made but taken down counts
    // as not shown.
    bool loadingShown() { return reader->loadingView()->window() != nullptr; }

    // Null until a test pushes a reader; the subscribe test relies on that to skip the pop on its
    // first round.
    std::shared_ptr<TJReaderController> reader;
};

TEST_F(ReaderMoreMenuTest, TheSheetIsMadeOnceAndShowsTheFlagAsItStandsAtEachOpening)
{
    open();
    openMoreMenu();
    // A copy of the pointer, kept so that the later opening can be compared with it: equality
    // there shows the sheet was reused and not rebuilt.
    const auto sheet = reader->readerMenuView();
    EXPECT_TRUE(sent("page_dropdown", {}));
    EXPECT_FALSE((*sheet->dataArray)[0].switchState);
    // Nine rows, so index 8 checked below is the last one, the error report.
    ASSERT_EQ(sheet->dataArray->size(), 9u);
    EXPECT_EQ((*sheet->dataArray)[8].title, "章节报错");
    EXPECT_EQ((*sheet->dataArray)[8].imageName, "Read_Error");
    // The more button again closes it.
    reader->setterManagerClickedBtnShowMore(*reader->setterManager());
    EXPECT_TRUE(sheet->isHide);
    EXPECT_FALSE(sheet->superview());

    // The flag is written straight to the cache while the sheet is closed, so the reopened sheet
    // can show it only by reading the cache again.
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, kBookId);
    reader->setterManagerClickedBtnShowMore(*reader->setterManager());
    driver->wait(0.5);
    EXPECT_EQ(reader->readerMenuView(), sheet);
    EXPECT_FALSE(sheet->isHide);
    EXPECT_TRUE((*sheet->dataArray)[0].switchState);
    // The row's data and the switch on screen are checked separately: the data could be refreshed
    // while the table still showed an old cell.
    auto cell = std::dynamic_pointer_cast<TJReaderMenuCell>(sheet->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell && cell->switchView);
    EXPECT_TRUE(cell->switchView->isOn());
    // A tap on the page closes it.
    reader->didTapAndShowToolbars();
    EXPECT_TRUE(sheet->isHide);
}

TEST_F(ReaderMoreMenuTest, TheSwitchStoresTheFlagAndOnlyALockedChapterIsDecidedAgain)
{
    // A readable chapter: the switch by its row stores the flag, nothing is bought.
    open();
    openMoreMenu();
    tapRow("遇到收费章节自动购买");
    EXPECT_TRUE(TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, kBookId));
    EXPECT_TRUE(sent("page_dropdown_autopurchase", {{"state", "开启"}}));
    // Unlike the action rows, the switch row leaves the sheet open, which is why the second tap
    // needs no reopening.
    EXPECT_FALSE(reader->readerMenuView()->isHide);
    tapRow("遇到收费章节自动购买");
    EXPECT_FALSE(TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, kBookId));
    EXPECT_TRUE(sent("page_dropdown_autopurchase", {{"state", "关闭"}}));
    // Counted after switching both on and off: with a readable chapter, neither may send a
    // purchase.
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);
}

TEST_F(ReaderMoreMenuTest, TheSwitchTurnedOnOverAPurchasePageBuysTheChapter)
{
    // Chapter 1 is the one the reader opens at, so locking it brings up the purchase page straight
    // away.
    auto locked = chapterJSON(1);
    locked["auth_access"] = "0";
    locked["is_paid"] = "1";
    locked["unit_qmb"] = "5";
    server.route("chapter/get_updated_chapter_by_division_id",
                 test::FakeAnswer::success({{"max_update_time", "2024-01-01 10:00:00"},
                                            {"max_chapter_index", 3},
                                            {"chapter_list", {locked, chapterJSON(2), chapterJSON(3)}}}));
    auto bought = chapterJSON(1);
    // The answer's balance agrees with the price: 20 held less 5 for the chapter leaves 15.
    server.route("chapter/buy", test::FakeAnswer::success({{"chapter_info", bought}, {"prop_info", {{"rest_qmb", "15"}}}}));
    // Set before the purchase can be decided; a balance below the price of 5 would lead to the
    // recharge alert instead of a request.
    QMUserBase::shareInstance()->rest_qmb = "20";
    // Pushed directly, not through open(), because what must appear first is the locked message
    // and not the chapter's pages.
    reader = push(shelfBook());
    ASSERT_TRUE(driver->expectText(TJPageController::kLockedChapterMessage, 15).ok);
    driver->wait(1);
    openMoreMenu();
    if (HasFatalFailure()) return;
    // The switch itself, this time.
    auto cell = std::dynamic_pointer_cast<TJReaderMenuCell>(
        reader->readerMenuView()->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell && cell->switchView);
    // Tapping the switch takes a different route from tapping its row, and must store the flag
    // just the same.
    ASSERT_TRUE(driver->tapView(cell->switchView).ok);
    ASSERT_TRUE(driver->waitUntil([&] { return reader->chapterContentIsDisplay(); }, 15));
    EXPECT_TRUE(TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, kBookId));
    // Exactly one: showing the chapter again after the purchase must not buy it a second time.
    EXPECT_EQ(server.requestCount("chapter/buy"), 1u);
    EXPECT_EQ(server.lastRequestTo("chapter/buy")->field("chapter_id"), chapterId(1));
}

TEST_F(ReaderMoreMenuTest, EachActionRowOpensWhatItNames)
{
    auto paid = shelfBook();
    paid->is_paid = "1";
    open(paid);
    // `row` serves twice, as the title tapped and as the "function" value expected in the usage
    // event. `check` runs after the tap and looks at what came up.
    struct Case {
        std::string row;
        std::function<void()> check;
    };
    // The four spending rows share one QMOperateView, so its type tells them apart. Each expects a
    // different type, so a value left by the row before cannot pass.
    const std::vector<Case> cases = {
        {"书籍详情",
         [&] {
             auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController());
             ASSERT_TRUE(detail);
             EXPECT_EQ(detail->bookID(), kBookId);
         }},
        {"投推荐票", [&] { EXPECT_EQ(QMOperateView::shareInstance()->type(), QMOperateView::kTypeRecommend); }},
        {"投月票", [&] { EXPECT_EQ(QMOperateView::shareInstance()->type(), QMOperateView::kTypeMonthVote); }},
        {"订阅", [&] { EXPECT_EQ(QMOperateView::shareInstance()->type(), QMOperateView::kTypeSubscribe); }},
        {"打赏", [&] { EXPECT_EQ(QMOperateView::shareInstance()->type(), QMOperateView::kTypeAward); }},
        {"章节报错",
         [&] {
             auto report = std::dynamic_pointer_cast<QMCorrectViewController>(navigation->topViewController());
             ASSERT_TRUE(report);
             // The report form is given the book's name, a space and the title of the chapter
             // being read.
             EXPECT_EQ(report->chapterInfo(), std::string(kBookName) + " " + chapterTitle(1));
             EXPECT_TRUE(driver->expectText("章节报错").ok);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        openMoreMenu();
        if (HasFatalFailure()) return;
        tapRow(c.row);
        EXPECT_TRUE(reader->readerMenuView()->isHide);
        EXPECT_TRUE(sent("page_dropdown", {{"function", c.row}}));
        // The details and report rows push a controller; the other four must bring up the shared
        // sheet, visible and not merely set to the right type.
        if (c.row != "书籍详情" && c.row != "章节报错") {
            EXPECT_FALSE(QMOperateView::shareInstance()->isHide());
            EXPECT_TRUE(driver->isVisible(QMOperateView::shareInstance()));
        }
        c.check();
        // A pushed controller has to go before the next round, which taps on the reader's page. A
        // spending sheet is left up here, as openMoreMenu() hides it.
        if (navigation->topViewController() != reader) {
            navigation->popViewController(ui::Animated::No);
            driver->wait(1);
        }
    }
}

// 订阅 opens the subscription sheet, with the balance and 充值中心, for every book; on a
// free book it is the sheet's own actions, the toggle and 订阅全本, that say the book is
// free, and nothing is sent.
TEST_F(ReaderMoreMenuTest, TheSubscribeRowOpensTheSheetWhoseActionsSayAFreeBookIsFree)
{
    // All three values check that the sheet opens; "0" alone goes on to the sheet's own actions.
    const std::optional<std::string> cases[] = {"0", "1", "2"};
    for (const auto& isPaid : cases) {
        SCOPED_TRACE(isPaid.value_or("none"));
        auto book = shelfBook();
        book->is_paid = isPaid;
        if (reader) {
            navigation->popViewController(ui::Animated::No);
            driver->wait(1);
        }
        // The sheet is shared between rounds, so one left up by the previous book would satisfy
        // the visibility checks below.
        QMOperateView::shareInstance()->hide();
        open(book);
        openMoreMenu();
        if (HasFatalFailure()) return;
        tapRow("订阅");
        EXPECT_EQ(QMOperateView::shareInstance()->type(), QMOperateView::kTypeSubscribe);
        EXPECT_TRUE(driver->isVisible(QMOperateView::shareInstance()));
        EXPECT_TRUE(driver->expectText(QMSubscribeView::kSubscribeAllTitle, 1).ok);
        EXPECT_TRUE(driver->expectText(QMOperateView::kRechargeTitle, 1).ok);
        if (*isPaid != "0") continue;
        for (const char* action : {QMSubscribeView::kSubscribeAllTitle, QMSubscribeView::kAutoSubscribeCaption}) {
            SCOPED_TRACE(action);
            // The sheet slides away after an answer: open it again once it has gone.
            driver->waitUntil([] { return QMOperateView::shareInstance()->window() == nullptr; }, 1);
            // For the first action the sheet is still up from the row tap, so the wait above runs
            // out and nothing is reopened. For the second it has slid away, and the menu brings it
            // back.
            if (!QMOperateView::shareInstance()->window()) {
                openMoreMenu();
                if (HasFatalFailure()) return;
                tapRow("订阅");
            }
            // Both actions give the same toast, so the first one's must be cleared or it would
            // pass for the second's.
            test::clearToast();
            // Compared as std::string, so by characters and not by pointer. The button is found by
            // its text, the toggle by its name.
            const auto tapped = action == std::string(QMSubscribeView::kSubscribeAllTitle) ? driver->tap(action)
                                                                                             : driver->tapName(action);
            ASSERT_TRUE(tapped.ok) << tapped.message;
            EXPECT_TRUE(toasted(TJReaderController::kFreeBookToast));
        }
        EXPECT_FALSE(TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, kBookId));
    }
    // Read after the loop, so these zeros cover all three books: opening the sheet on a paid book
    // asks for no price either.
    EXPECT_EQ(server.requestCount("book/get_price"), 0u);
    EXPECT_EQ(server.requestCount("bookshelf/favor"), 0u);
}

TEST_F(ReaderMoreMenuTest, TheDownloadOfAShelfBookStartsAtOnce)
{
    // On the shelf: queued, and said so.
    open();
    openMoreMenu();
    tapRow("后台下载或更新");
    EXPECT_TRUE(toasted(TJReaderController::kCachingToast));
    EXPECT_TRUE(downloadStarted());
    TJDownloadManager::resetShareInstance();
}

TEST_F(ReaderMoreMenuTest, ABookOffTheShelfIsAddedBeforeItsDownloadAndAFailedAddQueuesNothing)
{
    auto book = shelfBook();
    // Both the shelf mark and the shelf id are cleared, so that the reader takes the book as off
    // the shelf and asks first.
    book->is_inshelf = "0";
    book->is_inshelf_id = "";
    open(book);
    // `queued` is checked twice, against the download and against the book's shelf mark, since the
    // two must change together.
    struct Case {
        std::string name;
        std::string button;
        test::FakeAnswer favor;
        bool queued;
        std::string toast;
    };
    auto favored = nlohmann::json{
        {"reader_book_info",
         {{"book_info", {{"book_id", kBookId}, {"book_name", kBookName}, {"last_chapter_info", chapterJSON(3)}}},
          {"mod_time", "1700000000"},
          {"is_buy", "0"}}}};
    // "added" has to come last: it puts the book on the shelf and queues the download, and
    // downloadStarted() would go on reporting that in any case after it.
    const std::vector<Case> cases = {
        {"cancelled", "取消", test::FakeAnswer::success(favored), false, ""},
        {"refused", "确定", test::FakeAnswer::failure("300001", "书架已满"), false, TJReaderController::kShelfAddFailedToast},
        {"added", "确定", test::FakeAnswer::success(favored), true, TJReaderController::kCachingToast},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("bookshelf/favor", c.favor);
        // Takes down the toast of the case before, so that "cancelled" can require an empty one
        // and the others their own.
        QMAlertView::shareInstance()->removeFromSuperview();
        // The server's count runs on through the cases, so each compares with its own start:
        // "refused" goes from 0 to 1, "added" from 1 to 2.
        const auto favors = server.requestCount("bookshelf/favor");
        // Calls the handler of the download row directly, without opening the menu.
        reader->didSelectIndexType(2);
        auto alert = ui::AlertController::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message().value_or(""), TJReaderController::kDownloadShelfMessage);
        EXPECT_EQ(alert->alertTitle().value_or(""), TJReaderController::kNoticeTitle);
        ASSERT_TRUE(alert->tapButtonWithTitle(c.button));
        // Whatever comes of the choice comes with the add's answer: once no request is
        // under way and nothing is left to run, everything has been said.
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(server.requestCount("bookshelf/favor") - favors, c.button == "确定" ? 1u : 0u);
        EXPECT_EQ(downloadStarted(), c.queued);
        // No toast can be checked at once, because the requests have settled; an expected one is
        // polled for.
        if (c.toast.empty()) {
            EXPECT_EQ(test::toastMessage(), "");
        } else {
            EXPECT_TRUE(toasted(c.toast));
        }
        EXPECT_EQ(QMSafeString(reader->book()->is_inshelf), c.queued ? "1" : "0");
    }
}

TEST_F(ReaderMoreMenuTest, SharingFetchesTheRecordOnceWithItsCoverAndHandsItToTheTargetPicked)
{
    open();
    const std::string cover = server.baseURL() + "/cover/77.png";
    // The cover is in the image loader's disk cache: that picture is the thumbnail.
    auto picture = ui::Image::solidColor(ui::Color::rgba(0.2, 0.6, 0.3, 1), {40, 60});
    ui::ImageLoader::shared()->storeImage(picture, cover, true);
    // With the memory copy dropped, the disk copy is the one left to be found.
    ui::ImageLoader::shared()->clearMemory();
    server.route("book/get_share_info",
                 test::FakeAnswer::success({{"book_id", kBookId}, {"book_name", kBookName}, {"author_name", "佚名"},
                                            {"description", "简介"}, {"cover", cover},
                                            {"share_url", "https://example.org/share/77"}}));
    openMoreMenu();
    tapRow("分享本书");
    ASSERT_TRUE(driver->waitUntil([] { return TJShareView::shareInstance()->isShown(); }, 5));
    driver->wait(0.5);
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(reader->shareInfo());
    EXPECT_EQ(reader->shareInfo()->title, std::string("《") + kBookName + "》 佚名 著 | 青芒书舍");
    // The thumbnail travels as encoded data, so it is decoded again here. Its 40 by 60 size is
    // that of the picture stored above, which tells it from the bundle cover.
    const auto thumbnail = ui::Image::fromData(reader->shareInfo()->imageData);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), (ui::Size{40, 60}));
    ASSERT_TRUE(driver->tap("朋友圈").ok);
    ASSERT_EQ(kits::WeChatShareKit::sentRequests().size(), 1u);
    EXPECT_EQ(kits::WeChatShareKit::sentRequests()[0].scene, kits::WeChatShareKit::Scene::Timeline);
    EXPECT_EQ(kits::WeChatShareKit::sentRequests()[0].webpageURL, "https://example.org/share/77");
    // The target picked is reported by its number; "102" goes with the timeline scene checked
    // above.
    EXPECT_TRUE(sent("page_dropdown_share", {{"index", "102"}}));
    EXPECT_FALSE(TJShareView::shareInstance()->isShown());

    // A second share asks nothing: the same record, the link copied this time.
    reader->didSelectIndexType(1);
    driver->wait(0.5);
    ASSERT_TRUE(driver->tap("复制链接").ok);
    // Still 1 after two shares: the second used the record the reader had kept from the first.
    EXPECT_EQ(server.requestCount("book/get_share_info"), 1u);
    EXPECT_EQ(ns::Pasteboard::general().string().value_or(""), "https://example.org/share/77");
}

TEST_F(ReaderMoreMenuTest, WithoutACachedCoverTheBundleCoverIsSent)
{
    open();
    // Nothing was stored in the image loader for this cover address. The answer also leaves out
    // author and description, and the share view must still come up.
    server.route("book/get_share_info", test::FakeAnswer::success({{"book_name", kBookName},
                                                                   {"cover", server.baseURL() + "/nowhere.png"},
                                                                   {"share_url", "https://example.org/s"}}));
    reader->didSelectIndexType(1);
    ASSERT_TRUE(driver->waitUntil([] { return TJShareView::shareInstance()->isShown(); }, 5));
    ASSERT_TRUE(reader->shareInfo());
    const auto thumbnail = ui::Image::fromData(reader->shareInfo()->imageData);
    ASSERT_TRUE(thumbnail);
    const auto bundle = TJLibraryImages::imageNamed(TJReaderController::kShareCoverImageName);
    ASSERT_TRUE(bundle);
    // The sizes are compared in pixels, and the contents are not.
    EXPECT_EQ(thumbnail->pixelWidth(), bundle->pixelWidth());
    EXPECT_EQ(thumbnail->pixelHeight(), bundle->pixelHeight());
}

TEST_F(ReaderMoreMenuTest, AShareRequestThatBringsNoRecordStopsTheLoadingViewAndTheNextShareAsksAgain)
{
    open();
    // Two refusals, a success whose data is an array, a success without the book's fields, and an
    // HTTP 503. They fail at different stages of handling but must all end alike.
    const std::vector<std::pair<std::string, test::FakeAnswer>> answers = {
        {"refused", test::FakeAnswer::failure("300003", "书籍不存在")},
        {"no value (330003)", test::FakeAnswer::failure("330003")},
        {"no dictionary", test::FakeAnswer::success(nlohmann::json::array())},
        {"no book in it", test::FakeAnswer::success({{"other", 1}})},
        {"transport", test::FakeAnswer::raw("").withStatus(503)},
    };
    // Counts on across the rows, so the server must have seen 1, 2, 3, 4 and then 5 requests. A
    // row that sent none would time out below.
    std::size_t asked = 0;
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        server.route("book/get_share_info", answer);
        reader->didSelectIndexType(1);
        // Checked right after the call, before the driver runs anything, so the loading view must
        // go up together with the request.
        EXPECT_TRUE(loadingShown());
        ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("book/get_share_info") == asked + 1; }, 5));
        ++asked;
        // The answer has reached the app, not only the server the request.
        ASSERT_TRUE(settleRequests());
        driver->wait(1);
        EXPECT_FALSE(loadingShown());
        // The empty record is what makes the next share ask again; a half-filled one kept here
        // would be handed to the share view later.
        EXPECT_FALSE(reader->shareInfo());
        EXPECT_FALSE(TJShareView::shareInstance()->isShown());
    }
}

} // namespace
} // namespace readertest
