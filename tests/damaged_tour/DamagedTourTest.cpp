// The demo tour with one path's answer damaged at a time. The clean run is recorded
// once (clean_tour.json: the paths it asks, the chapters it makes readable and buys,
// the balance it leaves); each row of the table below runs the tour with one damage
// and checks what the run left against it. The whole walk (every path the clean run
// asks, in every mode) runs one row per process through `./run damage`.
#include "tests/damaged_tour/DamagedTour.h"

#include "core/QMEnvelope.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "platform/foundation/Clock.h"
#include "server/LargeIds.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>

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
    EXPECT_EQ(recording.at("credited"), recorded.at("credited"));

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
        {"chapter/buy", "", M::TwoTo63},
        {"chapter/buy", "", M::WrongTypes},
        // The catalogue.
        {"book/get_division_list", "", M::EmptyLists, true},
        {"book/get_division_list", "division_id", M::TwoTo63, true},
        {"chapter/get_updated_chapter_by_division_id", "", M::EmptyLists, true},
        // Zero everywhere: every chapter id "0", no chapter the server has; spared its
        // first answer, the later ones are sound "volume emptied" answers, which the
        // volumes take.
        {"chapter/get_updated_chapter_by_division_id", "", M::Zero, true},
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
        // A damaged token handed out to a bound reader by an answer about him: the profile,
        // and the purchase, after which the reader's chapters (which any visitor gets) come
        // before the reading place and the shelf (which the server checks the login for):
        // the bought chapter's text is asked the moment the purchase is answered. "-1" is
        // a text of a token's kind, an answer a sound server's form allows, so the check
        // that the bought chapter opens holds for sound-looking answers too.
        {"reader/get_my_info", "login_token", M::MinusOne, false, true},
        {"chapter/buy", "login_token", M::MinusOne, false, true},
        {"chapter/buy", "login_token", M::FlagWord, false, true},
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

// The sound-answer table: answers a sound server sends that delete or move things, on
// the tour's road. Each is the server's truth, and the tour checks that it happened; a
// guard that refuses such an answer fails its row.
struct SoundRow {
    SoundRewrite rewrite;
    // What the run must show; empty when it does.
    std::function<std::string(const TourOutcome&)> happened;
    // Walked only by the whole damage walk (`./run damage`), not by the table.
    bool walkOnly = false;
};

std::string field(const server::DemoService::Fields& fields, const char* name)
{
    auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

// The stored rows of chapters: a chapter id and its access.
std::vector<std::map<std::string, std::string>> chapterRows(const TourOutcome& outcome)
{
    std::vector<std::map<std::string, std::string>> found;
    for (const auto& [table, rows] : outcome.stored)
        for (const auto& row : rows)
            if (row.count("chapter_id") && row.count("auth_access")) found.push_back(row);
    return found;
}

size_t answersOf(const TourOutcome& outcome, std::string_view path)
{
    for (const auto& asked : outcome.paths)
        if (asked.path == path) return asked.answers;
    return 0;
}

// `code` in the first answer to a page's bullet-comment counts (asked through the client
// that reacts to codes) after each of the first two inputs that ask them: two expiries
// with a tap between.
SoundRewrite twoCodes(const std::string& name, const std::string& code)
{
    auto inputs = std::make_shared<std::set<std::string>>();
    return {name, [inputs, code](const AnswerTurn& turn, server::Envelope& answer) {
                if (turn.path != "chapter/get_tsukkomi_num" || inputs->size() >= 2 || turn.lastInput == "the launch" ||
                    !inputs->insert(turn.lastInput).second)
                    return false;
                answer.code = code;
                return true;
            }};
}

// Every `division_id` of a book whose volumes moved renamed to its new volume; whether
// any was.
bool renameVolumes(nlohmann::json& data, const server::DemoLibrary& library,
                   const std::map<std::string, std::string>& newVolume)
{
    bool renamed = false;
    if (data.is_array())
        for (auto& item : data) renamed = renameVolumes(item, library, newVolume) || renamed;
    if (!data.is_object()) return renamed;
    for (auto& [name, value] : data.items()) {
        if (name != "division_id" || !value.is_string()) {
            renamed = renameVolumes(value, library, newVolume) || renamed;
            continue;
        }
        for (const auto& book : library.books())
            for (const auto& division : book.divisions)
                if (division.divisionId == value.get<std::string>() && newVolume.count(book.bookId)) {
                    value = newVolume.at(book.bookId);
                    renamed = true;
                }
    }
    return renamed;
}

// The reader stays logged in, in memory and stored.
std::string stillLoggedIn(const TourOutcome& outcome)
{
    if (outcome.reader != ReaderState::Known || outcome.storedReader != ReaderState::Known)
        return "the reader is no longer logged in";
    return "";
}

// A new start to the shelf tab, then the personal centre, whose profile answer may hand
// out a new token, and back on the shelf.
constexpr const char* kTrialStartSteps = R"(# The first start.
swipe left
wait 1
swipe left
wait 1
swipe left
wait 1
tap 男生
wait 1
expect 书架

# The personal centre (its guide tapped away) and back.
tap 我的
wait 2
tap-at 187 500
wait 1
tap 书架
wait 2
expect 书架
)";

// After that start, a book's page and its catalogue, and the shelf's books downloaded.
// The reads of what the reader holds come first after the profile, with nothing of his
// own between.
const std::string kTrialRoadSteps = std::string(kTrialStartSteps) + R"(
# A book's page from its shelf row, and its catalogue.
swipe left
wait 1
tap 书籍详情
wait 2
expect 目录
tap-name book_detail_catalogue
wait 3
expect 第1卷
tap-name back
wait 1
tap-name back
wait 1

# The shelf's books downloaded.
tap-name shelf_download_manager
wait 1
expect 下载管理
tap-name download_button
wait 5
tap-name back
wait 1
expect 书架
)";

// Every member `key` of `data`, at any depth, set to `value`; whether one was.
bool setEvery(json& data, const std::string& key, const json& value)
{
    bool set = false;
    if (data.is_array())
        for (auto& item : data) set = setEvery(item, key, value) || set;
    if (!data.is_object()) return set;
    for (auto& [name, member] : data.items()) {
        if (name == key) {
            member = value;
            set = true;
        } else {
            set = setEvery(member, key, value) || set;
        }
    }
    return set;
}

// The first member `key` of `data` as text, at any depth; empty when none.
std::string firstText(const json& data, const std::string& key)
{
    if (data.is_array())
        for (const auto& item : data)
            if (auto found = firstText(item, key); !found.empty()) return found;
    if (!data.is_object()) return {};
    for (const auto& [name, member] : data.items()) {
        if (name == key && member.is_string()) return member.get<std::string>();
        if (auto found = firstText(member, key); !found.empty()) return found;
    }
    return {};
}

// How the read that settles a token's trial fails: its connection closed, or answered
// with a server error, the first time or every time.
struct TrialFailure {
    const char* name; // "closed", "code300000", "code500000"
    const char* code; // null: the connection closed
};
constexpr TrialFailure kTrialFailures[] = {{"closed", nullptr}, {"code300000", "300000"}, {"code500000", "500000"}};

// What a row saw of a token on trial: the token handed out, and the reads of the trial
// (the reader's own read that settles it) that carried it, by the input they followed.
struct TrialSeen {
    std::mutex mutex;
    std::string token;
    std::map<size_t, size_t> trialReadsByInput;
    size_t trialReads = 0;
    size_t failed = 0;
};

// A row whose answer to `handOut` hands out a token on trial: "undefined" (a damaged one
// the server refuses) or, with `sound`, the server's own new token (its profile answers
// hand out a long signed one, the old one retired). The read that settles the trial
// fails by `failure`, once or each time.
SoundRewrite trialRewrite(const std::string& name, const char* handOut, bool sound, const TrialFailure& failure,
                          bool everyTime, const std::shared_ptr<TrialSeen>& seen)
{
    const std::string path = handOut;
    const std::string code = failure.code ? failure.code : "";
    SoundRewrite row{name, [seen, path, sound, code, everyTime](const AnswerTurn& turn, server::Envelope& answer) {
                         const std::lock_guard lock(seen->mutex);
                         if (turn.path == path && answer.code == kResultCodeSuccess && seen->token.empty()) {
                             if (!sound && !setEvery(answer.data, "login_token", "undefined")) return false;
                             seen->token = sound ? firstText(answer.data, "login_token") : "undefined";
                             return true;
                         }
                         if (turn.path != QMServerPaths::tokenTrialRead() || seen->token.empty() ||
                             field(turn.fields, "login_token") != seen->token)
                             return false;
                         ++seen->trialReads;
                         ++seen->trialReadsByInput[turn.inputs];
                         if (code.empty() || (!everyTime && seen->failed > 0)) return false;
                         ++seen->failed;
                         answer = server::Envelope::failure(code, "服务器繁忙，请稍后再试");
                         return true;
                     }};
    if (sound) row.rotationForm = server::TokenForm::Long;
    if (!failure.code) {
        row.losesAfter = path;
        row.lostAnswers = {QMServerPaths::tokenTrialRead()};
        row.lostTimes = everyTime ? 50 : 1; // more than the road has inputs
    }
    return row;
}

// What every trial row must show: the trial came and its read failed as the row says,
// it was asked at most once after each input (a failed one is not asked again in a
// loop; once more where the server refused the held token between, `heldRetired`), and,
// unless `mayStop`, the road went on.
std::string trialEnded(const TourOutcome& outcome, TrialSeen& seen, bool closed, bool heldRetired = false,
                       bool mayStop = false)
{
    const std::lock_guard lock(seen.mutex);
    if (seen.token.empty()) return "no token was handed out";
    if (seen.trialReads == 0) return "the token's trial was never asked";
    if (closed ? !outcome.answerLost : seen.failed == 0) return "the trial's read never failed";
    for (const auto& [input, reads] : seen.trialReadsByInput)
        if (reads > (heldRetired ? 2u : 1u))
            return "the trial's read was asked " + std::to_string(reads) + " times after one input (" +
                   std::to_string(seen.trialReads) + " in all)";
    if (!mayStop && !outcome.failedStep.empty()) return "the tour stopped at " + outcome.failedStep;
    return "";
}

// The tip of a "200100" a row answers.
constexpr const char* kExpiryTip = "登录已过期";

// What a page whose read failed on the network shows.
constexpr const char* kPageLoadFailure = "网络原因，本次加载失败";

// After that start, a book's page from its shelf row.
const std::string kHeldRefusedSteps = std::string(kTrialStartSteps) + R"(
# A book's page from its shelf row.
swipe left
wait 1
tap 书籍详情
wait 3
)";

// After that start, the first book of the shelf opened in the reader.
const std::string kHeldRefusedElsewhereSteps = std::string(kTrialStartSteps) + R"(
tap 唐诗三百首
wait 3
tap-name Guide_Read
wait 1
expect 第1章 感遇・其一
)";

// A screen of the reader's own opened first once the network is back: its steps from
// the failed book page, the input that opens it and the read it must send.
struct BackScreen {
    const char* name;
    const char* steps;
    const char* input;
    const char* read;
};
constexpr BackScreen kBackScreens[] = {
    {"retry", "tap 点击重新加载\nwait 3\nexpect 目录\n", "tap 点击重新加载", QMServerPaths::kBookInfo},
    {"bookPage", "tap-name back\nwait 1\nswipe left\nwait 1\ntap 书籍详情\nwait 3\nexpect 目录\n", "tap 书籍详情",
     QMServerPaths::kBookInfo},
    {"reader", "tap-name back\nwait 1\ntap 唐诗三百首\nwait 3\ntap-name Guide_Read\nwait 1\nexpect 第1章 感遇・其一\n",
     "tap 唐诗三百首", QMServerPaths::kChapterInfo},
    {"download", "tap-name back\nwait 1\ntap-name shelf_download_manager\nwait 1\ntap-name download_button\nwait 5\n",
     "tap-name download_button", QMServerPaths::kChapterInfo},
    {"shelfPull", "tap-name back\nwait 301\ndrag 187 400 187 660\nwait 3\n", "drag 187 400 187 660",
     QMServerPaths::kShelfBookList},
};

// What a row saw of the held token a sound server retired on handing out a new one:
// the answers, after the hand-out, to the requests that carried either, by the input
// they followed.
struct HeldSeen {
    struct Turn {
        std::string path;
        bool held; // carried the retired token; else the new one
        bool success;
        size_t inputs;
        std::string input;
    };
    std::mutex mutex;
    std::string retired;
    // The input after which the server first refused the retired token (0: never).
    size_t refusedAt = 0;
    std::vector<Turn> turns;

    // The answers seen, one a line, for a failure's message.
    std::string describe()
    {
        const std::lock_guard lock(mutex);
        std::string all;
        for (const Turn& turn : turns)
            all += "\n  " + std::to_string(turn.inputs) + " " + turn.input + ": " + turn.path +
                   (turn.held ? " held " : " new ") + (turn.success ? "answered" : "refused");
        return all;
    }
    // A read of the reader's own that carried the refused token after a later input.
    std::string refusedCarried()
    {
        const std::lock_guard lock(mutex);
        if (refusedAt == 0) return "the server never refused the held token";
        for (const Turn& turn : turns)
            if (turn.held && turn.inputs > refusedAt && QMServerPaths::answeredToEachReaderHisOwn(turn.path))
                return turn.path + " went with the refused token after \"" + turn.input + "\"";
        return "";
    }
    // Whether `read` was answered with the new token after `input`, later than the refusal.
    bool answeredAfterRefusal(const std::string& read, const std::string& input)
    {
        const std::lock_guard lock(mutex);
        return std::any_of(turns.begin(), turns.end(), [&](const Turn& turn) {
            return !turn.held && turn.success && turn.path == read && turn.input == input && turn.inputs > refusedAt;
        });
    }
    // Every read of the reader's own answered with the refused token after the refusal
    // (as to a visitor) sent once more with the new token.
    std::string visitorAnswersAsked()
    {
        const std::lock_guard lock(mutex);
        std::map<std::string, int> open;
        bool refused = false;
        for (const Turn& turn : turns) {
            if (!QMServerPaths::answeredToEachReaderHisOwn(turn.path)) continue;
            if (turn.held && !turn.success) refused = true;
            else if (turn.held && refused) ++open[turn.path];
            else if (!turn.held && turn.success && open[turn.path] > 0) --open[turn.path];
        }
        for (const auto& [path, left] : open)
            if (left > 0) return path + " answered as to a visitor after the refusal, and taken so";
        return "";
    }
};

// Watches, beside `inner`, the answers to requests that carried the token the profile
// answer retired or the one it handed out. With `refuseAfter` (an input) the server
// refuses the retired token on the first request that carries it after that input and
// answers the others as its routes do (the reads any visitor gets, as to a visitor).
std::function<bool(const AnswerTurn&, server::Envelope&)>
watchHeld(std::function<bool(const AnswerTurn&, server::Envelope&)> inner, const std::shared_ptr<TrialSeen>& seen,
          const std::shared_ptr<HeldSeen>& back, const std::string& refuseAfter = {})
{
    const bool refuseFirst = !refuseAfter.empty();
    return [inner = std::move(inner), seen, back, refuseFirst, refuseAfter](const AnswerTurn& turn, server::Envelope& answer) {
        const auto handedOut = [&] {
            const std::lock_guard lock(seen->mutex);
            return seen->token;
        };
        const bool before = handedOut().empty();
        const std::string carried = field(turn.fields, "login_token");
        if (before && turn.path == QMServerPaths::kMyInfo) {
            const std::lock_guard lock(back->mutex);
            back->retired = carried;
        }
        bool changed = inner(turn, answer);
        const std::string token = handedOut();
        if (before || token.empty()) return changed;
        const std::lock_guard lock(back->mutex);
        const bool held = !back->retired.empty() && carried == back->retired;
        if (!held && carried != token) return changed;
        if (held && refuseFirst && back->refusedAt == 0 && turn.lastInput == refuseAfter) {
            answer = server::Envelope::failure("200100", kExpiryTip);
            changed = true;
        }
        if (held && answer.code == "200100" && back->refusedAt == 0) back->refusedAt = turn.inputs;
        back->turns.push_back({std::string(turn.path), held, answer.code == kResultCodeSuccess, turn.inputs,
                               turn.lastInput});
        return changed;
    };
}

// Built anew for each run: a row's rewrite keeps what it saw of the run.
std::vector<SoundRow> soundRows()
{
    using json = nlohmann::json;
    std::vector<SoundRow> all;
    // A volume the server empties: its later lists are empty, with highest position 0.
    {
        auto seen = std::make_shared<std::set<std::string>>();
        all.push_back(
            {{"volumeEmptied",
              [seen](const AnswerTurn& turn, server::Envelope& answer) {
                  if (turn.path != "chapter/get_updated_chapter_by_division_id") return false;
                  const std::string division = field(turn.fields, "division_id");
                  const bool first = std::any_of(
                      turn.library.books().begin(), turn.library.books().end(), [&](const auto& book) {
                          return !book.divisions.empty() && book.divisions.front().divisionId == division;
                      });
                  if (first || seen->insert(division).second || answer.code != "100000") return false;
                  const json& highest = answer.data.value("max_chapter_index", json("0"));
                  answer.data["chapter_list"] = json::array();
                  answer.data["max_chapter_index"] = highest.is_string() ? json("0") : json(0);
                  return true;
              }},
             [](const TourOutcome& outcome) -> std::string {
                 if (outcome.droppedBySound.empty()) return "no volume was emptied by a sound answer";
                 for (const auto& row : chapterRows(outcome))
                     if (outcome.droppedBySound.count(row.at("chapter_id")))
                         return "the emptied volume still holds " + row.at("chapter_id");
                 return stillLoggedIn(outcome);
             }});
    }
    // A book whose chapters move into a new volume, with a new chapter: its second
    // volume list names one new volume, whose list holds every chapter and one more.
    {
        struct Moved {
            std::map<std::string, std::map<int64_t, json>> chapters; // by book, by position
            std::map<std::string, std::string> newVolume;          // book to its new volume
            std::string newChapter;
        };
        auto moved = std::make_shared<Moved>();
        all.push_back(
            {{"chaptersMoveToANewVolume",
              [moved](const AnswerTurn& turn, server::Envelope& answer) {
                  if (turn.path == "book/get_division_list") {
                      const json& list = answer.data.value("division_list", json::array());
                      const std::string book = field(turn.fields, "book_id");
                      if (turn.answered == 0 || list.empty() || moved->newVolume.count(book)) return false;
                      json volume = list.back();
                      const std::string id = std::to_string(std::stoll(volume["division_id"].get<std::string>()) + 900);
                      volume["division_id"] = id;
                      volume["division_index"] = volume["division_index"].is_string() ? json("1") : json(1);
                      moved->newVolume[book] = id;
                      answer.data["division_list"] = json::array({volume});
                      return true;
                  }
                  if (turn.path != "chapter/get_updated_chapter_by_division_id") {
                      // Once moved, every answer names the new volume for the book's
                      // chapters, as the server's own record of them would.
                      return !moved->newVolume.empty() && answer.code == "100000" &&
                             renameVolumes(answer.data, turn.library, moved->newVolume);
                  }
                  const std::string division = field(turn.fields, "division_id");
                  for (const auto& [book, volume] : moved->newVolume) {
                      if (volume != division) continue;
                      auto& chapters = moved->chapters[book];
                      if (chapters.empty()) return false;
                      json list = json::array();
                      for (const auto& [position, chapter] : chapters) list.push_back(chapter);
                      json added = chapters.rbegin()->second;
                      const int64_t position = chapters.rbegin()->first + 1;
                      moved->newChapter =
                          std::to_string(std::stoll(added["chapter_id"].get<std::string>()) + 1);
                      added["chapter_id"] = moved->newChapter;
                      added["chapter_index"] = added["chapter_index"].is_string() ? json(std::to_string(position))
                                                                                  : json(position);
                      added["chapter_title"] = "第" + std::to_string(position) + "章 新章";
                      list.push_back(added);
                      for (auto& chapter : list) chapter["division_id"] = volume;
                      answer = server::Envelope::success({{"chapter_list", list},
                                                          {"max_chapter_index", std::to_string(position)},
                                                          {"max_update_time", added.value("uptime", json(""))}});
                      return true;
                  }
                  std::string book;
                  for (const auto& known : turn.library.books())
                      for (const auto& volume : known.divisions)
                          if (volume.divisionId == division) book = known.bookId;
                  if (answer.code == "100000")
                      for (const auto& chapter : answer.data.value("chapter_list", json::array()))
                          moved->chapters[book]
                                         [chapter["chapter_index"].is_string()
                                               ? std::stoll(chapter["chapter_index"].get<std::string>())
                                               : chapter["chapter_index"].get<int64_t>()] = chapter;
                  return false;
              }},
             [moved](const TourOutcome& outcome) -> std::string {
                 if (moved->newChapter.empty()) return "the new volume's chapters were never asked for";
                 // The catalogue's table is the one the new chapter arrived in; the
                 // chapters' own answers still name the volumes the server keeps.
                 bool arrived = false;
                 for (const auto& [table, rows] : outcome.stored) {
                     const bool catalogue = std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
                         return row.count("chapter_id") && row.at("chapter_id") == moved->newChapter;
                     });
                     if (!catalogue) continue;
                     arrived = true;
                     for (const auto& row : rows) {
                         const auto volume = moved->newVolume.find(row.count("book_id") ? row.at("book_id") : "");
                         if (volume != moved->newVolume.end() && row.count("division_id") &&
                             row.at("division_id") != volume->second)
                             return table + ": chapter " + row.at("chapter_id") + " is still in volume " +
                                    row.at("division_id");
                     }
                 }
                 if (!arrived) return "the new chapter " + moved->newChapter + " never arrived";
                 return stillLoggedIn(outcome);
             }});
    }
    // A shelf emptied on another device: the shelf pulled once its list may be
    // asked again answers no book, and the shelf shows none.
    all.push_back({{"shelfEmptiedElsewhere",
                    [](const AnswerTurn& turn, server::Envelope& answer) {
                        if (turn.path != "bookshelf/get_shelf_book_list" || turn.answered == 0) return false;
                        answer.data["book_list"] = json::array();
                        return true;
                    },
                    "wait 301\ndrag 187 400 187 660\nwait 3\nexpect-not 唐诗三百首\n"},
                   [](const TourOutcome& outcome) -> std::string {
                       if (answersOf(outcome, "bookshelf/get_shelf_book_list") < 2)
                           return "the shelf was never asked again";
                       // The shelf's books live in its list, not in a table: the
                       // screen shows whether the book left.
                       if (!outcome.failedStep.empty()) return outcome.failedStep;
                       return stillLoggedIn(outcome);
                   }});
    // The server's tokens in each form it may issue, a new one handed out with every
    // profile answer: the tour's first start takes the token, each later request goes
    // out with the newest, and the reader stays logged in.
    for (server::TokenForm form : server::kTokenForms) {
        SoundRewrite rotation{"tokens_" + std::string(server::tokenFormName(form)),
                              [](const AnswerTurn& turn, server::Envelope&) { return turn.path == "reader/get_my_info"; }};
        rotation.tokenForm = form;
        rotation.rotateTokens = true;
        all.push_back({rotation, [](const TourOutcome& outcome) -> std::string {
                           if (!outcome.failedStep.empty()) return "the tour stopped at " + outcome.failedStep;
                           if (answersOf(outcome, "signup/auto_reg") + answersOf(outcome, "signup/auto_login") == 0)
                               return "no login answered";
                           return stillLoggedIn(outcome);
                       }});
    }
    // A server that changes its tokens' form as it rotates them, the old one retired the
    // moment the profile answer hands out the new: each new token is taken, requests
    // already on their way with the old one go once more with the new, and no login is
    // spent on it.
    using Form = server::TokenForm;
    for (const auto& [from, to] : {std::pair{Form::Short, Form::Dotted}, {Form::Hex, Form::Long},
                                   {Form::Digits, Form::Uuid}, {Form::Long, Form::Short}}) {
        SoundRewrite rotation{"tokens_" + std::string(server::tokenFormName(from)) + "_to_" +
                                  std::string(server::tokenFormName(to)),
                              [](const AnswerTurn& turn, server::Envelope&) { return turn.path == "reader/get_my_info"; }};
        rotation.tokenForm = from;
        rotation.rotationForm = to;
        all.push_back({rotation, [](const TourOutcome& outcome) -> std::string {
                           if (!outcome.failedStep.empty()) return "the tour stopped at " + outcome.failedStep;
                           if (answersOf(outcome, "signup/auto_login") != 0) return "a login was spent on a rotation";
                           return stillLoggedIn(outcome);
                       }});
    }
    // A server whose every id is past 2^62 (19 digits, beyond a double's digits): the
    // tour reads, buys and shelves as against the default server, by the ids as issued.
    SoundRewrite large{"largeIds", [](const AnswerTurn& turn, server::Envelope&) {
                           return turn.path == "bookshelf/get_shelf_book_list";
                       }};
    large.largeIds = true;
    all.push_back({large, [](const TourOutcome& outcome) -> std::string {
                       if (!outcome.failedStep.empty()) return "the tour stopped at " + outcome.failedStep;
                       // The server's wallet names its own ids; the app holds them as issued.
                       if (outcome.bought.empty()) return "nothing was bought";
                       for (const auto& chapter : outcome.bought)
                           if (!outcome.readable.count("book_chapter:" +
                                                       server::LargeIds::issued(std::stoll(chapter))))
                               return "chapter " + chapter + " bought and not readable by its issued id";
                       for (const auto& chapter : outcome.readable)
                           if (chapter.size() != std::string("book_chapter:").size() + 19)
                               return "a readable chapter not by its issued id: " + chapter;
                       if (!outcome.badIds.empty()) return "a stored id of no kind: " + outcome.badIds.front();
                       return stillLoggedIn(outcome);
                   }});
    // A reader who logs in to his own account by hand (the demo account, by its phone)
    // and whose token then expires: he has just logged in on another device, so the
    // server retired the token at once and his reads of his own (the profile, through the
    // signal client, and the shelves, through the client that reacts to codes) are
    // answered "200100"; or his first reads are lost and a later one, the shelves' asked
    // again from the shelf tab, expires. He is told to log in again and stays in his
    // account: no silent login puts him in the device's.
    for (const bool firstReadsLost : {false, true}) {
        auto token = std::make_shared<std::string>();
        SoundRewrite row{firstReadsLost ? "loginByHandFirstReadsLost" : "loginByHandFirstReadExpired",
                         [token, firstReadsLost](const AnswerTurn& turn, server::Envelope& answer) {
                             if (turn.path == QMServerPaths::kLogin && answer.code == kResultCodeSuccess) {
                                 const json& issued = answer.data.value("login_token", json());
                                 *token = issued.is_string() ? issued.get<std::string>() : issued.dump();
                             }
                             if ((turn.path != QMServerPaths::kShelfList && turn.path != QMServerPaths::kMyInfo) ||
                                 token->empty() || field(turn.fields, "login_token") != *token ||
                                 (firstReadsLost && turn.lastInput != "tap 书架"))
                                 return false;
                             answer = server::Envelope::failure("200100", "登录已过期");
                             return true;
                         },
                         std::string(kLoginByHandSteps) + "wait 3\n" + (firstReadsLost ? "tap 书架\nwait 3\n" : "")};
        if (firstReadsLost) {
            row.losesAfter = QMServerPaths::kLogin;
            row.lostAnswers = {QMServerPaths::kShelfList, QMServerPaths::kMyInfo};
        }
        row.changesAccount = true;
        all.push_back({row, [firstReadsLost](const TourOutcome& outcome) -> std::string {
                           if (!outcome.failedStep.empty()) return "the tour stopped at " + outcome.failedStep;
                           if (answersOf(outcome, QMServerPaths::kLogin) == 0) return "no login by hand answered";
                           if (firstReadsLost && !outcome.answerLost) return "no first read was lost";
                           if (answersOf(outcome, QMServerPaths::kAutoLogin) != 0)
                               return "a silent login put the reader in the device's account";
                           if (std::count(outcome.toasts.begin(), outcome.toasts.end(), "请个人中心重新登陆") == 0)
                               return "the reader was not told to log in again";
                           const auto readers = outcome.stored.find("userbase_table");
                           if (readers == outcome.stored.end() || readers->second.size() != 1 ||
                               readers->second.front().count("phone_num") == 0 ||
                               readers->second.front().at("phone_num") != "13800138000")
                               return "the stored reader is not the one who logged in";
                           return stillLoggedIn(outcome);
                       }});
    }
    // A token handed out anew is on trial, and the reader's own read that settles it
    // (his shelf list) is lost or refused with a server error, once or each time: the
    // reads that waited for it (a book's page, its catalogue, a download's chapters) each
    // go, the road goes on, and the trial's read is not asked again by itself. The
    // server's own new token (long and signed, the old one retired) and a damaged one.
    for (const bool sound : {false, true})
        for (const auto& failure : kTrialFailures)
            for (const bool everyTime : {false, true}) {
                const std::string name = std::string("tokenTrial_") + (sound ? "long_" : "undefined_") +
                                         failure.name + (everyTime ? "_every" : "_once");
                auto seen = std::make_shared<TrialSeen>();
                SoundRewrite row = trialRewrite(name, QMServerPaths::kMyInfo, sound, failure, everyTime, seen);
                row.steps = kTrialRoadSteps;
                const bool closed = !failure.code;
                // The server's own new token retires the old one: a held read refused, the
                // trial is asked once more; failing each time too, there is no token the
                // server takes to carry, and the book's page tells the network failure.
                const bool unreachable = sound && everyTime;
                if (unreachable) row.watched = {kPageLoadFailure};
                all.push_back({row,
                               [seen, closed, sound, unreachable](const TourOutcome& outcome) -> std::string {
                                   if (auto ended = trialEnded(outcome, *seen, closed, sound, unreachable);
                                       !ended.empty())
                                       return ended;
                                   if (unreachable) {
                                       const auto told = outcome.shown.find(kPageLoadFailure);
                                       if (told == outcome.shown.end() || told->second == 0)
                                           return std::string("the book's page never told ") + kPageLoadFailure;
                                       return stillLoggedIn(outcome);
                                   }
                                   for (const char* read : {QMServerPaths::kBookInfo,
                                                            "chapter/get_updated_chapter_by_division_id"})
                                       if (answersOf(outcome, read) == 0) return std::string(read) + " never went";
                                   if (outcome.readable.empty()) return "the download stored no chapter";
                                   return stillLoggedIn(outcome);
                               },
                               !(sound == false && closed && !everyTime)});
            }
    // The server's own new token (the old one retired at once) whose trial's read is lost
    // while the network is down: the book's page goes with the held token, which the
    // server refuses, the trial asked once more is lost too, and the page tells the
    // network failure. Then the network is back, and the reader opens one screen of his
    // own first: it goes out, with the new token, and is answered; no read of his own
    // carries the refused token again.
    for (const BackScreen& screen : kBackScreens) {
        auto seen = std::make_shared<TrialSeen>();
        auto back = std::make_shared<HeldSeen>();
        SoundRewrite row = trialRewrite(std::string("tokenTrial_long_heldRefusedOffline_back_") + screen.name,
                                        QMServerPaths::kMyInfo, true, kTrialFailures[0], false, seen);
        row.lostTimes = 2; // the trial's read for the page, and once more for the refusal
        row.rewrite = watchHeld(row.rewrite, seen, back);
        row.steps = kHeldRefusedSteps + screen.steps;
        row.watched = {kPageLoadFailure};
        all.push_back({row, [seen, back, screen](const TourOutcome& outcome) -> std::string {
                           if (auto ended = trialEnded(outcome, *seen, true, true); !ended.empty()) return ended;
                           const auto told = outcome.shown.find(kPageLoadFailure);
                           if (told == outcome.shown.end() || told->second == 0)
                               return std::string("the book's page never told ") + kPageLoadFailure;
                           if (auto carried = back->refusedCarried(); !carried.empty()) return carried;
                           if (!back->answeredAfterRefusal(screen.read, screen.input))
                               return std::string("once the network was back, ") + screen.input + " sent no " +
                                      screen.read + " with the new token, or it was not answered:" + back->describe();
                           return stillLoggedIn(outcome);
                       },
                       true});
    }
    // The same server, the trial's read lost once: the reader opens a book, whose reads of
    // his own go with the held token, and the server refuses the first of them to arrive,
    // through whichever client, while it answers the others as a visitor. Those answers
    // are not his: each read goes once more with the new token, and no later read carries
    // the refused one.
    {
        auto seen = std::make_shared<TrialSeen>();
        auto back = std::make_shared<HeldSeen>();
        SoundRewrite row = trialRewrite("tokenTrial_long_heldRefusedElsewhere", QMServerPaths::kMyInfo, true,
                                        kTrialFailures[0], false, seen);
        row.rewrite = watchHeld(row.rewrite, seen, back, "tap 唐诗三百首");
        row.steps = kHeldRefusedElsewhereSteps;
        all.push_back({row, [seen, back](const TourOutcome& outcome) -> std::string {
                           if (auto ended = trialEnded(outcome, *seen, true, true); !ended.empty())
                               return ended + back->describe();
                           if (auto carried = back->refusedCarried(); !carried.empty())
                               return carried + back->describe();
                           if (auto taken = back->visitorAnswersAsked(); !taken.empty())
                               return taken + back->describe();
                           return stillLoggedIn(outcome);
                       },
                       true});
    }
    // A chapter purchase whose answer hands out "undefined", the trial's read lost or
    // refused with a server error: the bought chapter opens (the tour's own steps say no
    // "章节数据出错" over it), is stored readable and is not bought again.
    for (const auto& failure : kTrialFailures)
        for (const bool everyTime : {false, true}) {
            const std::string name =
                std::string("buyTokenTrial_undefined_") + failure.name + (everyTime ? "_every" : "_once");
            auto seen = std::make_shared<TrialSeen>();
            const bool closed = !failure.code;
            all.push_back(
                {trialRewrite(name, QMServerPaths::kChapterBuy, false, failure, everyTime, seen),
                 [seen, closed](const TourOutcome& outcome) -> std::string {
                     if (auto ended = trialEnded(outcome, *seen, closed); !ended.empty()) return ended;
                     if (answersOf(outcome, QMServerPaths::kChapterBuy) != 1)
                         return "the chapter was bought " + std::to_string(answersOf(outcome, QMServerPaths::kChapterBuy)) +
                                " times";
                     if (outcome.bought.empty()) return "nothing was bought";
                     for (const auto& chapter : outcome.bought)
                         if (!outcome.readable.count("book_chapter:" + chapter))
                             return "the bought chapter " + chapter + " is stored locked";
                     for (const auto& toast : outcome.toasts)
                         if (toast.starts_with("章节数据出错")) return "told over the bought chapter: " + toast;
                     return stillLoggedIn(outcome);
                 },
                 !(failure.code && std::string_view(failure.code) == "300000" && everyTime)});
        }
    // A monthly ticket or a reward whose support records, read before the send, meet an
    // expiry: the reader is told the envelope's tip and the spend is not sent.
    for (const auto& [spend, tap] : {std::pair{QMServerPaths::kGiveMonthlyTicket, "tap 投出月票"},
                                     std::pair{QMServerPaths::kReward, "tap 确定打赏"}}) {
        auto expired = std::make_shared<std::atomic<bool>>(false);
        const std::string input = tap;
        const std::string spent = spend;
        all.push_back(
            {{std::string("recordsReadExpired_") + (spent == QMServerPaths::kReward ? "reward" : "monthlyTicket"),
              [expired, input](const AnswerTurn& turn, server::Envelope& answer) {
                  if (turn.path != QMServerPaths::kBookOperateList || turn.lastInput != input || expired->exchange(true))
                      return false;
                  answer = server::Envelope::failure("200100", kExpiryTip);
                  return true;
              }},
             [spent](const TourOutcome& outcome) -> std::string {
                 if (answersOf(outcome, spent) != 0) return spent + " was sent after its records read expired";
                 if (std::count(outcome.toasts.begin(), outcome.toasts.end(), kExpiryTip) == 0 &&
                     outcome.shown.count(kExpiryTip) == 0)
                     return std::string("the reader was not told \"") + kExpiryTip + "\"";
                 return stillLoggedIn(outcome);
             },
             spent == QMServerPaths::kReward});
        all.back().rewrite.watched = {kExpiryTip};
    }
    // A reader row an earlier build stored after a login by QQ or WeChat: no origin kept,
    // the binding's flag set, no phone or e-mail. At his first expiry he is told to log in
    // again and stays in his account: no silent login puts him in the device's.
    for (const std::string oauth : {"qq", "weixin"}) {
        auto account = std::make_shared<std::string>();
        auto token = std::make_shared<std::string>();
        SoundRewrite row{"earlierBuild_" + oauth + "ReaderExpired",
                         [token](const AnswerTurn& turn, server::Envelope& answer) {
                             if ((turn.path != QMServerPaths::kShelfList && turn.path != QMServerPaths::kMyInfo) ||
                                 token->empty() || field(turn.fields, "login_token") != *token)
                                 return false;
                             answer = server::Envelope::failure("200100", kExpiryTip);
                             return true;
                         },
                         ""};
        row.steps = "wait 3\nexpect 书架\ntap 我的\nwait 2\ntap 书架\nwait 3\n";
        row.beforeLaunch = [oauth, account, token](server::DemoService& service) -> std::string {
            const auto reader = service.readerStore().registerReader(
                [&](server::DemoReader& made) {
                    made.oauthType = oauth;
                    made.oauthOpenId = "openid-of-an-earlier-login";
                },
                {}, static_cast<int64_t>(ns::now()));
            if (!reader) return "the reader was not registered";
            *account = reader->account;
            *token = reader->loginToken;
            QMUserBase stored;
            stored.account = reader->account;
            stored.login_token = reader->loginToken;
            stored.reader_id = reader->readerId;
            stored.user_code = reader->userCode;
            stored.reader_name = reader->readerName;
            stored.is_bind_qq = oauth == "qq" ? "1" : "0";
            stored.is_bind_weixin = oauth == "weixin" ? "1" : "0";
            stored.login_origin = std::nullopt;
            QMDataBase::shareInstance()->creatTable();
            QMUserBaseDAL::updateUserBaseWithModel(stored);
            return "";
        };
        row.changesAccount = true;
        all.push_back({row,
                       [account](const TourOutcome& outcome) -> std::string {
                           if (!outcome.failedStep.empty()) return "the tour stopped at " + outcome.failedStep;
                           if (answersOf(outcome, QMServerPaths::kAutoLogin) != 0 ||
                               answersOf(outcome, QMServerPaths::kAutoRegister) != 0)
                               return "a silent login put the reader in the device's account";
                           if (std::count(outcome.toasts.begin(), outcome.toasts.end(), "请个人中心重新登陆") == 0)
                               return "the reader was not told to log in again";
                           const auto readers = outcome.stored.find("userbase_table");
                           if (readers == outcome.stored.end() || readers->second.size() != 1 ||
                               readers->second.front().count("account") == 0 ||
                               readers->second.front().at("account") != *account)
                               return "the stored reader is not the one who logged in by " + std::string("his binding");
                           return stillLoggedIn(outcome);
                       },
                       oauth == "weixin"});
    }
    // Two expiries of the token, a tap between: a silent login each time.
    all.push_back({twoCodes("twoExpiries", "200100"), [](const TourOutcome& outcome) -> std::string {
                       if (outcome.damagedAnswers < 2) return "no bullet-comment count was asked after two inputs";
                       if (answersOf(outcome, "signup/auto_login") < 2) return "fewer than two silent logins";
                       return stillLoggedIn(outcome);
                   }});
    return all;
}

// The sound rows the table walks, by their index among all.
std::vector<size_t> tableSoundRows()
{
    std::vector<size_t> table;
    const std::vector<SoundRow> rows = soundRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].walkOnly) table.push_back(i);
    return table;
}

// A sound row run by `run`: what its answers say happened, and nothing else went.
void checkSoundRow(const SoundRow& row, const std::function<TourOutcome(const SoundRewrite&)>& run)
{
    const TourOutcome outcome = run(row.rewrite);
    if (outcome.failedStep.starts_with("no demo library")) GTEST_SKIP() << outcome.failedStep;
    EXPECT_GT(outcome.damagedAnswers, 0u) << row.rewrite.name << ": the tour never asked what the row rewrites";
    std::string asked;
    for (const auto& path : outcome.paths) asked += " " + path.path + "×" + std::to_string(path.answers);
    EXPECT_EQ(row.happened(outcome), "") << row.rewrite.name << " (first failed step: " << outcome.failedStep
                                         << "; asked:" << asked << ")";
    for (const auto& repeat : outcome.repeats) ADD_FAILURE() << row.rewrite.name << ": repeated by itself: " << repeat;
    for (const auto& failure : outcome.rewriteFailures)
        ADD_FAILURE() << row.rewrite.name << ": the rewrite failed: " << failure;
    // A change of account wipes the chapters of the reader before by design.
    if (!row.rewrite.changesAccount) {
        EXPECT_TRUE(outcome.lostChapters.empty()) << row.rewrite.name
                                                  << ": chapters lost that no sound answer dropped: "
                                                  << outcome.lostChapters.size();
    }
}

class SoundAnswerTest : public DamagedTourTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(SoundAnswerTest, TheSoundAnswerDoesWhatItSaysAndKeepsTheRest)
{
    const json clean = readRecording(recordingPath());
    ASSERT_TRUE(clean.is_object()) << "no recording at " << recordingPath();
    const std::vector<SoundRow> rows = soundRows();
    checkSoundRow(rows[GetParam()], [this](const SoundRewrite& rewrite) { return runTour(rewrite); });
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundAnswerTest, ::testing::ValuesIn(tableSoundRows()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return soundRows()[info.param].rewrite.name;
                         });

// The whole walk, one row per process: FOLVANE_DAMAGE_ROW="PATH KEY MODE" (KEY "*" for
// every value, " later" after the mode to spare the path's first answer, " bound" last
// for a reader with a phone bound) runs that row. FOLVANE_DAMAGE_LIST=FILE writes every
// row of the walk there instead: every path of the recording in every mode, on every
// value at once and, with FOLVANE_DAMAGE_KEYS=1, on each key of its answers alone; a path
// the clean run asks more than once also with its first answer spared; and the token that
// an answer the server gives the reader alone hands out, in every mode, to a bound reader.
TEST_F(DamagedTourTest, OneRowOfTheWholeWalk)
{
    const json clean = readRecording(recordingPath());
    ASSERT_TRUE(clean.is_object()) << "no recording at " << recordingPath();
    if (const char* file = environment("FOLVANE_DAMAGE_LIST")) {
        std::ofstream out(file);
        const auto isCode = [](DamageMode mode) {
            return mode == DamageMode::Code200100 || mode == DamageMode::Code310001 || mode == DamageMode::Code330003;
        };
        for (const auto& entry : clean.at("paths")) {
            std::vector<std::string> keys = {""};
            if (environment("FOLVANE_DAMAGE_KEYS"))
                for (const auto& key : entry.at("keys")) keys.push_back(key.get<std::string>());
            const bool askedAgain = entry.at("answers").get<size_t>() > 1;
            for (const bool later : {false, true})
                for (const auto& key : keys)
                    for (DamageMode mode : damageModes()) {
                        if ((isCode(mode) && !key.empty()) || (later && !askedAgain)) continue; // a code is the envelope's
                        out << Damage{entry.at("path").get<std::string>(), key, mode, later}.describe() << "\n";
                    }
            // A token handed out in any form to a bound reader by an answer of his own: the
            // server refuses a damaged one, and nothing may cost his login.
            const std::string path = entry.at("path").get<std::string>();
            const auto& asked = entry.at("keys");
            if (QMServerPaths::answeredOnlyToTheReader(path) &&
                std::find(asked.begin(), asked.end(), "login_token") != asked.end())
                for (DamageMode mode : damageModes())
                    if (!isCode(mode)) out << Damage{path, "login_token", mode, false, true}.describe() << "\n";
        }
        // The sound-answer rows the table leaves to the walk.
        for (const auto& row : soundRows())
            if (row.walkOnly) out << "sound " << row.rewrite.name << "\n";
        return;
    }
    const char* text = environment("FOLVANE_DAMAGE_ROW");
    if (!text) GTEST_SKIP() << "set FOLVANE_DAMAGE_ROW (./run damage walks every row)";
    if (const std::string_view row(text); row.starts_with("sound ")) {
        for (const auto& sound : soundRows())
            if (sound.rewrite.name == row.substr(6)) {
                checkSoundRow(sound, [this](const SoundRewrite& rewrite) { return runTour(rewrite); });
                return;
            }
        FAIL() << "no sound row " << row.substr(6);
    }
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
    for (const char* row : {"reader/get_my_info login_token minusOne bound", "p * zero later bound"})
        EXPECT_EQ(Damage::parse(row)->describe(), row);
    EXPECT_TRUE(Damage::parse("reader/get_my_info login_token minusOne bound")->bound);
}

// The judge of a changed answer: sound only when every value is of its key's kind, each
// id once, the numbers agreeing.
TEST(AnswerKindsTest, AChangedAnswerIsSoundOnlyWhenItsValuesIdsAndNumbersAgree)
{
    const auto chapter = [](const char* id, int index) {
        return json{{"chapter_id", id}, {"chapter_index", index}, {"chapter_title", "第1章"}, {"is_paid", "0"}};
    };
    AnswerKinds kinds;
    kinds.learn({{"chapter_list", json::array({chapter("10010100001", 1), chapter("10010100002", 2)})},
                 {"max_chapter_index", 2},
                 {"max_update_time", "2024-01-01 18:00:00"}});
    const auto answer = [&](json list, json highest) {
        return json{{"chapter_list", std::move(list)}, {"max_chapter_index", std::move(highest)},
                    {"max_update_time", "2024-01-02 18:00:00"}};
    };
    struct Case {
        const char* name;
        json data;
        bool sound;
    };
    const std::vector<Case> cases = {
        {"the volume emptied", answer(json::array(), 0), true},
        {"one chapter more", answer(json::array({chapter("10010100001", 1), chapter("10010100003", 3)}), 3), true},
        {"a chapter id past 2^31", answer(json::array({chapter("9223372036854775807", 1)}), 1), true},
        {"a chapter id 0", answer(json::array({chapter("0", 1)}), 1), false},
        {"a chapter id past 2^63", answer(json::array({chapter("9223372036854775808", 1)}), 1), false},
        {"a leading zero", answer(json::array({chapter("010010100001", 1)}), 1), false},
        {"an id like a path", answer(json::array({chapter("../../x", 1)}), 1), false},
        {"an id twice", answer(json::array({chapter("10010100001", 1), chapter("10010100001", 2)}), 2), false},
        {"the highest below a listed one", answer(json::array({chapter("10010100001", 3)}), 2), false},
        {"the highest as a float", answer(json::array(), 0.0), false},
        {"the highest as a text", answer(json::array(), "0"), false},
        {"a flag as a word", answer(json::array({[&] {
                                       json item = chapter("10010100001", 1);
                                       item["is_paid"] = "no";
                                       return item;
                                   }()}),
                                   1),
         false},
        {"an item null", answer(json::array({nullptr}), 0), false},
        {"an item nested", answer(json::array({json::array({chapter("10010100001", 1)})}), 1), false},
        {"a key left out", json{{"chapter_list", json::array()}, {"max_update_time", "x"}}, false},
        {"a list as an object", answer(json::object(), 0), false},
    };
    for (const auto& c : cases) EXPECT_EQ(kinds.isSound(c.data), c.sound) << c.name;
}

} // namespace
} // namespace test
