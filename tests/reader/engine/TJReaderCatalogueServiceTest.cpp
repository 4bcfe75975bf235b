// The three server steps the reading screen runs for the page engine: the volume
// list, one volume's changed chapters (merged off the main thread), one chapter.
#include "tests/reader/engine/EngineFixture.h"

#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/store/TJChapterFile.h"
#include "library/TJCatalogueManager.h"

#include <atomic>
#include <thread>

using enginetest::EngineFixture;

namespace {

class TJReaderCatalogueServiceTest : public EngineFixture {
protected:
    // The merge hook is set through a static call and outlives a test, while the hook set below
    // captures that test's locals by reference. Clearing it here keeps a later merge from calling
    // into variables that are gone.
    ~TJReaderCatalogueServiceTest() override { QMChapterDAL::setMergeHook({}); }

    // Asks for the volume list and waits until either block has answered. A failure sets `done`
    // too, so the wait ends and the caller gets an empty list.
    QMDivision::List fetchVolumes()
    {
        QMDivision::List received;
        bool done = false;
        TJReaderCatalogueService::updateDivisionComplete(
            kBook,
            [&](const QMDivision::List& divisions) {
                received = divisions;
                done = true;
            },
            [&](const QMRequestFailure&) { done = true; });
        EXPECT_TRUE(settle([&] { return done; }));
        return received;
    }
};

TEST_F(TJReaderCatalogueServiceTest, VolumeListReplacesTheStoredVolumesKeepingTheirTimes)
{
    auto volumes = fetchVolumes();
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0]->division_id.value_or(""), catalogue.volumeId(1));
    // A volume new to the device is asked for from the start.
    EXPECT_EQ(volumes[0]->max_update_time.value_or("x"), "");
    auto stored = QMDivisionDAL::getAllDivisionWithBookId(kBook);
    ASSERT_EQ(stored.size(), 2u);
    // Gives one of the two stored volumes a time, so that the next fetch shows both outcomes: a
    // known time kept and an empty one left empty.
    stored[0]->max_update_time = std::string("2026-01-01 00000002");
    QMDivisionDAL::updateCoreModel(*stored[0]);

    volumes = fetchVolumes();
    EXPECT_EQ(volumes[0]->max_update_time.value_or(""), "2026-01-01 00000002");
    // An absent time would read as "x" and fail here: the volume must have an empty time, not
    // none.
    EXPECT_EQ(volumes[1]->max_update_time.value_or("x"), "");

    // A failure reaches the failure block and leaves the stored volumes alone.
    server.route("book/get_division_list", test::FakeAnswer::failure("330003"));
    std::optional<QMRequestFailure> failure;
    TJReaderCatalogueService::updateDivisionComplete(
        kBook, [](const QMDivision::List&) { ADD_FAILURE() << "no volumes expected"; },
        [&](const QMRequestFailure& error) { failure = error; });
    ASSERT_TRUE(settle([&] { return failure.has_value(); }));
    EXPECT_EQ(QMDivisionDAL::getAllDivisionWithBookId(kBook).size(), 2u);

    // So does a sound list that cannot be written (a trigger refuses its second volume).
    server.route("book/get_division_list", test::FakeAnswer::success({{"division_list",
                                                                      {{{"division_id", catalogue.volumeId(9)}, {"division_index", 1}},
                                                                       {{"division_id", catalogue.volumeId(8)}, {"division_index", 2}}}}}));
    // The trigger aborts only the insert of volume 8, which stands second in the list after volume
    // 9. If the old volumes were deleted or volume 9 kept before that, the ids checked at the end
    // would no longer be 1 and 2.
    ASSERT_TRUE(QMDataBase::shareInstance()->updateInDatabsaeWithSQL(
        "create trigger refuse_volume before insert on " + QMDivisionDAL::table() +
        " when new.division_id = '" + catalogue.volumeId(8) + "' begin select raise(abort, 'refused'); end"));
    // Without the reset the wait below would end at once on the failure of the request before.
    failure.reset();
    TJReaderCatalogueService::updateDivisionComplete(
        kBook, [](const QMDivision::List&) { ADD_FAILURE() << "no volumes expected"; },
        [&](const QMRequestFailure& error) { failure = error; });
    ASSERT_TRUE(settle([&] { return failure.has_value(); }));
    // `local` is set for this failure, which arose on the device: the server's answer itself was a
    // success.
    ASSERT_TRUE(failure->local);
    EXPECT_EQ(failure->local->code, TJCatalogueManager::kErrorNotStored);
    EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId(kBook), (std::vector<std::string>{catalogue.volumeId(1), catalogue.volumeId(2)}));
}

TEST_F(TJReaderCatalogueServiceTest, VolumeChaptersAreMergedOffTheMainThreadAndAnsweredOnIt)
{
    auto volumes = fetchVolumes();
    ASSERT_EQ(volumes.size(), 2u);
    const auto mainThread = std::this_thread::get_id();
    // Atomic because the hook runs on the merging thread while the test reads the flags on its
    // own. Two flags are needed: mergedOnMain alone would also stay false if no merge took place.
    std::atomic<bool> mergedOnMain = false;
    std::atomic<bool> merged = false;
    QMChapterDAL::setMergeHook([&](QMChapterDAL::MergePoint point, std::string_view, std::size_t) {
        if (point != QMChapterDAL::MergePoint::Committed) return;
        merged = true;
        if (std::this_thread::get_id() == mainThread) mergedOnMain = true;
    });

    std::shared_ptr<QMDivision> updated;
    bool answeredOnMain = false;
    TJReaderCatalogueService::catalogueHaveNewChapterWithDivisionId(
        volumes[1],
        [&](const std::shared_ptr<QMDivision>& division) {
            answeredOnMain = std::this_thread::get_id() == mainThread;
            updated = division;
        },
        [](const QMRequestFailure&) { ADD_FAILURE() << "the merge should succeed"; });
    ASSERT_TRUE(settle([&] { return updated != nullptr; }));
    EXPECT_TRUE(merged);
    EXPECT_FALSE(mergedOnMain);
    EXPECT_TRUE(answeredOnMain);
    // Volume 2 holds three chapters, 4 to 6, so its highest chapter index is 6 although it has
    // only three rows.
    EXPECT_EQ(updated->max_chapter_index, 6);
    EXPECT_FALSE(updated->max_update_time.value_or("").empty());
    // The rows and the volume's new time are stored before the answer.
    EXPECT_EQ(QMChapterDAL::getDivisionChapter(catalogue.volumeId(2), kBook).size(), 3u);
    EXPECT_EQ(QMDivisionDAL::getAllDivisionWithBookId(kBook)[1]->max_update_time, updated->max_update_time);
    // Numbered across the volumes in order: volume 1 has no chapters yet.
    EXPECT_EQ(QMChapterDAL::getChapterWithBookId(kBook, catalogue.chapterId(4))->read_index, 1);
}

TEST_F(TJReaderCatalogueServiceTest, AFetchedChapterKeepsTheDevicesNumbering)
{
    auto chapter = std::make_shared<QMEveryChapter>();
    chapter->chapter_id = catalogue.chapterId(5);
    chapter->book_id = kBook;
    // 42 has nothing to do with the chapter's place in the catalogue, so finding it in the answer
    // and in the stored row shows that it came from the record passed in.
    chapter->read_index = 42;

    // Without a block to hear it, nothing is stored.
    TJReaderCatalogueService::checkChapterContent(chapter, {}, {});
    ASSERT_TRUE(settle([&] { return server.requestCount("chapter/get_chapter_info") == 1; }));
    // The chapter's file may or may not appear, so the result of this wait is not checked. Running
    // until idle afterwards lets a late write of the row happen before the row is looked for.
    runUntil([&] { return TJChapterFile::exists(kBook, catalogue.chapterId(5)); });
    runUntilIdle();
    EXPECT_FALSE(QMChapterDAL::getChapterWithBookId(kBook, catalogue.chapterId(5)));

    std::shared_ptr<QMEveryChapter> fetched;
    TJReaderCatalogueService::checkChapterContent(
        chapter, [&](const std::shared_ptr<QMEveryChapter>& c) { fetched = c; },
        [](const QMRequestFailure&) { ADD_FAILURE() << "the fetch should succeed"; });
    ASSERT_TRUE(settle([&] { return fetched != nullptr; }));
    EXPECT_EQ(fetched->read_index, 42);
    // The row is read back from the database, because the answered object alone would not show
    // that the number was stored.
    const auto row = QMChapterDAL::getChapterWithBookId(kBook, catalogue.chapterId(5));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->read_index, 42);
    EXPECT_EQ(row->isCached.value_or(""), "1");
    EXPECT_TRUE(row->is_valid);

    // A failure reaches the failure block once.
    catalogue.setFailing({catalogue.chapterId(5)});
    int failures = 0;
    TJReaderCatalogueService::checkChapterContent(
        chapter, [](const std::shared_ptr<QMEveryChapter>&) { ADD_FAILURE() << "no chapter expected"; },
        [&](const QMRequestFailure&) { ++failures; });
    ASSERT_TRUE(settle([&] { return failures == 1; }));
    // The wait above ends at the first failure; running on until idle gives a second call the
    // chance to show in the count.
    runUntilIdle();
    EXPECT_EQ(failures, 1);
}

} // namespace
