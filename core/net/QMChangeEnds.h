#pragma once
// The final words of the changes in the journal (QMChangeJournal) that no caller tells:
// a change told not known whose outcome is found later, one answered while another reader
// held the app, one an earlier run left under way. Each is told to its maker alone, once,
// on the window he sees: at once when he holds the app, else at his next login or start.
// Made: what its answer would have done is done (the chapters bought open, the book on
// the shelf the server put it on, the reader's record the server's when it was just
// read) and the list's text for it shown; refused: the server's tip; not made: the
// network's failure. Then kStateChangeKnownNotification is posted, and the entry goes.
//
// A change not known is read back, with its own login, once its request can no longer
// arrive: made, it is made; a read that answered and does not show it made, not made
// (no later read could tell more: for a change that moves the reader's holdings, his
// record is read again first, so that the holdings shown are the server's); a read that
// failed leaves it for the next start or login. Main queue only.
#include "core/net/QMChangeJournal.h"
#include "core/net/QMRequestLogin.h"
#include "core/net/QMStateChange.h"
#include "platform/foundation/MainQueueChecker.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMChangeEnds {
public:
    // The changes of the shelves: the shelf tab reads the server's shelves again while one
    // is not told.
    static const std::vector<std::string_view>& shelfPaths();
    // True when the user info of a kStateChangeKnownNotification names a change of `path`
    // found made.
    static bool namesMade(const nlohmann::json& userInfo, std::string_view path);
    // True when the user info of a kStateChangeKnownNotification names a shelf change.
    static bool namesShelfChange(const nlohmann::json& userInfo);
    // The purchase of the book `bookId` such user info names as made: the chapter bought,
    // or "" for the whole book; nothing for another change, another book's purchase, or
    // one not made.
    static std::optional<std::string> namesPurchaseOf(const nlohmann::json& userInfo, std::string_view bookId);

    // As a run starts and at each login: the entries of the reader who holds the app (and
    // those of no known maker) whose outcome is known are told; those not known are read
    // back once their request can no longer arrive, each once in a run.
    static void readBackAll();
    // The entry `id`, not known, read back once its request can no longer arrive (and not
    // before `atLeast` seconds: a read that failed just now is not asked again at once),
    // with `maker`'s login (the one it was sent with), by `check` (its sender's, known to
    // this run; null: the list's).
    static void readBackLater(QMChangeJournal::Id id, const QMRequestLogin& maker,
                              QMStateChange::Check check = nullptr, double atLeast = 0);
    // Tells the reader who holds the app each of his entries whose outcome is known and
    // that nobody told him yet, oldest first, once.
    static void tellWaiting();
    // The read of a change no read can find: it tells nothing, having read nothing.
    static QMStateChange::Check nothingTells();

private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMChangeEnds"};
};
