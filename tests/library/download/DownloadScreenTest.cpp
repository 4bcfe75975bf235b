// The download screen against the fake book server: which shelf books it lists, a
// download started from its row with the percentage shown and the row finishing,
// stopping and starting again, and the manager's delegate while it is shown.
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/model/BookShelf.h"
#include "core/store/QMCommonManager.h"
#include "library/TJDownloadManager.h"
#include "library/download/QMDownloadTableViewCell.h"
#include "library/download/QMDownloadViewController.h"
#include "library/download/TJDownloadController.h"
#include "platform/kits/Analytics.h"
#include "tests/support/LibraryScreenFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

using test::FakeCatalogue;
using test::FakeAnswer;

namespace {

// Tests that need a download standing still use holdChapter and releaseHeldChapter as a pair. The
// held answer waits on the test's clock, so the percentage reached before it stays put until the
// release moves that clock. The shelves are written straight into the local tables, so each test
// has to add them before it opens a screen that lists them.
class DownloadScreenTest : public test::LibraryScreenFixture {
protected:
    // Stores one shelf for reader 77 and its books directly through the DAL classes; no request is
    // made. Each book is tied to the shelf by is_inshelf_id, so calling it again with another
    // shelf id adds a second shelf beside the first.
    void addShelf(const std::string& shelfId, const std::vector<std::pair<std::string, std::string>>& books)
    {
        BookShelf shelf("书架" + shelfId, shelfId);
        shelf.reader_id = "77";
        QMBookShelfDAL::updateTableWith(shelf);
        int order = 0;
        for (const auto& [id, name] : books) {
            auto book = makeBook(id, name, true);
            book->is_inshelf_id = shelfId;
            // The seconds count down from 9, so the first book gets 00:00:09, the second 00:00:08,
            // and the one listed first is the one read last. There is a single digit to use, which
            // allows ten books per call; an eleventh would give the malformed time "00:00:0-1".
            book->read_time = "2026-01-01 00:00:0" + std::to_string(9 - order++); // shelf order: as listed
            QMBookDAL::updateCoreModel(*book);
        }
    }

    // The push is animated, and the second of waiting lets the screen settle before the caller
    // looks for texts or taps a row.
    std::shared_ptr<TJDownloadController> openScreen()
    {
        showRoot();
        auto screen = std::make_shared<TJDownloadController>();
        navigation->pushViewController(screen, ui::Animated::Yes);
        driver->wait(1);
        return screen;
    }

    // Null when the table has no cell for the row or the cell is of another type, so callers that
    // cannot be sure of the row test the result first. Tests look the cell up again after a change
    // because a redraw may put another cell in its place.
    std::shared_ptr<QMDownloadTableViewCell> rowCell(TJDownloadController& screen, int row)
    {
        return std::dynamic_pointer_cast<QMDownloadTableViewCell>(screen.tableView()->cellForRowAtIndexPath({0, row}));
    }

    // The chapter texts of `catalogue`. The first request of its chapter `held` (by
    // position, counted from 0 across volumes; the last when none is given) that
    // arrives before releaseHeldChapter is answered only once the clock has moved on by
    // kHeldFor from its arrival; any other request at once.
    static constexpr std::chrono::hours kHeldFor{1};
    // Call it before the download starts. The position runs through all volumes in order: in two
    // volumes of two chapters each, position 2 is the first chapter of the second volume.
    void holdChapter(FakeCatalogue& catalogue, std::optional<size_t> held = std::nullopt)
    {
        // A copy, which the handler below captures by value, so that answering does not depend on
        // the caller's catalogue object.
        const auto volumes = catalogue.volumes();
        std::vector<std::string> ids;
        for (const auto& volume : volumes)
            for (const auto& chapter : volume.chapters) ids.push_back(chapter.id);
        // A position past the end makes at() throw instead of quietly holding nothing. So does a
        // catalogue without chapters, where size() - 1 wraps round to the largest size_t.
        const std::string heldId = ids.at(held.value_or(ids.size() - 1));
        // The handler takes its own shared pointers to the counter and the flag and does not
        // capture the fixture, so both stay valid for as long as the route exists.
        auto asked = m_heldChapterAsked;
        auto released = m_released;
        server.route("chapter/get_chapter_info", [volumes, heldId, asked, released](const test::FakeRequest& request) {
            const std::string id = request.field("chapter_id");
            for (const auto& volume : volumes)
                for (const auto& chapter : volume.chapters)
                    if (chapter.id == id) {
                        auto answer = FakeAnswer::success({{"chapter_info", FakeCatalogue::info(chapter, true)}});
                        // The order of the conditions matters: the counter goes up only for the
                        // held chapter and only before the release. The first such request finds 0
                        // and is delayed; a repeated one finds 1 and is answered at once. A
                        // request after the release is neither counted nor delayed.
                        return id == heldId && !*released && (*asked)++ == 0 ? answer.withDelay(kHeldFor) : answer;
                    }
            return FakeAnswer::failure("340002", "章节不存在");
        });
    }
    // Ends the hold, and once the requests under way are in, moves the clock past it: a
    // held answer comes. (A stop may come before the held chapter's request went out:
    // then none is held, and the request a new start sends must not be either.)
    void releaseHeldChapter()
    {
        *m_released = true;
        settleRequests();
        // The hour becomes 3600 seconds, the whole delay of the held answer, so it falls due
        // however little the clock had moved since the request arrived.
        advance(std::chrono::duration<double>(kHeldFor).count());
    }

private:
    // Shared by every holdChapter call of one test: once a request has been held, a second call
    // would hold nothing. The next test starts from 0 with a new fixture object.
    std::shared_ptr<std::atomic<int>> m_heldChapterAsked = std::make_shared<std::atomic<int>>(0);
    // Goes from false to true once and is not set back, so nothing can be held later in the same
    // test.
    std::shared_ptr<std::atomic<bool>> m_released = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(DownloadScreenTest, ListsTheShelfBooksNotYetDownloadedInShelfOrder)
{
    addShelf("s1", {{"1", "一号书"}, {"2", "二号书"}});
    addShelf("s2", {{"3", "三号书"}});
    QMCommonManager::setBookCached("2");
    BookShelf otherReaders("别人的书架", "s9");
    otherReaders.reader_id = "88";
    QMBookShelfDAL::updateTableWith(otherReaders);

    // Forgets the events recorded so far, so that the last event read below comes from opening the
    // screen.
    kits::Analytics::reset();
    auto screen = openScreen();
    ASSERT_TRUE(driver->expectText("下载管理"));
    std::vector<std::string> names;
    for (const auto& book : screen->dataArray()) names.push_back(book->book_name.value_or(""));
    EXPECT_EQ(names, (std::vector<std::string>{"一号书", "三号书"})) << "a downloaded book is not listed";
    // The index is the row in the filtered list, not the place among the stored books: with book 2
    // left out, book 3 moves up to row 1.
    EXPECT_EQ(screen->indexDict().at("3"), 1);
    ASSERT_TRUE(driver->expectText("一号书"));
    ASSERT_TRUE(driver->expectText("三号书"));
    // The cast goes to the delegate base first, since the address of a base part can differ from
    // that of the whole screen object.
    EXPECT_EQ(TJDownloadManager::shareInstance()->delegate().get(), static_cast<TJDownloadManagerDelegate*>(screen.get()));
    const auto events = kits::Analytics::recordedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "download_manager");
    expectScreenshot("download-list", {"三号书", "一号书"});

    // The local pointer still holds the screen after the pop, so an empty delegate is due to
    // leaving the screen and not to its destruction.
    navigation->popViewController(ui::Animated::No);
    EXPECT_FALSE(TJDownloadManager::shareInstance()->delegate()) << "leaving clears the delegate only";
}

TEST_F(DownloadScreenTest, AReaderWithoutShelvesSeesAnEmptyList)
{
    auto screen = openScreen();
    EXPECT_TRUE(screen->dataArray().empty());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(DownloadScreenTest, ARowDownloadsTheBookShowingItsProgressUntilItIsDone)
{
    FakeCatalogue catalogue("1", 1, 3);
    catalogue.install(server);
    // With no position given, the last of the three chapters is held. Progress therefore rests at
    // 2/3, shown as 67%, until the release below.
    holdChapter(catalogue);
    addShelf("s1", {{"1", "一号书"}});
    auto screen = openScreen();
    auto cell = rowCell(*screen, 0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isAnimating());

    kits::Analytics::reset();
    ASSERT_TRUE(driver->tapName("download_button"));
    // Checked without any waiting: the row has to start spinning within the tap itself, before an
    // answer has come.
    EXPECT_TRUE(cell->isAnimating());
    const auto events = kits::Analytics::recordedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "download_manager_book");
    EXPECT_EQ(events.back().attributes.at("book_name"), "一号书");

    // Two chapters of three are stored while the last one is held back.
    ASSERT_TRUE(driver->waitUntil([&] { return cell->progressLabel()->text() == "67%"; }, 10))
        << cell->progressLabel()->text();
    EXPECT_TRUE(cell->progressLabel()->superview()) << "the percentage lies over the spinning button";
    EXPECT_FALSE(cell->downloadBtn()->isHidden());
    expectScreenshot("download-progress", {"67%", "一号书"});

    releaseHeldChapter();
    // The finished book keeps its row with the button hidden, although a newly opened screen would
    // leave it out. The cell is looked up in each round and checked for null, since the row may be
    // redrawn meanwhile.
    ASSERT_TRUE(driver->waitUntil([&] { return rowCell(*screen, 0) && rowCell(*screen, 0)->downloadBtn()->isHidden(); }, 10));
    EXPECT_TRUE(QMCommonManager::bookIsCached("1"));
    EXPECT_DOUBLE_EQ(TJDownloadManager::shareInstance()->progressForBook("1"), 1.0);
}

TEST_F(DownloadScreenTest, StopThenStartGoesOnFromTheCountReached)
{
    // Chapters are fetched one by one; the third of four is under way at the stop.
    FakeCatalogue catalogue("1", 1, 4);
    catalogue.install(server);
    // Position 2 is the third chapter, so two of four are stored when the download stands still,
    // which is the 50% awaited below.
    holdChapter(catalogue, 2);
    addShelf("s1", {{"1", "一号书"}});
    auto screen = openScreen();
    ASSERT_TRUE(driver->tapName("download_button"));
    ASSERT_TRUE(driver->waitUntil([&] { return rowCell(*screen, 0)->progressLabel()->text() == "50%"; }, 10));

    // The same button stops a running download and starts a stopped one; the tap further down is
    // the start.
    ASSERT_TRUE(driver->tapName("download_button"));
    driver->wait(0.5);
    auto manager = TJDownloadManager::shareInstance();
    EXPECT_FALSE(manager->dowmloadStateForBooK("1"));
    auto cell = rowCell(*screen, 0);
    EXPECT_FALSE(cell->isAnimating()) << "the cancel event redraws the row as stopped";
    EXPECT_FALSE(cell->progressLabel()->superview());

    // The chapter under way is stored when its answer comes; the one after it is not
    // asked for while the book is stopped.
    const size_t asked = server.requestCount("chapter/get_chapter_info");
    // Brings in the third chapter, which takes the progress to 3/4 = 0.75 although the book is
    // stopped. The release also makes sure that the fourth chapter is answered without delay after
    // the restart.
    releaseHeldChapter();
    driver->wait(0.5);
    EXPECT_DOUBLE_EQ(manager->progressForBook("1"), 0.75);
    EXPECT_EQ(server.requestCount("chapter/get_chapter_info"), asked);
    EXPECT_FALSE(QMCommonManager::bookIsCached("1"));

    ASSERT_TRUE(driver->tapName("download_button"));
    EXPECT_TRUE(rowCell(*screen, 0)->isAnimating());
    ASSERT_TRUE(driver->waitUntil([&] { return QMCommonManager::bookIsCached("1"); }, 10));
    EXPECT_EQ(server.requestCount("chapter/get_chapter_info"), asked + 1) << "only the fourth chapter is fetched again";
    ASSERT_TRUE(driver->waitUntil([&] { return rowCell(*screen, 0)->downloadBtn()->isHidden(); }, 5));
}

TEST_F(DownloadScreenTest, TheRowShowsPercentagesAndOnlyAWholeBookHidesTheButton)
{
    // The cell is used on its own, without table, manager or server, so only its own drawing is
    // tested.
    auto cell = std::make_shared<QMDownloadTableViewCell>();
    cell->refreshCellWithName("书", QMDownloadTableViewCell::kBtnDownloading, 0, {0, 0});
    EXPECT_TRUE(cell->isAnimating());
    // The text is rounded to whole percent: 0.456 gives 46% and 0.999 already gives 100%. The
    // button must still show at 0.999, so the text alone does not tell that a book is complete.
    for (const auto& [progress, text] : std::vector<std::pair<double, std::string>>{
             {0, "0%"}, {0.456, "46%"}, {0.999, "100%"}}) {
        cell->setDownloadProgress(progress);
        EXPECT_EQ(cell->progressLabel()->text(), text) << progress;
        EXPECT_FALSE(cell->downloadBtn()->isHidden()) << progress;
    }
    EXPECT_TRUE(cell->downloadBtn()->imageView()->hasAnimations()) << "still spinning";
    cell->setDownloadProgress(1);
    EXPECT_TRUE(cell->downloadBtn()->isHidden());
    EXPECT_FALSE(cell->downloadBtn()->imageView()->hasAnimations());

    cell->refreshCellWithName("书", QMDownloadTableViewCell::kBtnDone, 1, {0, 0});
    EXPECT_TRUE(cell->downloadBtn()->isHidden());
    // The same cell goes from done to stopped, as a reused table cell can, so the refresh has to
    // bring back the button that the done state hid.
    cell->refreshCellWithName("书", QMDownloadTableViewCell::kBtnStopped, 0, {0, 0});
    EXPECT_FALSE(cell->downloadBtn()->isHidden());
    EXPECT_FALSE(cell->isAnimating());
}

// The older screen: its own queues and the chapter-list request; opened by no screen.
TEST_F(DownloadScreenTest, TheOlderScreenFetchesTheNewerChaptersThenEveryTextAndFinishes)
{
    addShelf("s1", {{"1", "一号书"}, {"2", "二号书"}});
    QMCommonManager::setBookCached("2");
    server.route("chapter/get_chapter_list", [](const test::FakeRequest& request) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 1; i <= 3; ++i)
            list.push_back({{"chapter_id", FakeCatalogue::chapterIdOf("1", i)},
                            {"book_id", "1"},
                            {"division_id", FakeCatalogue::volumeIdOf("1", 1)},
                            {"chapter_index", std::to_string(i)},
                            {"chapter_title", "第" + std::to_string(i) + "章"},
                            {"is_valid", "1"}});
        EXPECT_EQ(request.field("book_id"), "1");
        return FakeAnswer::success({{"chapter_list", list}});
    });
    server.route("chapter/get_chapter_info", [](const test::FakeRequest& request) {
        const std::string id = request.field("chapter_id");
        // The chapter index is cut out of the id as everything after its first three characters,
        // so this handler depends on the form of the ids that chapterIdOf builds. An id shorter
        // than three characters would make substr throw.
        return FakeAnswer::success({{"chapter_info",
                                     {{"chapter_id", id},
                                      {"book_id", "1"},
                                      {"division_id", FakeCatalogue::volumeIdOf("1", 1)},
                                      {"chapter_index", id.substr(3)},
                                      {"auth_access", "1"},
                                      {"txt_content", "正文" + id}}}});
    });

    showRoot();
    auto screen = std::make_shared<QMDownloadViewController>();
    navigation->pushViewController(screen, ui::Animated::No);
    driver->wait(1);
    ASSERT_TRUE(driver->expectText("下载管理"));
    ASSERT_EQ(screen->dataArray().size(), 1u) << "a downloaded book is not listed";
    EXPECT_EQ(screen->tableView()->frame().size.height, 667 - 64);
    ASSERT_TRUE(driver->expectText("一号书"));

    ASSERT_TRUE(driver->tapName("download_button"));
    // The flag is set by the tap itself; at() would throw if the book had no entry yet.
    EXPECT_TRUE(screen->downflagDict().at("1"));
    ASSERT_TRUE(driver->waitUntil([&] { return QMCommonManager::bookIsCached("1"); }, 10));
    // No stored chapters: the list was asked from the start, stored, and its last
    // chapter kept as the newest; then every text was fetched.
    const auto listRequest = server.lastRequestTo("chapter/get_chapter_list");
    ASSERT_TRUE(listRequest);
    EXPECT_EQ(listRequest->field("chapter_index"), "0");
    EXPECT_EQ(listRequest->field("account"), "reader1");
    EXPECT_EQ(server.requestCount("chapter/get_chapter_info"), 3u);
    EXPECT_DOUBLE_EQ(screen->progressDict().at("1"), 1.0);
    EXPECT_EQ(screen->cacheDict().at("1"), 3);
    // The entry can exist and still hold a null pointer, so it is asserted before the next line
    // reads through it.
    ASSERT_TRUE(screen->lastestDict().at("1"));
    EXPECT_EQ(screen->lastestDict().at("1")->chapter_id.value_or(""), FakeCatalogue::chapterIdOf("1", 3));
    EXPECT_EQ(QMChapterDAL::getAllChatperWith("1", true).size(), 3u);
    // The lookup is written out here because rowCell takes the newer screen's type. The row may be
    // redrawn only after the book is marked cached, hence the separate wait.
    ASSERT_TRUE(driver->waitUntil([&] {
        auto cell = std::dynamic_pointer_cast<QMDownloadTableViewCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
        return cell && cell->downloadBtn()->isHidden();
    }, 5));

    // Leaving suspends every queue.
    navigation->popViewController(ui::Animated::No);
    driver->wait(0.5);
    // The local pointer keeps the popped screen alive, so its queues can still be examined; the
    // message names the book whose queue was left running.
    for (const auto& [bookId, queue] : screen->downQueueDict()) EXPECT_TRUE(queue->isSuspended()) << bookId;
}

} // namespace
