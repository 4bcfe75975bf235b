#include "core/net/QMSupportCasts.h"

#include "core/net/QMChangeRecords.h"
#include "core/net/QMPendingChanges.h"
#include "core/net/QMPendingChangesStore.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/UUID.h"

#include <algorithm>
#include <cmath>

using nlohmann::json;
namespace serverPaths = QMServerPaths;

namespace {

bool castListedBySupport(std::string_view path)
{
    const auto* change = serverPaths::stateChange(path);
    return change && change->finds == serverPaths::Finds::SupportRecord;
}

// The amount a cast of `path` spends, as its form holds it: a reward's currency, else the
// tickets' count; nothing when it is no whole amount.
std::optional<std::int64_t> castAmountOf(std::string_view path, const json& form)
{
    const QMNotedForm noted(form);
    return QMCountOf(path == std::string_view(serverPaths::kReward) ? noted.qmb : noted.count);
}

// A cast as its entry holds it: `whole` when its path, book and amount read, else kept as
// the entry stands (`entry`) and read as far as it reads.
struct KeptCast {
    QMNotedCast cast;
    json entry;
    bool whole = false;
};

// The kept casts; `listed` false when the entry is there and no list: it may have held
// any cast.
struct KeptCasts {
    std::vector<KeptCast> casts;
    bool listed = true;
};

// Whether `cast` may be of the same book, path and amount as a cast of `path` with
// `form`: each of those it reads is the same (a whole cast reads all three).
bool mayBeOfKind(const QMNotedCast& cast, std::string_view path, const json& form)
{
    const auto bookId = QMNotedForm(form).book_id;
    const auto amount = castAmountOf(path, form);
    return bookId && amount && (!cast.path || *cast.path == path) && (!cast.book_id || cast.book_id == bookId) &&
           (!QMCountOf(cast.amount) || QMCountOf(cast.amount) == amount);
}

// The notes kept of casts the support records list: the changes a kept cast may bear on.
std::vector<QMPendingChanges::Change> castNotes()
{
    auto notes = QMPendingChanges::all();
    std::erase_if(notes, [](const QMPendingChanges::Change& note) { return !castListedBySupport(note.path); });
    return notes;
}

// A cast's time is its note's send: one whose note is kept stamped otherwise is not as
// its send wrote it.
bool stampedAsItsNote(const QMNotedCast& cast, const std::vector<QMPendingChanges::Change>& notes)
{
    if (!cast.mark || cast.mark->empty()) return true;
    return std::none_of(notes.begin(), notes.end(), [&](const QMPendingChanges::Change& note) {
        return QMHeldValues(note.held).cast == cast.mark && !QMPendingChanges::sameSend(note.sentAt, cast.sent);
    });
}

KeptCasts keptCasts()
{
    KeptCasts kept;
    const auto value = QMPendingChangesStore::valueForKey(QMSupportCasts::kStoreKey);
    if (!value) return kept;
    if (!value->is_array()) {
        kept.listed = false;
        return kept;
    }
    for (const auto& entry : *value) {
        KeptCast cast{QMNotedCast(entry), entry};
        cast.whole = cast.cast.path && cast.cast.book_id && QMCountOf(cast.cast.amount);
        kept.casts.push_back(std::move(cast));
    }
    return kept;
}

// The casts to keep as one is added or goes: each while a note of a cast it may bear on
// is kept, whatever the clock says; a whole one also for a day after its send (a clock
// set back counts the same way). An entry that is no list keeps nothing: a note whose
// own cast it lost is not known (QMSupportCasts::others).
std::vector<KeptCast> castsToKeep()
{
    auto casts = keptCasts().casts;
    const auto notes = castNotes();
    std::erase_if(casts, [&](const KeptCast& kept) {
        const bool judges = std::any_of(notes.begin(), notes.end(), [&](const QMPendingChanges::Change& note) {
            return mayBeOfKind(kept.cast, note.path, note.form);
        });
        return !judges && !(kept.whole && std::abs(ns::now() - kept.cast.sent) < QMSupportCasts::kKeptSeconds);
    });
    return casts;
}

void storeCasts(const std::vector<KeptCast>& casts)
{
    if (casts.empty()) return QMPendingChangesStore::setValue(std::nullopt, QMSupportCasts::kStoreKey);
    json entries = json::array();
    for (const auto& [cast, stored, whole] : casts) {
        if (!whole) {
            entries.push_back(stored);
            continue;
        }
        json entry = {{"path", *cast.path}, {"book_id", *cast.book_id}, {"amount", *cast.amount},
                      {"mark", cast.mark.value_or("")}, {"sent", cast.sent}};
        if (cast.listed_newest) entry["listed_newest"] = *cast.listed_newest;
        if (cast.listed_at_newest) entry["listed_at_newest"] = *cast.listed_at_newest;
        entries.push_back(std::move(entry));
    }
    QMPendingChangesStore::setValue(entries, QMSupportCasts::kStoreKey);
}

} // namespace

std::string QMSupportCasts::newMark(std::string_view path)
{
    kMainQueue.check();
    return castListedBySupport(path) ? ns::UUID::make() : std::string();
}

void QMSupportCasts::sent(std::string_view path, const json& form, const json& held, ns::TimeInterval sentAt)
{
    kMainQueue.check();
    if (!castListedBySupport(path)) return;
    const auto bookId = QMNotedForm(form).book_id;
    const auto amount = castAmountOf(path, form);
    const QMHeldValues values(held);
    // A cast of no book or amount of its kind is never judged by the records; one without
    // a mark of its own could not be told from the others by its own read-back.
    if (!bookId || !amount || !values.cast || values.cast->empty()) return;
    KeptCast kept{{}, nullptr, true};
    QMNotedCast& cast = kept.cast;
    cast.path = std::string(path);
    cast.book_id = bookId;
    cast.amount = std::to_string(*amount);
    cast.mark = values.cast;
    cast.sent = sentAt;
    cast.listed_newest = values.listed_newest;
    cast.listed_at_newest = values.listed_at_newest;
    auto casts = castsToKeep();
    casts.push_back(std::move(kept));
    storeCasts(casts);
}

void QMSupportCasts::refused(std::string_view path, const json& form, ns::TimeInterval sentAt)
{
    kMainQueue.check();
    if (!castListedBySupport(path)) return;
    auto casts = castsToKeep();
    std::erase_if(casts, [&](const KeptCast& kept) {
        return kept.whole && mayBeOfKind(kept.cast, path, form) && QMPendingChanges::sameSend(kept.cast.sent, sentAt);
    });
    storeCasts(casts);
}

std::optional<std::vector<std::optional<QMReadBack::SupportBefore>>>
QMSupportCasts::others(std::string_view path, const json& form, const json& held)
{
    kMainQueue.check();
    const auto kept = keptCasts();
    if (!kept.listed) return std::nullopt;
    const auto notes = castNotes();
    const auto mark = QMHeldValues(held).cast;
    const bool marked = mark && !mark->empty();
    bool ownKept = !marked;
    std::vector<std::optional<QMReadBack::SupportBefore>> others;
    for (const auto& [cast, entry, whole] : kept.casts) {
        if (!mayBeOfKind(cast, path, form)) continue;
        if (!whole || !stampedAsItsNote(cast, notes)) return std::nullopt;
        if (marked && cast.mark == mark) {
            ownKept = true;
            continue;
        }
        std::optional<QMReadBack::SupportBefore> before;
        if (cast.listed_newest)
            before = QMReadBack::SupportBefore{*cast.listed_newest, QMCountOf(cast.listed_at_newest)};
        others.push_back(std::move(before));
    }
    // A cast's own is kept from its send: missing, the entry lost what it held.
    if (!ownKept) return std::nullopt;
    return others;
}
