// The demo tour with one state change's answer lost on the way back after the server
// made the change: the connection closed, the answer cut short, held until the client
// gives up, a 502 or a 307 to the same address in its place, another path's success
// (also without the change reaching the server), or code "100000" with no data; or the
// change itself held until the client gave up and only then passed on to the server, or
// answered at once by a gateway's 504 and passed on after a read made at once; or
// its answer closed and its read-back's lost too (closed, cut, held); or a grant,
// another client on the same login spending of its own, or another change of the app's
// own, moving the reader's holdings as the server makes the change, its answer sound or
// closed; or the app killed while the
// change is held on its way, which lands after the start that follows; or
// the app killed (its own process) once the server answered the change or its
// read-back, and started again on the same data with no tap; or, with the server's clock
// 100 s ahead of the app's, writing its times in another zone than the app's or its Date apart
// from the clock that stamps them, or with a gateway's 502 of a Date of its own between the
// casts, a monthly ticket cast again whose request is lost on the way;
// or a recommendation ticket tapped again while its first request is held, and once more
// after it can no longer arrive; or a monthly ticket or a reward cast twice at once, the
// second confirmed while the first's support records read is still under way, the first's
// send lost on the way (no more successes shown than casts the server made), also with the
// app started again after the first is told not known: a day later, with the clock set
// back a day, or with the kept casts damaged between the two starts; or a monthly ticket or
// a reward confirmed and another account logged in by hand while that read is held (the
// spend never sent, nothing of it shown); or a monthly ticket or a reward whose answer and
// read-back are lost, told not known, then a change of account and back to its maker, who
// taps it again while it may still arrive (held, and the first told to him once it is
// found made); or a recommendation ticket, a monthly ticket or a reward whose answer the
// proxy withholds until another reader holds the app, told to its maker once at his login
// back, before he taps it again; or the server down for maintenance (every request
// answered 503, none reaching it) for 10 s from the change's send, the change told not
// known, then not made once it can no longer arrive; or a monthly ticket or a reward cast
// through the app once a day for the 30 days before the tour's, whose answer and
// read-back's are closed: found made and told once, no entry of the daily casts kept.
// Each run checks that the change was sent once per
// tap (as often as the clean run sends it; once before a kill, and not again at the
// start after it), and that what the app holds at the end (after the later sound answers,
// or the start's read-back) is what the server holds: the balance and the tickets once a
// sound answer carrying them followed the lost one (before that, a balance the server held), the
// chapters bought readable and none other opened, the shelves and their books, the reader
// logged in, no bought recharge left unfinished and none credited twice; after a kill,
// also that the database and the user defaults are still readable. A recharge whose
// verification's answer was lost is taken up again as a reader does: the payment row
// tapped again offers the kept purchase for recovery, which is verified again and settled.
// The table runs a few rows; `./run lost` walks every state change of the tour in every
// mode, one row per process.
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "tests/damaged_tour/DamagedTour.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <vector>

using nlohmann::json;

namespace test {

void PrintTo(const LostAnswer& lost, std::ostream* out) { *out << lost.describe(); }

namespace {

using Loss = DroppingProxy::Loss;
constexpr Loss kLosses[] = {Loss::Closed,   Loss::Cut,     Loss::Late,          Loss::BadGateway,
                            Loss::Redirect, Loss::Foreign, Loss::ForeignUnsent, Loss::Bare};
// A change that may still arrive after its read-back: the request held until the client
// gave up, then passed on; and the change's answer closed with its read-back lost too.
constexpr Loss kReadBackLosses[] = {Loss::Closed, Loss::Cut, Loss::Held};

// The server's clock 100 s ahead of the app's, the change's second send lost on the way.
LostAnswer clockAheadRow(const std::string& path)
{
    LostAnswer row{path, Loss::Unsent};
    row.clockAhead = 100;
    return row;
}

// The same two casts with the server's records in a zone of their own and the phone west
// of it (the server on UTC+8, the phone on UTC) or east of it (the server on UTC, the
// phone on UTC+8).
LostAnswer zoneRow(const std::string& path, bool phoneWest)
{
    LostAnswer row{path, Loss::Unsent};
    row.recordsZoneHours = phoneWest ? 8 : 0;
    row.phoneZone = phoneWest ? "UTC0" : "CST-8";
    return row;
}

// The same two casts with the Date of the server's answers an hour behind the clock that
// stamps its records.
LostAnswer dateApartRow(const std::string& path)
{
    LostAnswer row{path, Loss::Unsent};
    row.dateAhead = -3600;
    return row;
}

// The same two casts with a gateway's 502 between them whose Date is an hour behind the
// server's: a clock learned from it would count the first cast's record as made after
// the second's send.
LostAnswer gatewayDateRow(const std::string& path)
{
    LostAnswer row{path, Loss::Unsent};
    row.gatewayDateAhead = -3600;
    return row;
}

// The change's first send held, and tapped again while it may still arrive.
LostAnswer tapAgainRow(const std::string& path)
{
    LostAnswer row{path, Loss::Held};
    row.tapAgain = true;
    return row;
}

// Two identical casts of the change overlapping: the second confirmed while the first's
// support records read (the tour's book's, answered once the tour's clock moved 20 s on)
// is under way, the first's send lost on the way.
LostAnswer twinCastsRow(const std::string& path, LostAnswer::NextStart nextStart = LostAnswer::NextStart::None)
{
    LostAnswer row{path, Loss::Unsent, QMServerPaths::kBookOperateList, "book_id=100101", 20};
    row.twinCasts = true;
    row.nextStart = nextStart;
    return row;
}

// The change confirmed, then the reader leaves the book and logs in to another account
// while its support records read (the tour's book's, held until the tour's clock moved
// 20 s on) is under way. Nothing is lost on the way.
LostAnswer accountChangeRow(const std::string& path)
{
    LostAnswer row{path, Loss::Closed, QMServerPaths::kBookOperateList, "book_id=100101", 20};
    row.sound = true;
    row.accountChange = true;
    return row;
}

// The change confirmed by a reader logged in by hand, its answer closed and its
// read-back's too: told not known. Then a change of account and back, and the same tap
// again while the first may still arrive.
LostAnswer accountChangeBackRow(const std::string& path)
{
    LostAnswer row{path, Loss::Closed};
    row.readBackLoss = Loss::Closed;
    row.accountChangeBack = true;
    return row;
}

// The change confirmed, and its screen left at once (the reader closed) while its support
// records read (held until the tour's clock moved 20 s on) is under way: it goes once its
// screen is gone. Nothing is lost on the way.
LostAnswer screenClosedRow(const std::string& path)
{
    LostAnswer row{path, Loss::Closed, QMServerPaths::kBookOperateList, "book_id=100101", 20};
    row.sound = true;
    row.screenClosed = true;
    return row;
}

// The change confirmed by a reader logged in by hand, its answer withheld by the proxy
// while he changes account, let go while the other reader holds the app; then a login
// back and the same tap again.
LostAnswer answeredElsewhereRow(const std::string& path)
{
    LostAnswer row{path, Loss::Withheld};
    row.answeredElsewhere = true;
    return row;
}

// The server down for maintenance for 10 s of the tour's clock from the change's send.
LostAnswer maintenanceRow(const std::string& path)
{
    LostAnswer row{path, Loss::Unavailable};
    row.maintenanceSeconds = 10;
    return row;
}

// The same cast made on each of the 30 days before the tour's, whose answer and
// read-back's are closed.
LostAnswer dailyCastsRow(const std::string& path)
{
    LostAnswer row{path, Loss::Closed};
    row.readBackLoss = Loss::Closed;
    row.dailyCasts = 30;
    return row;
}

// Every row of a state change the tour sends: each way of losing its answer, the change
// held until given up, and, for a change with a read-back, the read-back lost too, and
// the app killed at the change's answer and at its read-back's.
std::vector<LostAnswer> rowsOf(const std::string& path)
{
    std::vector<LostAnswer> rows;
    for (const Loss loss : kLosses) rows.push_back({path, loss});
    rows.push_back({path, Loss::Held});
    const auto* change = QMServerPaths::stateChange(path);
    // A change of the reader's holdings: something else moves them as it is made (a
    // grant, another client on the same login spending of its own), its answer sound or
    // lost. The app's own other change is a reward: none for a reward itself.
    if (change && change->stores != QMServerPaths::Stores::Nothing)
        for (const auto mover : {LostAnswer::Mover::Grant, LostAnswer::Mover::OtherClient, LostAnswer::Mover::OwnChange})
            for (const bool sound : {true, false}) {
                if (mover == LostAnswer::Mover::OwnChange && path == QMServerPaths::kReward) continue;
                LostAnswer row{path, Loss::Closed};
                row.moved = true;
                row.sound = sound;
                row.mover = mover;
                rows.push_back(row);
            }
    if (change && change->readBack) {
        for (const Loss loss : kReadBackLosses) {
            LostAnswer row{path, Loss::Closed};
            row.readBackLoss = loss;
            rows.push_back(row);
        }
        for (const bool atReadBack : {false, true}) {
            LostAnswer row{path, Loss::Closed};
            row.killed = true;
            if (atReadBack) row.readBackLoss = Loss::Closed;
            rows.push_back(row);
        }
        // Its read-back's flag in the other forms a sound server sends, the change's
        // answer closed: the record's reading tells it made.
        if (readBackFlagOf(path))
            for (const json& form : {json(2), json(true)}) {
                LostAnswer row{path, Loss::Closed};
                row.readBackFlag = form;
                rows.push_back(row);
            }
        // A gateway's 504 at once, the change passed on to the server after a read made
        // at once: never told failed, told as made once it is found.
        rows.push_back({path, Loss::GatewayLate});
        // Killed while the change is on its way, which lands after the start.
        LostAnswer heldOver{path, Loss::HeldOver};
        heldOver.killed = true;
        rows.push_back(heldOver);
    }
    // A monthly ticket cast twice with the server's clock ahead of the app's, the second
    // lost on the way: the first's support record is not the second's.
    if (path == QMServerPaths::kGiveMonthlyTicket)
        for (const LostAnswer& row :
             {clockAheadRow(path), zoneRow(path, true), zoneRow(path, false), dateApartRow(path), gatewayDateRow(path)})
            rows.push_back(row);
    // A recommendation ticket, which no read finds, tapped again while its first request
    // is held.
    if (path == QMServerPaths::kGiveRecommendTicket) rows.push_back(tapAgainRow(path));
    // A spend cast twice at once, the first lost on the way and the second made; and the
    // same with the first's note left to a next start a day later, with the clock set
    // back a day, or with the kept casts damaged between the two starts.
    if (path == QMServerPaths::kGiveMonthlyTicket || path == QMServerPaths::kReward)
        for (const auto nextStart : {LostAnswer::NextStart::None, LostAnswer::NextStart::DayLater,
                                     LostAnswer::NextStart::ClockBack, LostAnswer::NextStart::CastsDamaged})
            rows.push_back(twinCastsRow(path, nextStart));
    // The same spend, its reader gone from the app before it goes.
    if (path == QMServerPaths::kGiveMonthlyTicket || path == QMServerPaths::kReward)
        rows.push_back(accountChangeRow(path));
    // The same spend told not known, its maker gone to another account and back.
    if (path == QMServerPaths::kGiveMonthlyTicket || path == QMServerPaths::kReward)
        rows.push_back(accountChangeBackRow(path));
    // The same spend, its screen closed at once after the tap.
    if (path == QMServerPaths::kGiveMonthlyTicket || path == QMServerPaths::kReward)
        rows.push_back(screenClosedRow(path));
    // A spend of the reader's sheets answered while another reader holds the app, its
    // maker back and tapping it again.
    if (path == QMServerPaths::kGiveRecommendTicket || path == QMServerPaths::kGiveMonthlyTicket ||
        path == QMServerPaths::kReward)
        rows.push_back(answeredElsewhereRow(path));
    // A change a read can find not made (its own read-back, or the reader's holdings
    // unmoved since its send), sent while the server is down. A recharge's verification
    // is told by its own screen, which keeps the receipt to verify again (RoadBack); the
    // tour's shelving is the subscription's, of a book already on a shelf, which its read
    // finds on one whether or not the shelving came.
    if (change && (change->readBack || QMStateChange::movesHoldings(path)) && path != QMServerPaths::kVerifyRecharge &&
        path != QMServerPaths::kFavor)
        rows.push_back(maintenanceRow(path));
    // A spend cast every day before, each told.
    if (path == QMServerPaths::kGiveMonthlyTicket || path == QMServerPaths::kReward) rows.push_back(dailyCastsRow(path));
    return rows;
}

json cleanRecording()
{
    std::ifstream in(sourceDir() / "tests" / "damaged_tour" / "clean_tour.json");
    return json::parse(in, nullptr, false);
}

const char* setting(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// "chapter/buy late" read back.
std::optional<LostAnswer> parseLost(std::string_view text)
{
    const auto space = text.rfind(' ');
    if (space == std::string_view::npos) return std::nullopt;
    for (const auto& lost : rowsOf(std::string(text.substr(0, space))))
        if (lost.describe() == text) return lost;
    return std::nullopt;
}

using Told = TourOutcome::Told;

// Those of `told` that say `text`.
std::vector<Told> saying(const std::vector<Told>& told, std::string_view text)
{
    std::vector<Told> said;
    std::copy_if(told.begin(), told.end(), std::back_inserter(said), [&](const Told& one) { return one.text == text; });
    return said;
}

// `told` one a line, for a failure's message: what, at which step, to whom, when.
std::string toldLines(const std::vector<Told>& told)
{
    std::string lines;
    for (const auto& one : told)
        lines += "\n  \"" + one.text + "\" at step " + std::to_string(one.step) + " to " +
                 (one.holder.empty() ? "(no phone)" : one.holder) + " at " + std::to_string(one.at);
    return lines;
}

// The balance and the tickets the app's reader record holds are the server's.
void expectTheServersHoldings(const TourOutcome& outcome, const std::string& row)
{
    EXPECT_EQ(outcome.storedBalance, std::to_string(outcome.balance)) << row << ": the balances differ";
    EXPECT_EQ(outcome.storedMonthTickets, std::to_string(outcome.monthTickets)) << row << ": the monthly tickets differ";
    EXPECT_EQ(outcome.storedRecommendTickets, std::to_string(outcome.recommendTickets))
        << row << ": the recommendation tickets differ";
}

class LostAnswerTourTest : public DamagedTourTest, public testing::WithParamInterface<LostAnswer> {
protected:
    void check(const LostAnswer& lost)
    {
        const json clean = cleanRecording();
        ASSERT_TRUE(clean.is_object());
        size_t cleanSends = 0;
        for (const auto& entry : clean.at("paths"))
            if (entry.at("path") == lost.path) cleanSends = entry.at("answers").get<size_t>();
        ASSERT_GT(cleanSends, 0u) << lost.path << " is not asked by the tour";

        const TourOutcome outcome = runTour(lost);
        if (outcome.failedStep.starts_with("no demo library")) GTEST_SKIP() << outcome.failedStep;
        const std::string row = lost.describe();
        // What the change's maker is told when it is made.
        const auto* listed = QMServerPaths::stateChange(lost.path);
        const std::string success = listed && listed->doneText ? listed->doneText : "";
        const std::string_view unknown = QMStateChange::kUnknownOutcomeText;
        const std::string_view failure = QMWebInstance::kNetworkFailureText;
        if (lost.accountChange) {
            // The spend is the tapping reader's: with another reader logged in before it
            // went, it never goes (no reader's holdings move by it), and the reader who holds
            // the app is told nothing of it.
            EXPECT_EQ(outcome.failedStep, "") << row;
            EXPECT_EQ(outcome.roadBackFailure, "") << row;
            EXPECT_EQ(outcome.lostPathRequests + 1, cleanSends)
                << row << ": the spend went out after the account changed, with the other reader's login";
            EXPECT_EQ(outcome.successesShown, 0u) << row << ": \"" << success << "\" told to the new reader";
            for (const auto& toast : outcome.toasts)
                for (const std::string_view told : {std::string_view(success), unknown, failure})
                    EXPECT_NE(toast, told) << row << ": the new reader was told of the spend";
            for (const auto& change : outcome.pendingAtEnd) ADD_FAILURE() << row << ": left pending: " << change;
            EXPECT_EQ(outcome.reader, ReaderState::Known) << row;
            return;
        }
        if (lost.accountChangeBack) {
            // What the server may still do outlives the logins: the second tap is held
            // while the first may still arrive, and the first, read back with its own
            // login, is told made to its maker once he holds the app again; nothing of it
            // reaches the other reader.
            EXPECT_EQ(outcome.failedStep, "") << row;
            EXPECT_EQ(outcome.roadBackFailure, "") << row;
            EXPECT_TRUE(outcome.answerLost) << row << ": the cast's answer was never lost";
            EXPECT_EQ(outcome.lostPathRequests, cleanSends)
                << row << ": the cast went out again while the first might still arrive";
            EXPECT_EQ(outcome.successesShown, 1u) << row << ": \"" << success << "\" shown " << outcome.successesShown
                                                  << " times for the one cast the server made";
            // Told not known at the cast and at the tap again (held); the first told made once,
            // read again after the logins (the walk's clock is past its late arrival only
            // once the maker tapped again).
            EXPECT_GE(std::count(outcome.toasts.begin(), outcome.toasts.end(), unknown), 2)
                << row << ": the cast and the tap again were not both told not known";
            for (const auto& toast : outcome.toasts) EXPECT_NE(toast, failure) << row << ": the cast was told failed";
            for (const auto& change : outcome.pendingAtEnd) ADD_FAILURE() << row << ": left pending: " << change;
            EXPECT_EQ(outcome.reader, ReaderState::Known) << row;
            const auto readers = outcome.stored.find("userbase_table");
            EXPECT_TRUE(readers != outcome.stored.end() && readers->second.size() == 1 &&
                        readers->second.front().count("phone_num") &&
                        readers->second.front().at("phone_num") == kDemoPhone)
                << row << ": the stored reader is not the cast's maker";
            return;
        }
        if (lost.screenClosed) {
            // The spend is the reader's whether or not its screen still shows: made once
            // and told once, on the window he went back to.
            EXPECT_EQ(outcome.failedStep, "") << row;
            EXPECT_EQ(outcome.roadBackFailure, "") << row;
            EXPECT_EQ(outcome.lostPathRequests, cleanSends) << row << ": the spend was not sent once";
            EXPECT_EQ(outcome.successesShown, 1u) << row << ": \"" << success << "\" told "
                                                  << outcome.successesShown << " times once its screen was closed";
            for (const auto& change : outcome.pendingAtEnd) ADD_FAILURE() << row << ": left pending: " << change;
            EXPECT_EQ(outcome.reader, ReaderState::Known) << row;
            return;
        }
        if (lost.answeredElsewhere) {
            // Its answer, made while another reader held the app, is its maker's: told to
            // him once at his login back, before his tap again, which goes out as a tap of
            // its own; nothing of it reaches the other reader.
            EXPECT_EQ(outcome.failedStep, "") << row;
            EXPECT_EQ(outcome.roadBackFailure, "") << row;
            EXPECT_EQ(outcome.lostPathRequests, cleanSends + 1) << row << ": the tap again did not go out once";
            EXPECT_EQ(outcome.lostPathMade, 2u) << row << ": the server did not make both taps";
            for (const auto* told : {&outcome.toldToasts, &outcome.cameOnScreen})
                for (const auto& one : *told)
                    EXPECT_NE(one.holder, kSecondDemoPhone) << row << ": the other reader was told" << toldLines({one});
            const auto successes = saying(outcome.cameOnScreen, success);
            const int loginBack = outcome.marks.count("login-back") ? outcome.marks.at("login-back") : 0;
            const int tapAgain = outcome.marks.count("tap-again") ? outcome.marks.at("tap-again") : 0;
            EXPECT_TRUE(successes.size() == 2 && successes[0].holder == kDemoPhone && successes[0].step > loginBack &&
                        successes[0].step < tapAgain && successes[1].step > tapAgain)
                << row << ": \"" << success << "\" was not told once at the login back (step " << loginBack
                << ") and once after the tap again (step " << tapAgain << "):" << toldLines(successes);
            for (const std::string_view word : {unknown, failure})
                EXPECT_TRUE(saying(outcome.toldToasts, word).empty())
                    << row << ": told \"" << word << "\" of a change made"
                    << toldLines(saying(outcome.toldToasts, word));
            for (const auto& change : outcome.pendingAtEnd) ADD_FAILURE() << row << ": left owed: " << change;
            expectTheServersHoldings(outcome, row);
            EXPECT_EQ(outcome.storedShelves, outcome.serverShelves) << row << ": the shelves differ from the server's";
            EXPECT_EQ(outcome.reader, ReaderState::Known) << row;
            return;
        }
        if (lost.maintenanceSeconds > 0) {
            // Never reaching the server, the change is told not known once, and not made
            // once it can no longer arrive and the server answers again; a read's failure
            // during the stretch is that read's.
            EXPECT_EQ(outcome.lostPathMade, 0u) << row << ": the server made a change it never heard of";
            const auto toldUnknown = saying(outcome.toldToasts, unknown);
            EXPECT_EQ(toldUnknown.size(), 1u)
                << row << ": \"" << unknown << "\" not told once:" << toldLines(toldUnknown);
            if (!toldUnknown.empty()) {
                const double sentAt = toldUnknown.front().at;
                std::vector<Told> failedAfter;
                for (const auto& one : saying(outcome.toldToasts, failure))
                    if (one.at >= sentAt + lost.maintenanceSeconds) failedAfter.push_back(one);
                EXPECT_TRUE(failedAfter.size() == 1 &&
                            failedAfter.front().at >= sentAt + QMChangeJournal::kLateArrivalSeconds)
                    << row << ": \"" << failure << "\" not told once, once the change could no longer arrive (sent at "
                    << sentAt << "):" << toldLines(saying(outcome.toldToasts, failure));
            }
            if (!success.empty()) {
                EXPECT_TRUE(saying(outcome.toldToasts, success).empty() && saying(outcome.cameOnScreen, success).empty())
                    << row << ": told \"" << success << "\" of a change never made";
            }
            for (const auto& change : outcome.pendingAtEnd) ADD_FAILURE() << row << ": left owed: " << change;
        }
        if (lost.dailyCasts > 0) {
            // The reader's daily casts leave no entry once told, and none of them accounts
            // for the lost cast's record: found made once the records answer again, and told
            // so once.
            EXPECT_EQ(outcome.failedStep, "") << row;
            EXPECT_TRUE(outcome.answerLost) << row << ": the cast's answer was never lost";
            EXPECT_EQ(outcome.lostPathMade, size_t(lost.dailyCasts) + 1)
                << row << ": the server did not make every cast";
            for (const auto& entry : outcome.keptAfterDailyCasts)
                if (entry.starts_with(lost.path + " "))
                    ADD_FAILURE() << row << ": kept once the daily casts were told: " << entry;
            for (const auto& entry : outcome.journalAtEnd)
                if (entry.starts_with(lost.path + " ")) ADD_FAILURE() << row << ": kept at the end: " << entry;
            const auto toldUnknown = saying(outcome.toldToasts, unknown);
            const auto successes = saying(outcome.cameOnScreen, success);
            EXPECT_EQ(toldUnknown.size(), 1u)
                << row << ": \"" << unknown << "\" not told once:" << toldLines(toldUnknown);
            EXPECT_TRUE(successes.size() == 1 && !toldUnknown.empty() && successes.front().at > toldUnknown.front().at)
                << row << ": \"" << success << "\" not told once after \"" << unknown << "\":" << toldLines(successes);
            EXPECT_TRUE(saying(outcome.toldToasts, failure).empty())
                << row << ": told failed:" << toldLines(saying(outcome.toldToasts, failure));
            for (const auto& change : outcome.pendingAtEnd) ADD_FAILURE() << row << ": left owed: " << change;
        }
        // A kill ends the tour at the change's first send; the start after it has no tap.
        // A reader who takes the change up again taps it once more; a row of daily casts
        // taps each.
        const size_t taps = lost.killed ? 1 : cleanSends + outcome.roadBackTaps + size_t(lost.dailyCasts);
        if (lost.twinCasts) {
            // The second cast may be sent, or taken for the first while that one is under
            // way; the successes told are at most the casts the server made (the first's
            // send never reached it).
            EXPECT_GE(outcome.lostPathRequests, cleanSends) << row << ": the first cast was not sent";
            EXPECT_LE(outcome.lostPathRequests, cleanSends + 1) << row << ": the change was sent more than tapped";
            const size_t made = outcome.lostPathRequests - (outcome.answerLost ? 1 : 0);
            EXPECT_LE(outcome.successesShown, made) << row << ": \"" << success << "\" told " << outcome.successesShown
                                                    << " times for " << made << " casts the server made";
            // Started again, the first cast's note is read back and goes, told nothing
            // more than the server made.
            if (lost.nextStart != LostAnswer::NextStart::None) {
                EXPECT_EQ(outcome.failedStep, "") << row;
                for (const auto& change : outcome.pendingAfterStart)
                    ADD_FAILURE() << row << ": still pending after the next start's read-back: " << change;
            }
        } else {
            EXPECT_EQ(outcome.lostPathRequests, taps)
                << row << ": the change was not sent once per tap (the first step that failed: " << outcome.failedStep
                << ")";
        }
        EXPECT_TRUE(outcome.repeats.empty()) << row << ": " << outcome.repeats.front();
        for (const auto& failure : outcome.moverFailures) ADD_FAILURE() << row << ": " << failure;
        if (lost.killed) {
            EXPECT_EQ(outcome.failedStep, "") << row;
            for (const auto& damage : outcome.storedDataDamage) ADD_FAILURE() << row << ": " << damage;
            for (const auto& change : outcome.pendingAfterStart)
                ADD_FAILURE() << row << ": still pending after the start's read-back: " << change;
        }
        // A read-back whose flag came in another sound form told the change made: it was
        // asked, the tour went on as after the change's own answer, and nothing is left
        // pending.
        if (!lost.readBackFlag.is_null()) {
            EXPECT_EQ(outcome.failedStep, "") << row << ": the tour did not go on as the change was made";
            const char* readBack = QMServerPaths::stateChange(lost.path)->readBack;
            EXPECT_TRUE(std::any_of(outcome.paths.begin(), outcome.paths.end(),
                                    [&](const auto& p) { return p.path == readBack; }))
                << row << ": the read-back " << readBack << " was never asked";
            for (const auto& change : outcome.pendingAtEnd)
                ADD_FAILURE() << row << ": told as not known, still pending at the end: " << change;
        }
        // A registration whose answer was lost leaves the app without a reader: the next
        // tap registers again, and there is no reader's state to compare.
        if (outcome.reader == ReaderState::None) {
            EXPECT_FALSE(outcome.everLoggedIn) << row;
            return;
        }
        // The app's balance is the server's once a sound answer carrying it followed the
        // lost one, the reader took the change up again, or the change's final word was
        // told (its holdings read then); until then it is one the server held.
        // So are the tickets, which the same answers carry.
        const bool toldItsEnd = lost.maintenanceSeconds > 0 || lost.dailyCasts > 0;
        if (!outcome.answerLost || outcome.balanceAnsweredAfterLoss || outcome.roadBackTaps > 0 || toldItsEnd) {
            expectTheServersHoldings(outcome, row);
        } else {
            int64_t stored = -1;
            const auto& text = outcome.storedBalance;
            const bool isCount = !text.empty() &&
                                 std::from_chars(text.data(), text.data() + text.size(), stored).ptr == text.data() + text.size();
            EXPECT_TRUE(isCount && outcome.balancesSeen.count(stored))
                << row << ": the app holds the balance " << text.substr(0, 40) << ", which the server never had";
        }
        // A change a gateway answered at once and passed on late is never told failed:
        // a read made at once is no final word.
        if (lost.loss == Loss::GatewayLate) {
            EXPECT_TRUE(outcome.answerLost) << row << ": the gateway never passed the change on";
            // Read again once a late request would have arrived, it is found made and its
            // note goes (a shelf change's stays for the shelf tab's read of the shelves).
            const auto& shelves = QMChangeEnds::shelfPaths();
            if (std::find(shelves.begin(), shelves.end(), std::string_view(lost.path)) == shelves.end())
                for (const auto& change : outcome.pendingAtEnd)
                    ADD_FAILURE() << row << ": never found made, still pending at the end: " << change;
            for (const auto& toast : outcome.toasts)
                for (const std::string_view failed : {QMWebInstance::kNetworkFailureText, std::string_view("订阅失败"),
                                                      std::string_view("购买失败,请重新尝试购买")})
                    EXPECT_NE(toast, failed) << row << ": told failed while the gateway still held it";
        }
        if (lost.gatewayDateAhead != 0) {
            EXPECT_GT(outcome.gatewayAnswers, 0u) << row << ": no gateway's answer stood between the two casts";
        }
        // The reader's road back to the change ends as the server's state says; a receipt
        // is credited at most once, and the purchase is settled.
        EXPECT_EQ(outcome.roadBackFailure, "") << row << ": the road back to the change";
        const auto credited = clean.value("credited", int64_t{0});
        if (outcome.roadBackTaps > 0) {
            EXPECT_EQ(outcome.credited, credited) << row << ": the recharge taken up again was not credited once";
        } else {
            EXPECT_LE(outcome.credited, credited) << row << ": a recharge credited twice";
        }
        EXPECT_EQ(outcome.unfinishedPurchases, 0u) << row << ": a bought recharge left unfinished";
        // What the server sold is readable; nothing else opened beyond the clean run.
        const auto cleanReadable = clean.at("readable").get<std::set<std::string>>();
        for (const auto& chapter : outcome.bought)
            EXPECT_TRUE(outcome.readable.count("book_chapter:" + chapter)) << row << ": bought " << chapter
                                                                          << " is not readable in the app";
        for (const auto& chapter : outcome.readable)
            EXPECT_TRUE(cleanReadable.count(chapter) ||
                        outcome.bought.count(chapter.substr(chapter.find(':') + 1)))
                << row << ": " << chapter << " readable and not bought";
        EXPECT_EQ(outcome.storedShelves, outcome.serverShelves) << row << ": the shelves differ from the server's";
        if (outcome.everLoggedIn) {
            EXPECT_EQ(outcome.reader, ReaderState::Known) << row;
            EXPECT_EQ(outcome.storedReader, ReaderState::Known) << row;
        }
    }
};

// The state changes the tour sends, in each way of losing an answer, a few of them.
const LostAnswer kTable[] = {
    {QMServerPaths::kChapterBuy, Loss::Closed},     {QMServerPaths::kChapterBuy, Loss::Cut},
    {QMServerPaths::kChapterBuy, Loss::Late},       {QMServerPaths::kChapterBuy, Loss::BadGateway},
    {QMServerPaths::kAddShelf, Loss::Cut},          {QMServerPaths::kAddShelf, Loss::BadGateway},
    {QMServerPaths::kFavor, Loss::Cut},             {QMServerPaths::kFavor, Loss::Closed},
    {QMServerPaths::kSetLastReadChapter, Loss::Cut}, {QMServerPaths::kAutoRegister, Loss::BadGateway},
    // A redirect, another path's success (the server took the change or never heard of
    // it) and a success without what the change's answer carries: a row of each.
    {QMServerPaths::kChapterBuy, Loss::Redirect},   {QMServerPaths::kFavor, Loss::Foreign},
    {QMServerPaths::kChapterBuy, Loss::ForeignUnsent}, {QMServerPaths::kAddShelf, Loss::Bare},
    // The change held until given up, then passed on; a gateway's 504 at once, the change
    // passed on after the read made at once; read-backs lost too.
    {QMServerPaths::kChapterBuy, Loss::Held},
    {QMServerPaths::kChapterBuy, Loss::GatewayLate},
    {QMServerPaths::kAddShelf, Loss::GatewayLate},
    {QMServerPaths::kChapterBuy, Loss::Closed, {}, {}, 0, Loss::Closed},
    {QMServerPaths::kAddShelf, Loss::Closed, {}, {}, 0, Loss::Cut},
    {QMServerPaths::kFavor, Loss::Closed, {}, {}, 0, Loss::Held},
    // The read-back's flag as 2, the change's answer closed.
    [] {
        LostAnswer row{QMServerPaths::kFavor, Loss::Closed};
        row.readBackFlag = 2;
        return row;
    }(),
    // The app killed at the change's answer and at its read-back's.
    {QMServerPaths::kAddShelf, Loss::Closed, {}, {}, 0, std::nullopt, true},
    {QMServerPaths::kChapterBuy, Loss::Closed, {}, {}, 0, Loss::Closed, true},
    {QMServerPaths::kChapterBuy, Loss::HeldOver, {}, {}, 0, std::nullopt, true},
    // A grant moves the balance as the purchase is made, its answer sound and lost.
    {QMServerPaths::kChapterBuy, Loss::Closed, {}, {}, 0, std::nullopt, false, true, true},
    {QMServerPaths::kChapterBuy, Loss::Closed, {}, {}, 0, std::nullopt, false, true, false},
    // Another client on the same login rewards the book as the purchase is made.
    {QMServerPaths::kChapterBuy, Loss::Closed, {}, {}, 0, std::nullopt, false, true, true,
     LostAnswer::Mover::OtherClient},
    {QMServerPaths::kChapterBuy, Loss::Closed, {}, {}, 0, std::nullopt, false, true, false,
     LostAnswer::Mover::OtherClient},
    // The app's own reward of the book follows the purchase, its answer lost.
    {QMServerPaths::kChapterBuy, Loss::Closed, {}, {}, 0, std::nullopt, false, true, false,
     LostAnswer::Mover::OwnChange},
    // A recharge's verification lost: the reader taps the payment row again.
    {QMServerPaths::kVerifyRecharge, Loss::Cut},
    // A monthly ticket cast again with the server's clock ahead, the second lost on the
    // way; a recommendation ticket tapped again while its first request is held.
    clockAheadRow(QMServerPaths::kGiveMonthlyTicket),
    // The same with the phone west of the zone the server writes its times in, and with
    // a gateway's 502 of a Date of its own between the casts.
    zoneRow(QMServerPaths::kGiveMonthlyTicket, true),
    gatewayDateRow(QMServerPaths::kGiveMonthlyTicket),
    tapAgainRow(QMServerPaths::kGiveRecommendTicket),
    // Two identical monthly tickets at once, the first lost on the way, the second made;
    // and the app started again a day later with the first's note left.
    twinCastsRow(QMServerPaths::kGiveMonthlyTicket),
    twinCastsRow(QMServerPaths::kGiveMonthlyTicket, LostAnswer::NextStart::DayLater),
    // A monthly ticket confirmed, and another reader logged in before its send.
    accountChangeRow(QMServerPaths::kGiveMonthlyTicket),
    // A monthly ticket confirmed, and its screen closed at once.
    screenClosedRow(QMServerPaths::kGiveMonthlyTicket),
    // A monthly ticket told not known, then a change of account and back.
    accountChangeBackRow(QMServerPaths::kGiveMonthlyTicket),
    // A monthly ticket answered while another reader holds the app, then tapped again by
    // its maker back.
    answeredElsewhereRow(QMServerPaths::kGiveMonthlyTicket),
    // A chapter's purchase sent while the server is down.
    maintenanceRow(QMServerPaths::kChapterBuy),
    // A monthly ticket lost after thirty days of the same cast.
    dailyCastsRow(QMServerPaths::kGiveMonthlyTicket),
};

TEST_P(LostAnswerTourTest, WhatTheAppHoldsIsWhatTheServerDid)
{
    check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, LostAnswerTourTest, testing::ValuesIn(kTable),
                         [](const testing::TestParamInfo<LostAnswer>& info) { return "row" + std::to_string(info.index); });

// A loaded machine answers slowly in real time, while the tour's clock stands still: a
// read of the tour answered after a few seconds is answered, not given up, and the
// change the tour sends after it goes out and is told as in any other row.
TEST_F(LostAnswerTourTest, ASlowAnswerBeforeTheChangeIsStillAnAnswer)
{
    // The catalogue of the book the tour reads before it puts it on the shelf and buys.
    check({QMServerPaths::kFavor, Loss::BadGateway, QMServerPaths::kDivisionList, "book_id=100101", 3.5});
}

// A kill row's part in a process the row starts (kKilledTourTest): the tour until the
// row kills it, or the start after the kill.
class LostAnswerKilledTour : public DamagedTourTest {};

TEST_F(LostAnswerKilledTour, TheTourUntilItsKill)
{
    const char* part = setting("FOLVANE_KILLED_TOUR");
    const char* root = setting("FOLVANE_KILLED_TOUR_ROOT");
    const char* url = setting("FOLVANE_KILLED_TOUR_URL");
    if (!part || !root || !url) GTEST_SKIP() << "a process of a kill row of the lost-answer tour (the row starts it)";
    takeKilledTourPart(part, root, url);
}

// The whole walk, one row per process: FOLVANE_LOST_ROW="PATH MODE" runs that row;
// FOLVANE_LOST_LIST=FILE writes every row instead: each listed state change the clean
// run sends, in each mode.
class LostAnswerWalk : public LostAnswerTourTest {};

TEST_F(LostAnswerWalk, OneRowOfTheWholeWalk)
{
    if (const char* file = setting("FOLVANE_LOST_LIST")) {
        const json clean = cleanRecording();
        ASSERT_TRUE(clean.is_object());
        std::ofstream out(file);
        for (const auto& entry : clean.at("paths"))
            if (QMServerPaths::stateChange(entry.at("path").get<std::string>()))
                for (const auto& row : rowsOf(entry.at("path"))) out << row.describe() << "\n";
        return;
    }
    const char* text = setting("FOLVANE_LOST_ROW");
    if (!text) GTEST_SKIP() << "set FOLVANE_LOST_ROW (./run lost walks every row)";
    const auto lost = parseLost(text);
    ASSERT_TRUE(lost) << "not a row: " << text;
    check(*lost);
}

} // namespace
} // namespace test
