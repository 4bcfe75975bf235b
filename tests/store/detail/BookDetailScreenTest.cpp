// The book detail page as far as the library uses it: it loads the book by its id, its
// catalogue row opens the stand-alone catalogue with the page as delegate, and a pick
// there stores the reading position and opens the reader; a failed load offers a retry.
#include "community/QMCommentDetailViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/model/QMDivision.h"
#include "core/store/ArchiveManager.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "platform/foundation/Device.h"
#include "platform/kits/Analytics.h"
#include "reader/screen/TJReaderController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/detail/TJFansRankViewController.h"
#include "store/lists/TJMoreCategoryViewController.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeCatalogue;
using test::FakeAnswer;

namespace {

// Opens the detail page on the fixture's navigation stack against routed answers and checks what
// it shows, opens, stores and reports. The page asks for the book and for its fans in two separate
// requests, so a test sets the routes it relies on before the page is pushed or retried, and
// measures rows once the book has brought the table in. Taps are then checked through the top of
// the stack, the recorded events and the local tables. Routes, stack and tables live through a
// whole test, so rounds in a loop pop their page, and tests that reach the reader let it finish
// before they end.
nlohmann::json screenBookInfo(const std::string& id, const std::string& name, const std::string& chapters)
{
    // The values are text, numbers and flags included, and the page does the conversion: "9000"
    // words with up_status "0" come out as "0.9万字 / 连载中". A test that needs a tag, a click count
    // or another description sets it on the returned object.
    return {{"book_id", id},          {"book_name", name}, {"author_name", "佚名"}, {"chapter_amount", chapters},
            {"total_word_count", "9000"}, {"up_status", "0"}, {"description", "一本书的简介"}};
}

json fans(int count, const std::string& total)
{
    // The length of the list and the total are given apart, because the server may count more fans
    // than it sends: fans(15, "23") is a page of fifteen out of twenty-three.
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"reader_info", {{"reader_id", std::to_string(700 + i)}, {"gender", "1"}}},
                        {"book_total_qmb", "10"}});
    return {{"reader_list", list}, {"total_num", total}};
}

// Adds the routes of a book's page and ways to open it to the library fixture. openDetail only
// pushes the page and suits failing or slow loads; openLoaded goes on until the table is there and
// the requests have settled, which tests that measure rows or tap them need.
class BookDetailScreenTest : public test::LibraryScreenFixture {
protected:
    // The recorded events are reached through static calls and are not tied to this object, so
    // they are cleared first; otherwise hasEvent could find an event of an earlier test.
    BookDetailScreenTest() { kits::Analytics::reset(); }

    // The book's information with `extra` beside and inside it, and `fanCount` fans.
    void serveBook(const json& info, const json& extra = json::object(), int fanCount = 0,
                   const std::string& total = "0")
    {
        // These are the defaults a case starts from: on no shelf, uploaded by the reader 90009 who
        // is an author, and one related work. The author row and the related works row are checked
        // against them.
        json data = {{"book_info", info},
                     {"is_inshelf", "0"},
                     {"up_reader_info", {{"reader_id", "90009"}, {"reader_name", "上传者"}, {"is_author", "1"}}},
                     {"related_list", json::array({screenBookInfo("102", "相关一", "3")})}};
        // Keys in `extra` replace the defaults of the same name, so {{"is_inshelf", "1"}} turns
        // the "0" above into "1". A caller that passes plain {} hands over a null json, not an
        // empty object, and update would throw on that, hence the check.
        if (extra.is_object()) data.update(extra);
        server.route("book/get_info_by_id", FakeAnswer::success(data));
        server.route("book/get_book_fans_list", FakeAnswer::success(fans(fanCount, total)));
    }
    // Returns the page with its book in place, so callers may use tableView() at once. It must not
    // be used for a load that is meant to fail, since it waits for the table and notes a failure
    // when none comes.
    std::shared_ptr<QMBookDetailViewController> openLoaded(const std::string& id)
    {
        auto detail = openDetail(id);
        // The ASSERT_ macros leave a function with a bare return, which a function returning the
        // page cannot have. EXPECT_ records the failure and lets the test run on.
        EXPECT_TRUE(driver->waitUntil([&] { return detail->tableView() != nullptr; }, 5));
        // The fans row comes with an answer of its own, which under load can come well
        // after the book's: let it come in.
        driver->waitUntil([&] { return !server.requestsTo("book/get_book_fans_list").empty(); }, 5);
        // A request in the server's list only proves that the page has asked. Settling the
        // requests and waiting another half second gives the fans row time to come in before rows
        // are counted.
        EXPECT_TRUE(settleRequests());
        driver->wait(0.5);
        return detail;
    }
    // Name and attributes must both be equal, so a call without attributes finds only an event
    // that was sent without them. Events since the last reset count, however old: after a second
    // tap the answer may still come from the first one.
    bool hasEvent(const std::string& name, const kits::Analytics::Attributes& attributes = {}) const
    {
        for (const auto& event : kits::Analytics::recordedEvents())
            if (event.name == name && event.attributes == attributes) return true;
        return false;
    }
    std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }
    // Asks the table for its laid-out rectangle and not the page for its number, so the check
    // covers the height that is really used on screen.
    double rowHeight(QMBookDetailViewController& detail, ui::IndexPath path)
    {
        return detail.tableView()->rectForRowAtIndexPath(path).size.height;
    }

    // The reader opened at the end of a road loads on its own; let that end before the
    // test does, then close it.
    void settleReader()
    {
        // Three seconds pass with the reader still on the stack, so its own loading ends while it
        // is alive; popping straight away would leave that work to run into the next round or the
        // end of the test.
        passTime(3);
        navigation->popToRootViewController(ui::Animated::No);
        passTime(1);
    }

    // Gives the page its id before the push, so it is known by the time the page is shown. The
    // second of waiting covers the push, not the load: with a delayed answer the page comes back
    // without a book.
    std::shared_ptr<QMBookDetailViewController> openDetail(const std::string& id)
    {
        showRoot();
        auto detail = std::make_shared<QMBookDetailViewController>();
        detail->setBookID(id);
        navigation->pushViewController(detail, ui::Animated::Yes);
        driver->wait(1);
        return detail;
    }
};

// Follows the whole road by taps: detail page, catalogue, chapter, reader. The catalogue is the
// stand-alone one, so it reports the pick to its delegate, and it is the detail page that stores
// the position and opens the reader.
TEST_F(BookDetailScreenTest, TheCatalogueRowLeadsToTheReaderAtThePickedChapter)
{
    serveCatalogue("101", 2, 3);
    server.route("book/get_info_by_id",
                 FakeAnswer::success({{"book_info", screenBookInfo("101", "测试之书", "6")}, {"is_inshelf", "0"}}));
    auto detail = openDetail("101");
    ASSERT_TRUE(driver->expectText("测试之书", 5));
    const auto request = server.lastRequestTo("book/get_info_by_id");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("book_id"), "101");
    EXPECT_EQ(request->field("account"), "reader1");
    ASSERT_TRUE(detail->book());

    ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kCatalogueRowName));
    driver->wait(1);
    auto catalogueScreen = std::dynamic_pointer_cast<QMCatalogueViewController>(navigation->topViewController());
    ASSERT_TRUE(catalogueScreen);
    EXPECT_FALSE(catalogueScreen->isInReader());
    // The cast gives the address of the page's CatalogueDelegate part, which need not be the
    // address of the page object itself, so both sides of the comparison are pointers to the same
    // base.
    EXPECT_EQ(catalogueScreen->delegate().get(), static_cast<CatalogueDelegate*>(detail.get()));
    // The catalogue has a request of its own; its rows can be looked for and tapped only after the
    // refresh has ended.
    ASSERT_TRUE(driver->waitUntil([&] { return !catalogueScreen->isRefreshing(); }, 10));
    ASSERT_TRUE(driver->expectText("卷2", 2));

    // Chapter 4 is not where a reader would begin without a stored position, so the 4 read back
    // below can only come from this pick.
    ASSERT_TRUE(driver->tap("第4章"));
    driver->wait(1.5);
    auto reader = std::dynamic_pointer_cast<TJReaderController>(navigation->topViewController());
    ASSERT_TRUE(reader) << "the reader follows the catalogue's pick";
    EXPECT_TRUE(reader->isFromCatalogue());
    ASSERT_TRUE(reader->book());
    EXPECT_EQ(reader->book()->book_id, "101");
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID("101"), 4u);
    // The catalogue has left the stack by now, so going back from the reader leads to the detail
    // page and not to the chapter list.
    EXPECT_EQ(navigation->viewControllers().size(), 3u) << "root, detail page, reader";
    settleReader();
}

// Calls the delegate method itself, as the catalogue would for a bookmark, so that the stored
// position can be read before the reader starts. Chapter 3 and the range text must come back just
// as they were passed in.
TEST_F(BookDetailScreenTest, ABookmarkPickStoresItsChapterAndRange)
{
    serveCatalogue("101", 1, 4);
    server.route("book/get_info_by_id",
                 FakeAnswer::success({{"book_info", screenBookInfo("101", "测试之书", "6")}, {"is_inshelf", "1"}}));
    auto detail = openDetail("101");
    ASSERT_TRUE(driver->waitUntil([&] { return detail->book() != nullptr; }, 5));
    EXPECT_EQ(detail->book()->is_inshelf, "1");
    detail->selectBookmarkAtIndex(3, "{200, 480}");
    // Read before the reader has run: it keeps its own position from then on.
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID("101"), 3u);
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID("101"), std::optional<std::string>("{200, 480}"));
    driver->wait(1);
    auto reader = std::dynamic_pointer_cast<TJReaderController>(navigation->topViewController());
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->isFromCatalogue());
    settleReader();
}

// Every bad answer in the loop must leave the page without book and table and with the retry
// panel, and a tap on the panel must then bring the page up. The code 320001 is tested last and
// differs: no panel, since the page offers no retry for it, and no table either.
TEST_F(BookDetailScreenTest, AFailedOrEmptyAnswerOffersARetryButCode320001LeavesThePageEmpty)
{
    // A book whose id is no id is no book: the reader must not open on it.
    const FakeAnswer noIdBook = FakeAnswer::success({{"book_info", screenBookInfo("0x187cd", "测试之书", "6")}});
    // The three answers fail at different depths: the request itself with status 500, a success
    // whose book_info is null, and a success with a full book whose id is not a plain number.
    for (const auto& answer : {FakeAnswer::raw("").withStatus(500), FakeAnswer::success({{"book_info", nullptr}}), noIdBook}) {
        server.route("book/get_info_by_id", answer);
        auto detail = openDetail("101");
        ASSERT_TRUE(driver->waitUntil([&] { return failedPanelShown(); }, 5));
        EXPECT_FALSE(detail->book());
        EXPECT_FALSE(detail->tableView());
        // With no table there is no row or button to tap, so the two actions are called directly.
        // Both have to check for a missing book themselves, and neither may push a screen or add
        // to the recent books.
        detail->openCatalogue();
        detail->startReadBook();
        EXPECT_EQ(navigation->topViewController(), detail) << "no catalogue or reader before the book is known";
        EXPECT_TRUE(ArchiveManager::archiveGetLastestReadBook().empty());

        server.route("book/get_info_by_id", FakeAnswer::success({{"book_info", screenBookInfo("101", "测试之书", "6")}}));
        // The opening's own fans request may still be on its way: the count is taken once
        // it has ended, and read again once the retry's have.
        ASSERT_TRUE(render::UIDriver::settle());
        const size_t fansAsked = server.requestsTo("book/get_book_fans_list").size();
        ASSERT_TRUE(driver->tap("点击重新加载"));
        ASSERT_TRUE(driver->expectText("测试之书", 5));
        ASSERT_TRUE(render::UIDriver::settle());
        EXPECT_FALSE(failedPanelShown());
        EXPECT_GT(server.requestsTo("book/get_book_fans_list").size(), fansAsked) << "a retry asks for both";
        // The page goes before the next round, which pushes a new one and needs the stack and the
        // panel in their starting state.
        navigation->popViewController(ui::Animated::No);
    }

    server.route("book/get_info_by_id", FakeAnswer::failure("320001", "该书已下架"));
    auto detail = openDetail("101");
    // Neither a panel nor a table will come to wait for, so the end of the loading display is
    // taken as the sign that the answer is in. The second after it gives a panel time to show up
    // if one were wrongly on its way.
    ASSERT_TRUE(driver->waitUntil([&] { return !server.requestsTo("book/get_info_by_id").empty() && !loadingShown(); }, 5));
    driver->wait(1);
    EXPECT_FALSE(failedPanelShown());
    EXPECT_FALSE(detail->tableView());
}

TEST_F(BookDetailScreenTest, AnswersForAPageThatIsGoneAreDropped)
{
    // The book's answer is a failure because that is the one that brings up a panel: if the page's
    // callback still acted after the page had gone, it would show here.
    server.route("book/get_info_by_id", FakeAnswer::raw("").withStatus(500).withDelay(std::chrono::seconds(2)));
    server.route("book/get_book_fans_list", FakeAnswer::success(fans(3, "3")).withDelay(std::chrono::seconds(2)));
    std::weak_ptr<QMBookDetailViewController> gone;
    {
        // The inner scope ends the test's own reference to the page. Held any longer, it would
        // keep the page alive and `gone` could not expire.
        auto detail = openDetail("101");
        gone = detail;
        // The page must have sent its requests before it is popped, or there would be no late
        // answers to drop.
        ASSERT_TRUE(driver->waitUntil([&] { return !server.requestsTo("book/get_book_fans_list").empty(); }, 5));
        navigation->popViewController(ui::Animated::No);
    }
    driver->wait(1);
    EXPECT_TRUE(gone.expired());
    // The answers are two seconds late, so three more seconds take the test past their arrival
    // with no page left to receive them.
    passTime(3);
    EXPECT_FALSE(failedPanelShown()) << "no panel for a page no longer there";
}

TEST_F(BookDetailScreenTest, ShowsTheBookItsRowsTagsRelatedWorksAndTheBar)
{
    // The counts are chosen to show the rounding: 12345 clicks become "1.2万点击", while 7 and 3 stay
    // as they are. The 6 of chapter_amount returns in "共6章" and the 12 of review_amount in "12条".
    json info = screenBookInfo("101", "测试之书", "6");
    for (const auto& [key, value] : std::map<std::string, std::string>{{"review_amount", "12"}, {"tag", "武侠,江湖"},
                                                                        {"total_click", "12345"}, {"total_recommend", "7"},
                                                                        {"total_yp", "3"}, {"up_status", "0"}})
        info[key] = value;
    serveBook(info, {}, 3, "3");
    auto detail = openLoaded("101");
    for (const char* text : {"作品详情", "测试之书", "1.2万点击", "7推荐", "3月票", "0.9万字 / 连载中", "立即阅读", "放入书架",
                             "铁杆粉丝榜", "3位粉丝订阅或打赏", "作品相关", "目录", "共6章", "书评区", "12条"})
        EXPECT_TRUE(driver->expectText(text)) << text;
    const auto fansRequest = server.lastRequestTo("book/get_book_fans_list");
    ASSERT_TRUE(fansRequest);
    EXPECT_EQ(fansRequest->field("page"), "0");
    EXPECT_EQ(fansRequest->field("count"), "15");
    EXPECT_EQ(detail->tableView()->numberOfSections(), 4);
    // Row 0 is the header and row 1 the fans strip, which is there because the three fans of the
    // route have arrived; without fans the section has one row.
    EXPECT_EQ(detail->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(rowHeight(*detail, {0, 1}), 138);
    EXPECT_EQ(rowHeight(*detail, {1, 0}), 33);
    EXPECT_EQ(rowHeight(*detail, {1, 1}), 44);
    // The tag cloud takes 43 points for each row of buttons and 20 more for the whole, so one row
    // makes 63 and a second would make 106.
    EXPECT_EQ(rowHeight(*detail, {2, 1}), 43 + 20) << "two short tags fit one row";
    EXPECT_EQ(rowHeight(*detail, {3, 0}), 208);
    expectScreenshot("book-detail", {"测试之书", "立即阅读", "放入书架"});
    // The header's place and the probe are both taken before the table scrolls. The points checked
    // at the end are counted from this place, which the scrolling changes.
    const ui::Rect header = detail->bookDetailView()->convertRectToView(detail->bookDetailView()->bounds(), window);
    const auto probe = test::PixelProbe::ofWindow(*window);

    // Further down: the author row, the tags and the related works.
    detail->tableView()->scrollToRowAtIndexPath({3, 0}, ui::TableViewScrollPosition::Bottom, false);
    driver->wait(0.5);
    for (const char* text : {"UP主", "上传者", "作品标签", "武侠", "江湖", "同类作品", "相关一"})
        EXPECT_TRUE(driver->expectText(text)) << text;
    expectScreenshot("book-detail-lower", {"作品标签", "同类作品", "打赏"});

    // The bar lies along the foot of the screen, white above a hairline; the read button
    // is green; the counts are parted by dotted grey lines.
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({187, 667 - 24}), ui::Color::white()));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({header.origin.x + 40, header.origin.y + 15 + 136 + 5}),
                                       DefaultColor::defaultGreenColor()));
    // The tolerance of 0.1 lets slightly blended pixels count, as thin lines seldom come out in
    // the pure colour.
    const auto grey = [](ui::Color c) { return test::PixelProbe::near(c, DefaultColor::rgb255(210, 210, 210), 0.1); };
    // Three counts share 375 points, so the first separator stands at 125 and the probe takes
    // 123.5 to 126.5, from 206 to 220 below the header's top. The line is dotted, so some grey
    // pixels are enough. The last check looks at 180 to 200, above that stretch, and must find
    // none.
    EXPECT_GT(probe.countWhere(grey, ui::Rect{375.0 / 3 - 1.5, header.origin.y + 206, 3, 14}), 0u);
    EXPECT_GT(probe.countWhere(grey, ui::Rect{40, header.origin.y + 231, 100, 2}), 0u);
    EXPECT_FALSE(probe.boxOf(DefaultColor::rgb255(210, 210, 210), ui::Rect{375.0 / 3 - 1.5, header.origin.y + 180, 3, 20}))
        << "the separators stop at the counts' top";
}

TEST_F(BookDetailScreenTest, TheFansStripShowsOnlyForOneFanOrMoreWheneverItsAnswerComes)
{
    // `rows` is the row count of the first section: 1 for the header alone, 2 with the fans strip.
    // An answer that has no total_num at all counts like one with no fans.
    struct Case {
        json answer;
        int rows;
    };
    const std::vector<Case> cases = {
        {fans(0, "0"), 1}, {{{"reader_list", json::array()}}, 1}, {fans(1, "1"), 2}, {fans(15, "23"), 2}};
    for (const auto& c : cases) {
        serveBook(screenBookInfo("101", "测试之书", "6"));
        // Replaces the empty fans answer that serveBook has just routed, so the order of these two
        // calls matters.
        server.route("book/get_book_fans_list", FakeAnswer::success(c.answer));
        auto detail = openLoaded("101");
        // The fans answer comes on its own, maybe after the book's.
        driver->waitUntil([&] { return detail->tableView()->numberOfRowsInSection(0) == c.rows; }, 3);
        // The result of the wait is dropped on purpose: after a timeout this line fails instead,
        // and reports the real row count together with the answer that led to it.
        EXPECT_EQ(detail->tableView()->numberOfRowsInSection(0), c.rows) << c.answer.dump();
        navigation->popViewController(ui::Animated::No);
    }

    // The fans come first: they are kept and shown once the book arrives.
    server.route("book/get_info_by_id",
                 FakeAnswer::success({{"book_info", screenBookInfo("101", "测试之书", "6")}}).withDelay(std::chrono::seconds(3)));
    server.route("book/get_book_fans_list", FakeAnswer::success(fans(3, "3")));
    auto detail = openDetail("101");
    ASSERT_TRUE(driver->waitUntil([&] { return !server.requestsTo("book/get_book_fans_list").empty(); }, 5));
    // About a second and a half has passed since the push, enough for the undelayed fans and still
    // short of the three seconds the book takes. The page therefore holds fans without a book at
    // this point.
    driver->wait(0.5);
    EXPECT_FALSE(detail->tableView()) << "no table before the book";
    ASSERT_TRUE(driver->waitUntil([&] { return detail->tableView() != nullptr; }, 10));
    driver->wait(0.5);
    EXPECT_EQ(detail->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(driver->expectText("3位粉丝订阅或打赏"));
}

// The header row is as high as its introduction needs, up to a limit of 90 points on a phone; a
// longer text starts folded and gets a button. The expected heights are measured with the same
// function and font size, so they hold whatever the font's real metrics are.
TEST_F(BookDetailScreenTest, TheHeaderRowFollowsTheIntroductionAndItsFold)
{
    const std::string longText(400, 'x');
    const std::string shortText = "短短的简介";
    // The width of 345 is the 375-point screen less 15 on each side, and the label before the text
    // is measured with it because both wrap together.
    const double shortHeight = QMHandle::getSizeWithTitle(std::string("作品简介：") + shortText, {345, 0}, 1, 13).height;
    const double longHeight = QMHandle::getSizeWithTitle("作品简介：" + longText, {345, 0}, 1, 13).height;
    // The two samples must lie on either side of the 90-point limit. If a font change moved one of
    // them across it, the cases below would test the wrong branch, so the test stops here.
    ASSERT_GT(longHeight, 90);
    ASSERT_LE(shortHeight, 90);

    struct Case {
        std::string description;
        double height;
    };
    // An introduction of blanks only is treated like an empty one: both get the fixed 317 points.
    // A short one gets its own height plus 272 for everything else in the header.
    for (const auto& c : std::vector<Case>{{"", 317}, {" \t ", 317}, {shortText, shortHeight + 272}}) {
        json info = screenBookInfo("101", "测试之书", "6");
        info["description"] = c.description == " \t " ? std::string(" 	 ") : c.description;
        serveBook(info);
        auto detail = openLoaded("101");
        EXPECT_DOUBLE_EQ(rowHeight(*detail, {0, 0}), c.height) << c.description;
        // The page works out the row's height and the view works out its own. If the two differed,
        // the header would be cut off or leave a gap above the next row.
        EXPECT_DOUBLE_EQ(detail->bookDetailView()->frame().size.height, c.height) << "the view sizes itself alike";
        EXPECT_TRUE(detail->bookDetailView()->foldButton->isHidden());
        if (c.description.empty()) {
            EXPECT_TRUE(driver->expectText("暂无简介"));
        }
        navigation->popViewController(ui::Animated::No);
    }

    json info = screenBookInfo("101", "测试之书", "6");
    info["description"] = longText;
    serveBook(info);
    auto detail = openLoaded("101");
    EXPECT_TRUE(detail->isClosed());
    // Folded, the text gets 90 points and the rest of the header 287, which makes 377. The 287 is
    // 15 more than the 272 of a text without a fold button. Opened, the 90 gives way to the full
    // height of the text.
    EXPECT_DOUBLE_EQ(rowHeight(*detail, {0, 0}), 377);
    ASSERT_TRUE(driver->tapName(BookDetailView::kFoldButtonName));
    driver->wait(0.5);
    EXPECT_FALSE(detail->isClosed());
    EXPECT_DOUBLE_EQ(rowHeight(*detail, {0, 0}), longHeight + 287);
    EXPECT_TRUE(hasEvent("detail_description", {{"open_state", "开启"}}));
    ASSERT_TRUE(driver->tapName(BookDetailView::kFoldButtonName));
    driver->wait(0.5);
    EXPECT_DOUBLE_EQ(rowHeight(*detail, {0, 0}), 377);
    EXPECT_TRUE(hasEvent("detail_description", {{"open_state", "关闭"}}));
    navigation->popViewController(ui::Animated::No);

    // A tablet shows the whole introduction, without a fold button.
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    ns::Device::current().setScreen(768, 1024, 2);
    // The window is made after the device has changed, so that it takes the tablet's size, and the
    // driver is made again because the old one works on the phone's window.
    window = ui::Window::create();
    window->makeKeyAndVisible();
    driver = std::make_unique<render::UIDriver>(window);
    detail = openLoaded("101");
    // The tablet's margins are 25 on each side, so the text wraps at 718 points. The rest is 272
    // again, as there is no fold button to make room for.
    const double padHeight = QMHandle::getSizeWithTitle("作品简介：" + longText, {768 - 50, 0}, 1, 13).height;
    EXPECT_DOUBLE_EQ(rowHeight(*detail, {0, 0}), padHeight + 272);
    // On a tablet the button does not exist at all, whereas on a phone with a short text it exists
    // and is hidden. Code that uses it has to allow for the null.
    EXPECT_FALSE(detail->bookDetailView()->foldButton);
    EXPECT_EQ(rowHeight(*detail, {3, 0}), 228);
}

// One loaded page serves all the taps, and `back` returns to that same object after each. Each
// step checks the type of the new screen, the value handed to it and the event; a missing event
// would show, as each of these names belongs to one step.
TEST_F(BookDetailScreenTest, EveryRowAndTagOpensItsScreenWithItsEvent)
{
    json info = screenBookInfo("101", "测试之书", "6");
    info["tag"] = "武侠";
    // No stored category has this index, so the list must still open with the key "99" and simply
    // go without a title.
    info["category_index"] = "99";
    serveBook(info, {}, 3, "3");
    auto detail = openLoaded("101");
    auto back = [&] {
        navigation->popToViewController(detail, ui::Animated::No);
        driver->wait(0.5);
    };

    ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kFansRowName));
    driver->wait(0.5);
    auto rank = std::dynamic_pointer_cast<TJFansRankViewController>(top());
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->book_id(), "101");
    EXPECT_TRUE(driver->expectText("铁杆粉丝榜"));
    EXPECT_TRUE(hasEvent("detail_fans"));
    back();

    ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kReviewRowName));
    driver->wait(0.5);
    auto reviews = std::dynamic_pointer_cast<QMCommentDetailViewController>(top());
    ASSERT_TRUE(reviews);
    EXPECT_EQ(reviews->book_id(), "101");
    EXPECT_TRUE(hasEvent("detail_comment"));
    back();

    detail->tableView()->scrollToRowAtIndexPath({3, 0}, ui::TableViewScrollPosition::Bottom, false);
    driver->wait(0.5);
    ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kAuthorRowName));
    driver->wait(0.5);
    auto homepage = std::dynamic_pointer_cast<QMPersonalIndexViewController>(top());
    ASSERT_TRUE(homepage);
    // This is the uploader's id from serveBook's defaults. The same record says is_author "1", and
    // the homepage opens as an original author's.
    EXPECT_EQ(homepage->reader_id(), "90009");
    EXPECT_EQ(homepage->personalType(), QMPersonalIndexViewController::kOriginalAuthor);
    EXPECT_TRUE(hasEvent("detail_author"));
    back();

    ASSERT_TRUE(driver->tap("武侠"));
    driver->wait(0.5);
    auto tagList = std::dynamic_pointer_cast<TJMoreCategoryViewController>(top());
    ASSERT_TRUE(tagList);
    EXPECT_EQ(tagList->categoryType(), TJMoreCategoryViewController::kTagType);
    EXPECT_EQ(tagList->category_key(), "武侠");
    EXPECT_EQ(tagList->navigationTitle(), "武侠");
    EXPECT_TRUE(hasEvent("detail_tag", {{"tag", "武侠"}}));
    back();

    // Called directly in place of a tap on the right side of the section's header. It opens the
    // same kind of screen as a tag does, told apart by the category type and by the key.
    detail->headerViewRightDidSelected();
    driver->wait(0.5);
    auto categoryList = std::dynamic_pointer_cast<TJMoreCategoryViewController>(top());
    ASSERT_TRUE(categoryList);
    EXPECT_EQ(categoryList->categoryType(), TJMoreCategoryViewController::kCategoryType);
    EXPECT_EQ(categoryList->category_key(), "99");
    EXPECT_EQ(categoryList->navigationTitle(), "") << "no stored category has that index";
    EXPECT_TRUE(hasEvent("detail_related"));
    back();

    ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kCatalogueRowName));
    driver->wait(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QMCatalogueViewController>(top()));
    EXPECT_TRUE(hasEvent("detail_catalog"));
    back();
}

// Runs the same tap for a book on no shelf and for one on a shelf. The reader opens and the book
// is archived as recent in both, but only the shelf book gets a new read time.
TEST_F(BookDetailScreenTest, ReadingNowStoresTheReadTimeOnlyForAShelfBookAndArchivesItAsRecent)
{
    serveCatalogue("101", 1, 3);
    for (const char* inShelf : {"0", "1"}) {
        auto stored = makeBook("101", "测试之书", std::string(inShelf) == "1");
        // An old, recognisable time: if the row still holds it after the tap, nothing was written.
        stored->read_time = "2000-01-01 00:00:00";
        QMBookDAL::updateCoreModel(*stored);
        serveBook(screenBookInfo("101", "测试之书", "3"), {{"is_inshelf", inShelf}});
        auto detail = openLoaded("101");
        ASSERT_TRUE(driver->tap("立即阅读"));
        // The reader is pushed once the archive has been read on its queue: wait for it, not a fixed time.
        ASSERT_TRUE(driver->waitUntil([&] { return std::dynamic_pointer_cast<TJReaderController>(top()) != nullptr; }, 10));
        auto reader = std::dynamic_pointer_cast<TJReaderController>(top());
        EXPECT_FALSE(reader->isFromCatalogue());
        // The pointers are compared, not the contents: page and reader share one book object, so a
        // change made by one is seen by the other.
        EXPECT_EQ(reader->book(), detail->book()) << "the same record";
        EXPECT_TRUE(hasEvent("detail_read"));
        if (std::string(inShelf) == "1") {
            const auto row = QMBookDAL::getBookInfo("101");
            ASSERT_TRUE(row);
            EXPECT_NE(row->read_time, "2000-01-01 00:00:00");
            // The row in the table and the record in memory must carry the same time, not two
            // readings of the clock.
            EXPECT_EQ(row->read_time, detail->book()->read_time);
        } else {
            EXPECT_EQ(QMSafeString(detail->book()->read_time), "") << "no read time for a book on no shelf";
        }
        const auto recent = ArchiveManager::archiveGetLastestReadBook();
        ASSERT_FALSE(recent.empty());
        EXPECT_EQ(recent.front()->book_id, "101");
        settleReader();
    }
}

// Leaving the page removes the stored chapters and divisions only if three things hold: the book
// was loaded, the server has it on no shelf, and no local row has it on one. The other cases each
// break one or more of these, and the catalogue must then survive, for instance for reading
// offline.
TEST_F(BookDetailScreenTest, BackForgetsTheCatalogueOnlyOfALoadedBookOnNoShelf)
{
    struct Case {
        std::string name;
        FakeAnswer answer;
        std::optional<std::string> localInShelf; // the local "book_list" row, if any
        bool forgotten;
    };
    const auto answer = [](const char* inShelf) {
        return FakeAnswer::success({{"book_info", screenBookInfo("101", "测试之书", "6")}, {"is_inshelf", inShelf}});
    };
    const std::vector<Case> cases = {
        {"unshelved", answer("0"), std::nullopt, true},
        {"on a shelf", answer("1"), std::string("1"), false},
        {"shelved here, not yet on the server", answer("0"), std::string("1"), false},
        {"failed load", FakeAnswer::raw("").withStatus(500), std::string("1"), false},
        {"offline", FakeAnswer::raw("").withStatus(500), std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Clears the row an earlier case may have left, so that a case without a local row really
        // has none.
        QMBookDAL::deleteBookWith("101");
        if (c.localInShelf) {
            auto stored = makeBook("101", "测试之书", *c.localInShelf == "1");
            QMBookDAL::updateCoreModel(*stored);
        }
        // One chapter and one division are enough to tell whether the catalogue was kept. They are
        // written anew in each round because the first case deletes them.
        QMEveryChapter chapter;
        chapter.book_id = "101";
        chapter.chapter_id = "1010000000001";
        chapter.is_valid = true;
        QMChapterDAL::updateCoreModel(chapter);
        QMDivision division;
        division.book_id = "101";
        division.division_id = "101001";
        QMDivisionDAL::updateCoreModel(division);

        server.route("book/get_info_by_id", c.answer);
        server.route("book/get_book_fans_list", FakeAnswer::success(fans(0, "0")));
        auto detail = openDetail("101");
        // A round may end in a loaded book or in the retry panel; either one means the answer has
        // been handled and the page knows what leaving should do.
        ASSERT_TRUE(driver->waitUntil([&] { return detail->book() != nullptr || failedPanelShown(); }, 5)) << c.name;
        ASSERT_TRUE(driver->tapName("back")) << c.name;
        driver->wait(1);
        EXPECT_NE(top(), detail) << c.name;
        EXPECT_EQ(QMChapterDAL::getAllChatperWith("101", true).empty(), c.forgotten) << c.name;
        EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId("101").empty(), c.forgotten) << c.name;
    }
}

} // namespace
