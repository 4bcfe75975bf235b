#pragma once
// A request that changes the server's state (a purchase, a spend, a claim), sent once
// through the callback client, and what the reader is told of it. When it ends without
// an answer (time-out, a connection lost before the answer), the server may or may not
// have acted: before anything is told, the server's state is asked (the caller's check:
// the balance, the chapter's access, the claim's state) and its verdict decides. Done:
// the caller hears the state as if answered; not done: the request failed, with the
// client's network toast; no verdict: the reader is told that the result is not known
// yet (kUnknownOutcomeText), never that it failed. Nothing is ever sent again. An
// answer, a refusal by the server and a request that never went out are told as the
// callback client tells them.
//
// A request the client gave up on (a time-out, a connection lost, a gateway's 502, 503 or
// 504 answered in the server's place) may still reach the
// server after its read-back: a "not done" read then is not final, and the reader is told
// the outcome is not known. Every change with a read-back is noted pending before it is
// sent (QMPendingChanges) until its outcome is known; one given up on is read again once
// a late request would have arrived (QMPendingChanges::kLateArrivalSeconds), its sender
// told `done` then when it was made, and at the next start, and what it is found to have
// done is stored then.
// Asked again while its outcome is not known, a change the server makes at most once is
// sent (its answer tells); a spend the server would make twice is held back, told not
// known, until its request can no longer arrive (QMServerPaths::Again).
//
// Stateless; main queue only. Each request ends in exactly one of the blocks.
#include "core/net/QMRequestFailure.h"
#include "core/net/QMRequestLogin.h"
#include "core/net/QMServerPaths.h"
#include "core/util/QMOnce.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/Clock.h"
#include "platform/net/Forward.h"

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
    // Asks the server's state after a change whose answer was lost; calls `tell` once.
    using Check = std::function<void(Tell tell)>;
    using Judge = std::function<Verdict(const nlohmann::json& data)>;

    // How a change ends: exactly one of `done` and `failed`, once (a drop or a second
    // end is reported, see QMOnce), a change whose reader left the app too (its quiet
    // end, `untold`); and, after a failure whose outcome was not known, the change found
    // made later is told on its own channel, `doneLate`.
    class Blocks {
    public:
        using Done = std::function<void(const nlohmann::json& data)>;

        Blocks() = default;
        // The change found made later is told to `done` as well.
        Blocks(Done done, QMRequestFailure::Block failed,
               const QMSourcePlace& made = QMSourcePlace::here());
        Blocks(Done done, QMRequestFailure::Block failed, Done late,
               const QMSourcePlace& made = QMSourcePlace::here());

        // The server's answer, or, when the answer was lost, the state the check read.
        void done(const nlohmann::json& data, const QMSourcePlace& at = QMSourcePlace::here());
        // The server refused, the request never reached it, or the check says the
        // change was not made; or nobody can tell yet (the failure's outcome not known,
        // the reader told so), and when the state read once a late request would have
        // arrived shows the change made, `doneLate` follows.
        void failed(const QMRequestFailure& failure,
                    const QMSourcePlace& at = QMSourcePlace::here());
        // The reader who made the change no longer holds the app: `failed` hears its quiet
        // end (QMRequestFailure::readerLeft), so that its caller stops waiting, and nothing
        // of it is told to the reader who does.
        void untold(const QMSourcePlace& at = QMSourcePlace::here());
        // The change whose failure was told as not known was found made later.
        void doneLate(const nlohmann::json& state) const;
        bool hearsLate() const { return bool(m_late); }

    private:
        QMOnceEither<void(const nlohmann::json&), void(const QMRequestFailure&)> m_end;
        Done m_late;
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
    static Check listCheck(std::string_view path, const nlohmann::json& form);
    // What that check needs of the app's state at the send: the reader and the time of a
    // spend the support records list, the bound phone, the shelves known before an add,
    // the book's shelf before a move. Null for a read-back that needs nothing.
    // Noted with the change as it is sent (QMPendingChanges), so that a read-back after
    // the run, or once the app's copy has moved on, reads what held at the send.
    static nlohmann::json listHeld(std::string_view path, const nlohmann::json& form);
    // listHeld, and what the server lists that the check tells a change made after the
    // send apart from (the book's support records as they stand before a spend they
    // list); then `send` with it, at once when nothing need be read. The read is part of
    // the change: the reader's action holds it, and the server's refusal of it is the
    // change's, told as the change's own refusal is (its tip, an expiry's login) and
    // handed to `refused` instead of a send. A read the network lost or left unreadable
    // leaves that out: the change goes all the same, and its check cannot find it made.
    static void listHeldBefore(std::string_view path, const nlohmann::json& form,
                               std::function<void(nlohmann::json held)> send, QMRequestFailure::Block refused);
    // listCheck with `held` (listHeld as the change was sent). Where `held` lacks what a
    // read needs (a note of an earlier version holds nothing), only a state that tells
    // without it does: never a support record found.
    static Check listCheck(std::string_view path, const nlohmann::json& form, const nlohmann::json& held);
    // Whether `held` holds, each of its kind, all that the list's judgment of `path`
    // needs (true for a judgment that needs nothing held): a change noted without it can
    // never be judged by it, now or later.
    static bool listHeldWhole(std::string_view path, const nlohmann::json& held);
    // After a change whose answer was lost (`failure`): asks `check` (none: Unknown) and
    // tells as its verdict says. Done: `blocks.done` with the state read; not done: the
    // network toast and `blocks.failed`; no verdict: kUnknownOutcomeText and
    // `blocks.failed` with the failure not known yet.
    static void settle(const Check& check, const QMRequestFailure& failure, Blocks blocks);

    // A change as noted pending before it was sent.
    struct Sent {
        std::string path;
        nlohmann::json form;
        // Its sender hears a change found made later through `done` (a sender of post,
        // whose blocks say so; the plain clients' callers have heard their one end).
        bool tellsLater = false;
        // When it was noted: a later send of the same change replaces its note.
        ns::TimeInterval sentAt = 0;
        // The reader who made it: what is found of it is told to him alone, and its
        // read-back goes with his login.
        QMRequestLogin login = {};
    };
    // Notes the change `path` with `form` pending, before it is sent, when the list gives
    // it a read-back (or `checked`: its sender gives one) or holds it back while it may
    // still arrive (a spend no read can find is held back all the same); nothing
    // otherwise.
    // `held`: what its check needs of the app's state (listHeldBefore); nothing, listHeld's.
    static std::optional<Sent> sending(std::string_view path, const nlohmann::json& form, bool checked = false,
                                       std::optional<nlohmann::json> held = std::nullopt);
    // The change's answer was read: its outcome is known and the note goes. `made` false:
    // the server refused it, or it never went out.
    static void answered(const std::optional<Sent>& sent, bool made = true);
    // settle of the noted change `sent`: made, the note goes; not made, final only when
    // the request cannot still arrive (mayStillArrive), else told as not known; not
    // known, the note stays, and the state is read again once a late request would have
    // arrived.
    static void settle(const Check& check, const QMRequestFailure& failure, Blocks blocks, const Sent& sent);
    // True when `failure` leaves the request possibly still on its way to the server: the
    // client gave up waiting (a time-out), the connection was lost, or a gateway answered
    // 502, 503 or 504 in the server's place (QMRequestFailure::mayStillArrive).
    static bool mayStillArrive(const QMRequestFailure& failure);

    // A check of one read request: its data judged by `judge`; a read that fails tells
    // Unknown.
    static Check readCheck(std::string path, nlohmann::json dict, Judge judge);
    // readCheck of the logged-in reader's record ("reader/get_my_info").
    static Check readerCheck(Judge judge);
    // `check`, and when it finds the change made, the reader's record read after it: told
    // Done with the record, over the members of the state `check` read (the balance a
    // purchase left, the bonus a claim gave). A record that cannot be read still tells
    // Done, with the state alone.
    static Check thenReader(Check check);

    // Whether the data of a success envelope answering a change is the change's own.
    using Own = std::function<bool(const nlohmann::json& data)>;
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
    // The answer `result` to the listed change `path` sent plainly (noted as `sent`), once
    // the reader who made it no longer holds the app: told to nobody, its note kept as the
    // answer says, or as its read-back (`readBack`, asked with the change's own login) says
    // when the answer was lost.
    static void answeredUntold(std::string_view path, const net::HTTPResult& result, const Own& own,
                               const Check& readBack, const std::optional<Sent>& sent);
    // False for a change sent without a tap of the reader's (the list's `tapless`): a lost
    // answer of it is told to no one.
    static bool tells(std::string_view path);
    // True for a change whose answer carries the reader's holdings (a spend, a claim): one
    // whose outcome stays unknown once its request can no longer arrive has the reader's
    // record read again then, so that the holdings shown are the server's.
    static bool movesHoldings(std::string_view path);

private:
    // post's send, once what its check needs (`held`) is known.
    static void sendHeld(const nlohmann::json& dict, const std::string& path, Check check, Blocks blocks,
                         nlohmann::json held);
    static constexpr ns::MainQueueChecker kMainQueue{"QMStateChange"};
};
