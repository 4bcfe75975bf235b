// A large catalogue merge stopped dead at a chosen point (in a helper process that
// calls _exit there), then the database reopened: it must be intact, each volume
// wholly old or wholly new, and merging again must reach the full catalogue.
#include "tests/support/RunProgram.h"
#include "tests/core/dal/CrashMergeCatalogue.h"
#include "tests/core/dal/RecordsTestSupport.h"

#include "platform/foundation/Sandbox.h"



namespace {

using namespace records;
using namespace crashmerge;

// The rows of one volume, in position order, as archived.
std::vector<json> storedVolume(int volume)
{
    std::vector<json> rows;
    for (const auto& c :
         QMChapterDAL::queryListWithSql({"select * from " + QMChapterDAL::table() +
                                             " where book_id = ? and division_id = ? order by chapter_index",
                                         {kBookId, volumeId(volume)}}))
        rows.push_back(c->archiveObject());
    return rows;
}

// Each volume's rows as archived, before (old) and after (merged) its merge.
struct Expected {
    std::vector<std::vector<json>> old, merged;
};

// The volume after its merge, built by hand: a chapter that stays takes the new
// title, words, comment count, validity and paid flag and keeps its cached flag,
// access and number; a new chapter is the listed record in this book and volume.
std::vector<QMEveryChapter> mergedVolume(int volume)
{
    std::vector<QMEveryChapter> rows;
    for (int n = 1; n <= kNewPerVolume; ++n) {
        auto listed = newChapter(volume, n);
        if (n <= kOldPerVolume && n % 10 != 0) {
            QMEveryChapter row = *oldChapter(volume, n);
            row.chapter_title = listed->chapter_title;
            row.word_count = listed->word_count;
            row.tsukkomi_amount = listed->tsukkomi_amount;
            row.is_valid = listed->is_valid;
            row.is_paid = listed->is_paid;
            rows.push_back(row);
        } else {
            listed->book_id = kBookId;
            listed->division_id = volumeId(volume);
            rows.push_back(*listed);
        }
    }
    return rows;
}

const Expected& expected()
{
    static const Expected e = [] {
        Expected built;
        for (int v = 0; v < kVolumes; ++v) {
            built.old.emplace_back();
            for (const auto& c : oldVolume(v)) built.old.back().push_back(c->archiveObject());
            built.merged.emplace_back();
            for (const auto& r : mergedVolume(v)) built.merged.back().push_back(r.archiveObject());
        }
        return built;
    }();
    return e;
}

// Runs the helper on this test's data root; its exit status, or -1.
int runHelper(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {test::builtProgram("tests/crash_helpers"), "crash_merge", ns::Sandbox::dataRoot().string()};
    all.insert(all.end(), args.begin(), args.end());
    return test::runProgram(all);
}

struct StopCase {
    const char* name;
    std::vector<std::string> args; // VOLUME POINT ROW, or none to run to the end
    int status;
    int newVolumes; // volumes 0..newVolumes-1 merged when the helper stopped
};

class CrashMergeTest : public RecordsTest, public ::testing::WithParamInterface<StopCase> { };

TEST_P(CrashMergeTest, StoppedMergeLeavesWholeVolumesAndConverges)
{
    const StopCase& stop = GetParam();
    QMChapterDAL::ModelList stored;
    for (int v = 0; v < kVolumes; ++v)
        for (const auto& c : oldVolume(v)) stored.push_back(c);
    QMChapterDAL::updateCoreModelArray(stored);
    ASSERT_EQ(count("book_chapter"), kVolumes * kOldPerVolume);

    QMDataBase::resetShareInstance(); // the helper is the only one with the file open
    ASSERT_EQ(runHelper(stop.args), stop.status);

    // Reopen as the next start would.
    QMDataBase::resetShareInstance();
    EXPECT_EQ(column("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
    for (int v = 0; v < kVolumes; ++v) {
        const auto rows = storedVolume(v);
        if (v < stop.newVolumes) {
            EXPECT_EQ(rows, expected().merged[v]) << "volume " << v << " should be merged";
        } else {
            EXPECT_EQ(rows, expected().old[v]) << "volume " << v << " should be as it was";
        }
    }

    // The next refresh merges every volume again and numbers the book.
    std::vector<std::string> volumeIds;
    for (int v = 0; v < kVolumes; ++v) {
        QMChapterDAL::updateShortChapterArray(newVolume(v), kBookId, volumeId(v));
        volumeIds.push_back(volumeId(v));
    }
    QMChapterDAL::updateBookReadIndexWithBookId(kBookId, volumeIds);
    std::int64_t readIndex = 1;
    for (int v = 0; v < kVolumes; ++v) {
        std::vector<json> numbered = expected().merged[v];
        for (auto& row : numbered) row["read_index"] = readIndex++;
        EXPECT_EQ(storedVolume(v), numbered) << "volume " << v << " after the second merge";
    }
    EXPECT_EQ(count("book_chapter"), kVolumes * kNewPerVolume);
}

INSTANTIATE_TEST_SUITE_P(
    StopPoints, CrashMergeTest,
    ::testing::Values(StopCase{"BeforeAnyWrite", {"0", "began", "0"}, crashmerge::kStoppedStatus, 0},
                      StopCase{"AfterFirstRowOfFirstVolume", {"0", "row", "0"}, crashmerge::kStoppedStatus, 0},
                      StopCase{"MidVolume7", {"7", "row", "130"}, crashmerge::kStoppedStatus, 7},
                      StopCase{"Volume7WrittenNotCommitted", {"7", "written", "0"}, crashmerge::kStoppedStatus, 7},
                      StopCase{"Volume7Committed", {"7", "committed", "0"}, crashmerge::kStoppedStatus, 8},
                      StopCase{"LastRowOfLastVolume", {"19", "row", "259"}, crashmerge::kStoppedStatus, 19},
                      StopCase{"RunToTheEnd", {}, 0, kVolumes}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
