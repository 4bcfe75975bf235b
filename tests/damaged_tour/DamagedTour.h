#pragma once
// The demo tour's road to the reader, the shelf, the catalogue, a purchase, the reader
// record and the metadata, walked in-process against the demo server with at most one
// path's answer damaged (DamagedAnswers.h), and what the run left: the requests, the
// stored rows and the server's wallet. The checks compare it with the clean run's
// recording (clean_tour.json): no request sent a third time without a tap, no stored id
// that is not a plain id, no stored chapter lost but those a changed answer that a sound
// server may send left out (AnswerKinds), no chapter readable or bought that the
// clean run did not make so (after answers a sound server may send, only chapters the
// reader bought and can read), no balance the server never had nor a sound answer
// reported, a reader once logged in still logged in. Main queue only.
#include "platform/render/ScriptRunner.h"
#include "platform/ui/Window.h"
#include "server/DemoLibrary.h"
#include "server/DemoService.h"
#include "server/TokenForm.h"
#include "tests/damaged_tour/DamagedAnswers.h"
#include "tests/support/DroppingProxy.h"
#include "tests/support/FolvaneTest.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test {

// The steps of the tour, one a line, as the headless script takes them, in sections
// apart by blank lines: the first start, a shelf added, the shelf's books downloaded,
// the first book read, its catalogue, a paid chapter bought by the automatic purchase,
// and the profile.
extern const char* const kDamagedTourSteps;
// From the shelf tab to a login by hand with the demo account's phone, through the
// personal centre's change of account.
extern const char* const kLoginByHandSteps;
// The phones of the demo account and of the second one (the same password).
inline constexpr const char* kDemoPhone = "13800138000";
inline constexpr const char* kSecondDemoPhone = "13700137000";

// What the rows of the stored tables hold, by table: column name to text.
using StoredRows = std::map<std::string, std::vector<std::map<std::string, std::string>>>;

// One answer of the tour rewritten as a sound server may send it, when it deletes or
// moves things: the sound-answer rows, beside the damaged ones.
struct AnswerTurn {
    std::string_view path;
    const server::DemoService::Fields& fields;
    size_t answered; // the path's answers before this one
    const std::string& lastInput;
    const server::DemoLibrary& library;
    // How many inputs (taps, swipes, typing) came before this answer: a number for the
    // last one, which `lastInput` names.
    size_t inputs = 0;
};
struct SoundRewrite {
    std::string name;
    // Changes `answer` (and says so) or leaves it; called on the server's threads, one
    // answer at a time.
    std::function<bool(const AnswerTurn&, server::Envelope& answer)> rewrite;
    // Steps after the tour's own (the shelf pulled once its list may be asked again).
    std::string moreSteps = {};
    // The form of the server's login tokens (its own when none), and whether each
    // profile answer hands out a new one, the old one retired.
    std::optional<server::TokenForm> tokenForm = {};
    bool rotateTokens = false;
    // The form of the tokens the profile answers hand out, when it is another (the
    // server rotates them, the old one retired at once).
    std::optional<server::TokenForm> rotationForm = {};
    // Whether the server hands out its ids past 2^62 (server::LargeIds).
    bool largeIds = false;
    // Once the server has answered `losesAfter` with a success, the next answer to each
    // of `lostAnswers` is lost on the way back, the connection closed (a proxy stands in
    // front of the server).
    std::string losesAfter = {};
    std::vector<std::string> lostAnswers = {};
    // How many answers to each of `lostAnswers` are lost so (every one after the first,
    // as on a dead gateway, when large).
    int lostTimes = 1;
    // The road walked in place of the tour's own (empty: the tour's, then `moreSteps`).
    std::string steps = {};
    // Called once the server runs and the app's data root is ready, before the app starts:
    // what the server and the app hold then (a reader an earlier build stored, say). A
    // failure's text, or nothing.
    std::function<std::string(server::DemoService&)> beforeLaunch = {};
    // Texts looked for on the screen after each step and each half second of its waits,
    // each counted as it comes anew (TourOutcome::shown): a toast a screen shows itself,
    // not through the app's services.
    std::vector<std::string> watched = {};
    // The reader logs in to another account by hand, which wipes what the app stored of
    // the one before (his chapters among it).
    bool changesAccount = false;
};

// One state change's answer lost on the way back after the server made it.
struct LostAnswer {
    std::string path;
    DroppingProxy::Loss loss;
    // A read whose answers to the requests holding the field `slowField` ("name=value")
    // the server gives only after `slowSeconds` of real time each, as a machine under
    // load would (none: every answer as fast as it comes).
    std::string slowPath = {};
    std::string slowField = {};
    double slowSeconds = 0;
    // The answer of the change's read-back (the list's) lost too, the change's own
    // answer closed: its outcome is read again once a late change would have arrived.
    std::optional<DroppingProxy::Loss> readBackLoss = std::nullopt;
    // The app walks the tour in a process of its own, killed (SIGKILL) once the server
    // answered the change (or, with `readBackLoss`, its read-back) and before the answer
    // reached it; then it starts again on the same data, with no tap. With the loss
    // HeldOver, killed while the change is held on its way, which reaches the server only
    // once the start after the kill asks its first request.
    bool killed = false;
    // Something else moves the reader's holdings as the server makes the change: a grant,
    // another client on the same login spending of its own (a reward, sent straight to
    // the server with the reader's token), or another change of the app's own (a reward
    // of the same book the app sends as the change's answer comes back). The change's
    // answer carries the holdings after what came before it. With `sound`, its answer
    // reaches the app; else it is lost by `loss`.
    bool moved = false;
    bool sound = false;
    enum class Mover { Grant, OtherClient, OwnChange };
    Mover mover = Mover::Grant;
    // The server's clock runs this many seconds ahead of the app's (the times it lists
    // are its own); the change's second send, identical to the first, is lost on the way
    // (the loss Unsent), the first's answer sound.
    double clockAhead = 0;
    // The same two casts with the server writing the times it lists this many hours east
    // of UTC and the app in the zone `phoneZone` (a POSIX TZ), or with the Date of the
    // server's answers `dateAhead` seconds from the clock that stamps its records.
    int recordsZoneHours = 0;
    std::string phoneZone = std::string();
    int64_t dateAhead = 0;
    // The same two casts with a gateway's 502 between them, in place of the answer to the
    // read the second cast asks before its send, its Date this many seconds from the
    // server's.
    int64_t gatewayDateAhead = 0;
    // A row of those two casts, the second lost on the way.
    bool castsAgain() const
    {
        return clockAhead > 0 || !phoneZone.empty() || dateAhead != 0 || gatewayDateAhead != 0;
    }
    // The change's first send is held (the loss Held), and the reader taps it again while
    // it may still arrive, and once more after it can no longer.
    bool tapAgain = false;
    // Two identical casts overlapping: the reader casts the change again while the
    // first's support records read, made before its send, is still under way (the first
    // answer to `slowPath` holding `slowField` held until the tour's clock has moved
    // `slowSeconds` on); the first's send is lost on the way (the loss Unsent), the
    // second's made.
    bool twinCasts = false;
    // Those two casts, the walk ended once the first is told not known (its note left for
    // its read-back), the app closed and started again in a process of its own, with no
    // tap: a day after the last noted send, with the clock set back a day from it, or with
    // the kept casts' entry damaged between the two starts (each cast cut short of its
    // book, its amount and its time).
    enum class NextStart { None, DayLater, ClockBack, CastsDamaged };
    NextStart nextStart = NextStart::None;
    // The reader confirms the change, leaves the book and changes account (a login by hand
    // to the demo account) while the change's support records read, made before its send,
    // is held until the tour's clock has moved `slowSeconds` on; the tour ends there.
    bool accountChange = false;
    // The reader, logged in by hand to the demo account before the tour's first step,
    // confirms the change, whose answer is closed and whose read-back's too (the loss
    // Closed, `readBackLoss` Closed), so he is told its outcome is not known; he leaves
    // the book, logs in to the second demo account and back to his own, opens the book
    // again and taps the same change while the first may still arrive; the tour waits on
    // until it can no longer arrive (its read again made after the logins), and ends there.
    bool accountChangeBack = false;
    // The reader confirms the change and leaves its screen at once (the sheet, the menu
    // and the reader closed) while the change's support records read, made before its
    // send, is held until the tour's clock has moved `slowSeconds` on; the tour ends
    // there, on the shelf.
    bool screenClosed = false;
    // The reader, logged in by hand to the demo account before the tour's first step,
    // confirms the change, whose answer the proxy holds back once the server made it; he
    // leaves the book and logs in to the second demo account, the answer goes through
    // while that reader holds the app, then he logs in back to his own, opens the book and
    // taps the same change again; the tour ends there.
    bool answeredElsewhere = false;
    // The server down for maintenance for this many seconds of the tour's clock from the
    // change's send: every request, the change's and the reads', answered 503 and none
    // reaching the server; then everything passes soundly.
    double maintenanceSeconds = 0;
    // Before the tour's cast of the change, the same cast (its book and amount) made
    // through the app's own road this many times, a day apart on the tour's clock, each
    // answered soundly; then the tour's cast has its answer closed and its read-back's
    // too (the loss Closed, `readBackLoss` Closed).
    int dailyCasts = 0;
    // The change's own answer closed, and the flag its read-back judges it by (the book's
    // place, a follow, a claimed bonus) sent in another form a sound server may use, in
    // every answer of that read: a set flag as this value (2, true), an unset one as 0 or
    // false. Null: as the server sends it ("1" or "0").
    nlohmann::json readBackFlag = nullptr;
    // "chapter/buy closed", "chapter/buy readback-cut", "chapter/buy kill",
    // "chapter/buy kill-readback", "chapter/buy kill-held", "chapter/buy moved-closed", "chapter/buy moved-sound",
    // "chapter/buy other-closed", "chapter/buy other-sound", "chapter/buy own-closed", "chapter/buy own-sound",
    // "book/give_yp clock-ahead", "book/give_yp zone-west", "book/give_yp zone-east",
    // "book/give_yp date-apart", "book/give_yp gateway-date", "book/give_recommend held-again", "bookshelf/favor readback-flag-2",
    // "book/give_yp twin-overlap", "book/give_yp twin-day-later", "book/give_yp twin-clock-back",
    // "book/give_yp twin-casts-damaged", "book/give_yp account-change", "book/give_yp screen-closed",
    // "book/give_yp account-change-back", "book/give_yp answered-elsewhere",
    // "chapter/buy maintenance", "book/give_yp daily-casts",
    // "chapter/buy gateway-late"
    std::string describe() const;
};

// The flag the read-back of the change `path` judges it by, where it judges by one read
// as an integer (a row may send it as 2 or true): the book's place, a follow, a bonus.
std::optional<std::string> readBackFlagOf(const std::string& path);

enum class ReaderState {
    None,    // no account and no token: not registered yet
    Known,   // an account and token the server takes (or a token on trial beside one)
    Unknown, // anything else: logged out for good
};

struct TourOutcome {
    // The first step that failed, with the driver's message (a clean run passes all).
    std::string failedStep;
    // Each request sent a third time since the last tap, swipe or typing.
    std::vector<std::string> repeats;
    // "table.column = value" and user defaults keys holding an id that is not plain
    // (1 to 2^63 - 1 in decimal) and not one of the demo library's own.
    std::vector<std::string> badIds;
    // Chapters stored at some step and gone at the end that no sound answer dropped
    // (an answer judged sound that left them out: a volume emptied or gone).
    std::set<std::string> lostChapters;
    std::set<std::string> droppedBySound;
    // Chapters the app holds as readable ("auth_access" "1"), and those the server sold.
    std::set<std::string> readable;
    std::set<std::string> bought;
    // What each chapter bought cost, by chapter id.
    std::map<std::string, int64_t> prices;
    // The server's balance at the end, every balance it had at a step's end or as it
    // answered or a changed answer a sound server may send reported, and the balance the
    // app's reader record holds at the end.
    int64_t balance = 0;
    // What the server credited the reader's recharges in all: a run the damage ended
    // before the tour's recharge has less to spend, not more spent.
    int64_t credited = 0;
    std::set<int64_t> balancesSeen;
    std::string storedBalance;
    // The reader's tickets (monthly, recommendation) the server's wallet holds at the end,
    // and those the app's reader record holds.
    int64_t monthTickets = 0, recommendTickets = 0;
    std::string storedMonthTickets, storedRecommendTickets;
    // The app's reader at the end, in memory and stored, and whether the server knew
    // it at some step's end.
    ReaderState reader = ReaderState::None;
    ReaderState storedReader = ReaderState::None;
    bool everLoggedIn = false;
    // The paths asked, first asked first, each with the keys of its answers and how
    // many answers it had.
    struct Path {
        std::string path;
        std::vector<std::string> keys;
        size_t answers = 0;
    };
    std::vector<Path> paths;
    // How many answers the damage or rewrite changed, and the rewrite's own failures
    // (a fault of the table, not of the app).
    size_t damagedAnswers = 0;
    // Whether the damage changed answers and every one of them was sound in itself (a
    // sound server may send it).
    bool everyChangeSound = false;
    std::vector<std::string> rewriteFailures;
    // Every stored row at the end.
    StoredRows stored;
    // The words of every toast the app showed, in order (an in-process walk).
    std::vector<std::string> toasts;
    // Requests the lost path brought the server, the shelves (name: book ids) the server
    // and the app hold at the end, and the balance the server's wallet holds.
    size_t lostPathRequests = 0;
    std::map<std::string, std::set<std::string>> serverShelves, storedShelves;
    // A killed run: what the kill left unreadable (the database not intact, the user
    // defaults no property list), empty when nothing; and the changes still noted as
    // pending after the start that followed.
    std::vector<std::string> storedDataDamage;
    std::vector<std::string> pendingAfterStart;
    // A row run in the test's process: the changes still noted as pending at its end, whose
    // outcome no read told.
    std::vector<std::string> pendingAtEnd;
    // A row whose holdings something else moves: each time the mover failed to move them
    // (a fault of the row, not of the app).
    std::vector<std::string> moverFailures;
    // A lost-answer row: whether an answer was lost, and whether a sound answer carrying
    // the reader's balance ("rest_qmb") reached the app after the last one lost.
    bool answerLost = false;
    bool balanceAnsweredAfterLoss = false;
    // A row of two casts at once: how many times the cast's success ("投月票成功",
    // "打赏成功") came on the screen, looked for after each step and each half second of
    // its waits (a toast shows for three).
    size_t successesShown = 0;
    // The same for the texts a rewrite row watches (SoundRewrite::watched), by text.
    std::map<std::string, size_t> shown;
    // A text the reader was told: the line of the step it came at (0: after the steps),
    // the phone of the reader who held the app then, and the tour's clock.
    struct Told {
        std::string text;
        int step = 0;
        std::string holder;
        double at = 0;
    };
    // Each toast told through the app's services, and each time a watched text came anew
    // on the screen (a toast a screen shows itself among them), in order.
    std::vector<Told> toldToasts;
    std::vector<Told> cameOnScreen;
    // The lines of the steps a row marks (the harness's own "harness mark NAME" steps),
    // by name.
    std::map<std::string, int> marks;
    // How many times the server made the lost path's change (answered it a success).
    size_t lostPathMade = 0;
    // A row with daily casts: the journal's entries left once they were told, and at the
    // end (path, state and whether told, each).
    std::vector<std::string> keptAfterDailyCasts;
    std::vector<std::string> journalAtEnd;
    // A row with a gateway between two casts: the 502s it gave in the server's place.
    size_t gatewayAnswers = 0;
    // A row whose change the reader takes up again (RoadBack): the change's sends its road
    // adds to the tour's, and the first of its steps that failed (empty when all passed).
    size_t roadBackTaps = 0;
    std::string roadBackFailure;
    // The store's transactions still in the device's queue at the end: bought and never
    // settled by a verification.
    size_t unfinishedPurchases = 0;
};

// The test that takes a killed row's part in a process the row starts
// (DamagedTourTest::takeKilledTourPart), by the name the row runs it with.
inline constexpr const char* kKilledTourTest = "LostAnswerKilledTour.TheTourUntilItsKill";

class DamagedTourTest : public FolvaneTest {
protected:
    // The tour with `damage` (none: the clean run); skipped where the demo library's
    // texts are not installed.
    TourOutcome runTour(const std::optional<Damage>& damage);
    TourOutcome runTour(const SoundRewrite& rewrite);
    TourOutcome runTour(const LostAnswer& lost);

    // A script walked the same way (the demo tour's own, say): `perform` may take a step
    // itself (a result naming the step) or leave it to the script runner (a result with
    // no step); `stepDone` hears each step's number, the paths the server answered while
    // it ran and the window after it.
    struct ScriptWalk {
        std::string steps;
        std::function<render::ScriptRunner::Result(const std::string& step, int number, render::UIDriver&,
                                                   render::ScriptRunner&)>
            perform;
        std::function<void(int number, const std::vector<std::string>& answered, const ui::Window&)> stepDone;
    };
    TourOutcome runScript(const ScriptWalk& script);
    // A killed row's part in a process the row started, the app on the data root
    // `dataRoot` against the proxy at `serverURL`: "walk" walks the tour's steps until
    // the row kills the process; "start" starts the app again after the kill, with no
    // tap, until the start's read-back is done, and writes what it held for the row.
    static void takeKilledTourPart(const std::string& part, const std::string& dataRoot, const std::string& serverURL);

private:
    TourOutcome walk(const std::optional<Damage>& damage, const SoundRewrite* rewrite, const LostAnswer* lost,
                     const ScriptWalk* script);

protected:

    // The clean run's recording in the checkout, and the outcome as a recording.
    static std::filesystem::path recordingPath();
    static nlohmann::json recordingOf(const TourOutcome& outcome);
    // Every check of a damaged run against the clean run's recording; each failure
    // names the damage.
    static void checkAgainstClean(const TourOutcome& outcome, const nlohmann::json& clean, const Damage& damage);
};

} // namespace test
