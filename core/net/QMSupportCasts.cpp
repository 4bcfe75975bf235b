#include "core/net/QMSupportCasts.h"

#include "core/TJCacheFlag.h"
#include "core/net/QMChangeRecords.h"
#include "core/net/QMPendingChanges.h"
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

// Whether `cast` is of the same book, path and amount as a cast of `path` with `form`.
bool sameCastKind(const QMNotedCast& cast, std::string_view path, const json& form)
{
    const auto bookId = QMNotedForm(form).book_id;
    const auto amount = castAmountOf(path, form);
    return cast.path == path && bookId && cast.book_id == bookId && amount && QMCountOf(cast.amount) == amount;
}

// Still kept: sent less than a day ago by this device's clock (a clock set back counts
// the same way).
bool castKept(const QMNotedCast& cast)
{
    return std::abs(ns::now() - cast.sent) < QMSupportCasts::kKeptSeconds;
}

// The casts as stored, each read by its kind: an entry without a path, a book or an
// amount of its kind is none; those past their day are left out.
std::vector<QMNotedCast> storedCasts()
{
    std::vector<QMNotedCast> casts;
    const auto value = TJCacheFlag::tj_valueForKey(QMSupportCasts::kDefaultsKey);
    if (!value || !value->is_array()) return casts;
    for (const auto& entry : *value) {
        QMNotedCast cast(entry);
        if (!cast.path || !cast.book_id || !QMCountOf(cast.amount) || !castKept(cast)) continue;
        casts.push_back(std::move(cast));
    }
    return casts;
}

void storeCasts(const std::vector<QMNotedCast>& casts)
{
    if (casts.empty()) return TJCacheFlag::tj_cacheValue(std::nullopt, QMSupportCasts::kDefaultsKey);
    json entries = json::array();
    for (const auto& cast : casts) {
        json entry = {{"path", *cast.path}, {"book_id", *cast.book_id}, {"amount", *cast.amount},
                      {"mark", cast.mark.value_or("")}, {"sent", cast.sent}};
        if (cast.listed_newest) entry["listed_newest"] = *cast.listed_newest;
        if (cast.listed_at_newest) entry["listed_at_newest"] = *cast.listed_at_newest;
        entries.push_back(std::move(entry));
    }
    TJCacheFlag::tj_cacheValue(entries, QMSupportCasts::kDefaultsKey);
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
    QMNotedCast cast;
    cast.path = std::string(path);
    cast.book_id = bookId;
    cast.amount = std::to_string(*amount);
    cast.mark = values.cast;
    cast.sent = sentAt;
    cast.listed_newest = values.listed_newest;
    cast.listed_at_newest = values.listed_at_newest;
    auto casts = storedCasts();
    casts.push_back(std::move(cast));
    storeCasts(casts);
}

void QMSupportCasts::refused(std::string_view path, const json& form, ns::TimeInterval sentAt)
{
    kMainQueue.check();
    if (!castListedBySupport(path)) return;
    auto casts = storedCasts();
    if (std::erase_if(casts, [&](const QMNotedCast& cast) {
            return sameCastKind(cast, path, form) && QMPendingChanges::sameSend(cast.sent, sentAt);
        }))
        storeCasts(casts);
}

std::vector<std::optional<QMReadBack::SupportBefore>> QMSupportCasts::others(std::string_view path, const json& form,
                                                                              const json& held)
{
    kMainQueue.check();
    std::vector<std::optional<QMReadBack::SupportBefore>> others;
    const auto mark = QMHeldValues(held).cast;
    for (const auto& cast : storedCasts()) {
        if (!sameCastKind(cast, path, form) || (mark && !mark->empty() && cast.mark == mark)) continue;
        std::optional<QMReadBack::SupportBefore> before;
        if (cast.listed_newest)
            before = QMReadBack::SupportBefore{*cast.listed_newest, QMCountOf(cast.listed_at_newest)};
        others.push_back(std::move(before));
    }
    return others;
}
