// The demo tour with one path's answer damaged at a time. The clean run is recorded
// once (clean_tour.json: the paths it asks, the chapters it makes readable and buys,
// the balance it leaves); each row of the table below runs the tour with one damage
// and checks what the run left against it. The whole walk (every path the clean run
// asks, in every mode) runs one row per process through `./run damage`.
#include "tests/damaged_tour/DamagedTour.h"

#include <cstdlib>
#include <fstream>

using nlohmann::json;

namespace test {

// Rows show in the test's name and messages by their description.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.describe(); }

namespace {

json readRecording(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

const char* environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The clean run passes every step, asks without repeating itself, keeps its ids plain
// and its chapters, and leaves what its recording says. FOLVANE_DAMAGE_RECORD=1 writes
// the recording anew (after a change of the demo library or of the tour's steps).
TEST_F(DamagedTourTest, TheCleanRunPassesEveryStepAndLeavesWhatItsRecordingSays)
{
    const TourOutcome clean = runTour(std::nullopt);
    if (clean.failedStep.starts_with("no demo library")) GTEST_SKIP() << clean.failedStep;
    ASSERT_EQ(clean.failedStep, "");
    EXPECT_TRUE(clean.repeats.empty()) << clean.repeats.front();
    EXPECT_TRUE(clean.badIds.empty()) << clean.badIds.front();
    EXPECT_TRUE(clean.lostChapters.empty()) << *clean.lostChapters.begin();
    EXPECT_EQ(clean.reader, ReaderState::Known);
    EXPECT_EQ(clean.storedReader, ReaderState::Known);
    // The tour reaches the paths the table damages, and buys the chapter it turns to.
    EXPECT_EQ(clean.bought.size(), 1u);
    const json recording = recordingOf(clean);
    if (environment("FOLVANE_DAMAGE_RECORD")) {
        std::ofstream(recordingPath()) << recording.dump(2) << "\n";
        return;
    }
    const json recorded = readRecording(recordingPath());
    ASSERT_TRUE(recorded.is_object()) << "no recording at " << recordingPath();
    EXPECT_EQ(recording.at("readable"), recorded.at("readable"));
    EXPECT_EQ(recording.at("bought"), recorded.at("bought"));
    EXPECT_EQ(recording.at("balance"), recorded.at("balance"));

    std::set<std::string> asked;
    for (const auto& path : clean.paths) asked.insert(path.path);
    for (const auto& entry : recorded.at("paths"))
        EXPECT_TRUE(asked.count(entry.at("path").get<std::string>())) << entry.at("path") << " was not asked";
}

// The table: the paths of the reader, the catalogue, the purchase, the shelf, the
// reader record and the metadata, each in the modes that reached a fault once.
const std::vector<Damage>& subset()
{
    using M = DamageMode;
    static const std::vector<Damage> rows = {
        // The reader: a chapter's access and its own id.
        {"chapter/get_chapter_info", "auth_access", M::MinusOne},
        {"chapter/get_chapter_info", "auth_access", M::TwoTo31},
        {"chapter/get_chapter_info", "auth_access", M::MissingKeys},
        {"chapter/get_chapter_info", "chapter_id", M::NotANumber},
        {"chapter/get_chapter_info", "", M::Code330003},
        {"chapter/get_tsukkomi_num", "tsukkomi_num", M::LongText},
        // The purchase.
        {"chapter/buy", "", M::TwoTo31},
        {"chapter/buy", "", M::WrongTypes},
        // The catalogue.
        {"book/get_division_list", "", M::EmptyLists, true},
        {"book/get_division_list", "division_id", M::TwoTo31, true},
        {"chapter/get_updated_chapter_by_division_id", "", M::EmptyLists, true},
        // Zero everywhere: every chapter id "0", no chapter the server has. (Spared its
        // first answer, the same damage is a sound "volume emptied" answer, which the
        // volume takes.)
        {"chapter/get_updated_chapter_by_division_id", "", M::Zero},
        // The shelf.
        {"bookshelf/get_shelf_list", "", M::MinusOne},
        {"bookshelf/get_shelf_book_list", "book_id", M::Huge},
        {"bookshelf/add_shelf", "", M::Zero},
        // The reader record, from the registration on.
        {"signup/auto_reg", "", M::MinusOne},
        {"reader/get_my_info", "account", M::LongText},
        {"reader/get_my_info", "", M::Nulls},
        {"reader/get_my_info", "reader_id", M::NotANumber},
        // The metadata.
        {"meta/get_meta_data", "", M::Code200100},
        {"meta/get_meta_data", "", M::MinusOne},
    };
    return rows;
}

class DamagedTourRowTest : public DamagedTourTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedTourRowTest, TheTourKeepsTheReaderHisChaptersAndHisMoney)
{
    const Damage& damage = GetParam();
    const json clean = readRecording(recordingPath());
    ASSERT_TRUE(clean.is_object()) << "no recording at " << recordingPath();
    const TourOutcome outcome = runTour(damage);
    if (outcome.failedStep.starts_with("no demo library")) GTEST_SKIP() << outcome.failedStep;
    EXPECT_GT(outcome.damagedAnswers, 0u) << damage.describe() << ": the tour never asked the damaged path";
    checkAgainstClean(outcome, clean, damage);
}

std::string rowName(const ::testing::TestParamInfo<Damage>& info)
{
    std::string name = info.param.describe();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Subset, DamagedTourRowTest, ::testing::ValuesIn(subset()), rowName);

// The whole walk, one row per process: FOLVANE_DAMAGE_ROW="PATH KEY MODE" (KEY "*" for
// every value, " later" after the mode to spare the path's first answer) runs that row.
// FOLVANE_DAMAGE_LIST=FILE writes every row of the walk there instead: every path of
// the recording in every mode, on every value at once and, with FOLVANE_DAMAGE_KEYS=1,
// on each key of its answers alone; a path the clean run asks more than once also with
// its first answer spared.
TEST_F(DamagedTourTest, OneRowOfTheWholeWalk)
{
    const json clean = readRecording(recordingPath());
    ASSERT_TRUE(clean.is_object()) << "no recording at " << recordingPath();
    if (const char* file = environment("FOLVANE_DAMAGE_LIST")) {
        std::ofstream out(file);
        for (const auto& entry : clean.at("paths")) {
            std::vector<std::string> keys = {""};
            if (environment("FOLVANE_DAMAGE_KEYS"))
                for (const auto& key : entry.at("keys")) keys.push_back(key.get<std::string>());
            const bool askedAgain = entry.at("answers").get<size_t>() > 1;
            for (const bool later : {false, true})
                for (const auto& key : keys)
                    for (DamageMode mode : damageModes()) {
                        const bool codes = mode == DamageMode::Code200100 || mode == DamageMode::Code310001 ||
                                           mode == DamageMode::Code330003;
                        if ((codes && !key.empty()) || (later && !askedAgain)) continue; // a code is the envelope's
                        out << Damage{entry.at("path").get<std::string>(), key, mode, later}.describe() << "\n";
                    }
        }
        return;
    }
    const char* text = environment("FOLVANE_DAMAGE_ROW");
    if (!text) GTEST_SKIP() << "set FOLVANE_DAMAGE_ROW (./run damage walks every row)";
    const auto damage = Damage::parse(text);
    ASSERT_TRUE(damage) << "not a row: " << text;
    const TourOutcome outcome = runTour(*damage);
    if (outcome.failedStep.starts_with("no demo library")) GTEST_SKIP() << outcome.failedStep;
    checkAgainstClean(outcome, clean, *damage);
}

// The damage itself, on a small answer: each mode reaches the values it names and
// leaves the rest.
TEST(DamagedAnswersTest, EachModeChangesTheValuesItNamesInsideASoundEnvelope)
{
    const json data = {{"chapter_info", {{"chapter_id", "105"}, {"auth_access", "0"}, {"size", 3}}},
                       {"list", json::array({json{{"chapter_id", "106"}}, "x"})}};
    struct Case {
        Damage damage;
        json expected;
        std::string code = "100000";
    };
    using M = DamageMode;
    const std::vector<Case> cases = {
        {{"p", "chapter_id", M::MinusOne},
         {{"chapter_info", {{"chapter_id", "-1"}, {"auth_access", "0"}, {"size", 3}}},
          {"list", json::array({json{{"chapter_id", "-1"}}, "x"})}}},
        {{"p", "", M::TwoTo31},
         {{"chapter_info", {{"chapter_id", "2147483648"}, {"auth_access", "2147483648"}, {"size", 2147483648LL}}},
          {"list", json::array({json{{"chapter_id", "2147483648"}}, "2147483648"})}}},
        {{"p", "auth_access", M::MissingKeys},
         {{"chapter_info", {{"chapter_id", "105"}, {"size", 3}}}, {"list", json::array({json{{"chapter_id", "106"}}, "x"})}}},
        {{"p", "list", M::WrongTypes}, {{"chapter_info", data["chapter_info"]}, {"list", {{"a", 1}}}}},
        {{"p", "size", M::NotANumber},
         {{"chapter_info", {{"chapter_id", "105"}, {"auth_access", "0"}, {"size", "NaN"}}}, {"list", data["list"]}}},
        {{"p", "", M::EmptyLists}, {{"chapter_info", data["chapter_info"]}, {"list", json::array()}}},
        {{"p", "", M::Code310001, true}, data, "310001"},
        {{"p", "", M::LeadingZero},
         {{"chapter_info", {{"chapter_id", "0105"}, {"auth_access", "00"}, {"size", "03"}}},
          {"list", json::array({json{{"chapter_id", "0106"}}, "x"})}}},
        {{"p", "size", M::FloatForm}, {{"chapter_info", {{"chapter_id", "105"}, {"auth_access", "0"}, {"size", 3.0}}}, {"list", data["list"]}}},
        {{"p", "auth_access", M::FlagWord}, {{"chapter_info", {{"chapter_id", "105"}, {"auth_access", "no"}, {"size", 3}}}, {"list", data["list"]}}},
        {{"p", "list", M::OneItemNested}, {{"chapter_info", data["chapter_info"]}, {"list", json::array({json::array({json{{"chapter_id", "106"}}}), "x"})}}},
        {{"p", "", M::OneItemNull}, {{"chapter_info", data["chapter_info"]}, {"list", json::array({nullptr, "x"})}}},
        {{"p", "chapter_id", M::PathLike},
         {{"chapter_info", {{"chapter_id", "../../x"}, {"auth_access", "0"}, {"size", 3}}},
          {"list", json::array({json{{"chapter_id", "../../x"}}, "x"})}}},
    };
    for (const auto& c : cases) {
        server::Envelope answer = server::Envelope::success(data);
        damageAnswer(answer, c.damage);
        EXPECT_EQ(answer.data, c.expected) << c.damage.describe();
        EXPECT_EQ(answer.code, c.code) << c.damage.describe();
        EXPECT_EQ(Damage::parse(c.damage.describe())->describe(), c.damage.describe());
    }
    server::Envelope answer = server::Envelope::success(data);
    damageAnswer(answer, {"p", "auth_access", M::LongText});
    EXPECT_EQ(answer.data["chapter_info"]["auth_access"].get<std::string>().size(), 100'000u);
    EXPECT_FALSE(Damage::parse("p auth_access sideways"));
}

} // namespace
} // namespace test
