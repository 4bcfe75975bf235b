// The earlier reading screen's chapter loading: the quick first list and the rest,
// a rebuilt catalogue, a saved chapter beyond the book, stored files, paid chapters
// bought automatically or offered in the subscription sheet.
#include "core/dal/QMBookDAL.h"
#include "core/store/ArchiveManager.h"
#include "core/store/FileManager.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/LoadingFailedView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "reader/menus/QMSetterManager.h"
#include "tests/legacy_reader/ScrollViewFixture.h"
#include "tests/support/Toast.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace legacytest;
using nlohmann::json;

using ScrollViewLoadingTest = ScrollViewTest;

// With nothing stored, the screen cannot open until a list answers, so the order matters: ten
// chapters asked for, the saved chapter shown, then the rest asked for. The fake has only four
// chapters, so the first answer already holds the whole book and the second is an empty list,
// which must neither shorten nor repeat the catalogue.
TEST_F(ScrollViewLoadingTest, ABookWithoutChaptersLoadsTenFirstOpensTheSavedChapterThenLoadsTheRest)
{
    QMCommonManager::saveCurrentChapter(2, kBookId);
    push(book(true));
    ASSERT_TRUE(waitForPage(2)) << ::testing::PrintToString(driver->visibleTexts()) << server.requestCount() << " cat " << screen->catalogueArray().size() << " loaded " << screen->isViewLoaded() << " pvc " << (screen->pageViewController() != nullptr);
    // Asserted, not just expected, because lists[1] below is read without a bounds check and needs
    // both requests to have come in.
    ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kChapterListPath) == 2; }));

    const auto lists = server.requestsTo(QMScrollViewController::kChapterListPath);
    EXPECT_EQ(lists[0].field("chapter_index"), "0");
    EXPECT_EQ(lists[0].field("count"), "10");
    // Before any list has arrived there is no last chapter to name, so only the book and the index
    // go out. The second request can name one: index 4 goes with id "94".
    EXPECT_FALSE(lists[0].hasField("chapter_id"));
    EXPECT_EQ(lists[0].field("book_id"), kBookId);
    EXPECT_EQ(lists[0].field("account"), "reader1");
    // The rest: from the last chapter the quick list held, without a count.
    EXPECT_EQ(lists[1].field("chapter_index"), "4");
    EXPECT_EQ(lists[1].field("chapter_id"), chapterId(4));
    EXPECT_FALSE(lists[1].hasField("count"));

    // The page shows as soon as its own text is there. This second leaves time for the neighbours'
    // texts and the second list before files and rows are counted.
    pass(1);
    ASSERT_EQ(screen->catalogueArray().size(), 4u);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(screen->catalogueArray()[i - 1]->chapter_index, i);
    // Stored as chapters to read: a later opening finds them.
    EXPECT_EQ(QMChapterDAL::getAllChatperWith(kBookId, true).size(), 4u);
    // The chapter read and its neighbours are on the device; the paid one is not.
    for (int i : {1, 2, 3}) EXPECT_TRUE(FileManager::checkChapterContentExist(*screen->catalogueArray()[i - 1])) << i;
    // Chapter 4 is a neighbour of nothing read here and has auth_access "0". A request for
    // "txt/94" would mean a text was asked for before its purchase.
    EXPECT_EQ(server.requestCount("txt/" + chapterId(4)), 0u);
    EXPECT_EQ(ArchiveManager::archiveGetLastestChapterWithKey(kBookId)->chapter_id, std::optional<std::string>(chapterId(4)));
    // The sizes are in bytes: "第2章" is 3 + 1 + 3 = 7 bytes in UTF-8, so the cut falls between
    // characters.
    EXPECT_EQ(page()->text().substr(0, std::string("第2章").size()), "第2章");
}

// A listed item keys its chapter row by its id: one named by an id not of its kind
// (a word, a fraction, a negative number, a path) is no chapter to store, while the
// sound ones around it are stored and read.
TEST_F(ScrollViewLoadingTest, AListedItemNamedByADamagedIdIsNoChapter)
{
    // This replaces the fixture's route and ignores the index asked for, so each list request gets
    // the same nine items, four sound and five damaged.
    server.route(QMScrollViewController::kChapterListPath, [this](const test::FakeRequest&) {
        json list = json::array();
        for (int i = 1; i <= kChapters; ++i) {
            auto item = chapterJSON(i);
            item["txt_url"] = textURL(i);
            list.push_back(item);
        }
        // Two of these are JSON numbers and three are strings, so both kinds go through the id
        // check. "0012" is all digits, yet its leading zeros must rule it out too. Index 9 keeps
        // these items apart from the sound chapters' 1 to 4, so none of them can pass as a second
        // copy of a real one.
        for (const json& id : {json("abc"), json(5.5), json(-1), json("../x"), json("0012")}) {
            auto item = chapterJSON(1);
            item["chapter_id"] = id;
            item["chapter_index"] = 9;
            list.push_back(item);
        }
        return test::FakeAnswer::success({{"need_restore", false}, {"chapter_list", list}});
    });
    push(book(true));
    ASSERT_TRUE(waitForPage(1));
    pass(1);
    const auto stored = QMChapterDAL::getAllChatperWith(kBookId, true);
    ASSERT_EQ(stored.size(), 4u);
    for (const auto& chapter : stored) EXPECT_TRUE(QMIsPlainId(QMSafeString(chapter->chapter_id)));
}

// The answer's need_restore flag decides this case. With it set, the list is not a continuation of
// the stored rows but takes their place, and the saved reading position, which belonged to the old
// chapters, is dropped.
TEST_F(ScrollViewLoadingTest, ARebuiltCatalogueReplacesTheStoredOneAndStartsTheBookAgain)
{
    // Stored: two chapters under ids the server no longer has, read up to the second.
    QMEveryChapter::List old;
    for (int i = 1; i <= 2; ++i) {
        auto chapter = std::make_shared<QMEveryChapter>(chapterJSON(i));
        // The ids must differ from the server's "91" and "92". With equal ids an ordinary update
        // would overwrite the rows, while here a mere merge would leave 2 + 4 = 6 rows instead of
        // 4.
        chapter->chapter_id = "old" + std::to_string(i);
        chapter->is_valid = true;
        old.push_back(chapter);
    }
    QMChapterDAL::updateCoreModelArray(old);
    QMCommonManager::saveCurrentChapter(2, kBookId);
    // A position inside the old chapter 2, saved so that the checks for chapter 1 and page 0 can
    // tell a real reset from an untouched default.
    QMCommonManager::saveCurrentPage(std::string("{100, 200}"), kBookId);
    // The full list is sent whatever index is asked for. The fixture's route would answer from the
    // last stored chapter on and leave out the first ones.
    server.route(QMScrollViewController::kChapterListPath, [this](const test::FakeRequest&) {
        json list = json::array();
        for (int i = 1; i <= kChapters; ++i) {
            auto item = chapterJSON(i);
            item["txt_url"] = textURL(i);
            list.push_back(item);
        }
        return test::FakeAnswer::success({{"need_restore", true}, {"chapter_list", list}});
    });

    push(book(true));
    ASSERT_TRUE(waitForPage(1));
    EXPECT_EQ(test::toastMessage(), QMScrollViewController::kRestoreToast);
    EXPECT_EQ(savedChapter(), 1u);
    EXPECT_EQ(page()->currentPage, 0u);
    ASSERT_EQ(screen->catalogueArray().size(), 4u);
    EXPECT_EQ(screen->catalogueArray()[0]->chapter_id, std::optional<std::string>(chapterId(1)));
    const auto stored = QMChapterDAL::getAllChatperWith(kBookId, true);
    ASSERT_EQ(stored.size(), 4u);
    for (const auto& chapter : stored) EXPECT_NE(QMSafeString(chapter->chapter_id).substr(0, 3), "old");
}

TEST_F(ScrollViewLoadingTest, ASavedChapterBeyondTheCatalogueAndTheBookShowsTheFailedViewAndATapOpensTheMenus)
{
    // Two chapters are stored and the book's record says four, so 7 lies beyond both. No further
    // list could hold it, and the screen fails without asking for one. Chapter 3 in the next test
    // is beyond the stored two but within the four, and is asked for.
    storeCatalogue(2);
    QMCommonManager::saveCurrentChapter(7, kBookId);
    push(book(true));
    ASSERT_TRUE(waitFor([&] { return screen->failedGRAttached(); }));
    EXPECT_TRUE(driver->findByClass<LoadingFailedView>());
    EXPECT_FALSE(page());
    EXPECT_EQ(server.requestCount(QMScrollViewController::kChapterListPath), 0u);

    // The menus must be hidden first, or the check after the tap would hold without the tap having
    // done anything.
    ASSERT_TRUE(screen->setterManager()->topIsHide());
    ASSERT_TRUE(driver->tapAt({60, 600}).ok);
    pass(1);
    EXPECT_FALSE(screen->setterManager()->topIsHide());
}

// The saved chapter is missing from the stored rows but within the book's chapter amount. The
// screen asks for what follows the last stored chapter, index 2 with id "92", and the fake answers
// with chapters 3 and 4.
TEST_F(ScrollViewLoadingTest, ASavedChapterOnlyTheRestOfTheListHoldsOpensOnceItArrives)
{
    storeCatalogue(2);
    QMCommonManager::saveCurrentChapter(3, kBookId);
    push(book(true));
    ASSERT_TRUE(waitForPage(3));
    const auto list = server.lastRequestTo(QMScrollViewController::kChapterListPath);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->field("chapter_index"), "2");
    EXPECT_EQ(list->field("chapter_id"), chapterId(2));
}

TEST_F(ScrollViewLoadingTest, AFailedQuickListShowsTheFailedViewWhoseRetryLoadsAgain)
{
    // The failure is set before the push, since opening the screen sends the list request at once
    // when no chapters are stored.
    server.route(QMScrollViewController::kChapterListPath, test::FakeAnswer::raw("").withStatus(503));
    push(book(true));
    ASSERT_TRUE(waitFor([&] { return screen->failedGRAttached(); }));
    auto failed = driver->findByClass<LoadingFailedView>();
    ASSERT_TRUE(failed);

    // The working route must be back before the tap, because the tap itself starts the new
    // request.
    routeBook();
    ASSERT_TRUE(driver->tapView(failed).ok);
    ASSERT_TRUE(waitForPage(1));
    EXPECT_FALSE(screen->failedGRAttached());
    EXPECT_FALSE(driver->findByClass<LoadingFailedView>());
}

TEST_F(ScrollViewLoadingTest, AStoredFileOpensWithoutADownloadAndIsNeverOverwritten)
{
    storeCatalogue(4);
    // The stored text differs from the server's, which begins "第1章开篇之句。", so the page's first
    // words tell which of the two was opened.
    ASSERT_TRUE(FileManager::saveDataToDocument(kBookId, chapterId(1), "本地存的第一章。"));
    push(book(true));
    ASSERT_TRUE(waitForPage(1));
    EXPECT_EQ(page()->text().substr(0, std::string("本地存的第一章。").size()), "本地存的第一章。");
    pass(1);
    EXPECT_EQ(server.requestCount("txt/" + chapterId(1)), 0u);

    // A later download of the same chapter (the whole book cached) leaves the file alone.
    screen->updateBook();
    ASSERT_TRUE(waitFor([&] { return !screen->isCaching(); }));
    // The row and the file are read afresh, not taken from the page, which would still show the
    // old text if the file had been replaced.
    auto first = QMChapterDAL::getChapterWithBookId(kBookId, chapterId(1));
    EXPECT_EQ(FileManager::textFromDocument(*first), std::optional<std::string>("本地存的第一章。"));
}

TEST_F(ScrollViewLoadingTest, APaidChapterWithoutAutomaticSubscriptionOpensWithTheSubscriptionSheet)
{
    storeCatalogue(4);
    QMCommonManager::saveCurrentChapter(4, kBookId);
    push(book(true));
    // waitForPage would time out here: it waits for text, and an unbought chapter has a page with
    // none. So the wait is for a page alone, and its chapter is checked after it.
    ASSERT_TRUE(waitFor([&] { return page() != nullptr; }));
    pass(1);
    EXPECT_EQ(page()->current_index, 4u);
    EXPECT_TRUE(page()->text().empty());
    auto sheet = QMOperateView::shareInstance();
    EXPECT_FALSE(sheet->isHide());
    EXPECT_EQ(sheet->type(), QMOperateView::kTypeSubscribe);
    // The sheet is one shared instance that holds its delegate weakly. The cast gives the address
    // of the screen's OperateDelegate part, the one to compare with the locked pointer.
    EXPECT_EQ(sheet->delegate.lock().get(), static_cast<OperateDelegate*>(screen.get()));
    EXPECT_EQ(test::toastMessage(), QMScrollViewController::kVipChapterToast);
    EXPECT_EQ(server.requestCount(QMScrollViewController::kBuyChapterPath), 0u);

    // With the sheet up, a tap for the menus only takes the sheet away.
    screen->showTopAndBottomView();
    pass(1);
    EXPECT_TRUE(sheet->isHide());
    // The tap was used up by the sheet: it must not open the menus as well.
    EXPECT_TRUE(screen->setterManager()->topIsHide());
}

TEST_F(ScrollViewLoadingTest, WithAutomaticSubscriptionAPaidChapterIsBoughtThenDownloaded)
{
    storeCatalogue(4);
    QMCommonManager::saveCurrentChapter(4, kBookId);
    // A position well into a chapter that has no text yet. After the purchase it must not be used,
    // and the page is expected to be the first.
    QMCommonManager::saveCurrentPage(std::string("{300, 200}"), kBookId);
    // The flag is kept per book. It is what separates this test from the one before, where the
    // same chapter opens with the sheet and sends no purchase.
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, kBookId);
    // Only a purchase of chapter 4 gets a chapter back; one for another chapter gets an empty
    // object. The last_chapter_info sent along still says auth_access "0", so the "1" expected in
    // the catalogue and the stored row can only come from chapter_info.
    server.route(QMScrollViewController::kBuyChapterPath, [this](const test::FakeRequest& request) {
        auto info = chapterJSON(4);
        info["auth_access"] = "1";
        info["txt_url"] = textURL(4);
        json bookInfo = {{"book_id", kBookId}, {"book_name", "旧书"}, {"last_chapter_info", chapterJSON(4)}};
        return test::FakeAnswer::success({{"chapter_info", request.field("chapter_id") == chapterId(4) ? info : json::object()},
                                          {"prop_info", {{"rest_qmb", "17"}, {"rest_yp", "2"}}},
                                          {"reader_info", {{"reader_id", "501"}, {"account", "reader1"}}},
                                          {"book_info", {{"book_info", bookInfo}, {"mod_time", "5"}, {"is_buy", "0"}}},
                                          {"shelf_id", "31"}});
    });

    push(book(true));
    ASSERT_TRUE(waitForPage(4));
    const auto buy = server.lastRequestTo(QMScrollViewController::kBuyChapterPath);
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->field("chapter_id"), chapterId(4));
    EXPECT_EQ(buy->field("login_token"), "token1");
    // The chapter read starts at its beginning; the purchase is kept in the catalogue,
    // the stored row and the reader record.
    EXPECT_EQ(page()->currentPage, 0u);
    EXPECT_EQ(savedChapter(), 4u);
    EXPECT_EQ(screen->catalogueArray()[3]->auth_access, std::optional<std::string>("1"));
    EXPECT_EQ(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(4))->auth_access, std::optional<std::string>("1"));
    EXPECT_EQ(QMUserBase::shareInstance()->rest_qmb, std::optional<std::string>("17"));
    const auto stored = QMBookDAL::getBookInfo(kBookId);
    ASSERT_TRUE(stored);
    // The answer's shelf_id becomes the shelf id of the stored book.
    EXPECT_EQ(stored->is_inshelf_id, std::optional<std::string>("31"));
    EXPECT_TRUE(QMOperateView::shareInstance()->isHide());
    // The rest of the list arrived while the chapter was bought and fetched: the book
    // was opened once, so the chapter was bought once and its text fetched once.
    pass(2);
    // Purchases are counted by chapter id, not by path, so that only those of chapter 4 count;
    // each match adds one.
    std::size_t buys = 0;
    for (const auto& request : server.requestsTo(QMScrollViewController::kBuyChapterPath))
        buys += request.field("chapter_id") == chapterId(4);
    EXPECT_EQ(buys, 1u);
    EXPECT_EQ(server.requestCount("txt/" + chapterId(4)), 1u);
}

TEST_F(ScrollViewLoadingTest, APurchaseAnswerAboutAnotherChapterChangesNothing)
{
    storeCatalogue(4);
    QMCommonManager::saveCurrentChapter(4, kBookId);
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, kBookId);
    // A purchase answer must be matched to the chapter asked for by its id. This one names "92"
    // while "94" was asked for, so chapter 4 stays unbought and the screen ends in the failed
    // view.
    auto other = chapterJSON(2);
    other["auth_access"] = "1";
    server.route(QMScrollViewController::kBuyChapterPath, test::FakeAnswer::success({{"chapter_info", other}}));

    push(book(true));
    ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kBuyChapterPath) > 0; }));
    pass(1);
    EXPECT_TRUE(screen->failedGRAttached());
    ASSERT_EQ(screen->catalogueArray().size(), 4u);
    EXPECT_EQ(screen->catalogueArray()[1]->auth_access, std::optional<std::string>("1"));
    EXPECT_EQ(screen->catalogueArray()[3]->auth_access, std::optional<std::string>("0"));
    // The entry must also still be chapter 4 itself: writing the answer into the place of the
    // chapter asked for would leave "92" here.
    EXPECT_EQ(screen->catalogueArray()[3]->chapter_id, std::optional<std::string>(chapterId(4)));
}

TEST_F(ScrollViewLoadingTest, TextDownloadsAreCheckedAndAFailedOneShowsTheFailedView)
{
    struct Case {
        const char* name;
        test::FakeAnswer answer;
    };
    // The bytes 0xFF and 0xFE never occur in UTF-8, so the first body cannot be decoded. The last
    // two bodies are both empty and differ in the status, so neither a good status nor a body
    // alone is enough.
    const std::vector<Case> cases = {
        {"not UTF-8", test::FakeAnswer::raw("\xff\xfe\x80")},
        {"empty", test::FakeAnswer::raw("")},
        {"not found", test::FakeAnswer::raw("").withStatus(404)},
    };
    storeCatalogue(4);
    // The rows are shared by all the cases, and each relies on the one before having stored no
    // file: a stored chapter 1 would open without a download and the failed view would not come.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("txt/91", c.answer);
        push(book(true));
        ASSERT_TRUE(waitFor([&] { return screen->failedGRAttached(); }));
        auto first = QMChapterDAL::getChapterWithBookId(kBookId, chapterId(1));
        EXPECT_FALSE(FileManager::checkChapterContentExist(*first));
        EXPECT_EQ(first->isCached, std::optional<std::string>("0"));
        EXPECT_TRUE(driver->findByClass<LoadingFailedView>());
        // The screen is popped and given a second to finish before the next case pushes a new one,
        // so that the failed view found then is the new screen's own.
        navigation->popViewController(ui::Animated::No);
        pass(1);
    }
}

TEST_F(ScrollViewLoadingTest, AnAddressThatIsNoWebAddressIsNeverFetched)
{
    // The row is built by hand because storeCatalogue gives each chapter a web address on the
    // fake. This one has a file address, and the load must end as a failed download does, with
    // nothing stored.
    QMEveryChapter::List chapters;
    auto chapter = std::make_shared<QMEveryChapter>(chapterJSON(1));
    chapter->txt_url = "file:///etc/passwd";
    chapter->is_valid = true;
    chapters.push_back(chapter);
    QMChapterDAL::updateCoreModelArray(chapters);
    push(book(true));
    ASSERT_TRUE(waitFor([&] { return screen->failedGRAttached(); }));
    EXPECT_FALSE(FileManager::checkChapterContentExist(*chapter));
}

TEST_F(ScrollViewLoadingTest, AnUpdateOfThisBookLoadsTheRestOfItsListAnUpdateWithoutABookDoesNot)
{
    storeCatalogue(4);
    push(book(true));
    ASSERT_TRUE(waitForPage(1));
    pass(1);
    // Opening the book may ask for lists of its own, so the count is taken once that has settled
    // and the checks below are relative to it.
    const auto before = server.requestCount(QMScrollViewController::kChapterListPath);
    ns::NotificationCenter::defaultCenter().post(QMScrollViewController::kBookHaveUpdateNotification);
    ns::NotificationCenter::defaultCenter().post(QMScrollViewController::kBookHaveUpdateNotification, nullptr,
                                                 json{{"book_id", "other"}});
    // A request that must not come can only be shown by letting time pass; compared at once, the
    // counts would be equal in any case.
    pass(1);
    EXPECT_EQ(server.requestCount(QMScrollViewController::kChapterListPath), before);
    ns::NotificationCenter::defaultCenter().post(QMScrollViewController::kBookHaveUpdateNotification, nullptr,
                                                 json{{"book_id", kBookId}});
    // Exactly one more request, from the last stored chapter, index 4. The two earlier notices,
    // one without a book and one for another book, must not add a late one.
    ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kChapterListPath) == before + 1; }));
    EXPECT_EQ(server.lastRequestTo(QMScrollViewController::kChapterListPath)->field("chapter_index"), "4");
}

} // namespace
