/*
 * Runs the shared download manager against a fake book server and checks the outcome in three
 * places: the delegate's events, the chapter files and rows in the store, and the manager's own
 * per-book state. The fixture installs a small catalogue and a recording delegate first; a test
 * then queues book 202, runs the loop until an expected event or request has come, and compares.
 * Answers that should go wrong are routed before the step that asks for them. The last test stands
 * apart and counts threads in a process of its own.
 */
#include "library/TJDownloadManager.h"

#include "core/QMCipher.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJChapterFile.h"
#include "library/TJDownloadManagerDelegate.h"
#include "tests/library/LibraryDataTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using nlohmann::json;
using test::FakeAnswer;

namespace {

using namespace librarytest;

// Every event, in order, as "kind:argument".
class RecordingDelegate : public TJDownloadManagerDelegate {
public:
    // The event is recorded before onCached runs, so a test may call the manager from inside the
    // hook and still find "cached:" ahead of whatever that call reports.
    void tjDownloadDidCachedChapter(const QMEveryChapter& chapter, double progress) override
    {
        events.push_back("cached:" + chapter.chapter_id.value_or(""));
        progresses.push_back(progress);
        if (onCached) onCached(chapter);
    }
    void tjDownloadDidFailedCachedChapter(const QMEveryChapter& chapter) override
    {
        events.push_back("failed:" + chapter.chapter_id.value_or(""));
    }
    void tjDownloadDidFinishedCacheBook(const std::string& bookId) override
    {
        events.push_back("finished:" + bookId);
    }
    void tjDownloadDidCancelDownloadBook(const std::string& bookId) override { events.push_back("cancel:" + bookId); }
    void tjDownloadDidStartDownloadBook(const std::string& bookId) override { events.push_back("start:" + bookId); }
    void tjDownloadNetWorkDisabled() override { events.push_back("offline"); }

    // Matches the whole event, argument included, and also finds events left from an earlier run;
    // a test that waits for a second "finished:" must clear the list first.
    bool has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    size_t count(std::string_view prefix) const
    {
        // rfind with position 0 can match only at the start, so this is a prefix test: "cached:"
        // counts the stored chapters whatever their ids.
        return size_t(std::count_if(events.begin(), events.end(),
                                    [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
    }

    std::vector<std::string> events;
    // Filled by the cached event alone, so it has one entry per stored chapter and a failed
    // chapter leaves no gap in it.
    std::vector<double> progresses;
    std::function<void(const QMEveryChapter&)> onCached;
};

class TJDownloadManagerTest : public LibraryDataTest {
protected:
    TJDownloadManagerTest()
    {
        book.install(server);
        manager->setDelegate(delegate);
    }

    // Gives -1 for a book with no entry in loadingDict, which tells a removed book from one that
    // is merely stopped.
    int state(const std::string& bookId) const
    {
        auto found = manager->loadingDict().find(bookId);
        return found == manager->loadingDict().end() ? -1 : found->second;
    }
    void runUntilFinished(const std::string& bookId)
    {
        runUntil([&] { return delegate->has("finished:" + bookId); });
    }
    // Reads the file back and deciphers it, so a comparison with the server's text covers both
    // steps. The two texts in brackets show in a failure message which step gave nothing.
    static std::string storedText(const std::string& bookId, const std::string& chapterId)
    {
        auto cipher = TJChapterFile::read(bookId, chapterId);
        if (!cipher) return "(no file)";
        return QMDecipherText(*cipher, kAESPassPhrase()).value_or("(does not decipher)");
    }
    // Checks the file and the database row of each chapter, since a download has to leave both.
    // The row is asserted because the lines after it dereference it; a missing row ends this
    // helper, not the calling test.
    void expectEveryChapterStored(const std::string& bookId)
    {
        for (const auto& volume : book.volumes())
            for (const auto& chapter : volume.chapters) {
                EXPECT_EQ(storedText(bookId, chapter.id), chapter.text) << chapter.id;
                auto row = QMChapterDAL::getChapterWithBookId(bookId, chapter.id);
                ASSERT_TRUE(row) << chapter.id;
                EXPECT_EQ(row->isCached, "1") << chapter.id;
                EXPECT_EQ(row->chapter_title, chapter.title);
                EXPECT_GT(row->read_index, 0) << "the row keeps its place in the reading order";
            }
    }

    // Two volumes of three chapters, numbered through: chapterId(4) is the first chapter of the
    // second volume. The counts of 6 and the sixths in the progress checks come from here.
    FakeCatalogue book{"202", 2, 3};
    // Keeps its own hold on the shared instance, so after resetShareInstance it must be fetched
    // again or the test goes on talking to the old manager.
    std::shared_ptr<TJDownloadManager> manager = TJDownloadManager::shareInstance();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(TJDownloadManagerTest, DownloadsEveryChapterReportsProgressAndMarksTheBook)
{
    EXPECT_EQ(manager->progressForBook("202"), 0) << "never started";
    manager->addBookToDownloadQueue("202");
    EXPECT_EQ(state("202"), TJDownloadManager::kStateStarted);
    EXPECT_TRUE(manager->dowmloadStateForBooK("202"));
    manager->addBookToDownloadQueue("202"); // a second call starts nothing new
    runUntilFinished("202");

    // One volume list for two calls shows that the second call was dropped while the first was
    // under way; six chapter requests mean one for each chapter.
    EXPECT_EQ(server.requestCount("book/get_division_list"), 1u);
    EXPECT_EQ(server.requestCount("chapter/get_chapter_info"), 6u);
    EXPECT_EQ(server.lastRequestTo("chapter/get_chapter_info")->field("account"), "reader1");
    EXPECT_EQ(server.lastRequestTo("chapter/get_chapter_info")->field("login_token"), "token1");
    EXPECT_EQ(delegate->count("cached:"), 6u);
    // Compared exactly, without a tolerance: each value has to be the stored count divided by 6,
    // as a running sum of sixths could round differently.
    EXPECT_EQ(delegate->progresses, (std::vector<double>{1 / 6.0, 2 / 6.0, 3 / 6.0, 4 / 6.0, 5 / 6.0, 1.0}));
    EXPECT_EQ(delegate->events.back(), "finished:202");
    EXPECT_EQ(delegate->count("start:"), 0u) << "a first start sends no start event";
    EXPECT_EQ(state("202"), TJDownloadManager::kStateDone);
    EXPECT_EQ(manager->progressForBook("202"), 1.0);
    EXPECT_FALSE(manager->dowmloadStateForBooK("202"));
    EXPECT_TRUE(QMCommonManager::bookIsCached("202"));
    // A finished book gives up its queue and its chapter list, while its entry in loadingDict
    // stays and goes on answering kStateDone.
    EXPECT_TRUE(manager->downloadDict().empty());
    EXPECT_TRUE(manager->chapterDict().empty());
    expectEveryChapterStored("202");

    // Cleared so that the zero below counts only what this third call sends. No event is expected,
    // hence the wait for idle instead of for "finished:".
    server.clearRequests();
    manager->addBookToDownloadQueue("202");
    runUntilIdle();
    EXPECT_EQ(server.requestCount(), 0u) << "a downloaded book is ignored";
}

TEST_F(TJDownloadManagerTest, ABookWithEveryChapterStoredFinishesAtOnce)
{
    // A first full download puts the six chapters into the store; the rest of the test is about a
    // manager that has to discover them there.
    manager->addBookToDownloadQueue("202");
    runUntilFinished("202");
    // Clearing the mark and replacing the manager takes away both records that the book is done.
    // Only the stored chapters are left to show it.
    QMCommonManager::clearBookCached("202");
    TJDownloadManager::resetShareInstance();
    manager = TJDownloadManager::shareInstance();
    // A fresh recorder, because the first one already holds "finished:202" and would end the next
    // wait at once.
    auto second = std::make_shared<RecordingDelegate>();
    manager->setDelegate(second);
    server.clearRequests();

    manager->addBookToDownloadQueue("202");
    runUntil([&] { return second->has("finished:202"); });
    // The whole list is compared: chapters found in the store send no "cached:" event of their
    // own.
    EXPECT_EQ(second->events, (std::vector<std::string>{"finished:202"}));
    EXPECT_EQ(server.requestCount("chapter/get_chapter_info"), 0u);
    EXPECT_TRUE(QMCommonManager::bookIsCached("202"));
    EXPECT_EQ(manager->progressForBook("202"), 1.0);
}

TEST_F(TJDownloadManagerTest, FailedChaptersAreSkippedAndTheBookIsNotMarkedUntilTheyAreStored)
{
    // One failing chapter in each volume, so the download has to get past a failure both in the
    // middle of the book and near its end.
    book.setFailing({book.chapterId(2), book.chapterId(5)});
    manager->addBookToDownloadQueue("202");
    runUntilFinished("202");
    EXPECT_EQ(delegate->count("failed:"), 2u);
    // Four of six chapters were stored. The failures do not count towards progress, so it ends at
    // 4/6 although the run itself is over.
    EXPECT_EQ(delegate->progresses.back(), 4 / 6.0);
    EXPECT_EQ(delegate->events.back(), "finished:202");
    EXPECT_FALSE(QMCommonManager::bookIsCached("202"));
    // Stopped and not done: this is what lets the later call take the book up again, where a done
    // book would be ignored.
    EXPECT_EQ(state("202"), TJDownloadManager::kStateStopped);
    EXPECT_EQ(manager->progressForBook("202"), 4 / 6.0);
    EXPECT_FALSE(TJChapterFile::exists("202", book.chapterId(2)));

    // Started again, it fetches only what is missing.
    book.setFailing({});
    server.clearRequests();
    // Without this the old "finished:202" would satisfy runUntilFinished before the second run had
    // done anything.
    delegate->events.clear();
    delegate->progresses.clear();
    manager->addBookToDownloadQueue("202");
    runUntilFinished("202");
    EXPECT_EQ(server.requestCount("chapter/get_chapter_info"), 2u);
    // Progress in the second run is measured over the chapters still missing: two are left, so it
    // goes 1/2, 2/2 and not 5/6, 6/6.
    EXPECT_EQ(delegate->progresses, (std::vector<double>{0.5, 1.0}));
    EXPECT_TRUE(QMCommonManager::bookIsCached("202"));
    expectEveryChapterStored("202");
}

// An answer without the chapter asked for (none, one of another kind, another chapter,
// one keyed by a damaged id) fails that chapter alone: nothing is stored for it, and
// the sound chapters are stored.
TEST_F(TJDownloadManagerTest, AChapterAnswerWithoutItsChapterStoresNothingForIt)
{
    // Flattened in reading order so that chapters[i] and answers[i] share an index.
    std::vector<FakeChapter> chapters;
    for (const auto& volume : book.volumes()) chapters.insert(chapters.end(), volume.chapters.begin(), volume.chapters.end());
    ASSERT_EQ(chapters.size(), 6u);
    json damagedId = FakeCatalogue::info(chapters[4], true);
    // The other fields stay those of the fifth chapter, so the id alone can make this answer fail.
    damagedId["chapter_id"] = "2.5";
    // By chapter, the first five answers damaged, the last one sound.
    const std::vector<json> answers = {json::object(),
                                       {{"chapter_info", json::array({FakeCatalogue::info(chapters[1], true)})}},
                                       {{"chapter_info", "x"}},
                                       {{"chapter_info", FakeCatalogue::info(chapters[5], true)}},
                                       {{"chapter_info", damagedId}},
                                       {{"chapter_info", FakeCatalogue::info(chapters[5], true)}}};
    // The answer is chosen by the requested id, not by arrival, so the test does not depend on the
    // order of requests. Both lists are captured by copy, so the handler does not refer to locals
    // of the test.
    server.route("chapter/get_chapter_info", [chapters, answers](const test::FakeRequest& request) {
        for (size_t i = 0; i < chapters.size(); ++i)
            if (chapters[i].id == request.field("chapter_id")) return FakeAnswer::success(answers[i]);
        return FakeAnswer::failure("310001", "没有这一章");
    });
    manager->addBookToDownloadQueue("202");
    runUntilFinished("202");
    EXPECT_EQ(delegate->count("failed:"), 5u);
    EXPECT_EQ(delegate->count("cached:"), 1u);
    EXPECT_FALSE(QMCommonManager::bookIsCached("202"));
    for (size_t i = 0; i < chapters.size(); ++i) {
        SCOPED_TRACE(chapters[i].id);
        // True is expected at index 5 alone. Index 3 was answered with the sixth chapter's
        // content, which must not end up stored under the fourth chapter's id.
        EXPECT_EQ(TJChapterFile::exists("202", chapters[i].id), i == 5);
        EXPECT_EQ(QMChapterDAL::getChapterWithBookId("202", chapters[i].id)->isCached == "1", i == 5);
    }
    EXPECT_EQ(storedText("202", chapters[5].id), chapters[5].text);
}

TEST_F(TJDownloadManagerTest, AChapterWithoutAccessDoesNotKeepTheBookFromBeingMarked)
{
    // The first chapter of the second volume, which is chapter 4 in the running numbers used
    // below.
    book.change([](std::vector<FakeVolume>& volumes) { volumes[1].chapters[0].access = "0"; });
    manager->addBookToDownloadQueue("202");
    runUntilFinished("202");
    EXPECT_TRUE(QMCommonManager::bookIsCached("202"));
    auto locked = QMChapterDAL::getChapterWithBookId("202", book.chapterId(4));
    ASSERT_TRUE(locked);
    EXPECT_NE(locked->isCached, "1");
}

TEST_F(TJDownloadManagerTest, StopThenResumeGoesOnWhereItStood)
{
    // Cancelling from within the first cached event places the stop between two chapters: the
    // first is stored, the second not yet asked for.
    delegate->onCached = [&](const QMEveryChapter& chapter) {
        if (chapter.chapter_id == book.chapterId(1)) manager->cancelDownloadBook("202");
    };
    manager->addBookToDownloadQueue("202");
    runUntil([&] { return delegate->has("cancel:202"); });
    EXPECT_EQ(state("202"), TJDownloadManager::kStateStopped);
    EXPECT_FALSE(manager->dowmloadStateForBooK("202"));
    // A cancelled book keeps its queue, merely suspended. The reference is used only before the
    // resume, since the entry leaves the dictionary when the book finishes.
    const auto& queue = manager->downloadDict().at("202");
    EXPECT_TRUE(queue->isSuspended());
    runUntilIdle();
    EXPECT_EQ(queue->operationCount(), 1u) << "the next chapter waits in the stopped queue";
    EXPECT_EQ(server.requestCount("chapter/get_chapter_info"), 1u);

    delegate->onCached = nullptr;
    manager->addBookToDownloadQueue("202");
    // A resumed book goes to kStateRunning and sends "start:", whereas a first start goes to
    // kStateStarted and sends nothing.
    EXPECT_EQ(state("202"), TJDownloadManager::kStateRunning);
    runUntilFinished("202");
    EXPECT_EQ(delegate->events[0], "cached:" + book.chapterId(1));
    EXPECT_EQ(delegate->events[1], "cancel:202");
    EXPECT_EQ(delegate->events[2], "start:202");
    // Six over both runs together, so the chapter stored before the stop was not fetched again.
    EXPECT_EQ(server.requestCount("chapter/get_chapter_info"), 6u);
    EXPECT_TRUE(QMCommonManager::bookIsCached("202"));
}

TEST_F(TJDownloadManagerTest, StoppedDuringTheCatalogueRefreshStaysStopped)
{
    // The answer is held for 100 ms so that the cancel comes first, and it names only the first
    // volume.
    server.route("book/get_division_list", [&](const test::FakeRequest&) {
        return FakeAnswer::success({{"division_list", json::array({{{"division_id", book.volumeId(1)}, {"division_index", 1}}})}})
            .withDelay(std::chrono::milliseconds(100));
    });
    manager->addBookToDownloadQueue("202");
    manager->cancelDownloadBook("202");
    // The request leaves from the download's own thread: the clock moves once it is in.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("book/get_division_list") >= 1; }));
    // The held catalogue answer comes and is dealt with, whatever the stopped run keeps of it.
    passTime(0.3);
    EXPECT_EQ(state("202"), TJDownloadManager::kStateStopped);
    EXPECT_EQ(server.requestCount("chapter/get_chapter_info"), 0u);
    manager->addBookToDownloadQueue("202");
    runUntil([&] { return server.requestCount("book/get_division_list") >= 2 || delegate->has("finished:202"); });
    passTimeUntil([&] { return delegate->has("finished:202"); });
    // Three and not six, because the routed list holds one volume with three chapters.
    EXPECT_EQ(server.requestCount("chapter/get_chapter_info"), 3u);
}

TEST_F(TJDownloadManagerTest, AFailedCatalogueEndsTheDownloadSoThatItCanStartAgain)
{
    server.route("book/get_division_list", FakeAnswer::failure("330008"));
    manager->addBookToDownloadQueue("202");
    runUntil([&] { return delegate->has("cancel:202"); });
    EXPECT_EQ(state("202"), TJDownloadManager::kStateStopped);
    EXPECT_FALSE(manager->dowmloadStateForBooK("202"));
    // Unlike a cancel by the caller, a failed catalogue leaves no suspended queue behind, so the
    // next call starts from the beginning.
    EXPECT_TRUE(manager->downloadDict().empty());

    book.install(server);
    manager->addBookToDownloadQueue("202");
    runUntilFinished("202");
    EXPECT_TRUE(QMCommonManager::bookIsCached("202"));
}

TEST_F(TJDownloadManagerTest, ARemovedBookHearsNothingMoreAndStoresNothingMore)
{
    // The answer is made from a copy: the request may still come in while the fixture ends.
    const auto chapter = book.volumes()[0].chapters[0];
    // The delay of 200 ms opens the gap in which the book is removed: the request is already in,
    // its answer not yet out.
    server.route("chapter/get_chapter_info", [chapter](const test::FakeRequest& request) {
        EXPECT_EQ(request.field("chapter_id"), chapter.id);
        return FakeAnswer::success({{"chapter_info", FakeCatalogue::info(chapter, true)}})
            .withDelay(std::chrono::milliseconds(200));
    });
    manager->addBookToDownloadQueue("202");
    runUntil([&] { return server.requestCount("chapter/get_chapter_info") == 1; });
    manager->removeDownloadBook("202");
    EXPECT_EQ(state("202"), -1);
    EXPECT_TRUE(manager->downloadDict().empty());
    EXPECT_EQ(manager->progressForBook("202"), 0);

    // The answer arrives (or would): nothing reaches the manager or the store.
    ASSERT_TRUE(server.waitForRequests(server.requestCount()));
    // Twice the answer's delay, so a late answer would have had its chance to be stored or
    // reported.
    passTime(0.4);
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_FALSE(TJChapterFile::exists("202", book.chapterId(1)));
    EXPECT_NE(QMChapterDAL::getChapterWithBookId("202", book.chapterId(1))->isCached, "1");
    EXPECT_FALSE(QMCommonManager::bookIsCached("202"));
}

TEST_F(TJDownloadManagerTest, RemoveAllDataForgetsEveryBook)
{
    manager->addBookToDownloadQueue("202");
    runUntilFinished("202");
    // Done on a finished book, whose state and amounts outlast the download; with the amounts
    // gone, progress falls back to 0.
    manager->removeAllData();
    EXPECT_TRUE(manager->loadingDict().empty());
    EXPECT_TRUE(manager->chapterAmountDict().empty());
    EXPECT_TRUE(manager->cachedAmountDict().empty());
    EXPECT_EQ(manager->progressForBook("202"), 0);
}

TEST_F(TJDownloadManagerTest, WithoutANetworkEachFailureReportsTheLostConnection)
{
    manager->addBookToDownloadQueue("202");
    // Waits until the manager holds the chapter list. Going offline earlier could fail the
    // catalogue instead, which ends the download by another path.
    runUntil([&] { return manager->chapterDict().count("202") == 1; });
    net::Reachability::shared()->setStatus(net::NetworkStatus::NotReachable);
    std::set<std::string> every;
    for (int index = 1; index <= 6; ++index) every.insert(book.chapterId(index));
    book.setFailing(every);
    runUntilFinished("202");
    // While offline each failed chapter is reported as a lost connection in place of "failed:",
    // and the run still goes through all six to its "finished:".
    EXPECT_EQ(delegate->count("offline"), 6u);
    EXPECT_EQ(delegate->count("failed:"), 0u);
    EXPECT_FALSE(QMCommonManager::bookIsCached("202"));
}

// The threads this process runs now.
size_t threadCount()
{
    // The error_code overload keeps a missing /proc from throwing. The count is then 0, which the
    // test below refuses through its check of before > 0.
    std::error_code error;
    const std::filesystem::directory_iterator tasks("/proc/self/task", error);
    return error ? 0 : size_t(std::distance(tasks, std::filesystem::directory_iterator()));
}

// The app's end stops the downloads and waits for the background work they handed on;
// where none ever was (no download this run), that starts no thread, which would run on
// past the end, never joined. In a fresh process: this binary's other tests have long
// since made the background queue.
TEST(TJDownloadManagerEndTest, TheEndStartsNoThreadWhereNoWorkWasHandedOn)
{
    // The threadsafe style runs the binary anew for the child instead of only forking, which gives
    // the fresh process this test needs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits through _Exit, which skips destructors and exit handlers, so the thread
    // count reflects stopForExit alone. Code 0 means the count was readable and did not change.
    EXPECT_EXIT(
        {
            const size_t before = threadCount();
            TJDownloadManager::stopForExit();
            std::_Exit(before > 0 && threadCount() == before ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
