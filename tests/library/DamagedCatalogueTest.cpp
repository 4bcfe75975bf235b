// A damaged volume or chapter answer never deletes stored chapters: an answer with an
// item whose id or index does not read as its type, or whose numbers disagree, is
// refused whole and changes nothing of its volume, its update time included, so a
// later sound answer still brings every change.
#include "library/TJCatalogueManager.h"

#include "core/QMCipher.h"
#include "core/store/TJChapterFile.h"
#include "core/store/TJReadTextManager.h"
#include "tests/library/LibraryDataTest.h"

#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeAnswer;

namespace {

using namespace librarytest;

struct DamagedCase {
    const char* name;
    const char* path;
    json data; // the "100000" answer's data
};

class DamagedCatalogueTest : public LibraryDataTest, public ::testing::WithParamInterface<DamagedCase> {
protected:
    // Runs a refresh to its end (completed or failed).
    void refresh()
    {
        auto ended = std::make_shared<bool>(false);
        TJCatalogueManager::refreshCatalogueWithBookId("101").subscribeNext(
            [](const TJCatalogueManager::RefreshEvent&) {}, [ended](const sig::Error&) { *ended = true; },
            [ended] { *ended = true; });
        ASSERT_TRUE(runUntil([&] { return *ended; }));
    }

    static bool hasFile(const std::string& chapterId)
    {
        const auto path = TJChapterFile::chapterPath("101", chapterId);
        return path && std::filesystem::exists(*path);
    }

    FakeCatalogue book{"101", 2, 4};
};

TEST_P(DamagedCatalogueTest, LeavesEveryStoredChapterRowAndFile)
{
    const DamagedCase& damaged = GetParam();
    book.install(server);
    refresh();
    const auto stored = chapterRows("101");
    ASSERT_EQ(stored.size(), 8u);
    const std::vector<std::string> withText = {book.chapterId(1), book.chapterId(5), book.chapterId(8)};
    for (const std::string& id : withText)
        ASSERT_TRUE(TJReadTextManager::saveDataToDocument("101", id, QMEncipherText("正文", kAESPassPhrase())));
    const auto volumes = divisionRows("101");

    server.route(damaged.path, FakeAnswer::success(damaged.data));
    refresh();
    EXPECT_EQ(chapterRows("101"), stored);
    EXPECT_EQ(divisionRows("101"), volumes) << "no volume gone, no update time taken from a damaged answer";
    for (const std::string& id : withText) EXPECT_TRUE(hasFile(id)) << id;

    // A sound answer afterwards brings a chapter added meanwhile: nothing was lost for good.
    book.install(server);
    book.addChapter(0);
    refresh();
    EXPECT_EQ(chapterRows("101").size(), 9u);
    for (const std::string& id : withText) EXPECT_TRUE(hasFile(id)) << id;
}

// The ids the served book gives its chapters and volumes.
std::string chapter101(int index)
{
    return FakeCatalogue::chapterIdOf("101", index);
}
std::string volume101(int n)
{
    return FakeCatalogue::volumeIdOf("101", n);
}
std::vector<std::string> chapters101(int first, int last)
{
    std::vector<std::string> ids;
    for (int index = first; index <= last; ++index) ids.push_back(chapter101(index));
    return ids;
}

json volume(const json& id, const json& index)
{
    const std::string name = index.is_number() ? "卷" + std::to_string(index.get<int>()) : "卷";
    return {{"division_id", id}, {"division_index", index}, {"division_name", name}, {"description", ""}};
}

json chapter(const json& id, const json& index)
{
    return {{"chapter_id", id}, {"book_id", "101"}, {"division_id", volume101(1)}, {"chapter_index", index},
            {"chapter_title", "t"}, {"uptime", "9"}, {"auth_access", "1"}, {"is_valid", true}};
}

json chapters(const json& items, const json& highest)
{
    return {{"max_update_time", "99"}, {"max_chapter_index", highest}, {"chapter_list", items}};
}

const char* kVolumes = "book/get_division_list";
const char* kChapters = "chapter/get_updated_chapter_by_division_id";

// Sound answers are the server's truth, deletions included: a lowered highest position
// cuts a volume short or empties it (0, as a number or a text, with an empty list),
// and a volume list drops the volumes it lacks with their chapters, even every one.
TEST_F(DamagedCatalogueTest, SoundAnswersAreTakenWithTheirDeletions)
{
    struct Row {
        const char* name;
        const char* path;
        json data;
        std::vector<std::string> kept;
    };
    const std::vector<Row> rows = {
        {"highest 1", kChapters, chapters(json::array(), 1), chapters101(1, 1)},
        {"highest 5", kChapters, chapters(json::array(), 5), chapters101(1, 5)},
        {"highest \"6\"", kChapters, chapters(json::array(), "6"), chapters101(1, 6)},
        {"empty list, highest 0", kChapters, chapters(json::array(), 0), {}},
        {"empty list, highest \"0\"", kChapters, chapters(json::array(), "0"), {}},
        {"one volume of two", kVolumes, {{"division_list", {volume(volume101(2), 2)}}}, chapters101(5, 8)},
        {"every volume under a new id", kVolumes, {{"division_list", {volume(volume101(8), 1), volume(volume101(9), 2)}}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        book.install(server);
        refresh();
        ASSERT_EQ(chapterRows("101").size(), 8u);
        server.route(row.path, FakeAnswer::success(row.data));
        refresh();
        std::vector<std::string> ids;
        for (const auto& stored : chapterRows("101")) ids.push_back(stored["chapter_id"]);
        EXPECT_EQ(ids, row.kept);
        // Back to the whole book for the next row.
        QMChapterDAL::deleteAllChapterWith("101");
        QMDivisionDAL::deleteBookDivisionWithBookId("101");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DamagedCatalogueTest,
    ::testing::Values(
        DamagedCase{"VolumeWithNullId", kVolumes, {{"division_list", {volume(nullptr, 1), volume(volume101(2), 2)}}}},
        DamagedCase{"VolumeWithEmptyId", kVolumes, {{"division_list", {volume(volume101(1), 1), volume("", 2)}}}},
        DamagedCase{"VolumesAllWithoutIds", kVolumes, {{"division_list", {volume(nullptr, 1), volume("null", 2)}}}},
        DamagedCase{"VolumeWithObjectId", kVolumes, {{"division_list", {volume(json::object(), 1), volume(volume101(2), 2)}}}},
        DamagedCase{"VolumeWithTextIndex", kVolumes, {{"division_list", {volume(volume101(1), "abc"), volume(volume101(2), 2)}}}},
        DamagedCase{"VolumeThatIsNoObject", kVolumes, {{"division_list", {7, volume(volume101(2), 2)}}}},
        // A list that names a volume twice, or by no plain id, says nothing sure of any.
        DamagedCase{"TwoVolumesOfOneId", kVolumes, {{"division_list", {volume(volume101(1), 1), volume(volume101(1), 2)}}}},
        DamagedCase{"EveryVolumeIdMinusOne", kVolumes, {{"division_list", {volume("-1", 1), volume("-1", 2)}}}},
        DamagedCase{"EveryVolumeIdBeyondInt64", kVolumes,
                    {{"division_list", {volume(9223372036854775808ULL, 1), volume(9223372036854775808ULL, 2)}}}},
        DamagedCase{"OneVolumeIdMinusOne", kVolumes, {{"division_list", {volume(volume101(1), 1), volume(-1, 2)}}}},
        DamagedCase{"OneVolumeIdZero", kVolumes, {{"division_list", {volume(volume101(1), 1), volume("0", 2)}}}},
        DamagedCase{"OneVolumeIdWithLetters", kVolumes,
                    {{"division_list", {volume(volume101(1), 1), volume("101v2", 2)}}}},
        DamagedCase{"OneVolumeIdOfLettersAndAnUnderscore", kVolumes,
                    {{"division_list", {volume(volume101(1), 1), volume("abc_1", 2)}}}},
        DamagedCase{"OneVolumeIdWithASlash", kVolumes, {{"division_list", {volume(volume101(1), 1), volume("../v2", 2)}}}},
        DamagedCase{"HighestPositionAsText", kChapters, chapters(json::array(), "abc")},
        DamagedCase{"HighestPositionEmpty", kChapters, chapters(json::array(), "")},
        DamagedCase{"HighestPositionAFraction", kChapters, chapters(json::array(), 2.5)},
        DamagedCase{"HighestPositionAList", kChapters, chapters(json::array(), json::array({4}))},
        DamagedCase{"HighestPositionMinusOne", kChapters, chapters(json::array(), -1)},
        DamagedCase{"HighestPositionMinusOneAsText", kChapters, chapters(json::array(), "-1")},
        // Above every stored chapter and every listed one: a chapter that exists nowhere.
        DamagedCase{"HighestPositionBeyondInt64", kChapters, chapters(json::array(), 9223372036854775808ULL)},
        DamagedCase{"HighestPositionAboveAnyChapter", kChapters, chapters(json::array({chapter(chapter101(1), 1)}), 9)},
        DamagedCase{"ChapterIdMinusOne", kChapters, chapters(json::array({chapter("-1", 1)}), 4)},
        // Chapter ids are the server's 63-bit numbers: no sign, no leading zero.
        DamagedCase{"ChapterIdBeyond63Bits", kChapters, chapters(json::array({chapter("9223372036854775808", 1)}), 4)},
        DamagedCase{"ChapterIdWithALeadingZero", kChapters, chapters(json::array({chapter("0101", 1)}), 4)},
        DamagedCase{"ChapterIdWithASign", kChapters, chapters(json::array({chapter("+101", 1)}), 4)},
        // Only the id is wrong here: with a sound one, the list would rename chapter 1.
        DamagedCase{"OneChapterIdWithLetters", kChapters,
                    chapters({chapter(chapter101(1), 1), chapter("c2", 2)}, 4)},
        DamagedCase{"OneChapterIdOfLettersAndAnUnderscore", kChapters,
                    chapters({chapter(chapter101(1), 1), chapter("abc_1", 2)}, 4)},
        DamagedCase{"TwoChaptersOfOneId", kChapters, chapters({chapter(chapter101(1), 1), chapter(chapter101(1), 2)}, 4)},
        DamagedCase{"TwoChaptersAtOnePosition", kChapters, chapters({chapter(chapter101(1), 1), chapter(chapter101(9), 1)}, 4)},
        // A position of 0 or below would widen the range the merge clears to the
        // volume's first chapters.
        DamagedCase{"ChapterAtPositionZero", kChapters, chapters({chapter(chapter101(9), 0), chapter(chapter101(2), 2)}, 4)},
        DamagedCase{"ChapterAtPositionMinusOne", kChapters, chapters({chapter(chapter101(9), -1), chapter(chapter101(3), 3)}, 4)},
        DamagedCase{"ChapterWithNullId", kChapters, chapters({chapter(nullptr, 1), chapter(chapter101(2), 2)}, 4)},
        DamagedCase{"ChapterWithEmptyId", kChapters, chapters(json::array({chapter("", 1)}), 4)},
        DamagedCase{"ChapterWithTextIndex", kChapters, chapters(json::array({chapter(chapter101(1), "abc")}), 4)},
        // Positions are whole numbers as the server writes them: no sign, no blanks.
        DamagedCase{"ChapterAtASignedPosition", kChapters, chapters(json::array({chapter(chapter101(9), "+2")}), 4)},
        DamagedCase{"ChapterAtAPositionWithBlanks", kChapters, chapters(json::array({chapter(chapter101(9), " 2 ")}), 4)},
        DamagedCase{"HighestPositionWithASign", kChapters, chapters(json::array({chapter(chapter101(1), 1)}), "+4")},
        DamagedCase{"VolumeAtASignedIndex", kVolumes, {{"division_list", {volume(volume101(1), 1), volume(volume101(2), "+2")}}}},
        DamagedCase{"VolumeAtANegativeIndex", kVolumes, {{"division_list", {volume(volume101(1), 1), volume(volume101(2), -2)}}}},
        DamagedCase{"ChapterWithoutIndex", kChapters, chapters(json::array({json{{"chapter_id", chapter101(3)}}}), 4)},
        DamagedCase{"ChapterThatIsNoObject", kChapters, chapters(json::array({chapter101(1)}), 4)},
        // Numbers that disagree, and a book without a volume.
        DamagedCase{"HighestBelowItsOwnList", kChapters, chapters(json::array({chapter(chapter101(1), 1)}), 0)},
        DamagedCase{"EmptyVolumeList", kVolumes, {{"division_list", json::array()}}},
        DamagedCase{"TheOneVolumeUnderATextIdBeyondInt64", kVolumes, {{"division_list", {volume("9223372036854775808", 1)}}}}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

} // namespace
