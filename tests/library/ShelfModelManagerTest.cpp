// The shelf's data side against the fake book server: first sync, local loads, the
// refetch throttles by the manual clock, answers without their lists, the newest
// chapter and pending updates, deleting and moving books.
#include "library/shelf/TJShelfModelManager.h"

#include "core/TJCacheFlag.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMBookMark.h"
#include "core/model/QMDivision.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"

#include "core/store/ArchiveManager.h"
#include "core/store/FileManager.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "library/TJDownloadManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>

using nlohmann::json;

namespace {

constexpr const char* kShelfList = "bookshelf/get_shelf_list";
constexpr const char* kBookList = "bookshelf/get_shelf_book_list";

json managerShelfDict(const std::string& id, const std::string& name)
{
    return {{"shelf_id", id}, {"shelf_name", name}, {"shelf_index", "1"}, {"reader_id", "301"}, {"book_limit", "50"}};
}

json chapterDict(const std::string& bookId, const std::string& chapterId)
{
    json chapter = {{"chapter_id", chapterId}, {"chapter_title", "第" + chapterId + "章"}, {"uptime", "2026-01-01 10:00:00"}};
    if (!bookId.empty()) chapter["book_id"] = bookId;
    return chapter;
}

json managerBookItem(const std::string& bookId, const std::string& chapterId, const std::string& chapterBookId)
{
    return {{"mod_time", "100"},
            {"is_buy", "0"},
            {"last_read_chapter_id", ""},
            {"last_read_chapter_update_time", 0},
            {"book_info",
             {{"book_id", bookId},
              {"book_name", "书" + bookId},
              {"author_name", "作者"},
              {"last_chapter_info", chapterDict(chapterBookId, chapterId)}}}};
}

json managerBookItem(const std::string& bookId, const std::string& chapterId)
{
    return managerBookItem(bookId, chapterId, bookId);
}

json bookList(std::vector<json> items)
{
    return {{"book_list", items}};
}

std::vector<std::string> bookIds(const std::vector<std::shared_ptr<QMBook>>& books)
{
    std::vector<std::string> ids;
    for (const auto& book : books) ids.push_back(QMSafeString(book->book_id));
    return ids;
}

class ShelfModelManagerTest : public test::FolvaneTest {
protected:
    ShelfModelManagerTest()
    {
        QMDataBase::shareInstance()->creatTable();
        auto& reader = test::signIn(server.baseURL(), "fv1");
        reader.reader_id = "301";
        manager = TJShelfModelManager::create();
    }

    ~ShelfModelManagerTest() override
    {
        manager.reset();
        TJDownloadManager::resetShareInstance();
        runUntilIdle();
        test::signOut();
    }

    // Runs one operation that takes success and failure blocks to its end.
    enum class Outcome { Success, Failure };
    template <typename Start> Outcome run(Start start)
    {
        std::optional<Outcome> outcome;
        start([&] { outcome = Outcome::Success; }, [&](const QMRequestFailure&) { outcome = Outcome::Failure; });
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(Outcome::Failure);
    }

    // Two shelves on the server, 101 holding books 201 and 202.
    void serveTwoShelves()
    {
        server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", {managerShelfDict("101", "一"), managerShelfDict("102", "二")}}}));
        server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("201", "1011"), managerBookItem("202", "1021")})));
    }

    Outcome localLoad()
    {
        return run([&](auto ok, auto fail) { manager->receiveShelfAndBookFromLocalCompleted(ok, fail); });
    }

    Outcome refresh(bool force)
    {
        return run([&](auto ok, auto fail) { manager->checkBookInSheflUpdated(force, ok, fail); });
    }

    // A trigger that makes every `event` ("insert", "delete") on `table` fail, so that
    // the next write to it does not commit; dropped by name.
    static void refuse(const std::string& name, const std::string& event, const std::string& table)
    {
        ASSERT_TRUE(QMDataBase::shareInstance()->updateInDatabsaeWithSQL(
            "create trigger " + name + " before " + event + " on " + table + " begin select raise(abort, 'refused'); end"));
    }
    static void allow(const std::string& name)
    {
        ASSERT_TRUE(QMDataBase::shareInstance()->updateInDatabsaeWithSQL("drop trigger " + name));
    }

    bool toastShown(const std::string& text) const
    {
        const auto toasts = services->toastMessages();
        return std::find(toasts.begin(), toasts.end(), text) != toasts.end();
    }

    test::FakeBookServer server;
    test::RecordingAppServicesScope services;
    std::shared_ptr<TJShelfModelManager> manager;
};

TEST_F(ShelfModelManagerTest, FirstStartFetchesShelvesAndBooksAndStoresThem)
{
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);

    ASSERT_EQ(manager->managerShelfArray().size(), 2u);
    ASSERT_TRUE(manager->currentShelf());
    EXPECT_EQ(QMSafeString(manager->currentShelf()->shelf_id), "101");
    EXPECT_TRUE(manager->haveMoreThanOneShelf());
    EXPECT_EQ(QMBookShelfDAL::getAllShelfFromTable("301").size(), 2u);

    const auto request = server.lastRequestTo(kBookList);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("account"), "fv1");
    EXPECT_EQ(request->field("login_token"), "token1");
    EXPECT_EQ(request->field("shelf_id"), "101");
    EXPECT_TRUE(request->hasField("last_mod_time"));
    EXPECT_EQ(request->field("last_mod_time"), "");
    EXPECT_EQ(request->field("direction"), "prev");
    EXPECT_EQ(server.lastRequestTo(kShelfList)->field("login_token"), "token1");

    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 2u);
    const auto stored = QMBookDAL::getBookInShelf("101");
    ASSERT_EQ(stored.size(), 2u);
    for (const auto& book : stored) {
        EXPECT_EQ(QMSafeString(book->is_inshelf), "1");
        EXPECT_EQ(QMSafeString(book->is_inshelf_id), "101");
    }
    // A book seen for the first time has its newest chapter archived at once.
    ASSERT_TRUE(ArchiveManager::archiveGetLastestChapterWithKey("201"));
    EXPECT_EQ(QMSafeString(ArchiveManager::archiveGetLastestChapterWithKey("201")->chapter_id), "1011");
    EXPECT_TRUE(manager->updates().empty());

    // The next load answers from the local stores alone.
    auto again = TJShelfModelManager::create();
    manager = again;
    const size_t before = server.requestCount();
    ASSERT_EQ(localLoad(), Outcome::Success);
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 2u);
    ASSERT_TRUE(manager->lastestChapterInLocalAtIndex(0));
    EXPECT_EQ(manager->managerShelfArrayExceptBook(*manager->bookInShelfAtIndex(0)).size(), 1u);
}

// A sound server's ids are whole numbers up to 2^63 - 1 (19 digits are common): a
// shelf and its books keyed past 32 bits are shelved, stored and asked for whole, and
// one such book beside an old one does not cost the whole list.
TEST_F(ShelfModelManagerTest, IdsPastThirtyTwoBitsAreShelvedStoredAndSentWhole)
{
    const std::string shelfId = "3000000001", wideBook = "3000000001", widest = "9223372036854775807";
    server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", {managerShelfDict(shelfId, "一")}}}));
    server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("201", "1011"),
                                                                managerBookItem(wideBook, "300000000100001"),
                                                                managerBookItem(widest, widest)})));
    ASSERT_EQ(localLoad(), Outcome::Success);

    ASSERT_TRUE(manager->currentShelf());
    EXPECT_EQ(QMSafeString(manager->currentShelf()->shelf_id), shelfId);
    EXPECT_EQ(server.lastRequestTo(kBookList)->field("shelf_id"), shelfId);
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 3u);
    auto stored = bookIds(QMBookDAL::getBookInShelf(shelfId));
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"201", wideBook, widest}));
    ASSERT_TRUE(ArchiveManager::archiveGetLastestChapterWithKey(widest));
    EXPECT_EQ(QMSafeString(ArchiveManager::archiveGetLastestChapterWithKey(widest)->chapter_id), widest);
    ASSERT_TRUE(ArchiveManager::archiveGetLastestChapterWithKey(wideBook));
    EXPECT_EQ(QMSafeString(ArchiveManager::archiveGetLastestChapterWithKey(wideBook)->chapter_id), "300000000100001");
}

TEST_F(ShelfModelManagerTest, ABookListIsFetchedAgainOnlyAfterThreeHundredSeconds)
{
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);
    ASSERT_EQ(server.requestCount(kBookList), 1u);

    // Within 300 s nothing is sent, and the failure comes 0.3 s later, not at once.
    advance(299);
    bool failed = false;
    manager->checkBookInSheflUpdated(false, [] { ADD_FAILURE() << "a skipped fetch succeeded"; }, [&](const QMRequestFailure&) { failed = true; });
    runUntilIdle();
    EXPECT_FALSE(failed);
    advance(0.3);
    EXPECT_TRUE(failed);
    bool refreshEnded = false;
    manager->headerRefreshingSuccess([] { ADD_FAILURE() << "a skipped refresh succeeded"; }, [&](const QMRequestFailure&) { refreshEnded = true; });
    advance(0.3);
    EXPECT_TRUE(refreshEnded);
    EXPECT_EQ(server.requestCount(kBookList), 1u);

    // At 300 s the fetch is made.
    clock->set(TJShelfModelManager::oldTimeForShelfId("101") + 300.0);
    EXPECT_EQ(refresh(false), Outcome::Success);
    EXPECT_EQ(server.requestCount(kBookList), 2u);

    // A forced refetch is always made.
    EXPECT_EQ(refresh(true), Outcome::Success);
    EXPECT_EQ(server.requestCount(kBookList), 3u);

    // A stored time in the future keeps the fetch skipped: the difference is negative.
    TJShelfModelManager::saveBookListUpdateTimeWithShelfId("101", ns::now() + 1000);
    failed = false;
    manager->checkBookInSheflUpdated(false, [] {}, [&](const QMRequestFailure&) { failed = true; });
    advance(0.3);
    EXPECT_TRUE(failed);
    EXPECT_EQ(server.requestCount(kBookList), 3u);
}

TEST_F(ShelfModelManagerTest, AShelfWithNoBooksInMemoryIsFetchedWhateverItsTime)
{
    server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", {managerShelfDict("101", "一")}}}));
    server.route(kBookList, test::FakeAnswer::success(bookList({})));
    ASSERT_EQ(localLoad(), Outcome::Success);
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 0u);
    EXPECT_EQ(refresh(false), Outcome::Success);
    EXPECT_EQ(server.requestCount(kBookList), 2u);
}

TEST_F(ShelfModelManagerTest, AnAnswerWithoutItsListKeepsTheStoredShelf)
{
    struct Case {
        const char* name;
        test::FakeAnswer answer;
    };
    const std::vector<Case> cases = {
        {"no book_list", test::FakeAnswer::success({{"other", 1}})},
        {"book_list not a list", test::FakeAnswer::success({{"book_list", "x"}})},
        {"330003", test::FakeAnswer::failure("330003", "失败")},
        {"330008", test::FakeAnswer::failure("330008", "失败")},
        {"HTTP 500", test::FakeAnswer::raw("oops").withStatus(500)},
    };
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route(kBookList, c.answer);
        EXPECT_EQ(refresh(true), Outcome::Failure);
        EXPECT_EQ(QMBookDAL::getBookInShelf("101").size(), 2u);
        EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 2u);
    }

    // A whole list that is present and empty is the server's truth: the shelf empties.
    server.route(kBookList, test::FakeAnswer::success(bookList({})));
    EXPECT_EQ(refresh(true), Outcome::Success);
    EXPECT_TRUE(QMBookDAL::getBookInShelf("101").empty());
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 0u);
}

TEST_F(ShelfModelManagerTest, AShelfListAnswerWithoutItsListIsAFailureAndAnEmptyOneAnEmptyShelf)
{
    for (const auto& answer : {test::FakeAnswer::success({{"nothing", 1}}), test::FakeAnswer::failure("330008")}) {
        server.route(kShelfList, answer);
        EXPECT_EQ(localLoad(), Outcome::Failure);
        EXPECT_TRUE(manager->managerShelfArray().empty());
    }
    EXPECT_EQ(server.requestCount(kBookList), 0u);

    server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", json::array()}}));
    EXPECT_EQ(localLoad(), Outcome::Success);
    EXPECT_FALSE(manager->currentShelf());
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 0u);
    // No shelf id: nothing to fetch books for.
    EXPECT_EQ(server.requestCount(kBookList), 0u);
}

// Rows are keyed only by plain ids: a book list or a shelf list with an id that is none
// is a failed answer, and the stored shelves and books stay as they were.
TEST_F(ShelfModelManagerTest, AnIdThatIsNoPlainIdFailsTheAnswerAndChangesNothing)
{
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);
    const auto storedShelves = [] {
        std::vector<std::string> shelves;
        for (const auto& shelf : QMBookShelfDAL::getAllShelfFromTable("301"))
            shelves.push_back(QMSafeString(shelf->shelf_id) + " " + QMSafeString(shelf->shelf_name) + " " +
                              QMSafeString(shelf->shelf_index));
        return shelves;
    };
    const auto shelvesBefore = storedShelves();
    ASSERT_EQ(shelvesBefore.size(), 2u);
    const std::vector<std::string> books = {"201", "202"};
    for (const json& id : {json(-1), json(0), json("0"), json("-1"), json("NaN"), json(1e308), json("1e308"),
                           json(9223372036854775808ULL), json("9223372036854775808"), json("99999999999999999999"),
                           json(true), json("")}) {
        SCOPED_TRACE(id.dump());
        json junk = managerBookItem("209", "1091");
        junk["book_info"]["book_id"] = id;
        server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("201", "1011"), junk})));
        EXPECT_EQ(refresh(true), Outcome::Failure);
        EXPECT_EQ(bookIds(QMBookDAL::getBookInShelf("101")), books);
        EXPECT_EQ(QMBookDAL::getAllBookInLocal().size(), 2u);
        EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 2u);

        json shelf = managerShelfDict("109", "坏");
        shelf["shelf_id"] = id;
        server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", {managerShelfDict("101", "一"), shelf}}}));
        EXPECT_EQ(run([&](auto ok, auto fail) { manager->getShelfFromServerCompleted(ok, fail); }), Outcome::Failure);
        EXPECT_EQ(storedShelves(), shelvesBefore);
        EXPECT_EQ(manager->managerShelfArray().size(), 2u);
    }

    // A name or an index not of its kind keeps the stored one.
    json renamed = managerShelfDict("101", "一");
    for (const json& name : {json(0), json(std::string(100000, 'x')), json::array({"x"})}) {
        renamed["shelf_name"] = name;
        renamed["shelf_index"] = json::array({1, "x"});
        server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", {renamed, managerShelfDict("102", "二")}}}));
        server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("201", "1011"), managerBookItem("202", "1021")})));
        // Past the refetch interval, so that the shelf's books are fetched, not skipped.
        advance(TJShelfModelManager::kBookListRefetchInterval);
        EXPECT_EQ(run([&](auto ok, auto fail) { manager->getShelfFromServerCompleted(ok, fail); }), Outcome::Success);
        EXPECT_EQ(storedShelves(), shelvesBefore) << name.dump().substr(0, 40);
    }
}

// A shelf list with one item that is no shelf object, or one shelf twice, is no list a
// sound server sends: refused whole, the stored shelves stay.
TEST_F(ShelfModelManagerTest, AShelfListWithOneBadItemIsRefusedWhole)
{
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);
    const json one = managerShelfDict("101", "一");
    for (const json& list : {json{json::array({one}), managerShelfDict("102", "二")}, json{nullptr, one},
                             json{"101", one}, json{one, one}}) {
        SCOPED_TRACE(list.dump());
        server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", list}}));
        EXPECT_EQ(run([&](auto ok, auto fail) { manager->getShelfFromServerCompleted(ok, fail); }), Outcome::Failure);
        EXPECT_EQ(manager->managerShelfArray().size(), 2u);
        EXPECT_EQ(QMBookShelfDAL::getAllShelfFromTable("301").size(), 2u);
    }
}

// A new reader's first shelf list naming a shelf by a value not of its kind (an escape
// sequence, a list, a number) has no held name to keep: the answer is refused whole,
// nothing is stored, and the next load asks again and takes a sound list.
TEST_F(ShelfModelManagerTest, AFirstShelfListWithADamagedNameIsRefusedAndAskedAgain)
{
    server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("201", "1011")})));
    for (const json& name : {json("甲\x1b[2J乙"), json::array({"x"}), json(7)}) {
        SCOPED_TRACE(name.dump());
        json shelf = managerShelfDict("101", "");
        shelf["shelf_name"] = name;
        server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", {shelf}}}));
        EXPECT_EQ(localLoad(), Outcome::Failure);
        EXPECT_TRUE(QMBookShelfDAL::getAllShelfFromTable("301").empty()) << "no shelf stored without its name";
    }
    server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", {managerShelfDict("101", "我的书架")}}}));
    ASSERT_EQ(localLoad(), Outcome::Success);
    const auto stored = QMBookShelfDAL::getAllShelfFromTable("301");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->shelf_name, "我的书架");
}

TEST_F(ShelfModelManagerTest, ANewestChapterWithoutBookIdIsSkipped)
{
    server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", {managerShelfDict("101", "一")}}}));
    server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("201", "1011", ""), managerBookItem("202", "1021")})));
    ASSERT_EQ(localLoad(), Outcome::Success);
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 2u); // the book itself is kept
    EXPECT_EQ(manager->lastestChapters().count(""), 0u);
    EXPECT_EQ(manager->lastestChapters().count("201"), 0u);
    EXPECT_EQ(manager->lastestChapters().count("202"), 1u);
    EXPECT_FALSE(ArchiveManager::archiveGetLastestChapterWithKey("201"));
}

// A newest chapter whose ids are not of their kinds names no chapter the server has:
// the archived one stays, and no update is pending; the book itself is kept.
TEST_F(ShelfModelManagerTest, ANewestChapterWithIdsOfNoKindKeepsTheArchivedOne)
{
    server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", {managerShelfDict("101", "一")}}}));
    server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("201", "101")})));
    ASSERT_EQ(localLoad(), Outcome::Success);

    for (const json& item : {managerBookItem("201", "c102"), managerBookItem("201", "0102"),
                             managerBookItem("201", "102", "b201")}) {
        SCOPED_TRACE(item.dump());
        server.route(kBookList, test::FakeAnswer::success(bookList({item})));
        ASSERT_EQ(refresh(true), Outcome::Success);
        EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 1u);
        EXPECT_FALSE(manager->updateChapterAtIndex(0));
        EXPECT_EQ(QMSafeString(manager->lastestChapterInLocalAtIndex(0)->chapter_id), "101");
        EXPECT_EQ(QMSafeString(ArchiveManager::archiveGetLastestChapterWithKey("201")->chapter_id), "101");
    }
}

TEST_F(ShelfModelManagerTest, APendingUpdateIsArchivedAtOnceAndShownUntilTheNextLoad)
{
    server.route(kShelfList, test::FakeAnswer::success({{"shelf_list", {managerShelfDict("101", "一")}}}));
    server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("201", "101")})));
    ASSERT_EQ(localLoad(), Outcome::Success);

    server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("201", "102")})));
    ASSERT_EQ(refresh(true), Outcome::Success);
    ASSERT_TRUE(manager->updateChapterAtIndex(0));
    EXPECT_EQ(QMSafeString(manager->updateChapterAtIndex(0)->chapter_id), "102");
    EXPECT_EQ(QMSafeString(manager->lastestChapterInLocalAtIndex(0)->chapter_id), "101");
    // Archived without waiting for the termination.
    EXPECT_EQ(QMSafeString(ArchiveManager::archiveGetLastestChapterWithKey("201")->chapter_id), "102");

    // The next local load knows it as the latest chapter; the pending entry stays.
    ASSERT_EQ(localLoad(), Outcome::Success);
    EXPECT_EQ(QMSafeString(manager->lastestChapterInLocalAtIndex(0)->chapter_id), "102");
    ASSERT_TRUE(manager->updateChapterAtIndex(0));

    manager->saveUpdateChapter();
    EXPECT_EQ(QMSafeString(ArchiveManager::archiveGetLastestChapterWithKey("201")->chapter_id), "102");
}

TEST_F(ShelfModelManagerTest, ARewriteKeepsLocalReadTimesAndDropsBooksTheServerNoLongerLists)
{
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);
    QMBookDAL::updateReadTime("202", "2026-01-02 08:00:00");
    ASSERT_EQ(localLoad(), Outcome::Success); // memory picks up the read time

    server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("203", "1031"), managerBookItem("202", "1021")})));
    ASSERT_EQ(refresh(true), Outcome::Success);
    EXPECT_EQ(bookIds(manager->booklist().at("101")), (std::vector<std::string>{"202", "203"}));
    EXPECT_EQ(QMSafeString(QMBookDAL::getBookInfo("202")->read_time), "2026-01-02 08:00:00");
    EXPECT_EQ(QMSafeString(QMBookDAL::getBookInfo("203")->read_time), "");
    EXPECT_FALSE(QMBookDAL::getBookInfo("201"));
}

// A book's name is a name: a rewrite whose item names a stored book with a name not of
// its kind (a control character inside, or over-long) keeps the stored name, as it does
// for a value of any other kind; a sound new name (a tab in it) replaces it.
TEST_F(ShelfModelManagerTest, ARewriteKeepsAStoredNameWhereTheListedOneIsNotOfItsKind)
{
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);
    ASSERT_TRUE(QMBookDAL::getBookInfo("202"));
    const std::string held = QMSafeString(QMBookDAL::getBookInfo("202")->book_name);
    ASSERT_FALSE(held.empty());
    const struct {
        const char* name;
        std::string listed;
        std::string expected;
    } cases[] = {
        {"a NUL inside", std::string("唐诗\0x", 8), held},
        {"an escape", "唐诗\x1b[2J", held},
        {"a C1 control", "唐诗\xc2\x85", held},
        {"over-long", std::string(kQMLongestName + 1, 'x'), held},
        {"a tab", "唐\t诗", "唐\t诗"},
    };
    for (const auto& c : cases) {
        json item = managerBookItem("202", "1021");
        item["book_info"]["book_name"] = c.listed;
        server.route(kBookList, test::FakeAnswer::success(bookList({item})));
        ASSERT_EQ(refresh(true), Outcome::Success) << c.name;
        const auto stored = QMBookDAL::getBookInfo("202");
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(QMSafeString(stored->book_name), c.expected) << c.name;
        ASSERT_FALSE(manager->booklist().at("101").empty()) << c.name;
        EXPECT_EQ(QMSafeString(manager->booklist().at("101").front()->book_name), c.expected) << c.name;
    }
}

TEST_F(ShelfModelManagerTest, ARewriteThatDoesNotCommitIsAFailureAndTheNextFetchIsNotHeldOff)
{
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);
    server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("203", "1031")})));
    refuse("refuse_books", "insert", QMBookDAL::table());

    // The forced fetch clears the shelf's time; a rewrite that fails must not store it.
    EXPECT_EQ(refresh(true), Outcome::Failure);
    EXPECT_EQ(TJShelfModelManager::oldTimeForShelfId("101"), 0.0);
    EXPECT_EQ(bookIds(QMBookDAL::getBookInShelf("101")).size(), 2u);
    EXPECT_EQ(bookIds(manager->booklist().at("101")).size(), 2u);
    EXPECT_FALSE(ArchiveManager::archiveGetLastestChapterWithKey("203"));
    // Asked again at once: the shelf was never stored whole, so nothing holds it off.
    EXPECT_EQ(refresh(false), Outcome::Failure);
    EXPECT_EQ(server.requestCount(kBookList), 3u);

    allow("refuse_books");
    EXPECT_EQ(refresh(false), Outcome::Success);
    EXPECT_EQ(server.requestCount(kBookList), 4u);
    EXPECT_EQ(TJShelfModelManager::oldTimeForShelfId("101"), ns::now());
    EXPECT_EQ(bookIds(manager->booklist().at("101")), (std::vector<std::string>{"203"}));
}

TEST_F(ShelfModelManagerTest, ADeleteWhoseLocalWipeDoesNotCommitSaysItFailed)
{
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);
    QMEveryChapter chapter;
    chapter.book_id = "201";
    chapter.chapter_id = "1011";
    chapter.is_valid = true;
    QMChapterDAL::updateCoreModel(chapter);
    ASSERT_TRUE(FileManager::saveDataToDocument("201", "1011", "text"));
    server.route("bookshelf/delete_shelf_book", test::FakeAnswer::success());
    refuse("refuse_wipe", "delete", QMChapterDAL::table());

    // The book with a chapter row: deleting it meets the refusing trigger.
    const std::string id = "201";
    auto book = QMBookDAL::getBookInfo(id);
    ASSERT_TRUE(book);
    EXPECT_EQ(run([&](auto ok, auto fail) { manager->deleteBook(book, ok, fail); }), Outcome::Failure);
    EXPECT_TRUE(toastShown("删除失败"));
    EXPECT_FALSE(toastShown("删除成功"));
    // Nothing was removed, in memory or stored, so nothing comes back on the next load.
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 2u);
    EXPECT_TRUE(QMBookDAL::getBookInfo(id));
    EXPECT_EQ(QMChapterDAL::getAllChatperWith(id, true).size(), 1u);
    EXPECT_TRUE(FileManager::checkChapterContentExist(chapter));
    ASSERT_EQ(localLoad(), Outcome::Success);
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 2u);
    // The server no longer lists the book: the shelf is fetched when next shown.
    EXPECT_EQ(TJShelfModelManager::oldTimeForShelfId("101"), 0.0);

    allow("refuse_wipe");
    EXPECT_EQ(run([&](auto ok, auto fail) { manager->deleteBook(book, ok, fail); }), Outcome::Success);
    EXPECT_TRUE(toastShown("删除成功"));
    EXPECT_EQ(bookIds(manager->booklist().at("101")), (std::vector<std::string>{"202"}));
    EXPECT_FALSE(QMBookDAL::getBookInfo(id));
}

TEST_F(ShelfModelManagerTest, DeletingABookWipesItLocallyOnlyAfterTheServerAgreed)
{
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);
    const std::string id = "201";
    QMEveryChapter chapter;
    chapter.book_id = id;
    chapter.chapter_id = "1011";
    QMChapterDAL::updateCoreModel(chapter);
    QMBookMark mark;
    mark.book_id = id;
    mark.chapter_index = "1";
    mark.mark_time = "2026-01-01 10:00:00";
    QMBookMarkDAL::updateTableWith(mark);
    QMDivision division;
    division.book_id = id;
    division.division_id = "501";
    QMDivisionDAL::updateCoreModel(division);
    // A download of the book under way (its catalogue request answered late).
    server.route("book/get_division_list",
                 test::FakeAnswer::success({{"division_list", json::array()}}).withDelay(std::chrono::seconds(5)));
    TJDownloadManager::shareInstance()->addBookToDownloadQueue(id);
    ASSERT_TRUE(TJDownloadManager::shareInstance()->loadingDict().count(id));

    QMCommonManager::saveCurrentChapter(3, id);
    QMCommonManager::saveCurrentPage(std::string("{0, 10}"), id);
    QMCommonManager::setBookCached(id);
    ASSERT_TRUE(FileManager::saveDataToDocument(id, "1011", "text"));
    ArchiveManager::archiveSaveReadChapterWith(std::make_shared<QMEveryChapter>(chapter), id);
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, id);
    TJCacheFlag::tj_cacheDouble(5, TJCacheFlag::kBookReadLastTimeAppend, id);

    auto book = QMBookDAL::getBookInfo(id);
    ASSERT_TRUE(book);
    server.route("bookshelf/delete_shelf_book", test::FakeAnswer::failure("320001", "不行"));
    EXPECT_EQ(run([&](auto ok, auto fail) { manager->deleteBook(book, ok, fail); }), Outcome::Failure);
    EXPECT_TRUE(QMBookDAL::getBookInfo(id));
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 2u);
    EXPECT_TRUE(FileManager::checkChapterContentExist(chapter));

    server.route("bookshelf/delete_shelf_book", test::FakeAnswer::success());
    EXPECT_EQ(run([&](auto ok, auto fail) { manager->deleteBook(book, ok, fail); }), Outcome::Success);
    const auto request = server.lastRequestTo("bookshelf/delete_shelf_book");
    EXPECT_EQ(request->field("shelf_id"), "101");
    EXPECT_EQ(request->field("book_id"), id);
    EXPECT_EQ(request->field("login_token"), "token1");
    const auto toasts = services->toastMessages();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "删除成功"), toasts.end());

    EXPECT_EQ(bookIds(manager->booklist().at("101")), (std::vector<std::string>{"202"}));
    EXPECT_FALSE(QMBookDAL::getBookInfo(id));
    EXPECT_TRUE(QMChapterDAL::getAllChatperWith(id, true).empty());
    EXPECT_TRUE(QMBookMarkDAL::getAllMarkWith(id, "0").empty());
    EXPECT_TRUE(QMBookMarkDAL::getAllMarkWith(id, "1").empty());
    EXPECT_TRUE(QMDivisionDAL::getAllDivisionWithBookId(id).empty());
    const auto& defaults = ns::UserDefaults::standard();
    EXPECT_FALSE(defaults.objectForKey(QMCommonManager::openKey(id)));
    EXPECT_FALSE(defaults.objectForKey(QMCommonManager::savePageKey(id)));
    EXPECT_FALSE(defaults.objectForKey(QMCommonManager::bookCachedKey(id)));
    EXPECT_FALSE(FileManager::checkChapterContentExist(chapter));
    EXPECT_FALSE(ArchiveManager::archiveGetReadChapterWithKey(id));
    EXPECT_FALSE(ArchiveManager::archiveGetLastestChapterWithKey(id));
    EXPECT_FALSE(TJDownloadManager::shareInstance()->loadingDict().count(id));
    EXPECT_FALSE(TJCacheFlag::tj_valueForAppend(TJCacheFlag::kBuyAppend, id));
    EXPECT_FALSE(TJCacheFlag::tj_valueForAppend(TJCacheFlag::kBookReadLastTimeAppend, id));
    // The other book is untouched.
    EXPECT_TRUE(QMBookDAL::getBookInfo("202"));
    EXPECT_TRUE(ArchiveManager::archiveGetLastestChapterWithKey("202"));
}

TEST_F(ShelfModelManagerTest, MovingABookChangesItsShelfAfterTheServerAgreed)
{
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);
    TJShelfModelManager::saveBookListUpdateTimeWithShelfId("102", ns::now());
    auto book = manager->bookInShelfAtIndex(0);
    ASSERT_TRUE(book);
    const std::string id = QMSafeString(book->book_id);

    // Refused for its status, and the book's place says it did not move: a failure.
    server.route("bookshelf/move_to_shelf", test::FakeAnswer::raw("").withStatus(500));
    server.route("book/get_info_by_id", test::FakeAnswer::success({{"is_inshelf", "1"}, {"is_inshelf_id", "101"}}));
    EXPECT_EQ(run([&](auto ok, auto fail) { manager->moveBook(book, "102", ok, fail); }), Outcome::Failure);
    EXPECT_EQ(QMSafeString(QMBookDAL::getBookInfo(id)->is_inshelf_id), "101");

    server.route("bookshelf/move_to_shelf", test::FakeAnswer::success());
    EXPECT_EQ(run([&](auto ok, auto fail) { manager->moveBook(book, "102", ok, fail); }), Outcome::Success);
    const auto request = server.lastRequestTo("bookshelf/move_to_shelf");
    EXPECT_EQ(request->field("shelf_id"), "102");
    EXPECT_EQ(request->field("book_id"), id);
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 1u);
    EXPECT_EQ(bookIds(manager->booklist().at("102")), (std::vector<std::string>{id}));
    EXPECT_EQ(QMSafeString(QMBookDAL::getBookInfo(id)->is_inshelf_id), "102");
    EXPECT_EQ(TJShelfModelManager::oldTimeForShelfId("102"), 0.0);
}

// A removal or a move whose answer is lost (another status, a cut body) is sent once and
// told by the book's place on the server: done, not done, or not known; a place nobody
// could read sends the next load to the server's shelves, which then stand.
TEST_F(ShelfModelManagerTest, ALostRemovalOrMoveIsToldByTheBooksPlaceOnTheServer)
{
    struct Case {
        const char* name;
        bool move;
        test::FakeAnswer answer;
        std::optional<json> place; // the book's answer; none: it cannot be read either
        // "正在处理中": neither answer told, and the next load asks the server's shelves
        Outcome outcome;
        const char* toast;
        bool stillOnSource;
    };
    const auto place = [](const char* shelved, const char* shelfId) {
        return json({{"book_info", {{"book_id", "201"}}}, {"is_inshelf", shelved}, {"is_inshelf_id", shelfId}});
    };
    const test::FakeAnswer status502 = test::FakeAnswer::raw("").withStatus(502);
    const test::FakeAnswer cut = test::FakeAnswer::raw(test::FakeAnswer::success().body.substr(0, 10));
    const std::vector<Case> cases = {
        {"removed, 502", false, status502, place("0", ""), Outcome::Success, "删除成功", false},
        {"removed, cut", false, cut, place("0", ""), Outcome::Success, "删除成功", false},
        {"not removed", false, cut, place("1", "101"), Outcome::Failure, "网络连接失败", true},
        // Not removed yet behind a gateway's 502: the removal may still arrive.
        {"not removed, 502", false, status502, place("1", "101"), Outcome::Failure, "正在处理中", true},
        {"removal not known", false, cut, std::nullopt, Outcome::Failure, "正在处理中", true},
        {"moved, 502", true, status502, place("1", "102"), Outcome::Success, nullptr, false},
        {"moved, cut", true, cut, place("1", "102"), Outcome::Success, nullptr, false},
        {"not moved", true, cut, place("1", "101"), Outcome::Failure, "网络连接失败", true},
        {"move not known", true, status502, place("1", "-1"), Outcome::Failure, "正在处理中", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)QMDataBase::shareInstance()->updateInDatabsaeWithSQL("delete from " + QMBookDAL::table());
        (void)QMDataBase::shareInstance()->updateInDatabsaeWithSQL("delete from " + QMBookShelfDAL::table());
        TJCacheFlag::tj_removeValueForKey(TJShelfModelManager::kShelvesUnknownKey);
        TJShelfModelManager::saveBookListUpdateTimeWithShelfId("101", 0);
        serveTwoShelves();
        manager = TJShelfModelManager::create();
        ASSERT_EQ(localLoad(), Outcome::Success);
        auto book = manager->bookInShelfAtIndex(0);
        ASSERT_TRUE(book);
        ASSERT_EQ(QMSafeString(book->book_id), "201");
        const char* path = c.move ? "bookshelf/move_to_shelf" : "bookshelf/delete_shelf_book";
        server.route(path, c.answer);
        if (c.place)
            server.route("book/get_info_by_id", test::FakeAnswer::success(*c.place));
        else
            server.route("book/get_info_by_id", test::FakeAnswer::raw("x"));
        server.clearRequests();
        services->toasts.clear();
        const Outcome outcome = run([&](auto ok, auto fail) {
            if (c.move)
                manager->moveBook(book, "102", ok, fail);
            else
                manager->deleteBook(book, ok, fail);
        });
        runUntilIdle();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(server.requestCount(path), 1u);
        EXPECT_EQ(server.requestCount("book/get_info_by_id"), 1u);
        if (c.toast) {
            EXPECT_TRUE(toastShown(c.toast)) << testing::PrintToString(services->toastMessages());
        }
        const auto stored = QMBookDAL::getBookInfo("201");
        EXPECT_EQ(stored && QMSafeString(stored->is_inshelf_id) == "101", c.stillOnSource);
        if (!c.toast || std::string_view(c.toast) != "正在处理中") {
            EXPECT_FALSE(TJCacheFlag::tj_boolForKey(TJShelfModelManager::kShelvesUnknownKey));
            continue;
        }
        // Not known: the next load asks the server's shelves and stores what they say
        // (here the book is gone from its shelf).
        server.route(kBookList, test::FakeAnswer::success(bookList({managerBookItem("202", "1021")})));
        server.clearRequests();
        ASSERT_EQ(localLoad(), Outcome::Success);
        EXPECT_EQ(server.requestCount(kShelfList), 1u);
        EXPECT_EQ(bookIds(manager->booklist().at("101")), (std::vector<std::string>{"202"}));
        EXPECT_FALSE(TJCacheFlag::tj_boolForKey(TJShelfModelManager::kShelvesUnknownKey));
        // Its entry waits for its own read-back, due once a late request would have
        // arrived: until then each load reads the server's shelves.
        server.clearRequests();
        ASSERT_EQ(localLoad(), Outcome::Success);
        EXPECT_EQ(server.requestCount(kShelfList), 1u);
        // The next case starts with no change noted.
        test::eraseChangeJournal();
    }
}

// A move a gateway answered 504 at once and passed on to the server 2 s later: the reader
// is told it is not known; once it can no longer arrive it is read back, found made, and
// the app holds the book where the server put it (on the target shelf, as the move's own
// answer would have left it), whatever later loads and pulls do, without the reader
// opening that shelf. From the other side, a move never made leaves the book where it
// was.
TEST_F(ShelfModelManagerTest, AMoveFoundMadeLateLeavesTheBookOnTheServersShelf)
{
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made ? "made late" : "never made");
        (void)QMDataBase::shareInstance()->updateInDatabsaeWithSQL("delete from " + QMBookDAL::table());
        (void)QMDataBase::shareInstance()->updateInDatabsaeWithSQL("delete from " + QMBookShelfDAL::table());
        TJCacheFlag::tj_removeValueForKey(TJShelfModelManager::kShelvesUnknownKey);
        for (const char* shelf : {"101", "102"}) TJShelfModelManager::saveBookListUpdateTimeWithShelfId(shelf, 0);
        server.clearRequests();
        serveTwoShelves();
        manager = TJShelfModelManager::create();
        ASSERT_EQ(localLoad(), Outcome::Success);
        auto book = manager->bookInShelfAtIndex(0);
        ASSERT_TRUE(book);
        const std::string bookId = QMSafeString(book->book_id);
        const auto sentAt = std::make_shared<std::atomic<double>>(0);
        server.route("bookshelf/move_to_shelf", [sentAt](const test::FakeRequest&) {
            sentAt->store(ns::now());
            return test::FakeAnswer::raw("Gateway Timeout").withStatus(504);
        });
        const auto moved = [sentAt, made] { return made && sentAt->load() > 0 && ns::now() >= sentAt->load() + 2; };
        server.route("book/get_info_by_id", [moved, bookId](const test::FakeRequest&) {
            return test::FakeAnswer::success({{"book_info", {{"book_id", bookId}, {"book_name", "书"}}},
                                              {"is_inshelf", "1"},
                                              {"is_inshelf_id", moved() ? "102" : "101"}});
        });
        // Each shelf's books as the server lists them once it has moved the book, or not.
        server.route(kBookList, [moved](const test::FakeRequest& request) {
            std::vector<json> items;
            if (request.field("shelf_id") == "101") {
                if (!moved()) items.push_back(managerBookItem("201", "1011"));
                items.push_back(managerBookItem("202", "1021"));
            } else if (moved()) {
                items.push_back(managerBookItem("201", "1011"));
            }
            return test::FakeAnswer::success(bookList(items));
        });
        services->toasts.clear();
        EXPECT_EQ(run([&](auto ok, auto fail) { manager->moveBook(book, "102", ok, fail); }), Outcome::Failure);
        EXPECT_TRUE(toastShown("正在处理中"));
        passTime(45);
        ASSERT_TRUE(settleRequests());
        // Every later load reads the shelves as the server lists them, which still list
        // the book where it stood before (its shelf's list is read only when opened).
        manager = TJShelfModelManager::create();
        ASSERT_EQ(localLoad(), Outcome::Success);
        const auto stored = std::dynamic_pointer_cast<QMBook>(QMBookDAL::getBookInfo(bookId));
        ASSERT_TRUE(stored);
        EXPECT_EQ(QMSafeString(stored->is_inshelf_id), made ? "102" : "101");
        EXPECT_EQ(bookIds(QMBookDAL::getBookInShelf("102")).size(), made ? 1u : 0u);
        EXPECT_EQ(server.requestCount("bookshelf/move_to_shelf"), 1u);
        if (!made) {
            EXPECT_TRUE(toastShown("网络连接失败"));
        }
    }
}

// A shelf change whose outcome is not known (a kill after it was sent, before any flag
// could be set): while its entry waits, each load reads the server's shelves and the added
// shelf shows; once it is read back it ends, and the next load reads nothing; from the
// other side, no entry and no flag reads nothing. A change given up on that may still
// reach the server is read back only once a late request would have arrived.
TEST_F(ShelfModelManagerTest, AShelfChangeNotKnownIsShownFromTheServersList)
{
    serveTwoShelves();
    ASSERT_EQ(localLoad(), Outcome::Success);
    server.clearRequests();
    manager = TJShelfModelManager::create();
    ASSERT_EQ(localLoad(), Outcome::Success);
    EXPECT_EQ(server.requestCount(kShelfList), 0u);

    // An earlier version's note of an add of "三", sent and never known; the server made it.
    QMChangeJournal::forgetThisRun();
    ASSERT_TRUE(ns::writeFileAtomically(
        QMChangeJournal::earlierStorePath(),
        json{{QMChangeJournal::kEarlierNotesKey,
              json::array({{{"path", "bookshelf/add_shelf"}, {"form", json({{"shelf_name", "三"}}).dump()}, {"sent", 1.0}}})}}
            .dump()));
    server.route(kShelfList, test::FakeAnswer::success({{"shelf_list",
                                                          {managerShelfDict("101", "一"), managerShelfDict("102", "二"),
                                                           managerShelfDict("103", "三")}}}));
    manager = TJShelfModelManager::create();
    ASSERT_EQ(localLoad(), Outcome::Success);
    EXPECT_EQ(server.requestCount(kShelfList), 1u);
    const auto shelves = QMBookShelfDAL::getAllShelfFromTable(QMSafeString(QMUserBase::shareInstance()->reader_id));
    EXPECT_EQ(shelves.size(), 3u);
    ASSERT_EQ(QMChangeJournal::all().size(), 1u) << "the earlier version's note was not moved in";
    QMChangeEnds::readBackAll();
    ASSERT_TRUE(passTimeUntil([] { return QMChangeJournal::all().empty(); }));
    server.clearRequests();
    manager = TJShelfModelManager::create();
    ASSERT_EQ(localLoad(), Outcome::Success);
    EXPECT_EQ(server.requestCount(kShelfList), 0u);

    // This run's rename, given up on at its time-out: each load reads the list while it
    // waits; it is read back once a late rename would have arrived, and then ends.
    const json renameForm = {{"shelf_id", "103"}, {"shelf_name", "四"}};
    const auto renamed = QMChangeJournal::note(QMRequestLogin::ofHolder().account,
                                               "bookshelf/mod_shelf_name", renameForm, nullptr);
    ASSERT_TRUE(renamed && QMChangeJournal::sent(*renamed));
    QMChangeJournal::givenUp(*renamed, true);
    QMChangeEnds::readBackLater(*renamed, QMRequestLogin::ofHolder());
    server.clearRequests();
    manager = TJShelfModelManager::create();
    ASSERT_EQ(localLoad(), Outcome::Success);
    EXPECT_EQ(server.requestCount(kShelfList), 1u);
    EXPECT_EQ(QMChangeJournal::all().size(), 1u);
    ASSERT_TRUE(passTimeUntil([] { return QMChangeJournal::all().empty(); }, QMChangeJournal::kLateArrivalSeconds + 5));
    server.clearRequests();
    manager = TJShelfModelManager::create();
    ASSERT_EQ(localLoad(), Outcome::Success);
    EXPECT_EQ(server.requestCount(kShelfList), 0u);
}

// The place a book's answer gives, judged for a change from shelf 101 to 102 and for a
// removal from 101: only a place of its kind tells.
TEST_F(ShelfModelManagerTest, ABooksPlaceTellsAShelfChangeOnlyWhenItIsOfItsKind)
{
    using Verdict = QMStateChange::Verdict;
    struct Case {
        json data;
        Verdict move, remove;
    };
    const std::vector<Case> cases = {
        {{{"is_inshelf", "1"}, {"is_inshelf_id", "102"}}, Verdict::Done, Verdict::Unknown},
        {{{"is_inshelf", "1"}, {"is_inshelf_id", "101"}}, Verdict::NotDone, Verdict::NotDone},
        {{{"is_inshelf", 1}, {"is_inshelf_id", 102}}, Verdict::Done, Verdict::Unknown},
        {{{"is_inshelf", "0"}, {"is_inshelf_id", ""}}, Verdict::Unknown, Verdict::Done},
        // The server sends its flags as JSON bools too.
        {{{"is_inshelf", true}, {"is_inshelf_id", "102"}}, Verdict::Done, Verdict::Unknown},
        {{{"is_inshelf", false}, {"is_inshelf_id", nullptr}}, Verdict::Unknown, Verdict::Done},
        {{{"is_inshelf", "1"}, {"is_inshelf_id", 102.5}}, Verdict::Unknown, Verdict::Unknown},
        // Read as the book's record reads it, an integer: 2 and " 1" are on a shelf, a word is none.
        {{{"is_inshelf", 2}, {"is_inshelf_id", "102"}}, Verdict::Done, Verdict::Unknown},
        {{{"is_inshelf", " 1"}, {"is_inshelf_id", "101"}}, Verdict::NotDone, Verdict::NotDone},
        {{{"is_inshelf", "0.0"}}, Verdict::Unknown, Verdict::Done},
        {{{"is_inshelf", "1"}, {"is_inshelf_id", "-1"}}, Verdict::Unknown, Verdict::Unknown},
        {{{"is_inshelf", "1"}, {"is_inshelf_id", "../../x"}}, Verdict::Unknown, Verdict::Unknown},
        {{{"is_inshelf", "1"}}, Verdict::Unknown, Verdict::Unknown},
        {{{"is_inshelf", "true"}, {"is_inshelf_id", "102"}}, Verdict::Unknown, Verdict::Unknown},
        {{{"is_inshelf_id", "102"}}, Verdict::Unknown, Verdict::Unknown},
        {json::array(), Verdict::Unknown, Verdict::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.dump());
        EXPECT_EQ(TJShelfModelManager::placeVerdict(c.data, "101", "102"), c.move);
        EXPECT_EQ(TJShelfModelManager::placeVerdict(c.data, "101", ""), c.remove);
    }
}

TEST_F(ShelfModelManagerTest, CarouselAndRecommendationsAreFetchedAtMostHourly)
{
    server.route("bookcity/get_carousel",
                 test::FakeAnswer::success({{"carousel_list", {{{"carousel_id", "1"}, {"carousel_type", "0"}, {"book_id", "201"}}}}}));
    EXPECT_EQ(run([&](auto ok, auto fail) { manager->requestCarouselDataSuccessBlock(ok, fail); }), Outcome::Success);
    EXPECT_EQ(server.lastRequestTo("bookcity/get_carousel")->field("carousel_position"), "1");
    ASSERT_EQ(manager->managerCarouselArray().size(), 1u);
    EXPECT_EQ(manager->managerCarouselArray()[0].book_id, "201");
    // Skipped within the hour: the failure comes at once.
    bool failed = false;
    manager->requestCarouselDataSuccessBlock([] {}, [&](const QMRequestFailure&) { failed = true; });
    EXPECT_TRUE(failed);
    clock->set(TJShelfModelManager::oldTImeForCarouselView() + 3600);
    EXPECT_EQ(run([&](auto ok, auto fail) { manager->requestCarouselDataSuccessBlock(ok, fail); }), Outcome::Success);
    EXPECT_EQ(server.requestCount("bookcity/get_carousel"), 2u);

    // Recommendations: a passed-on refusal is a failure with its error and leaves nothing.
    using Result = std::optional<QMRequestFailure>;
    auto recommend = [&] {
        std::optional<bool> ok;
        std::optional<QMRequestFailure> error;
        manager->getRecommendData([&] { ok = true; }, [&](const QMRequestFailure& e) { ok = false; error = e; });
        EXPECT_TRUE(runUntil([&] { return ok.has_value(); }));
        return ok.value_or(false) ? Result() : Result(error);
    };
    const char* path = "bookshelf/get_bookself_reommend_list";
    server.route(path, test::FakeAnswer::failure("330008", "稍后"));
    auto result = recommend();
    ASSERT_TRUE(result);
    // "330008" comes as data without the list: the shelf's own failure, no skip.
    ASSERT_TRUE(result->local);
    EXPECT_EQ(result->local->code, TJShelfModelManager::kAnswerUnusable);
    EXPECT_EQ(manager->managerRecommendArrayNumber(), 0u);

    server.route(path, test::FakeAnswer::success(
                           {{"bookself_reommend_list", {{{"book_id", "209"}, {"book_name", "九"}, {"total_favor", "3"}}}}}));
    EXPECT_FALSE(recommend());
    ASSERT_EQ(manager->managerRecommendArrayNumber(), 1u);
    EXPECT_EQ(QMSafeString(manager->bookInShelfRecommendAtIndex(0)->book_id), "209");
    EXPECT_FALSE(manager->bookInShelfRecommendAtIndex(1));
    EXPECT_EQ(server.lastRequestTo(path)->field("login_token"), "token1");

    // Skipped within the hour: failure with the shelf's error of a skip, nothing sent.
    result = recommend();
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->local);
    EXPECT_EQ(result->local->domain, TJShelfModelManager::kShelfErrorDomain);
    EXPECT_EQ(result->local->code, TJShelfModelManager::kRecommendSkipped);
    EXPECT_EQ(server.requestCount(path), 2u);

    manager->cleanAllData();
    EXPECT_EQ(manager->managerRecommendArrayNumber(), 0u);
    EXPECT_TRUE(manager->managerCarouselArray().empty());
}

// The banners and recommended books are read from their lists: an item keyed by an id
// not of its kind is left out, an empty list empties what is shown, and an answer
// without its list (a refused code passed on as data, a malformed answer) is a failed
// fetch that leaves what is shown, never an empty list.
TEST_F(ShelfModelManagerTest, TheBannersAndRecommendationsAreReadFromTheirListsOrLeftAsTheyWere)
{
    const json banner = {{"carousel_id", "1"}, {"carousel_type", "0"}, {"book_id", "201"}};
    const json book = {{"book_id", "209"}, {"book_name", "九"}};
    const char* recommendPath = "bookshelf/get_bookself_reommend_list";
    auto fetch = [&](const json& carousels, const json& books) {
        const auto answer = [](const char* key, const json& list) {
            return list.is_null() ? test::FakeAnswer::success(json::object()) : test::FakeAnswer::success({{key, list}});
        };
        server.route("bookcity/get_carousel", answer("carousel_list", carousels));
        server.route(recommendPath, answer("bookself_reommend_list", books));
        clock->set(std::max(TJShelfModelManager::oldTImeForCarouselView(), TJShelfModelManager::oldRecommendUpdateTime()) +
                   100000);
        const Outcome banners = run([&](auto ok, auto fail) { manager->requestCarouselDataSuccessBlock(ok, fail); });
        std::optional<bool> recommended;
        manager->getRecommendData([&] { recommended = true; }, [&](const QMRequestFailure&) { recommended = false; });
        EXPECT_TRUE(runUntil([&] { return recommended.has_value(); }));
        return std::make_pair(banners == Outcome::Success, recommended.value_or(false));
    };
    const auto shown = [&] {
        std::vector<std::string> ids;
        for (const auto& b : manager->managerCarouselArray()) ids.push_back("c" + QMSafeString(b.book_id));
        for (std::size_t i = 0; i < manager->managerRecommendArrayNumber(); ++i)
            ids.push_back("r" + QMSafeString(manager->bookInShelfRecommendAtIndex(i)->book_id));
        return ids;
    };
    EXPECT_EQ(fetch(json::array({banner}), json::array({book})), std::make_pair(true, true));
    EXPECT_EQ(shown(), (std::vector<std::string>{"c201", "r209"}));

    // No list: failed, and what is shown stays.
    for (const json& damaged : {json(nullptr), json("x"), json::object(), json(0)}) {
        SCOPED_TRACE(damaged.dump());
        EXPECT_EQ(fetch(damaged, damaged), std::make_pair(false, false));
        EXPECT_EQ(shown(), (std::vector<std::string>{"c201", "r209"}));
    }

    // Items keyed by ids not of their kinds are left out.
    json badBanner = banner, badBook = book;
    badBanner["book_id"] = "0x1";
    badBook["book_id"] = 5.5;
    json secondBanner = banner, secondBook = book;
    secondBanner["book_id"] = "202";
    secondBook["book_id"] = "210";
    EXPECT_EQ(fetch(json::array({badBanner, secondBanner}), json::array({badBook, secondBook})), std::make_pair(true, true));
    EXPECT_EQ(shown(), (std::vector<std::string>{"c202", "r210"}));

    // An empty list is a sound answer: nothing is shown.
    EXPECT_EQ(fetch(json::array(), json::array()), std::make_pair(true, true));
    EXPECT_TRUE(shown().empty());
}

} // namespace
