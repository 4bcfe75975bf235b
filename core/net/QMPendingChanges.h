#pragma once
// The state changes whose outcome the app does not know yet, kept in a store of their own
// (QMPendingChangesStore, written at once, as a whole) from before each is sent until its
// outcome is known: a kill between the send and the read-back leaves the change to be
// read back at the next start (readBackAll), and a change given up on (a time-out, a
// dropped connection) is read again once a late request would have arrived
// (QMStateChange::settle). The store outlives the change of account: each note keeps the
// login of the reader who made it, its read-back goes with that login, and what it finds
// is told to that reader alone, once, when he holds the app (at a login, or a start).
//
// A change is named by its path and the caller's form without the login members, so the
// same change asked again is found, and a send by that and its note's time. A spend the
// server makes each time it is sent keeps a note for each send: a later tap never takes
// the place of an earlier one whose outcome is not known. Notes are taken from any
// thread; readBackAll and applyDone on the main queue only.
#include "core/net/QMPendingChangesStore.h"
#include "core/net/QMStateChange.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueueChecker.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMPendingChanges {
public:
    // The notes' entry in the store (and where an earlier version kept them in the user
    // defaults).
    static constexpr std::string_view kStoreKey = QMPendingChangesStore::kChangesKey;
    // How long a request the client gave up on may still take to reach the server (held
    // by a proxy or a queue on the way): a "not done" read before then is not final.
    static constexpr double kLateArrivalSeconds = 30;
    // The changes of the shelves: the shelf list read whole tells them all, so the shelf
    // tab reads it while one is pending (allShelfChangesShown clears them).
    static const std::vector<std::string_view>& shelfPaths();
    // True when the user info of a kStateChangeKnownNotification names a shelf change.
    static bool namesShelfChange(const nlohmann::json& userInfo);
    // The purchase of the book `bookId` such user info names: the chapter bought, or ""
    // for the whole book; nothing for another change or another book's purchase.
    static std::optional<std::string> namesPurchaseOf(const nlohmann::json& userInfo, std::string_view bookId);

    struct Change {
        std::string path;
        nlohmann::json form;
        ns::TimeInterval sentAt = 0;
        // Given up on in this run, or noted by an earlier run.
        bool givenUp = false;
        // What its read-back needs of the app's state at its send (QMStateChange::listHeld);
        // null in a note of an earlier version, which holds none.
        nlohmann::json held;
        // The reader who made it, whose login its read-back goes with and who alone is told
        // of it; nothing in a note of an earlier version (the reader who holds the app).
        std::optional<QMRequestLogin> login;
    };

    // Notes the change `path` with `form` as sent now, before it goes out, with what its
    // read-back needs of the app's state at the send (`held`, QMStateChange::listHeld) and
    // the login of the reader who made it (QMRequestLogin::ofMaker); gives the time noted,
    // which names the send (apart from any other send of the change). The note of an
    // earlier send stays, but that of a change the server makes at most once: the later
    // send's outcome is its own too.
    static ns::TimeInterval note(std::string_view path, const nlohmann::json& form, nlohmann::json held);
    // The change's outcome is known: the note goes (with `sentAt`, only the note of that
    // send: a later send of the same change keeps its own).
    static void known(std::string_view path, const nlohmann::json& form,
                      std::optional<ns::TimeInterval> sentAt = std::nullopt);
    // The client gave the send at `sentAt` up without knowing its outcome: the note stays,
    // and its sender reads it again later (readBackAll leaves it to him).
    // `mayStillArrive`: the request may yet reach the server (a time-out, a connection
    // lost), else the server answered and only its answer was lost.
    static void givenUp(std::string_view path, const nlohmann::json& form, bool mayStillArrive,
                        ns::TimeInterval sentAt);
    // The note of the send at `sentAt`; without it, that of the change's latest send.
    static std::optional<Change> find(std::string_view path, const nlohmann::json& form,
                                      std::optional<ns::TimeInterval> sentAt = std::nullopt);
    // Forgets what this run knows of its sends (under way, given up on, answered, being
    // read back), as the next run starts: the notes stay, and read as an earlier run's.
    // Also done whenever no note is kept.
    static void forgetThisRun();
    // True while a send of the change by the reader who holds the app, given up on, may
    // still reach the server: a spend the server would make twice is not sent again then,
    // whatever logins came between (another account and back, the same one again).
    static bool heldBack(std::string_view path, const nlohmann::json& form);
    static std::vector<Change> all();
    // True when a change of one of `paths` is noted.
    static bool anyOf(const std::vector<std::string_view>& paths);
    // The server's shelves were read and stored whole: the shelf changes given up on
    // before a late request would have arrived stay, the others go.
    static void allShelfChangesShown();
    // True when the send times `a` and `b` name one send (the stored time may have lost
    // a fraction of its last digit on its way through the property list).
    static bool sameSend(ns::TimeInterval a, ns::TimeInterval b);
    // True once a "not done" read of `change` is final: its request can no longer arrive
    // (the server answered it, or the time a late request may take has passed since its
    // send, by the wall clock, across runs).
    static bool lateArrivalPassed(const Change& change);

    // Reads back every noted change given up on, made by the reader who holds the app (or
    // noted by an earlier version, without a login) and not read by this run already, but
    // the shelves' past their late arrival (the shelf tab reads their list at the start),
    // as
    // the list of changes says (QMStateChange::listCheck), once its request can no longer
    // arrive (at once, or when the time a late request may take has passed since its
    // send), as readLate says: made, what it changed is stored and the reader told
    // (applyDone) and the note goes; not made, the note goes; a read that failed, it stays
    // for the next start. A change no read finds is read as telling nothing. A note lacking
    // what its read needs (an earlier version's) is read once: no later read could tell
    // more, so it goes whatever it says.
    static void readBackAll();
    // What a read of the noted change sent at `sentAt`, made once its request can no
    // longer arrive, says (`verdict`): made, applyDone (telling the reader when `tell`);
    // not made, or an answer that does not show it (`state` read, no later read would show
    // more), the note goes, for a change that moves the reader's holdings whose outcome
    // stays unknown once the reader's record is read again and stored (the holdings shown
    // are then the server's); a read that failed (no state) leaves it for the next start.
    // `madeBy`: the reader who made it (nothing: the one who holds the app); when another
    // holds the app, nothing of it is stored or told: made, its note stays for its maker's
    // next login or start, else it goes as the read says.
    static void readLate(std::string_view path, const nlohmann::json& form, ns::TimeInterval sentAt,
                         QMStateChange::Verdict verdict, const nlohmann::json& state, bool tell,
                         const std::optional<QMRequestLogin>& madeBy = std::nullopt);
    // The read of a noted change no read can find: it tells nothing, having read nothing.
    static QMStateChange::Check nothingTells();
    // Stores what a change found made after its sender was told it was not known (the
    // chapters bought, the reader's record after a spend or a claim), tells the reader the
    // list's text for it when `tell` (nothing for a change sent without a tap) and posts
    // kStateChangeKnownNotification; a shelf change keeps its note for the shelf tab.
    static void applyDone(std::string_view path, const nlohmann::json& form, const nlohmann::json& state,
                          bool tell = false, std::optional<ns::TimeInterval> sentAt = std::nullopt);

    // The form as noted: without "account", "login_token", "app_version" and "device".
    static nlohmann::json notedForm(const nlohmann::json& form);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMPendingChanges"};
};
