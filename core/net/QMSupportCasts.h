#pragma once
// The casts of this device that a book's support records list (monthly tickets and
// rewards), each apart, from its send until the server is known to have refused it, or
// until no note of a change it may bear on is kept and a day has passed. A record of the
// reader's listed after a lost cast's send is that cast's only when the records
// outnumber what the other casts of this device of the same book, kind and amount, made,
// under way or of unknown outcome, can account for (QMReadBack::supportListed): two
// identical casts are otherwise one record apart at most, and the one lost would be told
// made by the other's record. Kept in the store of the pending changes beside them
// (QMPendingChangesStore, which the change of account leaves), so that a read-back after
// a restart or a login counts them too, whatever the phone's clock says by then (set
// back, or a next start days later). Casts of the reader's other devices are
// beyond what the records tell apart. Main queue only.
#include "core/net/QMPendingChangesStore.h"
#include "core/net/QMReadBack.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueueChecker.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMSupportCasts {
public:
    // The casts' entry in the store (and where an earlier version kept them in the user
    // defaults).
    static constexpr std::string_view kStoreKey = QMPendingChangesStore::kCastsKey;
    // How long a cast no kept note bears on is kept after its send: a new cast's page of
    // records served stale for longer than that is taken for no sound network's.
    static constexpr double kKeptSeconds = 24 * 60 * 60;

    // A cast of `path` with `form` noted now (its note's time `sentAt`), with what was
    // held at its send (`held`: its own mark, and the records listed just before it).
    // Nothing for a path the support records do not list.
    static void sent(std::string_view path, const nlohmann::json& form, const nlohmann::json& held,
                     ns::TimeInterval sentAt);
    // The server refused the cast sent at `sentAt`, or it never went out: it made no record.
    static void refused(std::string_view path, const nlohmann::json& form, ns::TimeInterval sentAt);
    // The other casts of this device of the same book, path and amount as the cast whose
    // held values are `held`: what each listed before its send (nothing when that was
    // not read). Nothing at all when the kept casts cannot tell them: their entry is no
    // list, one of them that may be of that kind cannot be read, the cast's own is
    // missing, or a cast's time is not its note's send.
    static std::optional<std::vector<std::optional<QMReadBack::SupportBefore>>>
    others(std::string_view path, const nlohmann::json& form, const nlohmann::json& held);
    // A mark of a cast of `path`'s own, for its held values; "" for a path the support
    // records do not list.
    static std::string newMark(std::string_view path);

private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMSupportCasts"};
};
