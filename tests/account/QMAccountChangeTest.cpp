// The change of account's wipe: what goes (the previous reader's tables, chapter files,
// archives and user defaults) and what stays (the plist store, the JSON caches, the
// search keys, the device identifier), a failing step not stopping the rest, an answer
// without a reader record changing nothing, and a whole-book download running at the
// change writing nothing of the previous reader afterwards.
#include "account/QMAccountChange.h"
#include "core/TJUserDefaults.h"
#include "core/app/QMUUIDCenter.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMSearchDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMServerPaths.h"

#include "core/store/ArchiveManager.h"
#include "core/store/FileManager.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJCache.h"
#include "core/store/TJChapterFile.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/library/LibraryDataTest.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <string>
#include <vector>
#include <mutex>

using nlohmann::json;

namespace {

json readerAnswer(const std::string& account)
{
    return {{"reader_info", {{"account", account}, {"reader_id", "9"}}}, {"login_token", "tok-" + account + "-0123456789abcdef"}, {"user_code", "code-0123456789abcdef"}};
}

class QMAccountChangeTest : public test::FolvaneTest {
protected:
    QMAccountChangeTest()
    {
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        QMUserBase::shareInstance()->setuserBaseWith(*QMUserBase::modelWithJSON(readerAnswer("old")));
        QMUserBaseDAL::updateUserBaseWithModel(*QMUserBase::shareInstance());
    }
    ~QMAccountChangeTest() override
    {
        QMDataBase::resetShareInstance();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    }

    // The previous reader's data, and what the app keeps for every reader.
    void fillPreviousReader()
    {
        QMBook book;
        book.book_id = "b1";
        QMBookDAL::updateCoreModel(book);
        BookShelf shelf;
        shelf.shelf_id = "s1";
        QMBookShelfDAL::updateCoreModel(shelf);
        QMEveryChapter chapter;
        chapter.chapter_id = "c1";
        chapter.book_id = "b1";
        QMChapterDAL::updateCoreModel(chapter);
        ASSERT_TRUE(FileManager::saveDataToDocument("b1", "c1", "正文"));
        ASSERT_TRUE(ArchiveManager::archiveSaveLastestReadBook(std::make_shared<QMBook>(book)));
        ns::UserDefaults::standard().setString("22", "font_size");
        ns::UserDefaults::standard().setString("{0, 10}", "b1_save_page");
        (void)ns::UserDefaults::standard().synchronize();

        QMSearchDAL::updateSearchModelWithString("春晓", 1);
        ASSERT_TRUE(TJCache::tj_cacheJSONString("{}", TJCache::kTJCacheForRankingClickKey));
        TJUserDefaults::shareInstance().tj_setValue(json("http://share"), "share_url");
        deviceId = QMUUIDCenter::getUUID();
    }

    std::string deviceId;
};

TEST_F(QMAccountChangeTest, TheWipeTakesThePreviousReadersDataAndKeepsTheAppsOwn)
{
    fillPreviousReader();
    ASSERT_TRUE(QMAccountChange::changeAccountWithData(readerAnswer("new")));

    EXPECT_TRUE(QMBookDAL::queryAllCoreModels().empty());
    EXPECT_TRUE(QMBookShelfDAL::queryAllCoreModels().empty());
    EXPECT_TRUE(QMChapterDAL::queryAllCoreModels().empty());
    QMEveryChapter chapter;
    chapter.chapter_id = "c1";
    chapter.book_id = "b1";
    EXPECT_FALSE(FileManager::checkChapterContentExist(chapter));
    EXPECT_TRUE(ArchiveManager::archiveGetLastestReadBook().empty());
    EXPECT_TRUE(ns::UserDefaults::standard().dictionaryRepresentation().empty());

    // The new reader is the one row of the reader table.
    const auto stored = QMUserBaseDAL::queryAllCoreModels();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->account, "new");
    EXPECT_EQ(QMUserBase::shareInstance()->login_token, "tok-new-0123456789abcdef");

    // What every reader shares stays.
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(1), std::vector<std::string>{"春晓"});
    EXPECT_EQ(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRankingClickKey), "{}");
    EXPECT_EQ(TJUserDefaults::shareInstance().tj_valueForKey("share_url"), json("http://share"));
    EXPECT_EQ(QMUUIDCenter::getUUID(), deviceId);
}

// The files under the data root that hold `text` anywhere in their bytes.
std::vector<std::string> filesHolding(const std::string& text)
{
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    const fs::path root = ns::Sandbox::dataRoot();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && ns::readFile(it->path()).value_or("").find(text) != std::string::npos)
            found.push_back(fs::relative(it->path(), root).string());
    return found;
}

// The change journal is the readers' record of what they asked of the server: a login
// leaves it, each entry with its maker's account, and what an earlier version kept of it
// (in its own file, and before that in the user defaults) is moved in before the keys go.
// Nothing of the previous reader's login stays on the device: the journal keeps accounts,
// never tokens, and the earlier notes' tokens are left behind.
TEST_F(QMAccountChangeTest, TheJournalOutlivesTheWipeAndNoLoginOfThePreviousReaderStays)
{
    const std::string oldToken = "tok-old-0123456789abcdef";
    const json form = {{"book_id", "1"}, {"count", "1"}};
    const json held = {{"reader_id", "9"}, {"listed_newest", ""}, {"listed_at_newest", "0"}};
    const auto ticket = QMChangeJournal::note("old", QMServerPaths::kGiveMonthlyTicket, form, held);
    ASSERT_TRUE(ticket && QMChangeJournal::sent(*ticket));
    QMChangeJournal::givenUp(*ticket, true);
    // An earlier version's notes, with their maker's login: one in the user defaults, one
    // in its own file.
    const json earlier = {{"path", QMServerPaths::kChapterBuy},
                          {"form", json({{"book_id", "2"}, {"chapter_id", "21"}}).dump()},
                          {"sent", 1.0},
                          {"account", "old"},
                          {"login_token", oldToken}};
    ASSERT_TRUE(ns::UserDefaults::standard().setObject(json::array({earlier}), QMChangeJournal::kEarlierNotesKey));
    json filed = earlier;
    filed["form"] = json({{"book_id", "3"}, {"chapter_id", "31"}}).dump();
    ASSERT_TRUE(ns::writeFileAtomically(QMChangeJournal::earlierStorePath(),
                                        json{{QMChangeJournal::kEarlierNotesKey, json::array({filed})}}.dump()));
    QMChangeJournal::forgetThisRun();
    ASSERT_FALSE(filesHolding(oldToken).empty()) << "the test's own notes hold no token";

    ASSERT_TRUE(QMAccountChange::changeAccountWithData(readerAnswer("new")));

    EXPECT_TRUE(ns::UserDefaults::standard().dictionaryRepresentation().empty());
    EXPECT_EQ(QMChangeJournal::all().size(), 3u);
    const auto kept = QMChangeJournal::find(QMServerPaths::kGiveMonthlyTicket, form);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->account, "old");
    const auto moved = QMChangeJournal::find(QMServerPaths::kChapterBuy, {{"book_id", "2"}, {"chapter_id", "21"}});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->account, "old");
    EXPECT_TRUE(QMChangeJournal::find(QMServerPaths::kChapterBuy, {{"book_id", "3"}, {"chapter_id", "31"}}));
    EXPECT_TRUE(QMChangeJournal::castsBearingOn(kept->id)) << "the cast's entry cannot be read";
    EXPECT_EQ(filesHolding(oldToken), std::vector<std::string>{}) << "the previous reader's login stays on the device";
    // The new reader's own tap is his; once the maker is back, his is held again.
    EXPECT_FALSE(QMChangeJournal::heldBack("new", QMServerPaths::kGiveMonthlyTicket, form)) << "another reader's tap held";
    EXPECT_TRUE(QMChangeJournal::heldBack("old", QMServerPaths::kGiveMonthlyTicket, form)) << "a login let the tap go";
}

TEST_F(QMAccountChangeTest, AMissingFolderOrEmptyTableDoesNotStopTheLaterSteps)
{
    // No chapter files, no archives, empty tables: only a setting to remove.
    ns::UserDefaults::standard().setString("1", "barrage_open");
    QMAccountChange::wipeLocalData();
    EXPECT_FALSE(ns::UserDefaults::standard().stringForKey("barrage_open"));
    EXPECT_TRUE(QMUserBaseDAL::queryAllCoreModels().empty());
}

TEST_F(QMAccountChangeTest, AnAnswerWithoutAReaderRecordChangesNothing)
{
    fillPreviousReader();
    for (const json& answer : {json::object(), json{{"reader_info", {{"account", "x"}}}}, json("330003"),
                               json{{"reader_info", {{"account", ""}}}, {"login_token", "t"}}}) {
        SCOPED_TRACE(answer.dump());
        EXPECT_FALSE(QMAccountChange::changeAccountWithData(answer));
        EXPECT_EQ(QMBookDAL::queryAllCoreModels().size(), 1u);
        EXPECT_TRUE(ns::UserDefaults::standard().stringForKey("font_size"));
        EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->account, "old");
    }
}

// A whole-book download of the previous reader, against a fake server.
class QMAccountChangeDownloadTest : public librarytest::LibraryDataTest {
protected:
    QMAccountChangeDownloadTest() { book.install(server); }
    ~QMAccountChangeDownloadTest() override
    {
        TJDownloadOperation::waitForStoresUnderWay();
        TJDownloadOperation::setStoreHook({});
    }

    // Nothing of the book is stored: no catalogue rows, no chapter file, no mark.
    void expectNothingOfTheBook()
    {
        EXPECT_TRUE(chapterRows("202").empty());
        EXPECT_TRUE(divisionRows("202").empty());
        for (const auto& volume : book.volumes())
            for (const auto& chapter : volume.chapters) EXPECT_FALSE(TJChapterFile::exists("202", chapter.id)) << chapter.id;
        EXPECT_FALSE(QMCommonManager::bookIsCached("202"));
        const auto stored = QMUserBaseDAL::queryAllCoreModels();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0]->account, "new");
    }

    test::FakeCatalogue book{"202", 2, 3};
};

TEST_F(QMAccountChangeDownloadTest, ARequestUnderWayAtTheChangeStoresNothingWhenItsAnswerComes)
{
    // The download stands at each of its requests in turn: the catalogue's volumes, a
    // volume's chapters, a chapter's text.
    for (const char* path : {"book/get_division_list", "chapter/get_updated_chapter_by_division_id",
                             "chapter/get_chapter_info"}) {
        SCOPED_TRACE(path);
        server.route(path, [this, path](const test::FakeRequest& request) {
            return book.answer(path, request).withDelay(std::chrono::milliseconds(1000));
        });
        TJDownloadManager::shareInstance()->addBookToDownloadQueue("202");
        ASSERT_TRUE(runUntil([&] { return server.requestCount(path) > 0; }));
        const size_t asked = server.requestCount();

        ASSERT_TRUE(QMAccountChange::changeAccountWithData(readerAnswer("new")));
        EXPECT_TRUE(TJDownloadManager::shareInstance()->loadingDict().empty());
        // The held answer comes; nothing is stored of it and nothing more is asked.
        passTime(2);
        expectNothingOfTheBook();
        EXPECT_EQ(server.requestCount(), asked);

        book.install(server);
        server.clearRequests();
    }
}

TEST_F(QMAccountChangeDownloadTest, AChapterWriteUnderWayFinishesBeforeTheWipe)
{
    // The first chapter's store stops after its file until the change of account begins.
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false, released = false;
    TJDownloadOperation::setStoreHook([&](const QMEveryChapter&, bool rowWritten) {
        if (rowWritten) return;
        std::unique_lock lock(mutex);
        if (stopped) return;
        stopped = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    TJDownloadManager::shareInstance()->addBookToDownloadQueue("202");
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard lock(mutex);
        return stopped;
    }));
    ASSERT_TRUE(TJChapterFile::exists("202", book.chapterId(1)));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE(QMAccountChange::changeAccountWithData(readerAnswer("new")));
    passTime(1);
    expectNothingOfTheBook();
}

} // namespace
