// What a reader does on a book's page: shelving under the shelf limit, tickets and
// rewards, automatic and whole-book subscription, against the fake book server.
#include "core/TJCacheFlag.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMAlertView.h"
#include "frame/share/TJShareInfo.h"
#include "frame/share/TJShareView.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/WeChatShareKit.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "purchase/spend/QMMiddleView.h"
#include "purchase/spend/QMOperateView.h"
#include "purchase/spend/QMSubscribeView.h"
#include "purchase/spend/QMTicketView.h"
#include "store/detail/QMBookDetailViewController.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/QuickTaps.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using test::FakeAnswer;

// Opens a book's page against a fake server and drives its actions, by tapping the screen or by
// calling the page's methods directly. A normal run sets the reader's balance and the answer for a
// path, calls open(), acts, then checks the toast, the request count and the state of the page.
// Toasts, sheets, the share panel, the reader and the recorded events are shared objects that
// outlive a page, so tests clear them between cases and the fixture cleans up at the end. Checks
// that nothing was sent first let time pass, so that a late request would be counted.
constexpr const char* kBook = "41";

// `originate` fills "is_original" and `paid` fills "is_paid", the two fields the tests vary to
// allow or refuse an action.
json bookInfo(const std::string& id, const std::string& originate, const std::string& paid)
{
    return {{"book_id", id},      {"book_name", "书" + id}, {"author_name", "佚名"}, {"chapter_amount", "6"},
            {"is_original", originate}, {"is_paid", paid},   {"description", "简介"}};
}

// What the reader has left after a spend. `yp` is the number of monthly tickets, while the other
// two are fixed at 100 coins and 1 recommendation ticket, so a test that cares sets its starting
// balance to fit them.
json readerAnswer(const std::string& yp)
{
    return {{"reader_info", {{"account", "reader1"}, {"reader_id", "77"}}},
            {"prop_info", {{"rest_qmb", "100"}, {"rest_yp", yp}, {"rest_recommend", "1"}}}};
}

// Gives each test working answers for fans and shelving, which it can replace by routing the same
// path again.
class BookDetailActionsTest : public test::LibraryScreenFixture {
protected:
    BookDetailActionsTest()
    {
        // Events are recorded for the whole process, so those of earlier tests are dropped before
        // hasEvent is used.
        kits::Analytics::reset();
        server.route("book/get_book_fans_list", FakeAnswer::success({{"reader_list", json::array()}, {"total_num", "0"}}));
        server.route("bookshelf/favor",
                     FakeAnswer::success({{"reader_book_info", {{"book_info", bookInfo(kBook, "1", "1")},
                                                                {"mod_time", "1700000000"}, {"is_buy", "0"}}}}));
    }
    // Undoes what would leak into the next test through shared objects. The body runs before the
    // base fixture is torn down, so server, driver and clock can still be used here.
    ~BookDetailActionsTest() override
    {
        // The flag is stored under the book's id and every test uses the same book, so leaving it
        // would make the next page start as subscribed.
        TJCacheFlag::tj_removerValueForAppend(TJCacheFlag::kBuyAppend, kBook);
        // The two sheets have different types, and the cast to their common view type lets one
        // list hold both.
        for (const auto& sheet : {std::static_pointer_cast<ui::View>(QMOperateView::shareInstance()),
                                  std::static_pointer_cast<ui::View>(QMMiddleView::shareInstance())})
            sheet->removeFromSuperview();
        QMOperateView::shareInstance()->delegate.reset();
        QMMiddleView::shareInstance()->delegate.reset();
        // The middle sheet's backing view is a view of its own, so taking away the sheet alone
        // would leave it on the window. It may be null.
        if (auto back = QMMiddleView::shareInstance()->backView()) back->removeFromSuperview();
        TJShareView::shareInstance()->removeShareView();
        kits::WeChatShareKit::reset();
        passTime(1);
    }

    // Returns a page that is loaded and quiet, for a book that is not on the shelf yet. It routes
    // the book's answer anew on each call, so a different answer set beforehand would be
    // overwritten.
    std::shared_ptr<QMBookDetailViewController> open(const std::string& originate = "1", const std::string& paid = "1")
    {
        server.route("book/get_info_by_id",
                     FakeAnswer::success({{"book_info", bookInfo(kBook, originate, paid)}, {"is_inshelf", "0"}}));
        showRoot();
        auto detail = std::make_shared<QMBookDetailViewController>();
        detail->setBookID(kBook);
        navigation->pushViewController(detail, ui::Animated::Yes);
        // EXPECT is used because a failing ASSERT returns without a value, which a function with a
        // result cannot do.
        EXPECT_TRUE(driver->waitUntil([&] { return detail->tableView() != nullptr; }, 5));
        // The screen's other answers (its fans) come in too before a test taps: one that
        // lands between a tap's touching down and lifting redraws what the finger is on.
        EXPECT_TRUE(settleRequests());
        // Lets the push finish, then clears the toast, so that later checks see only toasts the
        // test itself caused.
        driver->wait(0.5);
        test::clearToast();
        return detail;
    }
    // `count` books on a local shelf of reader 77.
    static void fillShelf(int count)
    {
        // Shelf "71" belongs to reader "77", the same reader id that readerAnswer gives.
        BookShelf shelf;
        shelf.shelf_id = "71";
        shelf.reader_id = "77";
        shelf.shelf_name = "我的书架";
        QMBookShelfDAL::updateTableWith(shelf);
        for (int i = 0; i < count; ++i) {
            QMBook book;
            // Ids start at 500, clear of the tested book's 41, so the filling never puts that book
            // itself on the shelf.
            book.book_id = std::to_string(500 + i);
            book.is_inshelf = "1";
            book.is_inshelf_id = "71";
            QMBookDAL::updateCoreModel(book);
        }
    }
    // The texts of the toast on screen (title and message); none when no toast shows.
    static std::vector<std::string> toastTexts()
    {
        std::vector<std::string> texts;
        const auto& toast = QMAlertView::shareInstance();
        // The toast view is shared and exists between messages too. Only being on a window means
        // that it shows.
        if (!toast->window()) return texts;
        for (const auto& view : toast->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) texts.push_back(label->text());
        return texts;
    }
    // Matches a whole text, title or message, so "投月票" would not match "投月票成功".
    bool toastShows(const std::string& text) const
    {
        for (const auto& shown : toastTexts())
            if (shown == text) return true;
        return false;
    }
    // Waits up to 5 seconds because most of these toasts follow a server's answer.
    bool waitToast(const std::string& message)
    {
        return driver->waitUntil([&] { return toastShows(message); }, 5);
    }
    // With the default argument it finds only an event recorded without attributes.
    bool hasEvent(const std::string& name, const kits::Analytics::Attributes& attributes = {}) const
    {
        for (const auto& event : kits::Analytics::recordedEvents())
            if (event.name == name && event.attributes == attributes) return true;
        return false;
    }
};

TEST_F(BookDetailActionsTest, TheShelfLimitHoldsBelowVipGradeTwo)
{
    struct Case {
        const char* grade;
        int booksOnShelf;
        bool shelved;
    };
    // The cases lie on both sides of the two borders. At grade 0, 49 books still allow one more
    // and 50 do not; at 50 books, grade 2 is let through. An empty grade counts as below two.
    const std::vector<Case> cases = {
        {"", 50, false}, {"0", 50, false}, {"1", 51, false}, {"0", 49, true}, {"2", 50, true}, {"3", 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("grade '") + c.grade + "' with " + std::to_string(c.booksOnShelf));
        // The books of the last case go first: filling 49 after 51 would otherwise leave the two
        // extra ones on the shelf.
        QMBookDAL::deleteAllBooksInShelf("71");
        fillShelf(c.booksOnShelf);
        QMUserBase::shareInstance()->vip_lv = std::string(c.grade);
        kits::Analytics::reset();
        auto detail = open();
        // Requests are not cleared between cases, so the count before the tap is the base for the
        // check below.
        const auto before = server.requestCount("bookshelf/favor");
        ASSERT_TRUE(driver->tap(BookDetailView::kStoreTitle));
        // The event is recorded by the tap itself, so it is expected for a refused shelving as
        // well.
        EXPECT_TRUE(hasEvent("detail_shelf_add"));
        if (c.shelved) {
            ASSERT_TRUE(waitToast(QMBookDetailViewController::kShelvedToast))
                << server.requestCount("bookshelf/favor") - before << " " << ::testing::PrintToString(toastTexts());
            EXPECT_TRUE(driver->expectText(BookDetailView::kStoredTitle, 2));
            EXPECT_EQ(QMSafeString(detail->book()->is_inshelf), "1");
        } else {
            ASSERT_TRUE(waitToast(QMBookDetailViewController::kShelfFullToast));
            // A request sent despite the toast would arrive within this second and be counted.
            passTime(1);
            EXPECT_EQ(server.requestCount("bookshelf/favor"), before) << "no request past the limit";
        }
        navigation->popToRootViewController(ui::Animated::No);
        test::clearToast();
        passTime(1);
    }
}

TEST_F(BookDetailActionsTest, OnlyAnOriginalWorkTakesMonthlyTicketsSubscriptionAndRewards)
{
    struct Case {
        const char* original; // the book's "is_original"
        bool allowed;
        const char* authorRow;
    };
    // Only "1" marks an original work. An empty or unknown value is treated like "0", in the
    // rights and in the author's row alike.
    const std::vector<Case> cases = {
        {"1", true, QMBookDetailViewController::kOriginalAuthorTitle},
        {"0", false, QMBookDetailViewController::kUploaderTitle},
        {"", false, QMBookDetailViewController::kUploaderTitle},
        {"2", false, QMBookDetailViewController::kUploaderTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("is_original '") + c.original + "'");
        auto detail = open(c.original);
        EXPECT_EQ(detail->isAllowedPerformNexOperations(), c.allowed);
        // The author's row has to be brought on screen before its text can be found.
        detail->tableView()->scrollToRowAtIndexPath({1, 3}, ui::TableViewScrollPosition::Bottom, false);
        driver->wait(0.5);
        EXPECT_TRUE(driver->expectText(c.authorRow));

        // The bar's monthly-ticket area: the sheet's monthly-ticket page, or the refusal.
        ASSERT_TRUE(driver->tapName(TJBookDetailBottomView::kAreaNames[1]).ok);
        driver->wait(0.5);
        if (c.allowed) {
            EXPECT_TRUE(QMOperateView::shareInstance()->window());
            EXPECT_EQ(QMOperateView::shareInstance()->type(), 2u);
            // The sheet is a shared view on the window, so it is closed here and not left to go
            // away with the page.
            detail->detailBottomView()->closedOperationView();
        } else {
            EXPECT_TRUE(toastShows(TJBookDetailBottomView::kNotOriginalToast)) << ::testing::PrintToString(toastTexts());
            EXPECT_FALSE(QMOperateView::shareInstance()->window());
        }
        navigation->popToRootViewController(ui::Animated::No);
        test::clearToast();
        passTime(1);
    }
}

TEST_F(BookDetailActionsTest, ShelvingWithNoLocalShelfStoresTheBookForTheNextSync)
{
    // fillShelf is not called, so there is no local shelf to file the book under.
    auto detail = open();
    detail->storeBookIntoBookShelf();
    ASSERT_TRUE(waitToast(QMBookDetailViewController::kShelvedToast));
    const auto stored = QMBookDAL::getBookInfo(kBook);
    ASSERT_TRUE(stored);
    EXPECT_EQ(QMSafeString(stored->is_inshelf), "1");
    // Marked as shelved but with no shelf id: this pair of values is how the stored book shows
    // that its shelf is still unknown.
    EXPECT_EQ(QMSafeString(stored->is_inshelf_id), "");
}

TEST_F(BookDetailActionsTest, ADoubleTapShelvesOnce)
{
    const FakeAnswer shelved = FakeAnswer::success(
        {{"reader_book_info", {{"book_info", bookInfo(kBook, "1", "1")}, {"mod_time", "1700000000"}, {"is_buy", "0"}}}});
    auto detail = open();
    // A failed request gives the button back; a success shelves the book once.
    server.route("bookshelf/favor", FakeAnswer::failure("300010", "书架已满").withDelay(std::chrono::milliseconds(500)));
    ASSERT_TRUE(driver->tap(BookDetailView::kStoreTitle));
    // The answer takes 500 ms, so the second tap comes while the first request is still out.
    ASSERT_TRUE(driver->tap(BookDetailView::kStoreTitle));
    passTime(1);
    settleRequests();
    EXPECT_EQ(server.requestCount("bookshelf/favor"), 1u);
    server.route("bookshelf/favor", shelved.withDelay(std::chrono::milliseconds(500)));
    ASSERT_TRUE(driver->tap(BookDetailView::kStoreTitle));
    // Called directly, past the button, while the tapped request is out. The guard against a
    // second request therefore has to be in the method and not only in the button.
    detail->storeBookIntoBookShelf();
    ASSERT_TRUE(waitToast(QMBookDetailViewController::kShelvedToast));
    settleRequests();
    // One failed request and one successful one; each of the two repeats sent nothing.
    EXPECT_EQ(server.requestCount("bookshelf/favor"), 2u);
}

TEST_F(BookDetailActionsTest, TicketsAndRewardsToastThenReloadThePage)
{
    // `restYpAfter` is the ticket count in the answer, and `coinsSpent` sets the balance the
    // reader must have had before.
    struct Case {
        const char* name;
        const char* path;
        const char* function;
        std::string restYpAfter;
        std::string toast;
        int coinsSpent;
        std::function<void(QMBookDetailViewController&)> act;
    };
    // The toast names tickets won, found as the answer's count less the 3 held before: 3 gives
    // none and the plain text, 5 gives 5 - 3 = 2.
    const std::vector<Case> cases = {
        {"recommendation", "book/give_recommend", "投推荐票", "3", "投推荐票成功", 0,
         [](auto& page) { page.postRecommendedVotesForBookWithNumber(1); }},
        {"monthly", "book/give_yp", "投月票", "2", "投月票成功", 0,
         [](auto& page) { page.postMonthlyTicketForBookWithNumber(1); }},
        {"reward winning none", "book/reward", "打赏", "3", "打赏成功", 100,
         [](auto& page) { page.exceptionalForBookWithNumber(100); }},
        {"reward winning two", "book/reward", "打赏", "5", "打赏成功，获得2张月票", 1000,
         [](auto& page) { page.exceptionalForBookWithNumber(1000); }},
    };
    // One page serves all the cases, so each spend also shows that the page can be used again
    // after its reload.
    auto detail = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the answer shows is what the spend left of what the reader held: the
        // coins a reward took (the answer's 100), one recommendation ticket.
        QMUserBase::shareInstance()->rest_yp = "3";
        QMUserBase::shareInstance()->rest_recommend = "2";
        // The answer shows 100 coins left, so a reward of 1000 starts from 1100 and one of 100
        // from 200.
        QMUserBase::shareInstance()->rest_qmb = std::to_string(100 + c.coinsSpent);
        server.route(c.path, FakeAnswer::success(readerAnswer(c.restYpAfter)));
        kits::Analytics::reset();
        test::clearToast();
        // Taken before the action, so that the check below counts exactly one reload for this
        // spend.
        const auto loads = server.requestCount("book/get_info_by_id");
        c.act(*detail);
        // Checked straight after the call, with no wait: the event is recorded when the action
        // starts, not when its answer comes.
        EXPECT_TRUE(hasEvent("detail_operate", {{"function", c.function}}));
        ASSERT_TRUE(waitToast(c.toast));
        EXPECT_EQ(server.lastRequestTo(c.path)->field("book_id"), kBook);
        EXPECT_TRUE(driver->waitUntil([&] { return server.requestCount("book/get_info_by_id") == loads + 1; }, 5))
            << "the page loads again for the new counts";
        passTime(1);
    }

    // A refused spend leaves the page as it was: no success toast, no reload.
    server.route("book/give_yp", FakeAnswer::failure("300006", "月票不足"));
    test::clearToast();
    // The server's own refusal text is read from the app's list of toasts, not from the shared
    // alert view, so that list is emptied too. The wait below compares it whole.
    app->clear();
    const auto loads = server.requestCount("book/get_info_by_id");
    detail->postMonthlyTicketForBookWithNumber(1);
    ASSERT_TRUE(driver->waitUntil([&] { return app->toastMessages() == std::vector<std::string>{"月票不足"}; }, 5));
    passTime(1);
    EXPECT_EQ(server.requestCount("book/get_info_by_id"), loads);
    EXPECT_FALSE(loadingShown());
}

TEST_F(BookDetailActionsTest, ATripleTapOnATicketSheetsConfirmCastsOnceAndLeavesTheSheetClosed)
{
    // Three taps 30 ms apart on the sheet's confirm button, the answer coming at once:
    // one vote, and no later tap lands on what the sheet or the page shows next.
    struct Case {
        const char* path;
        int area; // of the bottom bar
        std::uint64_t page;
    };
    auto detail = open();
    for (const Case& c : {Case{"book/give_recommend", 0, QMOperateView::kTypeRecommend},
                          Case{"book/give_yp", 1, QMOperateView::kTypeMonthVote}}) {
        SCOPED_TRACE(c.path);
        // At least one ticket of each kind must be held before the sheet opens, and the balance is
        // reset for the second case because the first answer changed it.
        QMUserBase::shareInstance()->rest_yp = "3";
        QMUserBase::shareInstance()->rest_recommend = "3";
        server.route(c.path, FakeAnswer::success(readerAnswer("2")));
        ASSERT_TRUE(driver->tapName(TJBookDetailBottomView::kAreaNames[c.area]).ok);
        driver->wait(0.5);
        const auto& sheet = QMOperateView::shareInstance();
        ASSERT_TRUE(sheet->window());
        // Makes sure the sheet opened on the page under test, since one shared sheet shows several
        // kinds.
        ASSERT_EQ(sheet->type(), c.page);
        auto page = std::dynamic_pointer_cast<QMTicketView>(sheet->page());
        ASSERT_TRUE(page);
        // The rectangle is taken once, before the first tap, so all the taps land on the same spot
        // whatever appears there afterwards.
        ASSERT_TRUE(test::quickTaps(*driver, driver->visibleRect(page->confirmBtn)));
        driver->wait(1);
        settleRequests();
        // The answer has no delay, so it may land between two taps. One request means that the
        // later taps were ignored after the answer too, not just while waiting for it.
        EXPECT_EQ(server.requestCount(c.path), 1u);
        EXPECT_FALSE(sheet->window()) << "a later tap opened the sheet's page " << sheet->type();
        EXPECT_EQ(navigation->topViewController(), detail) << "a later tap opened another screen";
        server.clearRequests();
        test::clearToast();
        passTime(1);
    }
}

TEST_F(BookDetailActionsTest, AutomaticSubscriptionShelvesPastTheLimitAndTurnsOffAgain)
{
    // Grade 0 with 50 books is a shelf on which the button's shelving is refused, as the limit
    // test shows. Automatic subscription must get past it.
    fillShelf(50);
    QMUserBase::shareInstance()->vip_lv = std::string("0");
    auto detail = open();
    EXPECT_FALSE(detail->subscribeStateIsOpen());
    // The argument picks the kind of subscription: false is the automatic one, true the whole
    // book.
    detail->subscribeForBook(false);
    // The state turns on only once the shelving has been answered, so it is waited for.
    ASSERT_TRUE(driver->waitUntil([&] { return detail->subscribeStateIsOpen(); }, 5));
    EXPECT_EQ(server.requestCount("bookshelf/favor"), 1u);
    EXPECT_TRUE(waitToast(QMBookDetailViewController::kAutoSubscribeTitle));
    EXPECT_TRUE(toastShows(QMBookDetailViewController::kAutoSubscribeMessage));
    EXPECT_TRUE(driver->expectText(BookDetailView::kStoredTitle, 2));

    detail->closeAutoSubscribeChapter();
    // Turning it off takes effect at once, so there is no wait before this check.
    EXPECT_FALSE(detail->subscribeStateIsOpen());
}

TEST_F(BookDetailActionsTest, AFreeBookIsNeverSubscribed)
{
    // The second argument is "is_paid", so this is an original work that costs nothing.
    auto detail = open("1", "0");
    for (bool whole : {false, true}) {
        test::clearToast();
        detail->subscribeForBook(whole);
        // The toast is expected directly after the call, because a free book is refused without
        // asking the server.
        EXPECT_TRUE(toastShows(QMBookDetailViewController::kFreeBookToast)) << whole;
    }
    passTime(1);
    EXPECT_EQ(server.requestCount("bookshelf/favor"), 0u);
    EXPECT_EQ(server.requestCount("book/get_price"), 0u);
    EXPECT_FALSE(detail->subscribeStateIsOpen());
}

// The subscription area opens the sheet with the balance and 充值中心 for every book; on a
// free book the sheet's own actions, the toggle and 订阅全本, say the book is free and send
// nothing.
TEST_F(BookDetailActionsTest, TheSubscriptionAreaOpensTheSheetWhoseActionsSayAFreeBookIsFree)
{
    // The paid book only has its sheet opened, while the free book also has the sheet's actions
    // tried, so neither may send a request.
    for (const char* paid : {"1", "0"}) {
        SCOPED_TRACE(std::string("is_paid '") + paid + "'");
        auto detail = open("1", paid);
        ASSERT_TRUE(driver->tapName(TJBookDetailBottomView::kAreaNames[2]).ok);
        driver->wait(0.5);
        EXPECT_TRUE(QMOperateView::shareInstance()->window());
        EXPECT_TRUE(driver->expectText(QMSubscribeView::kSubscribeAllTitle, 1));
        EXPECT_TRUE(driver->expectText(QMOperateView::kRechargeTitle, 1));
        if (std::string(paid) == "0") {
            for (const char* action : {QMSubscribeView::kSubscribeAllTitle, QMSubscribeView::kAutoSubscribeCaption}) {
                SCOPED_TRACE(action);
                test::clearToast();
                // The action before this one may have closed the sheet, so it is opened again only
                // if needed.
                if (!QMOperateView::shareInstance()->window()) {
                    ASSERT_TRUE(driver->tapName(TJBookDetailBottomView::kAreaNames[2]).ok);
                    driver->wait(0.5);
                }
                // The whole-book button is found by its visible text, the toggle by its view name,
                // hence the two kinds of tap.
                ASSERT_TRUE(action == std::string(QMSubscribeView::kSubscribeAllTitle) ? driver->tap(action).ok
                                                                                        : driver->tapName(action).ok);
                passTime(1);
                EXPECT_TRUE(toastShows(QMBookDetailViewController::kFreeBookToast)) << ::testing::PrintToString(toastTexts());
            }
            EXPECT_FALSE(detail->subscribeStateIsOpen());
        }
        detail->detailBottomView()->closedOperationView();
        navigation->popToRootViewController(ui::Animated::No);
        test::clearToast();
        passTime(1);
    }
    // Counted after both books, so opening the sheet for the paid one must not have asked for a
    // price either.
    EXPECT_EQ(server.requestCount("book/get_price"), 0u);
    EXPECT_EQ(server.requestCount("bookshelf/favor"), 0u);
}

TEST_F(BookDetailActionsTest, TheWholeBookIsPricedThenBought)
{
    auto detail = open();
    // Nothing left to buy: a toast, no sheet.
    server.route("book/get_price", FakeAnswer::success({{"buy_info", {{"chapter_num", "0"}, {"price", "0"}}}}));
    // A chapter count of "0" ends the action with a toast. The spinner has to stop on this path as
    // well, which is checked below.
    detail->subscribeForBook(true);
    ASSERT_TRUE(waitToast(QMBookDetailViewController::kNothingToSubscribeToast));
    EXPECT_FALSE(QMMiddleView::shareInstance()->window());
    EXPECT_FALSE(loadingShown());

    // Chapters left: the whole-book sheet with their count and price.
    const json chapter = {{"chapter_id", "4"}, {"book_id", kBook}, {"chapter_title", "第4章"}};
    // The count comes as a number and the price as a string, and the sheet must read both: 3
    // chapters and 12 coins.
    server.route("book/get_price",
                 FakeAnswer::success({{"buy_info", {{"chapter_num", 3}, {"price", "12"},
                                                    {"first_chapter_info", chapter}, {"last_chapter_info", chapter}}}}));
    detail->subscribeForBook(true);
    ASSERT_TRUE(driver->waitUntil([&] { return QMMiddleView::shareInstance()->window() != nullptr; }, 5));
    EXPECT_EQ(QMMiddleView::shareInstance()->totleNumber(), 3);
    EXPECT_EQ(QMMiddleView::shareInstance()->totleQmb(), 12);
    // Hidden before the purchase, which is started by a direct call, so the shared sheet does not
    // stay over the page.
    QMMiddleView::shareInstance()->hide();

    // The purchase: refused, then bought winning two tickets.
    server.route("book/buy", FakeAnswer::failure("300005", "余额不足"));
    test::clearToast();
    detail->confirmSubscribeAllOfBook();
    ASSERT_TRUE(waitToast(QMBookDetailViewController::kSubscribeFailedToast));
    EXPECT_FALSE(loadingShown());

    // The answer leaves 3 tickets against the 1 held now, which gives the 2 tickets named in the
    // toast.
    QMUserBase::shareInstance()->rest_yp = "1";
    json answer = readerAnswer("3");
    // The outer "book_info" is the reader's record of the book and holds the book's own data under
    // the same name, so the nesting is needed.
    answer["book_info"] = {{"book_info", bookInfo(kBook, "1", "1")}, {"mod_time", "1700000000"}, {"is_buy", "1"}};
    answer["shelf_id"] = "9";
    server.route("book/buy", FakeAnswer::success(answer));
    // Set after the refused attempt and before the successful one, so the last check covers this
    // purchase alone.
    const auto loads = server.requestCount("book/get_info_by_id");
    detail->confirmSubscribeAllOfBook();
    ASSERT_TRUE(waitToast("全本订阅成功，获得2张月票"));
    EXPECT_EQ(QMSafeString(detail->book()->is_inshelf), "1");
    EXPECT_TRUE(driver->expectText(BookDetailView::kStoredTitle, 2));
    passTime(1);
    EXPECT_EQ(server.requestCount("book/get_info_by_id"), loads) << "a purchase does not reload the page";
}

TEST_F(BookDetailActionsTest, BeforeTheBookArrivesTheActionsSendNothing)
{
    // open() is not used here: it routes a good answer and waits for the page's table, while this
    // test needs a page whose book never arrives.
    server.route("book/get_info_by_id", FakeAnswer::failure("320001", "无此书"));
    showRoot();
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(kBook);
    navigation->pushViewController(detail, ui::Animated::Yes);
    passTime(2);
    // The condition the test rests on: without a book, each call below has to return without using
    // it.
    ASSERT_FALSE(detail->book());
    detail->storeBookIntoBookShelf();
    detail->postRecommendedVotesForBookWithNumber(1);
    detail->exceptionalForBookWithNumber(5);
    detail->subscribeForBook(false);
    detail->subscribeForBook(true);
    detail->confirmSubscribeAllOfBook();
    detail->rightBtnClicked();
    // Lets time pass so that a request sent by one of the calls would have reached the server
    // before the counts are read.
    passTime(2);
    for (const char* path : {"bookshelf/favor", "book/give_recommend", "book/reward", "book/get_price", "book/buy",
                             QMBookDetailViewController::kShareInfoPath})
        EXPECT_EQ(server.requestCount(path), 0u) << path;
}

TEST_F(BookDetailActionsTest, OneShareRequestPerPageWhoseSpinnerStopsHoweverItEnds)
{
    auto detail = open();
    const char* path = QMBookDetailViewController::kShareInfoPath;
    const auto panelShown = [] { return TJShareView::shareInstance()->isShown(); };

    // A transport failure, a refused code, an answer that is no share record: the spinner
    // stops, no panel shows, and the next tap asks again.
    const std::vector<std::pair<const char*, FakeAnswer>> failures = {
        {"server error", FakeAnswer::raw("busy").withStatus(500)},
        {"refused", FakeAnswer::failure("300001", "稍后再试")},
        {"no record", FakeAnswer::success(json::array())},
    };
    // Requests are not cleared between the failures, so the expected total goes up by one for each
    // tap.
    std::size_t asked = 0;
    for (const auto& [name, answer] : failures) {
        SCOPED_TRACE(name);
        server.route(path, answer);
        ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kShareButtonName).ok);
        passTime(1);
        EXPECT_EQ(server.requestCount(path), ++asked);
        EXPECT_FALSE(loadingShown());
        EXPECT_FALSE(panelShown());
        // Nothing is kept from a failed answer. A record left here would make the next tap share
        // it instead of asking again.
        EXPECT_FALSE(detail->shareInfo());
    }
    EXPECT_TRUE(hasEvent("detail_share"));

    // The record, held back a while: taps meanwhile send no second request. The cover in
    // the image cache becomes the thumbnail.
    const std::string cover = server.baseURL() + "/cover/b1.png";
    ui::ImageLoader::shared()->storeImage(ui::Image::solidColor(ui::Color::rgba(0.2, 0.6, 0.3, 1), {30, 40}), cover, true);
    // Drops the copy in memory, so the thumbnail has to come from what the image store kept
    // elsewhere.
    ui::ImageLoader::shared()->clearMemory();
    server.clearRequests();
    server.route(path, FakeAnswer::success({{"book_name", "书b1"}, {"author_name", "佚名"}, {"description", "简介"},
                                            {"cover", cover}, {"share_url", "https://share.example/b1"}})
                           .withDelay(std::chrono::milliseconds(1500)));
    ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kShareButtonName).ok);
    // The second tap falls inside the 1500 ms the answer is held back, while the first request is
    // still out.
    ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kShareButtonName).ok);
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(passTimeUntil(panelShown, 5));
    EXPECT_FALSE(loadingShown());
    // One request for two taps: the count was cleared just before the route was set.
    EXPECT_EQ(server.requestCount(path), 1u);
    EXPECT_EQ(server.lastRequestTo(path)->field("book_id"), kBook);
    ASSERT_TRUE(detail->shareInfo());
    // The share record holds encoded image data, so it is decoded here. The size of 30 by 40
    // identifies it as the cover stored above.
    const auto thumbnail = ui::Image::fromData(detail->shareInfo()->imageData);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), (ui::Size{30, 40}));

    // A WeChat friend gets the book's page; a later share asks nothing and uses the same record.
    driver->wait(0.5);
    ASSERT_TRUE(driver->tapName(TJShareView::targetName(TJShareInfo::kWeChatFriend)).ok);
    ASSERT_EQ(kits::WeChatShareKit::sentRequests().size(), 1u);
    EXPECT_EQ(kits::WeChatShareKit::sentRequests()[0].webpageURL, "https://share.example/b1");
    EXPECT_EQ(kits::WeChatShareKit::sentRequests()[0].thumbData, detail->shareInfo()->imageData);
    // The record is now held by the page, so the panel opens from it and the request count stays
    // at 1.
    ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kShareButtonName).ok);
    ASSERT_TRUE(driver->waitUntil(panelShown, 2));
    EXPECT_EQ(server.requestCount(path), 1u);
}

} // namespace

// The reader taps and goes back at once: the change is his whether or not its page still
// shows. Its success is told on the window he sees, once; a refused purchase is told so.
TEST_F(BookDetailActionsTest, AChangeOfAPageClosedAtOnceIsToldOnTheWindowOnce)
{
    // `act` starts the change on the page, `path` is the request that is held back, and `toast` is
    // the text expected after the page has gone.
    struct Case {
        const char* name;
        const char* path;
        FakeAnswer answer;
        std::string toast;
        std::function<void(QMBookDetailViewController&)> act;
    };
    json bought = readerAnswer("5");
    bought["book_info"] = {{"book_info", bookInfo(kBook, "1", "1")}, {"mod_time", "1700000000"}, {"is_buy", "1"}};
    bought["shelf_id"] = "9";
    // Two cases use the same path for shelving and differ only in the action and its toast. The
    // reward and the purchase both win 5 - 3 = 2 tickets.
    const std::vector<Case> cases = {
        {"shelf", "bookshelf/favor",
         FakeAnswer::success({{"reader_book_info", {{"book_info", bookInfo(kBook, "1", "1")}, {"mod_time", "1700000000"},
                                                    {"is_buy", "0"}}}}),
         QMBookDetailViewController::kShelvedToast, [](auto& page) { page.storeBookIntoBookShelf(); }},
        {"recommendation", "book/give_recommend", FakeAnswer::success(readerAnswer("3")), "投推荐票成功",
         [](auto& page) { page.postRecommendedVotesForBookWithNumber(1); }},
        {"monthly", "book/give_yp", FakeAnswer::success(readerAnswer("2")), "投月票成功",
         [](auto& page) { page.postMonthlyTicketForBookWithNumber(1); }},
        {"reward", "book/reward", FakeAnswer::success(readerAnswer("5")), "打赏成功，获得2张月票",
         [](auto& page) { page.exceptionalForBookWithNumber(1000); }},
        {"automatic subscription", "bookshelf/favor",
         FakeAnswer::success({{"reader_book_info", {{"book_info", bookInfo(kBook, "1", "1")}, {"mod_time", "1700000000"},
                                                    {"is_buy", "0"}}}}),
         QMBookDetailViewController::kAutoSubscribeTitle, [](auto& page) { page.subscribeForBook(false); }},
        {"whole book", "book/buy", FakeAnswer::success(bought), "全本订阅成功，获得2张月票",
         [](auto& page) { page.confirmSubscribeAllOfBook(); }},
        {"whole book refused", "book/buy", FakeAnswer::failure("300005", "余额不足"),
         QMBookDetailViewController::kSubscribeFailedToast, [](auto& page) { page.confirmSubscribeAllOfBook(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, because the answer to the last one changed the shared reader and
        // the number of tickets won is worked out from this balance.
        QMUserBase::shareInstance()->rest_yp = "3";
        QMUserBase::shareInstance()->rest_recommend = "2";
        QMUserBase::shareInstance()->rest_qmb = "2000";
        server.route(c.path, c.answer);
        // Watches the page without keeping it alive, so it can tell when the page has really been
        // destroyed.
        std::weak_ptr<QMBookDetailViewController> gone;
        // Put in place before the page acts, so the answer cannot come before the page has been
        // closed.
        auto held = server.hold(c.path);
        {
            // The only strong reference in the test ends with this block. If it lived on, the page
            // would never expire below.
            auto detail = open();
            gone = detail;
            c.act(*detail);
            // The request must have reached the server before the page closes, or the case would
            // test a change that was never sent.
            ASSERT_TRUE(driver->waitUntil([&] { return held.held() == 1; }, 5)) << "the change is on its way";
            navigation->popToRootViewController(ui::Animated::No);
        }
        // Also shows that the pending request does not keep the page alive: its answer has to be
        // handled without it.
        ASSERT_TRUE(driver->waitUntil([&] { return gone.expired(); }, 5)) << "the page is gone before the answer";
        test::clearToast();
        held.release();
        // The answer's own time: the clock stands while it comes.
        EXPECT_TRUE(driver->runUntil([&] { return toastShows(c.toast); }, 5)) << "told though its page is gone";
        // Takes the first toast away, so that one found after the next two seconds could only be a
        // second telling.
        test::clearToast();
        settleRequests();
        passTime(2);
        EXPECT_FALSE(toastShows(c.toast)) << "told once";
        EXPECT_FALSE(loadingShown());
        // Automatic subscription leaves this flag for the book, and the next case opens the same
        // book.
        TJCacheFlag::tj_removerValueForAppend(TJCacheFlag::kBuyAppend, kBook);
    }
}
