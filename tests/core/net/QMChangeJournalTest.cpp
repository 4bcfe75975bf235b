// The change journal as a store: an earlier version's record moves in once, its login
// tokens left behind; a journal file of any content opens without a crash; a note that
// cannot be written is no change; an earlier run's entries are taken as such; and the
// casts a lost cast's records are judged against are its maker's own, known after its
// page of records was read, so that a reader who casts one kind every day keeps none.
#include "core/net/QMChangeJournal.h"

#include "core/net/QMServerPaths.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FolvaneTest.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using State = QMChangeJournal::State;

const json kForm = {{"book_id", "1"}, {"count", "1"}};
const json kHeld = {{"reader_id", "7"}, {"listed_newest", "2026-12-01 10:00:00"}, {"listed_at_newest", "0"}};

// A monthly ticket's note as an earlier version kept it, with its maker's login.
json earlierNote(double sentAt, const std::string& mark)
{
    json held = kHeld;
    held["cast"] = mark;
    return {{"path", QMServerPaths::kGiveMonthlyTicket}, {"form", kForm.dump()}, {"sent", sentAt},
            {"held", held},   {"account", "reader1"},      {"login_token", "token-of-reader1"}};
}
json earlierCast(double sentAt, const std::string& mark)
{
    return {{"path", QMServerPaths::kGiveMonthlyTicket}, {"book_id", "1"}, {"amount", "1"}, {"mark", mark},
            {"sent", sentAt}, {"listed_newest", "2026-12-01 09:00:00"}, {"listed_at_newest", "0"}};
}

class QMChangeJournalTest : public test::FolvaneTest {
protected:
    // A cast of `maker` sent now and given up on: its outcome not known.
    QMChangeJournal::Id lostCast(const std::string& maker)
    {
        const auto id = QMChangeJournal::note(maker, QMServerPaths::kGiveMonthlyTicket, kForm, kHeld);
        EXPECT_TRUE(id && QMChangeJournal::sent(*id));
        QMChangeJournal::givenUp(id.value_or(0), true);
        return id.value_or(0);
    }
    // A cast of `maker` answered made and told to him.
    QMChangeJournal::Id madeCast(const std::string& maker)
    {
        const auto id = QMChangeJournal::note(maker, QMServerPaths::kGiveMonthlyTicket, kForm, kHeld);
        EXPECT_TRUE(id && QMChangeJournal::sent(*id));
        QMChangeJournal::ended(id.value_or(0), QMChangeOutcome::Made, json::object(), true);
        return id.value_or(0);
    }
    std::size_t othersOf(QMChangeJournal::Id lost)
    {
        const auto others = QMChangeJournal::castsBearingOn(lost);
        EXPECT_TRUE(others);
        return others ? others->size() : 99;
    }
};

// What an earlier version kept, in its own file and in the user defaults, moves in once:
// the two joined (a note held by both is taken once), each note not known and its
// maker's account kept, its token left behind; a cast kept apart from its note stands for
// a made cast that may account for a record of those notes. The file and the keys go.
TEST_F(QMChangeJournalTest, AnEarlierVersionsRecordMovesInOnceWithoutItsTokens)
{
    auto& defaults = ns::UserDefaults::standard();
    ASSERT_TRUE(defaults.setObject(json::array({earlierNote(100, "a")}), QMChangeJournal::kEarlierNotesKey));
    ASSERT_TRUE(defaults.setObject(json::array({earlierCast(100, "a")}), QMChangeJournal::kEarlierCastsKey));
    ASSERT_TRUE(ns::writeFileAtomically(
        QMChangeJournal::earlierStorePath(),
        json{{QMChangeJournal::kEarlierNotesKey, json::array({earlierNote(200, "b"), earlierNote(100, "a")})},
             {QMChangeJournal::kEarlierCastsKey, json::array({earlierCast(50, "c")})}}
            .dump()));

    ASSERT_TRUE(QMChangeJournal::open());
    QMChangeJournal::forgetThisRun();
    ASSERT_TRUE(QMChangeJournal::open());

    const auto entries = QMChangeJournal::all();
    ASSERT_EQ(entries.size(), 3u) << "two notes and the cast kept apart from them";
    for (const auto& entry : entries) {
        if (entry.state == State::Made) {
            EXPECT_EQ(entry.account, "") << "a kept cast named no maker";
            continue;
        }
        EXPECT_EQ(entry.state, State::NotKnown);
        EXPECT_EQ(entry.account, "reader1");
        EXPECT_FALSE(entry.told);
        EXPECT_EQ(entry.form, kForm);
    }
    EXPECT_FALSE(defaults.objectForKey(QMChangeJournal::kEarlierNotesKey));
    EXPECT_FALSE(defaults.objectForKey(QMChangeJournal::kEarlierCastsKey));
    EXPECT_FALSE(std::filesystem::exists(QMChangeJournal::earlierStorePath()));
    EXPECT_EQ(ns::readFile(QMChangeJournal::filePath()).value_or("").find("token-of-reader1"), std::string::npos);
    // The kept cast may account for one of the notes' records.
    EXPECT_EQ(othersOf(entries[0].id), 2u);
}

// The journal outlives a change of account's wipe: no password a form sent, no login token
// an answer carried (a reader's profile, at any depth) is written into it, whichever of its
// columns would hold them; the rest of the form and the answer are kept.
TEST_F(QMChangeJournalTest, NoPasswordOrLoginTokenIsWritten)
{
    const json form = {{"phone_num", "13800138000"}, {"ver_code", "1234"}, {"passwd", "secret-passwd"}};
    const json answer = {{"reader_info", {{"reader_id", "7"}, {"login_token", "secret-token-nested"}}},
                         {"login_token", "secret-token"},
                         {"list", json::array({{{"passwd", "secret-in-list"}}})}};
    const auto id = QMChangeJournal::note("reader1", QMServerPaths::kModifyPassword, form, {{"passwd", "secret-held"}});
    ASSERT_TRUE(id);
    ASSERT_TRUE(QMChangeJournal::sent(*id));
    QMChangeJournal::ended(*id, QMChangeOutcome::Made, answer, false);

    const auto entry = QMChangeJournal::entry(*id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->form, (json{{"phone_num", "13800138000"}, {"ver_code", "1234"}}));
    EXPECT_EQ(entry->word["reader_info"], (json{{"reader_id", "7"}}));
    EXPECT_FALSE(entry->word.contains("login_token"));
    std::string stored;
    for (const char* suffix : {"", "-wal"})
        stored += ns::readFile(QMChangeJournal::filePath().string() + suffix).value_or("");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("secret"), std::string::npos) << "a password or token in the journal's files";
}

// A shelf change not told yet bears on what its maker's shelves show, never on another
// reader's: his shelves are not asked again for it.
TEST_F(QMChangeJournalTest, AChangeNotToldYetBearsOnItsMakersOwnShelvesOnly)
{
    const std::vector<std::string_view> shelves = {QMServerPaths::kMoveToShelf};
    const auto id = QMChangeJournal::note("reader2", QMServerPaths::kMoveToShelf, {{"book_id", "1"}, {"shelf_id", "2"}}, nullptr);
    ASSERT_TRUE(id && QMChangeJournal::sent(*id));
    QMChangeJournal::givenUp(*id, true);
    EXPECT_FALSE(QMChangeJournal::anyOf("reader1", shelves)) << "another reader's change";
    EXPECT_TRUE(QMChangeJournal::anyOf("reader2", shelves)) << "his own";
    QMChangeJournal::ended(*id, QMChangeOutcome::Made, json::object(), true);
    EXPECT_FALSE(QMChangeJournal::anyOf("reader2", shelves)) << "told";
}

// What an earlier version kept and the journal's first opening could not take is taken at
// the next opening in the same run: the one a change of account makes before its wipe
// takes the user defaults.
TEST_F(QMChangeJournalTest, AnEarlierRecordLeftAtTheFirstOpeningIsTakenAtTheNext)
{
    ASSERT_TRUE(QMChangeJournal::open());
    auto& defaults = ns::UserDefaults::standard();
    ASSERT_TRUE(defaults.setObject(json::array({earlierNote(100, "a")}), QMChangeJournal::kEarlierNotesKey));
    ASSERT_TRUE(QMChangeJournal::open());
    EXPECT_EQ(QMChangeJournal::all().size(), 1u);
    EXPECT_FALSE(defaults.objectForKey(QMChangeJournal::kEarlierNotesKey));
}

// A record the journal cannot take stays where it was for the next start: a journal that
// cannot be opened keeps the earlier file and keys; a damaged earlier file is kept aside.
TEST_F(QMChangeJournalTest, WhatTheJournalCannotTakeStaysWhereItWas)
{
    auto& defaults = ns::UserDefaults::standard();
    const auto folder = QMChangeJournal::filePath().parent_path();
    ASSERT_TRUE(ns::writeFileAtomically(folder, "a file where the folder goes"));
    ASSERT_TRUE(defaults.setObject(json::array({earlierNote(100, "a")}), QMChangeJournal::kEarlierNotesKey));
    EXPECT_FALSE(QMChangeJournal::open());
    EXPECT_FALSE(QMChangeJournal::note("reader1", QMServerPaths::kFollow, {{"reader_id", "2"}}, nullptr))
        << "a change noted where nothing can be written";
    EXPECT_TRUE(defaults.objectForKey(QMChangeJournal::kEarlierNotesKey));

    test::eraseChangeJournal();
    std::filesystem::remove(folder);
    ASSERT_TRUE(ns::writeFileAtomically(QMChangeJournal::earlierStorePath(), "{cut"));
    ASSERT_TRUE(QMChangeJournal::open());
    EXPECT_EQ(QMChangeJournal::all().size(), 1u) << "the defaults' note was not taken";
    EXPECT_FALSE(defaults.objectForKey(QMChangeJournal::kEarlierNotesKey));
    EXPECT_EQ(ns::readFile(QMChangeJournal::earlierStorePath().string() + ".damaged"), "{cut");
}

// A journal file that is no database is kept aside and a new one made; one whose writes
// fail refuses the note (nothing may go out), and takes the next one once they succeed.
TEST_F(QMChangeJournalTest, ANoteThatCannotBeWrittenIsNoChange)
{
    ASSERT_TRUE(ns::writeFileAtomically(QMChangeJournal::filePath(), "no database at all"));
    ASSERT_TRUE(QMChangeJournal::open());
    EXPECT_TRUE(QMChangeJournal::all().empty());
    ASSERT_TRUE(QMChangeJournal::note("reader1", QMServerPaths::kFollow, {{"reader_id", "2"}}, nullptr));

    {
        SQLite::Database db(QMChangeJournal::filePath().string(), SQLite::OPEN_READWRITE);
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON journal BEGIN SELECT RAISE(FAIL, 'disk full'); END");
    }
    EXPECT_FALSE(QMChangeJournal::note("reader1", QMServerPaths::kFollow, {{"reader_id", "3"}}, nullptr));
    {
        SQLite::Database db(QMChangeJournal::filePath().string(), SQLite::OPEN_READWRITE);
        db.exec("DROP TRIGGER refuse");
    }
    EXPECT_TRUE(QMChangeJournal::note("reader1", QMServerPaths::kFollow, {{"reader_id", "3"}}, nullptr));
    EXPECT_EQ(QMChangeJournal::all().size(), 2u);
}

// As a run starts, what an earlier one left is taken as such: held, it never went out (not
// made, its maker still to hear it); sent, nobody knows (not known, and it may still
// reach the server); a told entry that bears on nothing goes.
TEST_F(QMChangeJournalTest, AnEarlierRunsEntriesAreTakenAsSuch)
{
    const auto held = QMChangeJournal::note("r", QMServerPaths::kFollow, {{"reader_id", "1"}}, nullptr);
    const auto sent = QMChangeJournal::note("r", QMServerPaths::kFollow, {{"reader_id", "2"}}, nullptr);
    ASSERT_TRUE(held && sent && QMChangeJournal::sent(*sent));
    QMChangeJournal::forgetThisRun();
    EXPECT_EQ(QMChangeJournal::entry(*held)->state, State::NotMade);
    EXPECT_FALSE(QMChangeJournal::entry(*held)->told);
    EXPECT_EQ(QMChangeJournal::entry(*sent)->state, State::NotKnown);
    EXPECT_TRUE(QMChangeJournal::entry(*sent)->mayStillReachServer);
    QMChangeJournal::told(*held);
    EXPECT_FALSE(QMChangeJournal::entry(*held)) << "a told entry stayed";
}

// A lost cast's records are judged against its maker's other casts of the kind that may
// have made a record after its page: those not known yet, or known after the page was
// read. Another reader's casts, refused ones and those known before the page are not
// counted.
TEST_F(QMChangeJournalTest, ALostCastCountsOnlyItsMakersCastsThatMayStandAfterItsPage)
{
    const auto before = madeCast("a");     // known before the lost cast's page: in it
    const auto otherReaders = lostCast("b"); // another maker's
    const auto lost = lostCast("a");
    EXPECT_EQ(othersOf(lost), 0u);
    (void)before;
    (void)otherReaders;

    const auto afterUnknown = lostCast("a"); // sent after the page: its record stands after it
    EXPECT_EQ(othersOf(lost), 1u);
    const auto refused = QMChangeJournal::note("a", QMServerPaths::kGiveMonthlyTicket, kForm, kHeld);
    ASSERT_TRUE(refused);
    QMChangeJournal::ended(*refused, QMChangeOutcome::Refused, json::object(), true);
    EXPECT_EQ(othersOf(lost), 1u) << "a refused cast made a record";
    QMChangeJournal::ended(afterUnknown, QMChangeOutcome::Made, json::object(), true);
    EXPECT_EQ(othersOf(lost), 1u) << "a cast made after the page no longer counted";
    // Another book's or amount's casts are of another kind.
    ASSERT_TRUE(QMChangeJournal::note("a", QMServerPaths::kGiveMonthlyTicket, {{"book_id", "2"}, {"count", "1"}}, kHeld));
    ASSERT_TRUE(QMChangeJournal::note("a", QMServerPaths::kGiveMonthlyTicket, {{"book_id", "1"}, {"count", "2"}}, kHeld));
    EXPECT_EQ(othersOf(lost), 1u);
    // A cast whose stored values cannot be read leaves every record unaccounted for.
    {
        SQLite::Database db(QMChangeJournal::filePath().string(), SQLite::OPEN_READWRITE);
        SQLite::Statement cut(db, "UPDATE journal SET held = '{\"reader' WHERE id = ?");
        cut.bind(1, static_cast<int64_t>(afterUnknown));
        cut.exec();
    }
    EXPECT_FALSE(QMChangeJournal::castsBearingOn(lost));
}

// A reader who casts one kind every day keeps no entry of them: each told cast goes at
// once, bearing on no cast not known; one that bears on a lost cast stays until that one
// is known, and then goes (at a start too).
TEST_F(QMChangeJournalTest, ToldCastsGoOnceTheyBearOnNoUnknownCast)
{
    for (int day = 0; day < 30; ++day) {
        madeCast("a");
        advance(24 * 60 * 60);
    }
    EXPECT_TRUE(QMChangeJournal::all().empty()) << QMChangeJournal::all().size() << " told casts kept";

    const auto lost = lostCast("a");
    const auto afterIt = madeCast("a");
    EXPECT_TRUE(QMChangeJournal::entry(afterIt)) << "a cast that may account for the lost one's record went";
    QMChangeJournal::forgetThisRun();
    EXPECT_TRUE(QMChangeJournal::entry(afterIt)) << "a start let it go while the lost cast is not known";
    QMChangeJournal::ended(lost, QMChangeOutcome::Made, json::object(), false);
    EXPECT_FALSE(QMChangeJournal::entry(afterIt)) << "it stayed once the lost cast was known";
    EXPECT_TRUE(QMChangeJournal::entry(lost)) << "a made cast went before its maker heard it";
    QMChangeJournal::told(lost);
    EXPECT_TRUE(QMChangeJournal::all().empty());
}

// Only the maker's tap is held back, only while his lost spend may still arrive.
TEST_F(QMChangeJournalTest, OnlyTheMakersSpendThatMayStillArriveHoldsHisTapBack)
{
    const auto lost = lostCast("a");
    EXPECT_TRUE(QMChangeJournal::heldBack("a", QMServerPaths::kGiveMonthlyTicket, kForm));
    EXPECT_FALSE(QMChangeJournal::heldBack("b", QMServerPaths::kGiveMonthlyTicket, kForm));
    EXPECT_FALSE(QMChangeJournal::heldBack("a", QMServerPaths::kGiveMonthlyTicket, {{"book_id", "1"}, {"count", "2"}}));
    passTime(QMChangeJournal::kLateArrivalSeconds + 1);
    EXPECT_FALSE(QMChangeJournal::heldBack("a", QMServerPaths::kGiveMonthlyTicket, kForm));
    (void)lost;
}

} // namespace
