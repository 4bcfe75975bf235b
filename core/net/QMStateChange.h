#pragma once
// A request that changes the server's state (a purchase, a spend, a claim), sent once
// through the callback client, and what its maker is told of it. Each is an entry of the
// change journal (QMChangeJournal) from its tap until its maker has heard its final word.
// When it ends without an answer (time-out, a connection lost before the answer), the
// server may or may not have acted: before anything is told, the server's state is asked
// (the caller's check: the balance, the chapter's access, the claim's state) with the
// change's own login, and its verdict decides. Done: the caller hears the state as if
// answered; not done: the request failed, with the client's network toast; no verdict:
// the reader is told that the result is not known yet (kUnknownOutcomeText), never that it
// failed, and the caller's end is that (QMChangeOutcome::NotKnown). Nothing is ever sent
// again.
//
// A request the client gave up on (a time-out, a connection lost, a gateway's 502, 503 or
// 504 answered in the server's place) may still reach the server after its read-back: a
// "not done" read then is not final, and the reader is told the outcome is not known. It
// is read again once a late request would have arrived (QMChangeJournal::
// kLateArrivalSeconds), and its final word (made, not made) is told by the journal's
// teller (QMChangeEnds), never by the caller, who has had its one end.
// Asked again while its outcome is not known, a change the server makes at most once is
// sent (its answer tells); a spend the server would make twice is held back, told not
// known, until its request can no longer arrive (QMServerPaths::Again).
//
// An answer (or a read-back's verdict) that lands once another reader holds the app is
// recorded in the change's entry like any other and waits for its maker: its caller ends
// quietly (QMChangeOutcome::MakerLeft) and nothing of it is shown.
//
// Stateless; main queue only. Each request ends in exactly one of the blocks.
#include "core/net/QMChangeOutcome.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMRequestLogin.h"
#include "core/net/QMServerPaths.h"
#include "core/util/QMOnce.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/Clock.h"
#include "platform/net/Forward.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace QMServerPaths {
struct StateChange;
}

class QMStateChange {
public:
    static constexpr std::string_view kUnknownOutcomeText = QMRequestFailure::kNotKnownYetText;
    static constexpr const char* kMyInfoPath = QMServerPaths::kMyInfo;

    enum class Verdict {
        Done,    // the server made the change
        NotDone, // the server's state is as before the request
        Unknown, // the state tells neither, or could not be asked
    };
    using Tell = std::function<void(Verdict verdict, const nlohmann::json& state)>;
    // Asks the server's state after a change whose answer was lost, with the login of the
    // change's maker (`maker`, which the change's road hands it); calls `tell` once.
    using Check = std::function<void(const QMRequestLogin& maker, Tell tell)>;
    using Judge = std::function<Verdict(const nlohmann::json& data)>;
    // Whether the data of a success envelope answering a change is the change's own.
    using Own = std::function<bool(const nlohmann::json& data)>;

    // How a change ends: exactly one of `done` and `failed`, once (a drop or a second
    // end is reported, see QMOnce). `failed` hears every end that is no success, each told
    // by its outcome (QMRequestFailure::outcome): refused, not made, not known yet, or its
    // maker gone (`makerLeft`), which its caller ends quietly.
    class Blocks {
    public:
        using Done = std::function<void(const nlohmann::json& data)>;

        Blocks() = default;
        Blocks(Done done, QMRequestFailure::Block failed, const QMSourcePlace& made = QMSourcePlace::here());

        // The server's answer, or, when the answer was lost, the state the check read.
        void done(const nlohmann::json& data, const QMSourcePlace& at = QMSourcePlace::here());
        // The server refused, the request never reached it, or the check says the
        // change was not made; or nobody can tell yet (the reader told so).
        void failed(const QMRequestFailure& failure, const QMSourcePlace& at = QMSourcePlace::here());
        // The change's maker no longer holds the app: `failed` hears its quiet end.
        void makerLeft(const QMSourcePlace& at = QMSourcePlace::here());

    private:
        QMOnceEither<void(const nlohmann::json&), void(const QMRequestFailure&)> m_end;
    };

    // POSTs `dict` to `path` (the client adds the reader's account and token) and ends
    // in one of `blocks`, asking `check` first when the answer is lost; without a check,
    // the list's (listCheck). `path` is one of the list's changes (QMServerPaths::stateChanges): any
    // other stops the program, naming it.
    static void post(const nlohmann::json& dict, std::string_view path, Check check, Blocks blocks);

    // The check the list of changes gives `path` sent with `form`: the path's read-back,
    // asked with the change's identifying members, finding the change itself as the
    // list's entry says (make it as the change is sent). Null for a path no read finds.
    // Both request clients read a listed change back so when its sender gave no check.
    // For a change that moves the reader's holdings (held at its send), the reader's record
    // read when that read cannot tell, or when no read finds the change: every holding as
    // it was shows it not made, and nothing shows it made (a grant or another device moves
    // them too).
    // `held`: what it needs of the app's state at the send (listHeld); `entry`: the
    // change's journal entry, which a cast's judgment counts its maker's other casts
    // against (none: no other cast can be told apart, and no record is its own).
    static Check listCheck(std::string_view path, const nlohmann::json& form, const nlohmann::json& held,
                           std::optional<std::int64_t> entry);
    // What that check needs of the app's state at the send: the holdings a change would
    // move, the reader of a spend the support records list, the bound phone, the shelves known before an add, the book's
    // shelf before a move. Null for a read-back that needs nothing. Noted with the change
    // (QMChangeJournal), so that a read-back after the run, or once the app's copy has
    // moved on, reads what held at the send.
    static nlohmann::json listHeld(std::string_view path, const nlohmann::json& form);
    // listHeld, and what the server lists that the check tells a change made after the
    // send apart from (the book's support records as they stand before a spend they
    // list); then `send` with it, at once when nothing need be read. The read is part of
    // the change, asked with its maker's login: the reader's action holds it, and the
    // server's refusal of it is the change's, told as the change's own refusal is (its
    // tip, an expiry's login) and handed to `refused` instead of a send. A read the network
    // lost or left unreadable leaves that out: the change goes all the same, and its check
    // cannot find it made.
    static void listHeldBefore(std::string_view path, const nlohmann::json& form, const QMRequestLogin& maker,
                               std::function<void(nlohmann::json held)> send, QMRequestFailure::Block refused);
    // Whether `held` holds, each of its kind, all that the list's judgment of `path`
    // needs (true for a judgment that needs nothing held): a change noted without it can
    // never be judged by it, now or later.
    static bool listHeldWhole(std::string_view path, const nlohmann::json& held);

    // A change on its way: its journal entry, and whose it is.
    struct Sent {
        // Its entry in the change journal (QMChangeJournal::Id).
        std::int64_t id = 0;
        std::string path;
        nlohmann::json form;
        QMRequestLogin maker;
        // What its read-back needs of the app's state at its send (listHeld).
        nlohmann::json held;
    };
    // Notes the listed change `path` with `form`, tapped by `maker`, in the journal (held).
    // Nothing to note: no Sent. `unwritten`: the note could not be written, and the change
    // must not go.
    struct Noted {
        std::optional<Sent> sent;
        bool unwritten = false;
    };
    static Noted noting(std::string_view path, const nlohmann::json& form, const QMRequestLogin& maker,
                        const nlohmann::json& held);
    // It goes out now, with `held` (null: as noted). False when that cannot be written:
    // it is ended unsent, and must not go (unwritten).
    [[nodiscard]] static bool going(const Sent& sent, const nlohmann::json& held = nullptr);
    // A change of `path` whose journal entry cannot be written: nothing went. Its reader is
    // told so (kUnwrittenText, unless nobody tapped it); the failure its caller ends with.
    static QMRequestFailure unwritten(std::string_view path);
    // The change's outcome is known now: recorded in its entry, and told to its maker by
    // the caller when he holds the app (the entry then goes), else kept for his return.
    // `outcome`: Made, NotMade or Refused; `word`: the answer's data, the state found, or
    // the refusal's envelope. True when its maker holds the app (his caller tells him).
    static bool answered(const Sent& sent, QMChangeOutcome outcome, const nlohmann::json& word);
    // The answer `result` to the listed change `sent`, as its entry records it, when
    // nobody tells it (its maker left, or the caller hears the failure alone): made,
    // refused or not made as the answer says; lost, read back with the change's login
    // (`readBack`) as settle does, told to nobody.
    static void recordAnswer(const Sent& sent, const net::HTTPResult& result, const Own& own, const Check& readBack);
    // After a change whose answer was lost (`failure`): asks `check` (none: Unknown) with
    // the change's login, and tells as its verdict says. Done: `blocks.done` with the state
    // read; not done once the request can no longer arrive: not made, the network toast
    // and `blocks.failed`; else kUnknownOutcomeText and `blocks.failed` not known yet, and
    // the state is read again once it can no longer arrive, its final word told by the
    // journal. Without `sent` (a change no entry records), by the reader who holds the
    // app. Once its maker no longer holds the app, his outcome is recorded and the blocks
    // end quietly.
    static void settle(const Check& check, const QMRequestFailure& failure, Blocks blocks,
                       const std::optional<Sent>& sent = std::nullopt);
    // True when `failure` leaves the request possibly still on its way to the server: the
    // client gave up waiting (a time-out), the connection was lost, or a gateway answered
    // 502, 503 or 504 in the server's place (QMRequestFailure::mayStillReachServer).
    static bool mayStillReachServer(const QMRequestFailure& failure);

    // A check of one read request, asked with the maker's login: its data judged by
    // `judge`; a read that fails tells Unknown, with no state.
    static Check readCheck(std::string path, nlohmann::json dict, Judge judge);
    // readCheck of the logged-in reader's record ("reader/get_my_info"); the record read is
    // stored while its maker holds the app, whatever it tells of the change.
    static Check readerCheck(Judge judge);
    // `check`, and when it finds the change made, the reader's record read after it: told
    // Done with the record, over the members of the state `check` read (the balance a
    // purchase left, the bonus a claim gave). A record that cannot be read still tells
    // Done, with the state alone.
    static Check thenReader(Check check);

    // The test of what answers the change to `path` sent with `form` (null for a read):
    // the data carries what the list says its answer carries, each of its kind
    // (carriesOwnAnswer); its values are never compared with what the app held. Both
    // request clients make it as they send a change.
    static Own ownAnswer(std::string_view path, const nlohmann::json& form);
    // The list's rule alone: `data` holds every member the change's answer carries, or,
    // for a change whose sender reads only the code, no member that marks another
    // change's answer but those it may carry itself.
    static bool carriesOwnAnswer(const QMServerPaths::StateChange& change, const nlohmann::json& data);

    // The failure `result` leaves when it does not tell what the request did: a
    // transport error after the request may have gone out, an answer that holds no
    // readable envelope, or a success envelope that `own` (when given) finds not the
    // change's own. Nothing for a readable answer or a request that never went out.
    static std::optional<QMRequestFailure> lostAnswer(const net::HTTPResult& result, const Own& own = nullptr);
    // lostAnswer of a request to a path the list of changes names; nothing for a read.
    // Both request clients tell such a failure as not known yet (tellUnknown), never as
    // a refusal: the server may have made the change.
    static std::optional<QMRequestFailure> lostChange(std::string_view path, const net::HTTPResult& result,
                                                      const Own& own = nullptr);
    static void tellUnknown();
    // False for a change sent without a tap of the reader's (the list's `tapless`): a lost
    // answer of it is told to no one.
    static bool tells(std::string_view path);
    // True for a change whose answer carries the reader's holdings (a spend, a claim): one
    // whose outcome stays unknown once its request can no longer arrive has the reader's
    // record read again then, so that the holdings shown are the server's.
    static bool movesHoldings(std::string_view path);
    // The reader's holdings as the server holds them once a change that may have moved them
    // ends not known: `state`, when it is his record (the read that judged the change),
    // else his record read with `maker`'s login; stored while he holds the app.
    static void refreshHoldings(const QMRequestLogin& maker, const nlohmann::json& state = nullptr);
    // The reader's record read with `maker`'s login, stored while he holds the app (only a
    // record that names the reader).
    static void storeReaderRead(const QMRequestLogin& maker, const nlohmann::json& record);
    // A change's word to the reader who holds the app, as every change's is shown.
    static void tellReader(std::string_view message);

private:
    // listCheck's read that finds the change itself, alone.
    static Check findingCheck(std::string_view path, const nlohmann::json& form, const nlohmann::json& held,
                              std::optional<std::int64_t> entry);
    // post's send, once what its check needs (`held`) is known.
    static void sendHeld(const nlohmann::json& dict, const Sent& sent, Check check, Blocks blocks, nlohmann::json held);
    static constexpr ns::MainQueueChecker kMainQueue{"QMStateChange"};
};
