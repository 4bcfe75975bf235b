#include "core/net/QMPendingChanges.h"

#include "core/TJCacheFlag.h"
#include "core/app/QMNotificationNames.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <mutex>
#include <set>

using nlohmann::json;
namespace serverPaths = QMServerPaths;

namespace {

// Guards the notes in memory and their read, change and write (the signal client may
// send from another thread).
std::recursive_mutex& notesMutex()
{
    static auto* mutex = new std::recursive_mutex();
    return *mutex;
}

// The changes this run sent and has not given up on: a "not done" read of one is its
// own request's, not yet final.
std::set<std::string>& inFlight()
{
    static auto* keys = new std::set<std::string>();
    return *keys;
}

// The changes this run sent that may still reach the server late (a note of an earlier
// run, or of a change the server answered, is past any late arrival).
std::set<std::string>& mayArriveLate()
{
    static auto* keys = new std::set<std::string>();
    return *keys;
}

std::string keyOf(std::string_view path, const json& form)
{
    return std::string(path) + "?" + QMPendingChanges::notedForm(form).dump();
}

// The notes as stored: {"path", "form" (as JSON text), "sent", "held"}; an entry not of
// that shape is no note and is dropped. "held" is absent from a note of an earlier
// version and from one whose read-back judges by the server's state alone.
std::vector<QMPendingChanges::Change> stored()
{
    const std::lock_guard lock(notesMutex());
    std::vector<QMPendingChanges::Change> changes;
    const auto value = TJCacheFlag::tj_valueForKey(QMPendingChanges::kDefaultsKey);
    if (!value || !value->is_array()) return changes;
    for (const auto& entry : *value) {
        if (!entry.is_object() || !entry.value("path", json()).is_string() || !entry.value("form", json()).is_string())
            continue;
        json form = json::parse(entry["form"].get<std::string>(), nullptr, false);
        if (!form.is_object()) continue;
        const json sent = entry.value("sent", json());
        const std::string path = entry["path"].get<std::string>();
        const bool givenUp = !inFlight().count(keyOf(path, form));
        QMPendingChanges::Change change{path, std::move(form), sent.is_number() ? sent.get<double>() : 0.0, givenUp,
                                        entry.value("held", json())};
        changes.push_back(std::move(change));
    }
    return changes;
}

void store(const std::vector<QMPendingChanges::Change>& changes)
{
    if (changes.empty()) return TJCacheFlag::tj_cacheValue(std::nullopt, QMPendingChanges::kDefaultsKey);
    json entries = json::array();
    for (const auto& change : changes) {
        json entry = {{"path", change.path}, {"form", change.form.dump()}, {"sent", change.sentAt}};
        if (!change.held.is_null()) entry["held"] = change.held;
        entries.push_back(std::move(entry));
    }
    TJCacheFlag::tj_cacheValue(entries, QMPendingChanges::kDefaultsKey);
}

bool isShelfPath(std::string_view path)
{
    const auto& paths = QMPendingChanges::shelfPaths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

void storeReader(const json& state)
{
    if (!state.is_object()) return;
    auto reader = QMUserBase::shareInstance();
    reader->setModelValueWithDict(state);
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
}

std::string member(const json& object, const char* key)
{
    return object.is_object() && object.contains(key) ? QMSafeString(object[key]) : std::string();
}

} // namespace

const std::vector<std::string_view>& QMPendingChanges::shelfPaths()
{
    kMainQueue.check();
    static const std::vector<std::string_view> paths = {serverPaths::kAddShelf, serverPaths::kRenameShelf,
                                                        serverPaths::kFavor, serverPaths::kDeleteShelfBook,
                                                        serverPaths::kMoveToShelf};
    return paths;
}

bool QMPendingChanges::namesShelfChange(const json& userInfo)
{
    kMainQueue.check();
    const json path = userInfo.is_object() ? userInfo.value("path", json()) : json();
    return path.is_string() && isShelfPath(path.get<std::string>());
}

std::optional<std::string> QMPendingChanges::namesPurchaseOf(const json& userInfo, std::string_view bookId)
{
    kMainQueue.check();
    const std::string path = member(userInfo, "path");
    const json form = userInfo.is_object() ? userInfo.value("form", json()) : json();
    const std::string named = member(form, "book_id");
    if (path == serverPaths::kBookBuy) return named == bookId ? std::optional(std::string()) : std::nullopt;
    const std::string chapterId = member(form, "chapter_id");
    // A chapter's purchase may name no book: its chapter tells.
    if (path != serverPaths::kChapterBuy || chapterId.empty() || (!named.empty() && named != bookId)) return std::nullopt;
    return chapterId;
}

json QMPendingChanges::notedForm(const json& form)
{
    kMainQueue.check();
    json noted = form.is_object() ? form : json::object();
    for (const char* key : {"account", "login_token", "app_version", "device"}) noted.erase(key);
    return noted;
}

void QMPendingChanges::note(std::string_view path, const json& form)
{
    kMainQueue.check();
    json held = QMStateChange::listHeld(path, form);
    const std::lock_guard lock(notesMutex());
    const std::string key = keyOf(path, form);
    inFlight().insert(key);
    mayArriveLate().insert(key);
    auto changes = stored();
    std::erase_if(changes, [&](const Change& change) { return keyOf(change.path, change.form) == key; });
    changes.push_back({std::string(path), notedForm(form), ns::now(), false, std::move(held)});
    store(changes);
}

void QMPendingChanges::known(std::string_view path, const json& form)
{
    kMainQueue.check();
    const std::lock_guard lock(notesMutex());
    const std::string key = keyOf(path, form);
    inFlight().erase(key);
    auto changes = stored();
    if (std::erase_if(changes, [&](const Change& change) { return keyOf(change.path, change.form) == key; }))
        store(changes);
}

void QMPendingChanges::givenUp(std::string_view path, const json& form, bool mayStillArrive)
{
    kMainQueue.check();
    const std::lock_guard lock(notesMutex());
    inFlight().erase(keyOf(path, form));
    if (!mayStillArrive) mayArriveLate().erase(keyOf(path, form));
}

std::optional<QMPendingChanges::Change> QMPendingChanges::find(std::string_view path, const json& form)
{
    kMainQueue.check();
    const std::string key = keyOf(path, form);
    for (auto& change : stored())
        if (keyOf(change.path, change.form) == key) return change;
    return std::nullopt;
}

std::vector<QMPendingChanges::Change> QMPendingChanges::all()
{
    kMainQueue.check();
    return stored();
}

bool QMPendingChanges::anyOf(const std::vector<std::string_view>& paths)
{
    kMainQueue.check();
    for (const auto& change : stored())
        if (std::find(paths.begin(), paths.end(), change.path) != paths.end()) return true;
    return false;
}

bool QMPendingChanges::lateArrivalPassed(const Change& change)
{
    kMainQueue.check();
    const std::lock_guard lock(notesMutex());
    if (!mayArriveLate().count(keyOf(change.path, change.form))) return true;
    return change.givenUp && ns::now() - change.sentAt >= kLateArrivalSeconds;
}

void QMPendingChanges::allShelfChangesShown()
{
    kMainQueue.check();
    const std::lock_guard lock(notesMutex());
    auto changes = stored();
    if (std::erase_if(changes, [](const Change& change) {
            return isShelfPath(change.path) && lateArrivalPassed(change);
        }))
        store(changes);
}

void QMPendingChanges::readBackAll()
{
    kMainQueue.check();
    for (const auto& change : stored()) {
        if (isShelfPath(change.path) || !change.givenUp) continue;
        const auto check = QMStateChange::listCheck(change.path, change.form, change.held);
        if (!check) {
            // Nothing tells: the note would stay for ever.
            known(change.path, change.form);
            continue;
        }
        const bool readOnce = !QMStateChange::listHeldWhole(change.path, change.held);
        check([path = change.path, form = change.form, readOnce](QMStateChange::Verdict verdict, const json& state) {
            if (verdict == QMStateChange::Verdict::Done)
                applyDone(path, form, state);
            else if (verdict == QMStateChange::Verdict::NotDone || readOnce)
                known(path, form);
        });
    }
}

void QMPendingChanges::applyDone(std::string_view path, const json& form, const json& state)
{
    kMainQueue.check();
    if (path == serverPaths::kChapterBuy) {
        const json info = state.is_object() ? state.value("chapter_info", json()) : json();
        std::string bookId = member(form, "book_id");
        if (bookId.empty()) bookId = member(info, "book_id");
        const std::string chapterId = member(form, "chapter_id");
        if (!bookId.empty() && !chapterId.empty()) QMChapterDAL::setChapterPaidWith(bookId, chapterId);
        storeReader(state);
    } else if (path == serverPaths::kBookBuy) {
        if (const std::string bookId = member(form, "book_id"); !bookId.empty())
            QMChapterDAL::setAllChapterPaidWithBookId(bookId);
        storeReader(state);
    } else if (path == serverPaths::kReward || path == serverPaths::kGiveMonthlyTicket ||
               path == serverPaths::kGiveRecommendTicket || path == serverPaths::kUseGiftCode ||
               path == serverPaths::kPersonalTaskBonus || path == serverPaths::kDailyTaskBonus ||
               path == serverPaths::kChangeBoundPhone) {
        storeReader(state);
    }
    // A shelf change stays noted until the shelf tab has read the server's list.
    if (!isShelfPath(path)) known(path, form);
    ns::NotificationCenter::defaultCenter().post(std::string(kStateChangeKnownNotification), nullptr,
                                                 json{{"path", std::string(path)}, {"form", notedForm(form)}});
}
