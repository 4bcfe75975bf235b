/*
 * Drives the catalogue manager against a fake server and a real database and checks what a
 * refresh, a chapter text request or a reading place upload leaves behind. The usual path is the
 * same: the fake book is installed on the server, one refresh stores it, the book or a single
 * route is changed, and a second refresh runs. Results are then read from three places: the
 * signal's events or error, the requests the server recorded, and the stored rows and chapter
 * files. Signals deliver through the run loop, so the fixture's helpers spin it until the signal
 * ends. Later steps of a test often build on the rows left by earlier ones, so their order
 * matters.
 */
#include "library/TJCatalogueManager.h"

#include "core/QMCipher.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJChapterFile.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPError.h"
#include "tests/library/LibraryDataTest.h"

#include <filesystem>
#include <set>
#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeAnswer;

namespace {

using namespace librarytest;

// What one refresh delivered, in order of arrival. An error and a completion both count as the
// end, so a test has to assert the one it expects; ended() alone does not tell them apart.
struct RefreshResult {
    std::vector<TJCatalogueManager::RefreshEvent> events;
    std::optional<sig::Error> error;
    bool completed = false;
    bool ended() const { return error || completed; }
};

// Adds to the library fixture the means to turn asynchronous signals into plain return values, and
// a book that every test can change on its own.
class TJCatalogueManagerTest : public LibraryDataTest {
protected:
    // Subscribes, spins the run loop until the refresh fails or completes, and hands back a copy
    // of the record. The outcome of the wait is not looked at here; a refresh that did not end
    // shows as neither error nor completed, which is why callers assert one of the two.
    RefreshResult refresh(const std::string& bookId)
    {
        // Shared rather than local, because the three callbacks keep a copy of the pointer: a
        // callback that runs after this function has returned still writes to a living record.
        auto result = std::make_shared<RefreshResult>();
        TJCatalogueManager::refreshCatalogueWithBookId(bookId).subscribeNext(
            [result](const TJCatalogueManager::RefreshEvent& event) {
                // Checked for each event, so every test that refreshes through this helper also
                // holds the manager to delivering on the main thread.
                EXPECT_TRUE(ns::RunLoop::isMainThread());
                result->events.push_back(event);
            },
            [result](const sig::Error& error) { result->error = error; },
            [result] { result->completed = true; });
        runUntil([&] { return result->ended(); });
        return *result;
    }

    // Runs a signal to its end and returns its value and its error side by side. If several values
    // arrive the last one wins; if none does, the first half is empty. Where T is itself a
    // pointer, callers need two tests, as in "got && *got": one that a value arrived, one that it
    // is not null.
    template <class T>
    std::pair<std::optional<T>, std::optional<sig::Error>> once(const sig::Signal<T>& signal)
    {
        auto value = std::make_shared<std::optional<T>>();
        auto error = std::make_shared<std::optional<sig::Error>>();
        auto done = std::make_shared<bool>(false);
        signal.subscribeNext([value](const T& v) { *value = v; },
                             [error, done](const sig::Error& e) {
                                 *error = e;
                                 *done = true;
                             },
                             [done] { *done = true; });
        // Only an error or a completion sets the flag. A value alone does not end the wait, so an
        // error that follows a value is still seen.
        runUntil([&] { return *done; });
        return {*value, *error};
    }

    // Reads a chapter's file and deciphers it. The two bracketed answers keep "nothing stored" and
    // "stored but unreadable" apart in a failed comparison, and differ from any text the tests
    // store.
    static std::string storedText(const std::string& bookId, const std::string& chapterId)
    {
        auto cipher = TJChapterFile::read(bookId, chapterId);
        if (!cipher) return "(no file)";
        return QMDecipherText(*cipher, kAESPassPhrase()).value_or("(does not decipher)");
    }

    // A trigger makes every write of the volume's row fail (dropped with "drop trigger
    // refuse_volume").
    static bool refuseVolumeRows(const std::string& divisionId)
    {
        // The id is put into the SQL as text, so it has to be free of quotes, which the book's
        // numeric ids are. In SQLite raise(abort) undoes the failing statement only and leaves an
        // open transaction open; rows written earlier in the same transaction vanish only if the
        // code under test rolls it back.
        return QMDataBase::shareInstance()->updateInDatabsaeWithSQL(
            "create trigger refuse_volume before insert on " + QMDivisionDAL::table() + " when new.division_id = '" +
            divisionId + "' begin select raise(abort, 'refused'); end");
    }

    // Two volumes of three chapters: chapters 1 to 3 are in the first and 4 to 6 in the second.
    // The literal counts and indexes in the tests rest on these numbers.
    FakeCatalogue book{"101", 2, 3};
};

TEST_F(TJCatalogueManagerTest, CatalogueFromNothingAsksForEveryVolumeWholeAndNumbersTheBook)
{
    book.install(server);
    const RefreshResult result = refresh("101");
    ASSERT_TRUE(result.completed);
    // One event for the volume list, which names no volume, then one for each merged volume with
    // its position counted from 0: 1 + 2 = 3.
    ASSERT_EQ(result.events.size(), 3u);
    EXPECT_FALSE(result.events[0].volume);
    EXPECT_EQ(result.events[1].volume, 0u);
    EXPECT_EQ(result.events[2].volume, 1u);

    const auto requests = server.requestsTo("chapter/get_updated_chapter_by_division_id");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].field("division_id"), book.volumeId(1));
    EXPECT_EQ(requests[1].field("division_id"), book.volumeId(2));
    // With nothing stored there is no time to ask from. The field has to be sent all the same,
    // with an empty value, so its presence and its value are checked separately.
    for (const auto& request : requests) {
        EXPECT_TRUE(request.hasField("last_update_time"));
        EXPECT_EQ(request.field("last_update_time"), "");
        EXPECT_EQ(request.field("account"), "reader1");
    }
    EXPECT_EQ(server.lastRequestTo("book/get_division_list")->field("book_id"), "101");

    const auto divisions = QMDivisionDAL::getAllDivisionWithBookId("101");
    ASSERT_EQ(divisions.size(), 2u);
    const auto served = book.volumes();
    // In the untouched book the last chapter of a volume has both its latest time and its highest
    // index, so back() gives the two maxima the volume's row should hold.
    for (size_t v = 0; v < 2; ++v) {
        EXPECT_EQ(divisions[v]->max_update_time, served[v].chapters.back().uptime) << "stored after the merge";
        EXPECT_EQ(divisions[v]->max_chapter_index, served[v].chapters.back().index);
        EXPECT_EQ(divisions[v]->book_id, "101");
    }
    // Numbering runs on across volumes: the second volume's first chapter reads as 4, not as 1
    // again.
    std::map<std::string, std::int64_t> expected;
    for (int i = 1; i <= 6; ++i) expected[book.chapterId(i)] = i;
    EXPECT_EQ(readIndexes("101"), expected);
}

TEST_F(TJCatalogueManagerTest, UpdateAsksSinceTheStoredTimeMergesNewChaptersAndKeepsLocalFlags)
{
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    // The mark is set straight in the local row. The merge that follows brings a new version of
    // this same chapter, which is what could overwrite it.
    QMChapterDAL::setChapterCachedWith("101", book.chapterId(2));
    // Taken before the server changes, since the next refresh must send these times and then store
    // newer ones.
    const auto before = QMDivisionDAL::getMaxUpdateTimeWithBookId("101");

    const FakeChapter added = book.addChapter(0); // index 7, in the first volume
    // The title gets a new time along with it, because the refresh sends the stored time and asks
    // for what has changed since.
    book.change([&](std::vector<FakeVolume>& volumes) {
        volumes[0].chapters[1].title = "新标题";
        volumes[0].chapters[1].uptime = book.newUptime();
    });
    // Drops the requests of the first refresh, so the two counted below belong to the second one.
    server.clearRequests();
    const RefreshResult again = refresh("101");
    ASSERT_TRUE(again.completed);

    const auto requests = server.requestsTo("chapter/get_updated_chapter_by_division_id");
    ASSERT_EQ(requests.size(), 2u);
    // Each volume is asked with its own stored time. One time for the whole book could skip
    // changes in a volume whose latest chapter is older than another's.
    EXPECT_EQ(requests[0].field("last_update_time"), before.at(book.volumeId(1)));
    EXPECT_EQ(requests[1].field("last_update_time"), before.at(book.volumeId(2)));

    auto changed = QMChapterDAL::getChapterWithBookId("101", book.chapterId(2));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->chapter_title, "新标题");
    EXPECT_EQ(changed->isCached, "1") << "the merge keeps the local cached flag";
    // Volume 1 now holds 1, 2, 3, 7: chapter 7 reads fourth and volume 2 follows.
    const auto indexes = readIndexes("101");
    // The server's index only orders chapters inside their volume. The added chapter has 7 there
    // but reads as 4, which moves chapters 4, 5 and 6 to 5, 6 and 7.
    EXPECT_EQ(indexes.at(added.id), 4);
    EXPECT_EQ(indexes.at(book.chapterId(4)), 5);
    EXPECT_EQ(indexes.at(book.chapterId(6)), 7);
}

// A chapter title is a name: a later answer whose title for a stored chapter is not of
// its kind (a control character inside, or none) leaves the stored title, while a sound
// new title (a tab in it) replaces it.
TEST_F(TJCatalogueManagerTest, AChangedTitleNotOfItsKindKeepsTheStoredOne)
{
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    const auto stored = QMChapterDAL::getChapterWithBookId("101", book.chapterId(2));
    ASSERT_TRUE(stored && stored->chapter_title && !stored->chapter_title->empty());
    const std::string held = *stored->chapter_title;
    // The NUL case is built with an explicit length, as a plain literal would end at the NUL and
    // never carry the byte into the answer.
    const struct {
        const char* name;
        std::string title;
        std::string expected;
    } cases[] = {
        {"a NUL inside", std::string("新\0标题", 7), held},
        {"an escape", "新\x1b[31m标题", held},
        {"a C1 control", "新\xc2\x9b标题", held},
        {"a tab", "新\t标题", "新\t标题"},
    };
    // The cases share one stored book and run in order. Only the last one changes the title, so
    // the held title stays the right expectation for those before it; a sound title placed earlier
    // would change what the later cases must find.
    for (const auto& c : cases) {
        book.change([&](std::vector<FakeVolume>& volumes) {
            volumes[0].chapters[1].title = c.title;
            // A fresh time in each pass makes the chapter count as changed again, so the refresh
            // really meets the title under test.
            volumes[0].chapters[1].uptime = book.newUptime();
        });
        ASSERT_TRUE(refresh("101").completed) << c.name;
        const auto after = QMChapterDAL::getChapterWithBookId("101", book.chapterId(2));
        ASSERT_TRUE(after) << c.name;
        EXPECT_EQ(after->chapter_title, c.expected) << c.name;
    }
}

// A later volume list rewrites every stored volume: a name not of its kind keeps the
// stored one, a sound one replaces it.
TEST_F(TJCatalogueManagerTest, AVolumeNameNotOfItsKindKeepsTheStoredOne)
{
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    // Looks the name up anew at each call, by volume id and not by position, and returns a text no
    // case expects if the volume has gone.
    const auto storedName = [this] {
        for (const auto& volume : QMDivisionDAL::getAllDivisionWithBookId("101"))
            if (QMSafeString(volume->division_id) == book.volumeId(1)) return QMSafeString(volume->division_name);
        return std::string("(no volume)");
    };
    ASSERT_EQ(storedName(), "卷1");
    // The values are JSON so that a number and a list can stand where a name belongs. The length 8
    // in the NUL case is 3 + 1 + 1 + 3 bytes: one Chinese character, the digit, the NUL and
    // another Chinese character.
    const struct {
        const char* name;
        json value;
        std::string expected;
    } cases[] = {
        {"an escape", "第1卷\x1b[31m", "卷1"},
        {"a NUL inside", std::string("第1\0卷", 8), "卷1"},
        {"a number", 7, "卷1"},
        {"a list", json::array({"第1卷"}), "卷1"},
        {"longer than a name", std::string(3000, 'n'), "卷1"},
        {"a sound new name", "第一卷 启程", "第一卷 启程"},
        {"then an escape again", "\x1b[2J", "第一卷 启程"},
    };
    // Order counts here too: the last case comes after a sound name was taken, and shows that the
    // name kept is the one stored most recently, not the first one ever stored.
    for (const auto& c : cases) {
        book.change([&](std::vector<FakeVolume>& volumes) {
            volumes[0].name = c.value;
            volumes[0].chapters[0].uptime = book.newUptime();
        });
        ASSERT_TRUE(refresh("101").completed) << c.name;
        EXPECT_EQ(storedName(), c.expected) << c.name;
    }
}

// Guards against a refresh that rewrites rows with slightly different content when the server has
// nothing new.
TEST_F(TJCatalogueManagerTest, NothingChangedLeavesEveryRowAsItWas)
{
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    // Whole rows are compared, not chosen fields, so a change in any column the helpers return
    // shows up.
    const auto chapters = chapterRows("101");
    const auto divisions = divisionRows("101");
    server.clearRequests();
    ASSERT_TRUE(refresh("101").completed);
    EXPECT_EQ(chapterRows("101"), chapters);
    EXPECT_EQ(divisionRows("101"), divisions);
}

// Removing the first volume rather than the last makes the renumbering visible: chapters 4, 5 and
// 6 have to become 1, 2 and 3.
TEST_F(TJCatalogueManagerTest, AVolumeGoneFromTheListLosesItsChaptersAndTheRestIsRenumbered)
{
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    book.change([](std::vector<FakeVolume>& volumes) { volumes.erase(volumes.begin()); });
    ASSERT_TRUE(refresh("101").completed);
    EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId("101"), (std::vector<std::string>{book.volumeId(2)}));
    EXPECT_EQ(readIndexes("101"), (std::map<std::string, std::int64_t>{{book.chapterId(4), 1}, {book.chapterId(5), 2}, {book.chapterId(6), 3}}));
}

// The volume list replaces the stored one in one write: when writing it fails part way
// (a trigger refuses a volume), the volumes and the chapters of the one the list drops
// are all still there, and the refresh says it failed.
TEST_F(TJCatalogueManagerTest, AVolumeListThatCannotBeWrittenWholeChangesNothing)
{
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    const auto chapters = chapterRows("101");
    const auto divisions = divisionRows("101");
    // The refused volume is the one that stays in the list. Storing the new list therefore has to
    // drop volume 1 and write volume 2, and the second part cannot succeed.
    ASSERT_TRUE(refuseVolumeRows(book.volumeId(2)));
    book.change([](std::vector<FakeVolume>& volumes) { volumes.erase(volumes.begin()); });
    const RefreshResult result = refresh("101");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, TJCatalogueManager::kErrorDomain);
    // The failure is the manager's own, with a code that separates "could not be stored" from an
    // answer that was bad.
    EXPECT_EQ(result.error->code, TJCatalogueManager::kErrorNotStored);
    EXPECT_EQ(divisionRows("101"), divisions);
    EXPECT_EQ(chapterRows("101"), chapters);
}

// A volume's merge is one write: when its last write (the volume's row) fails, the
// chapters merged before it are undone, the volume keeps its old update time, and the
// next refresh asks for the same changes and brings them.
TEST_F(TJCatalogueManagerTest, AVolumeMergeThatCannotBeWrittenWholeChangesNothing)
{
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    const auto chapters = chapterRows("101");
    const auto divisions = divisionRows("101");
    ASSERT_TRUE(refuseVolumeRows(book.volumeId(1)));
    // Gives volume 1 something to merge, so that there are chapter changes which could be left
    // behind half done.
    const FakeChapter added = book.addChapter(0);
    const RefreshResult result = refresh("101");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, TJCatalogueManager::kErrorNotStored);
    EXPECT_EQ(chapterRows("101"), chapters);
    EXPECT_EQ(divisionRows("101"), divisions);

    // With the trigger gone the same refresh must succeed. The added chapter arrives only if the
    // failed attempt left the volume's update time alone; had it moved on, the next request would
    // ask from a time that already covers the chapter.
    ASSERT_TRUE(QMDataBase::shareInstance()->updateInDatabsaeWithSQL("drop trigger refuse_volume"));
    ASSERT_TRUE(refresh("101").completed);
    EXPECT_TRUE(QMChapterDAL::getChapterWithBookId("101", added.id));
}

// Disposing from inside the first event is the tightest moment to stop: the volume list is merged
// and the chapter requests are still to come.
TEST_F(TJCatalogueManagerTest, ARefreshDisposedByItsOwnerStopsBeforeItsNextStep)
{
    book.install(server);
    auto events = std::make_shared<int>(0);
    // Declared before the subscription so the callback can name it. This relies on the event
    // arriving after the assignment; an event delivered during subscribeNext would dispose a
    // handle that is not set yet. The capture by reference is good for as long as this test body
    // runs.
    sig::Disposable subscription;
    subscription = TJCatalogueManager::refreshCatalogueWithBookId("101").subscribeNext(
        [events, &subscription](const TJCatalogueManager::RefreshEvent&) {
            ++*events;
            subscription.dispose(); // the owner goes away after the volume list
        });
    runUntil([&] { return *events == 1; });
    // The wait above ends at the first event. Running on until idle gives a further step the
    // chance to happen, without which the zero requests below would prove nothing.
    runUntilIdle();
    EXPECT_EQ(*events, 1);
    EXPECT_EQ(server.requestCount("chapter/get_updated_chapter_by_division_id"), 0u);
    // Disposal stops the work to come but does not undo work done: both volumes are stored while
    // no chapter is.
    EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId("101").size(), 2u) << "the volume list was merged";
    EXPECT_TRUE(chapterRows("101").empty());
}

// A book has at least one volume: an empty volume list is never the server's, and
// changes nothing, whether the device holds the book or not.
TEST_F(TJCatalogueManagerTest, AnEmptyVolumeListIsRefused)
{
    // First on an empty device: the refusal must not depend on there being a stored catalogue to
    // protect.
    server.route("book/get_division_list", FakeAnswer::success({{"division_list", json::array()}}));
    EXPECT_TRUE(refresh("101").error);
    EXPECT_TRUE(divisionRows("101").empty());

    // Installing the book puts its own answers back in place of the empty list, so that there is
    // something to lose in the second half.
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    const auto chapters = chapterRows("101");
    const auto divisions = divisionRows("101");
    // Without rows here the comparison at the end would hold between two empty lists.
    ASSERT_FALSE(chapters.empty());
    server.route("book/get_division_list", FakeAnswer::success({{"division_list", json::array()}}));
    EXPECT_TRUE(refresh("101").error);
    EXPECT_EQ(divisionRows("101"), divisions);
    EXPECT_EQ(chapterRows("101"), chapters);
}

// The server moves every chapter into a new volume and adds one: the old volumes go
// with their chapters, the new volume brings them all back, and the new chapter is
// there, on this refresh and the next.
TEST_F(TJCatalogueManagerTest, ChaptersMovedIntoANewVolumeArriveWithTheNewChapter)
{
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    book.change([&](std::vector<FakeVolume>& volumes) {
        // Id 3 is one the book has not used, so the refresh sees both old volumes disappear and an
        // unknown one appear in the same list.
        FakeVolume moved{book.volumeId(3), 1, {}};
        for (auto& volume : volumes)
            for (auto chapter : volume.chapters) {
                // Chapters are copied in reading order with their ids unchanged, so each is a
                // chapter the device already knows, now under another volume and with a newer
                // time.
                chapter.divisionId = moved.id;
                chapter.uptime = book.newUptime();
                moved.chapters.push_back(chapter);
            }
        volumes = {moved};
    });
    // Has to follow the change above: position 0 now means the new volume. The chapter added
    // becomes the seventh of the book.
    const FakeChapter added = book.addChapter(0);
    // The second pass finds nothing new on the server and must leave the same catalogue, which
    // shows that the first pass stored it completely and not just enough to look right once.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(refresh("101").completed);
        EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId("101"), (std::vector<std::string>{book.volumeId(3)}));
        std::map<std::string, std::int64_t> expected;
        for (int i = 1; i <= 7; ++i) expected[book.chapterId(i)] = i;
        EXPECT_EQ(readIndexes("101"), expected);
        const auto chapter = QMChapterDAL::getChapterWithBookId("101", added.id);
        ASSERT_TRUE(chapter);
        EXPECT_EQ(chapter->division_id, book.volumeId(3));
    }
}

// The server moves chapters 2 and 3, one of them downloaded, from the first volume into
// the second. A refresh stopped while the second volume's answer is on its way (the
// app killed) leaves both chapters where they were; the whole refresh moves them,
// keeping the download mark and the stored text.
TEST_F(TJCatalogueManagerTest, ChaptersMovedBetweenVolumesAreNeverMissingAndKeepTheirDownload)
{
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    const std::string moved = book.chapterId(3);
    // Fetching the text writes the chapter's file but not its row, so the cached mark is set by
    // hand in the next step.
    ASSERT_TRUE(once(TJCatalogueManager::requestChapterDetailInfo(moved, "101")).first);
    QMChapterDAL::setChapterCachedWith("101", moved);
    const std::string text = storedText("101", moved);
    ASSERT_NE(text, "(no file)");
    book.change([&](std::vector<FakeVolume>& volumes) {
        // Takes the last chapter each time and puts it at the front of the other volume: first 3,
        // then 2. Volume 1 is left with 1, and volume 2 reads 2, 3, 4, 5, 6, so the reading order
        // of the book does not change.
        for (int i = 0; i < 2; ++i) {
            FakeChapter chapter = volumes[0].chapters.back();
            volumes[0].chapters.pop_back();
            chapter.divisionId = volumes[1].id;
            chapter.uptime = book.newUptime();
            volumes[1].chapters.insert(volumes[1].chapters.begin(), chapter);
        }
    });
    // The second volume's answer waits for the clock: the refresh is stopped there.
    server.route("chapter/get_updated_chapter_by_division_id", [this](const test::FakeRequest& request) {
        FakeAnswer answer = book.answer("chapter/get_updated_chapter_by_division_id", request);
        // Only the second volume's answer is held back, for 30 seconds. The first volume, which
        // has lost two chapters, is answered at once.
        return request.field("division_id") == book.volumeId(2) ? answer.withDelay(std::chrono::seconds(30)) : answer;
    });
    server.clearRequests();
    auto result = std::make_shared<RefreshResult>();
    TJCatalogueManager::refreshCatalogueWithBookId("101").subscribeNext(
        [result](const TJCatalogueManager::RefreshEvent& event) { result->events.push_back(event); },
        [result](const sig::Error& error) { result->error = error; }, [result] { result->completed = true; });
    // Volumes are asked one after the other, so the second request going out means the first
    // volume's answer has been dealt with. This is the moment when chapters 2 and 3 are gone from
    // their old volume on the server and not yet delivered in the new one.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("chapter/get_updated_chapter_by_division_id") == 2; }));
    runUntilIdle();
    // Compared by id alone, since at this point it matters only that each chapter still has a row,
    // whichever volume the row names.
    std::set<std::string> held;
    for (const auto& row : chapterRows("101")) held.insert(row.value("chapter_id", ""));
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(held.count(book.chapterId(i))) << "chapter " << i << " missing";

    // Lets the same refresh finish; 60 seconds leave room for the 30 the answer waits.
    ASSERT_TRUE(passTimeUntil([&] { return result->ended(); }, 60));
    ASSERT_TRUE(result->completed);
    const auto chapter = QMChapterDAL::getChapterWithBookId("101", moved);
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->division_id, book.volumeId(2));
    EXPECT_EQ(chapter->isCached, "1") << "the download mark stays";
    EXPECT_EQ(storedText("101", moved), text);
    std::map<std::string, std::int64_t> expected;
    for (int i = 1; i <= 6; ++i) expected[book.chapterId(i)] = i;
    EXPECT_EQ(readIndexes("101"), expected);
    // The sizes 1 and 5 add up to 6, so a moved chapter has left its old volume and is not listed
    // in both.
    EXPECT_EQ(QMChapterDAL::getDivisionChapter(book.volumeId(1), "101").size(), 1u);
    EXPECT_EQ(QMChapterDAL::getDivisionChapter(book.volumeId(2), "101").size(), 5u);
}

// A chapter list with one item that is no chapter object, or a chapter by an id of no
// kind, is a bad list: the refresh ends there with an error, and no later volume is
// taken, so a first catalogue never stands with a volume left out; a sound answer
// afterwards brings the whole book.
TEST_F(TJCatalogueManagerTest, AChapterListWithOneBadItemEndsTheRefresh)
{
    // Starts from a sound chapter and replaces only its id, so nothing but the id can be the
    // reason for a refusal.
    const auto withChapterId = [this](const json& id) {
        json item = FakeCatalogue::info(book.volumes()[0].chapters[1], false);
        item["chapter_id"] = id;
        return item;
    };
    // Three items that are no chapter object (null, a list around a sound chapter, a bare id) and
    // three objects with a bad id. The last id is a real one with a zero in front: it reads as the
    // same number but is a different text, and would name a second chapter if it were taken.
    for (const json& bad : {json(nullptr), json::array({FakeCatalogue::info(book.volumes()[0].chapters[0], false)}),
                            json(book.chapterId(1)), withChapterId("c2"), withChapterId("abc_1"),
                            withChapterId("0" + book.chapterId(2))}) {
        SCOPED_TRACE(bad.dump());
        server.route("book/get_division_list", [this](const test::FakeRequest& request) {
            return book.answer("book/get_division_list", request);
        });
        // The handler takes its own copy of the bad item, as it runs later, when the refresh asks.
        // Only the second entry of the first volume's list is replaced; the first entry stays
        // sound.
        server.route("chapter/get_updated_chapter_by_division_id", [this, bad](const test::FakeRequest& request) {
            FakeAnswer answer = book.answer("chapter/get_updated_chapter_by_division_id", request);
            if (request.field("division_id") != book.volumeId(1)) return answer;
            json data = json::parse(answer.body)["data"];
            data["chapter_list"][1] = bad;
            return FakeAnswer::success(data);
        });
        const RefreshResult result = refresh("101");
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, TJCatalogueManager::kErrorMissingData);
        // Not even the sound entries of the same list are kept.
        EXPECT_TRUE(chapterRows("101").empty());
        EXPECT_EQ(server.requestCount("chapter/get_updated_chapter_by_division_id"), 1u) << "no later volume asked";
        // Resets the count, so that the next pass can again expect exactly one chapter request.
        server.clearRequests();
    }
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    EXPECT_EQ(chapterRows("101").size(), 6u);
}

// The server may send its ids as numbers: a catalogue of numbers is stored as the same
// catalogue of texts is, chapter ids beyond 32 bits included.
TEST_F(TJCatalogueManagerTest, IdsSentAsNumbersAreTakenAsTheirDecimalText)
{
    // Makes sure the book's ids exceed the largest signed 32-bit number; otherwise the test would
    // pass even if ids were cut to 32 bits.
    ASSERT_GT(std::stoll(book.chapterId(1)), std::int64_t(2147483647));
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    const auto chapters = chapterRows("101");
    const auto divisions = divisionRows("101");
    ASSERT_EQ(chapters.size(), 6u);
    // Both tables are emptied so the second refresh starts from nothing and has to write each row
    // from the numeric answer, rather than find the text version already there.
    QMChapterDAL::deleteAllChapterWith("101");
    QMDivisionDAL::deleteBookDivisionWithBookId("101");

    for (const char* path : {"book/get_division_list", "chapter/get_updated_chapter_by_division_id"}) {
        server.route(path, [this, path](const test::FakeRequest& request) {
            // Turns a text id into a number where the key is present; volume and chapter items do
            // not need to carry the same keys.
            const auto asNumber = [](json& item, const char* key) {
                if (item.contains(key)) item[key] = std::stoll(item[key].get<std::string>());
            };
            // Takes the book's normal answer, changes the ids inside its data and wraps it again.
            // The type of the ids is thus the only difference between the two catalogues compared
            // at the end.
            json data = json::parse(book.answer(path, request).body)["data"];
            for (const char* list : {"division_list", "chapter_list"})
                if (data.contains(list))
                    for (json& item : data[list])
                        for (const char* key : {"book_id", "division_id", "chapter_id"}) asNumber(item, key);
            return FakeAnswer::success(data);
        });
    }
    ASSERT_TRUE(refresh("101").completed);
    EXPECT_EQ(chapterRows("101"), chapters);
    EXPECT_EQ(divisionRows("101"), divisions);
}

// A volume the server empties (no chapter, highest position 0) loses its chapters;
// the other volume keeps its own, renumbered from 1.
TEST_F(TJCatalogueManagerTest, AVolumeTheServerEmptiesLosesItsChapters)
{
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    // The volume itself stays in the list. The expected result is therefore two stored volumes,
    // one of them without chapters, unlike the case where a volume leaves the list.
    book.change([](std::vector<FakeVolume>& volumes) { volumes[0].chapters.clear(); });
    ASSERT_TRUE(refresh("101").completed);
    EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId("101"), (std::vector<std::string>{book.volumeId(1), book.volumeId(2)}));
    EXPECT_EQ(readIndexes("101"), (std::map<std::string, std::int64_t>{{book.chapterId(4), 1}, {book.chapterId(5), 2}, {book.chapterId(6), 3}}));
}

// Answers that cannot be taken end the refresh with an error and leave the stored
// catalogue as it was, whatever step they hit.
struct BadAnswerCase {
    // Becomes part of the test's name, so GoogleTest needs it to be unique and made of letters,
    // digits and underscores.
    const char* name;
    // The one request that gets the bad answer; the others keep the book's sound ones.
    const char* path;
    FakeAnswer answer;
    std::int64_t code; // the error's code in TJCatalogueManager::kErrorDomain
};

class BadAnswerTest : public TJCatalogueManagerTest, public ::testing::WithParamInterface<BadAnswerCase> { };

TEST_P(BadAnswerTest, LeavesTheStoredCatalogueIntact)
{
    const BadAnswerCase& bad = GetParam();
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    // A refresh can take this mark away when a book grows, so it is set here to show that a
    // refused answer does not.
    QMCommonManager::setBookCached("101");
    const auto chapters = chapterRows("101");
    const auto divisions = divisionRows("101");

    server.route(bad.path, bad.answer);
    const RefreshResult result = refresh("101");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, TJCatalogueManager::kErrorDomain);
    EXPECT_EQ(result.error->code, bad.code);
    EXPECT_EQ(chapterRows("101"), chapters);
    EXPECT_EQ(divisionRows("101"), divisions);
    EXPECT_TRUE(QMCommonManager::bookIsCached("101"));
}

// One sound chapter, so that the case without a highest index fails for that missing field and not
// for its list. The ids come from static functions because there is no fixture object at this
// level.
const json kChapterList = json::array({FakeCatalogue::info({FakeCatalogue::chapterIdOf("101", 1), FakeCatalogue::volumeIdOf("101", 1), 1, "t", "z", "1", true, "", ""}, false)});

// The null data case uses code 100000 and still expects "missing data", so that code passes and
// the content is what fails. The 330003 case is the reverse: its three fields are present and the
// code alone has it refused.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadAnswerTest,
    ::testing::Values(
        BadAnswerCase{"NoDivisionList", "book/get_division_list", FakeAnswer::success({{"other", 1}}),
                      TJCatalogueManager::kErrorMissingData},
        BadAnswerCase{"DivisionListNotAList", "book/get_division_list",
                      FakeAnswer::success({{"division_list", "x"}}), TJCatalogueManager::kErrorMissingData},
        BadAnswerCase{"NullData", "book/get_division_list", FakeAnswer::envelope("100000", "", nullptr),
                      TJCatalogueManager::kErrorMissingData},
        BadAnswerCase{"Code330008OnVolumes", "book/get_division_list",
                      FakeAnswer::envelope("330008", "", {{"division_list", json::array()}}),
                      TJCatalogueManager::kErrorRefusedCode},
        BadAnswerCase{"NoChapterList", "chapter/get_updated_chapter_by_division_id",
                      FakeAnswer::success({{"max_update_time", "z"}, {"max_chapter_index", 0}}),
                      TJCatalogueManager::kErrorMissingData},
        BadAnswerCase{"NoMaxChapterIndex", "chapter/get_updated_chapter_by_division_id",
                      FakeAnswer::success({{"max_update_time", "z"}, {"chapter_list", kChapterList}}),
                      TJCatalogueManager::kErrorMissingData},
        BadAnswerCase{"Code330003OnChapters", "chapter/get_updated_chapter_by_division_id",
                      FakeAnswer::envelope("330003", "",
                                           {{"max_update_time", "z"}, {"max_chapter_index", 0},
                                            {"chapter_list", json::array()}}),
                      TJCatalogueManager::kErrorRefusedCode}),
    [](const ::testing::TestParamInfo<BadAnswerCase>& info) { return std::string(info.param.name); });

// A failure below the manager must reach the caller as it is, so the domain is checked not to be
// the manager's own. No event comes, since the first request already fails.
TEST_F(TJCatalogueManagerTest, ATransportFailurePassesItsErrorOn)
{
    server.route("book/get_division_list", FakeAnswer::raw("").withStatus(500));
    const RefreshResult result = refresh("101");
    ASSERT_TRUE(result.error);
    EXPECT_NE(result.error->domain, TJCatalogueManager::kErrorDomain);
    EXPECT_TRUE(result.events.empty());
}

TEST_F(TJCatalogueManagerTest, AnswersOverTheLimitFailAndStoreNothing)
{
    // The limit is set through the configuration file and takes effect when the configuration is
    // loaded again. The fake server's address is handed over with each load.
    const auto config = ns::Sandbox::dataRoot() / QMConfig::kConfigFileName;
    ASSERT_TRUE(ns::writeFileAtomically(config, "max_answer_bytes = 65536\n"));
    ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));

    // A chapter of one huge text, as a damaged server might send.
    FakeChapter huge{book.chapterId(1), book.volumeId(1), 1, "第1章", "u1", "1", true, std::string(1 << 20, 'x'), ""};
    // The text alone is 1 << 20 = 1048576 bytes, sixteen times the limit of 65536.
    server.route("chapter/get_chapter_info", FakeAnswer::success({{"chapter_info", FakeCatalogue::info(huge, true)}}));
    auto [got, error] = once(TJCatalogueManager::requestChapterDetailInfo(book.chapterId(1), "101"));
    EXPECT_FALSE(got);
    ASSERT_TRUE(error);
    // The code comes from the HTTP layer: the answer is given up for its size before its content
    // counts.
    EXPECT_EQ(error->code, std::int64_t(net::HTTPErrorCode::ResponseTooLarge));
    EXPECT_FALSE(TJChapterFile::exists("101", book.chapterId(1)));

    // A volume list too long: the refresh fails before anything is merged.
    nlohmann::json divisions = nlohmann::json::array();
    // The names alone come to 4000 x 40 = 160000 bytes, well over the limit, although each single
    // entry is short and sound.
    for (int i = 0; i < 4000; ++i)
        divisions.push_back({{"division_id", std::to_string(1000 + i)}, {"division_name", std::string(40, 'n')},
                             {"book_id", "101"}});
    server.route("book/get_division_list", FakeAnswer::success({{"division_list", divisions}}));
    const RefreshResult result = refresh("101");
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.events.empty());
    EXPECT_TRUE(divisionRows("101").empty());
    EXPECT_TRUE(chapterRows("101").empty());

    // Removes the file and loads once more, so the small limit does not stay in force for whatever
    // runs next.
    std::filesystem::remove(config);
    ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
}

TEST_F(TJCatalogueManagerTest, ABookThatGrowsLosesItsDownloadedMark)
{
    book.install(server);
    ASSERT_TRUE(refresh("101").completed);
    // Marks each chapter of the book in one statement, so that the book's own mark below agrees
    // with its chapters.
    QMChapterDAL::updateInDataBase({"update " + QMChapterDAL::table() + " set isCached = '1' where book_id = ?", {"101"}});
    QMCommonManager::setBookCached("101");
    ASSERT_TRUE(refresh("101").completed);
    EXPECT_TRUE(QMCommonManager::bookIsCached("101")) << "nothing new: the mark stays";

    // The new chapter has no text on the device, so the book can no longer count as downloaded in
    // full.
    book.addChapter(1);
    ASSERT_TRUE(refresh("101").completed);
    EXPECT_FALSE(QMCommonManager::bookIsCached("101"));
}

// Follows one chapter's text from the answer to its file, twice, and checks that the second text
// leaves nothing of the first.
TEST_F(TJCatalogueManagerTest, ChapterTextIsEncipheredStoredAndReplacedWhenItChanges)
{
    FakeChapter chapter{book.chapterId(1), book.volumeId(1), 1, "第1章", "u1", "1", true, "第一章正文", "作者的话"};
    server.route("chapter/get_chapter_info", FakeAnswer::success({{"chapter_info", FakeCatalogue::info(chapter, true)}}));
    auto [got, error] = once(TJCatalogueManager::requestChapterDetailInfo(book.chapterId(1), "101"));
    ASSERT_TRUE(got && *got) << (error ? error->message : "");
    EXPECT_TRUE((*got)->is_valid);
    EXPECT_EQ((*got)->isCached, "1");
    EXPECT_EQ((*got)->chapter_content, "第一章正文");
    EXPECT_EQ(server.lastRequestTo("chapter/get_chapter_info")->field("chapter_id"), book.chapterId(1));
    // The file holds more than the delivered content: the author's words follow the text on a new
    // line, indented by four spaces. Code that compares chapter_content with the file has to allow
    // for this.
    EXPECT_EQ(storedText("101", book.chapterId(1)), "第一章正文\n    作者的话");
    EXPECT_TRUE(QMChapterDAL::queryAllCoreModels().empty()) << "the caller writes the row";

    // Bought after a preview was stored: the new text replaces the file.
    chapter.text = "完整的正文";
    // With no words from the author the file is expected to be the bare text, without a trailing
    // line break or indent.
    chapter.authorSay = "";
    server.route("chapter/get_chapter_info", FakeAnswer::success({{"chapter_info", FakeCatalogue::info(chapter, true)}}));
    ASSERT_TRUE(once(TJCatalogueManager::requestChapterDetailInfo(book.chapterId(1), "101")).first);
    EXPECT_EQ(storedText("101", book.chapterId(1)), "完整的正文");
}

// Being marked cached takes both access and a text. The first chapter has a text but no access,
// the second has access but no text, and neither gets the mark.
TEST_F(TJCatalogueManagerTest, ChapterTextWithoutAccessOrWithoutTextIsNotMarkedCached)
{
    FakeChapter preview{book.chapterId(2), book.volumeId(1), 2, "第2章", "u1", "0", true, "试读", ""};
    server.route("chapter/get_chapter_info", FakeAnswer::success({{"chapter_info", FakeCatalogue::info(preview, true)}}));
    auto first = once(TJCatalogueManager::requestChapterDetailInfo(book.chapterId(2), "101")).first;
    ASSERT_TRUE(first && *first);
    EXPECT_NE((*first)->isCached, "1");
    EXPECT_EQ(storedText("101", book.chapterId(2)), "试读") << "a preview text is still stored";

    // An empty text is a valid answer, so a model is delivered, but no file is made. The mark has
    // to stay off, or the chapter would be taken as downloaded with nothing to read.
    FakeChapter empty{book.chapterId(3), book.volumeId(1), 3, "第3章", "u1", "1", true, "", ""};
    server.route("chapter/get_chapter_info", FakeAnswer::success({{"chapter_info", FakeCatalogue::info(empty, true)}}));
    auto second = once(TJCatalogueManager::requestChapterDetailInfo(book.chapterId(3), "101")).first;
    ASSERT_TRUE(second && *second);
    EXPECT_TRUE((*second)->is_valid);
    EXPECT_NE((*second)->isCached, "1") << "a readable chapter without text is not on the device";
    EXPECT_FALSE(TJChapterFile::exists("101", book.chapterId(3)));

    // An answer without the chapter's entry is different from an entry with an empty text: it is
    // an error.
    server.route("chapter/get_chapter_info", FakeAnswer::success({{"other", 1}}));
    auto missing = once(TJCatalogueManager::requestChapterDetailInfo(book.chapterId(3), "101"));
    ASSERT_TRUE(missing.second);
    EXPECT_EQ(missing.second->code, TJCatalogueManager::kErrorMissingData);
}

// The chapter text answer also places its chapter: a position that is none would move
// it out of the book's order, so the answer is refused and nothing is stored.
TEST_F(TJCatalogueManagerTest, AChapterTextAnswerWithAPositionThatIsNoneIsRefused)
{
    FakeChapter chapter{book.chapterId(1), book.volumeId(1), 1, "第1章", "u1", "1", true, "第一章正文", ""};
    // The first number is 2^63, one more than a signed 64-bit integer can hold. Zero is refused as
    // well, because positions start at 1, and 1.5 is not rounded.
    for (const nlohmann::json& position : {nlohmann::json(9223372036854775808ULL), nlohmann::json(-1), nlohmann::json(0),
                                           nlohmann::json("abc"), nlohmann::json(1.5)}) {
        SCOPED_TRACE(position.dump());
        nlohmann::json info = FakeCatalogue::info(chapter, true);
        info["chapter_index"] = position;
        server.route("chapter/get_chapter_info", FakeAnswer::success({{"chapter_info", info}}));
        auto refused = once(TJCatalogueManager::requestChapterDetailInfo(book.chapterId(1), "101"));
        ASSERT_TRUE(refused.second);
        EXPECT_EQ(refused.second->code, TJCatalogueManager::kErrorMissingData);
        EXPECT_FALSE(TJChapterFile::exists("101", book.chapterId(1)));
    }
    // The number and its decimal text are both accepted and give the same position.
    for (const nlohmann::json& position : {nlohmann::json(1), nlohmann::json("1")}) {
        nlohmann::json info = FakeCatalogue::info(chapter, true);
        info["chapter_index"] = position;
        server.route("chapter/get_chapter_info", FakeAnswer::success({{"chapter_info", info}}));
        auto taken = once(TJCatalogueManager::requestChapterDetailInfo(book.chapterId(1), "101")).first;
        ASSERT_TRUE(taken && *taken) << position.dump();
        EXPECT_EQ((*taken)->chapter_index, 1);
    }
}

// The text is what a chapter text answer is for: one that carries none (missing, null,
// a number, a flag, a list) is refused whole, as the position above; any text, the
// empty one of a locked chapter too, is the chapter's.
TEST_F(TJCatalogueManagerTest, AChapterTextAnswerWhoseTextIsNoTextIsRefused)
{
    FakeChapter chapter{book.chapterId(1), book.volumeId(1), 1, "第1章", "u1", "1", true, "第一章正文", ""};
    // An empty object stands for "no such field" in the list below. The loop recognises it by
    // value and erases the key instead of storing the object.
    const nlohmann::json missing = nlohmann::json::object();
    for (const nlohmann::json& text : {missing, nlohmann::json(nullptr), nlohmann::json(true), nlohmann::json(-1),
                                       nlohmann::json(0), nlohmann::json::array({"a"}), nlohmann::json{{"a", 1}}}) {
        SCOPED_TRACE(text.dump());
        nlohmann::json info = FakeCatalogue::info(chapter, true);
        if (text == missing) info.erase("txt_content");
        else info["txt_content"] = text;
        server.route("chapter/get_chapter_info", FakeAnswer::success({{"chapter_info", info}}));
        auto refused = once(TJCatalogueManager::requestChapterDetailInfo(book.chapterId(1), "101"));
        EXPECT_FALSE(refused.first);
        ASSERT_TRUE(refused.second);
        EXPECT_EQ(refused.second->code, TJCatalogueManager::kErrorMissingData);
        EXPECT_FALSE(TJChapterFile::exists("101", book.chapterId(1)));
    }
    // The texts look like things refused elsewhere, but as strings they are plain content: "-1" is
    // taken here while the number -1 above is not.
    for (const std::string text : {"", "-1", "../../x"}) {
        nlohmann::json info = FakeCatalogue::info(chapter, true);
        info["txt_content"] = text;
        server.route("chapter/get_chapter_info", FakeAnswer::success({{"chapter_info", info}}));
        auto taken = once(TJCatalogueManager::requestChapterDetailInfo(book.chapterId(1), "101")).first;
        ASSERT_TRUE(taken && *taken) << text;
        EXPECT_EQ((*taken)->chapter_content, text);
    }
    // Each pass stores to the same chapter, so the file ends up with the last text, exactly as it
    // was sent.
    EXPECT_EQ(storedText("101", book.chapterId(1)), "../../x");
}

// The reading place's answer carries the flag and the time; one without the time is its
// answer all the same, delivered with an empty time.
TEST_F(TJCatalogueManagerTest, ReadingRecordUploadDeliversBothEntriesOfItsOwnAnswer)
{
    server.route("bookshelf/set_last_read_chapter",
                 FakeAnswer::success({{"is_success", true}, {"last_read_chapter_update_time", 1700000000}}));
    auto full = once(TJCatalogueManager::pullRequestForRecordWithBookId("101", book.chapterId(3))).first;
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->first);
    EXPECT_EQ(full->second, 1700000000);
    const auto request = server.lastRequestTo("bookshelf/set_last_read_chapter");
    EXPECT_EQ(request->field("book_id"), "101");
    EXPECT_EQ(request->field("last_read_chapter_id"), book.chapterId(3));

    // The flag arrives as the text "1" this time and still counts as true. The missing time
    // becomes an empty optional rather than 0, which could be mistaken for a real time.
    server.route("bookshelf/set_last_read_chapter", FakeAnswer::success({{"is_success", "1"}}));
    auto partial = once(TJCatalogueManager::pullRequestForRecordWithBookId("101", book.chapterId(3))).first;
    ASSERT_TRUE(partial);
    EXPECT_TRUE(partial->first);
    EXPECT_EQ(partial->second, std::nullopt);
    // Two calls, two requests: the second upload of the same place is sent again and not answered
    // from the first.
    EXPECT_EQ(server.requestCount("bookshelf/set_last_read_chapter"), 2u);
}

} // namespace
