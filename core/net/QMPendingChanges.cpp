#include "core/net/QMPendingChanges.h"

#include "core/TJCacheFlag.h"
#include "core/app/QMAppServices.h"
#include "core/app/QMNotificationNames.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeRecords.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMSupportCasts.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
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

// The changes this run sent that the server answered, only its answer lost: past any
// late arrival.
std::set<std::string>& answeredThisRun()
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
        const QMNotedChange noted(entry);
        if (!noted.path || !noted.form_text) continue;
        json form = json::parse(*noted.form_text, nullptr, false);
        if (!form.is_object()) continue;
        const std::string& path = *noted.path;
        const bool givenUp = !inFlight().count(keyOf(path, form));
        QMPendingChanges::Change change{path, std::move(form), noted.sent, givenUp, noted.held, std::nullopt};
        if (noted.account) change.login = QMRequestLogin{*noted.account, noted.login_token.value_or("")};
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
        if (change.login) {
            entry["account"] = change.login->account;
            entry["login_token"] = change.login->token;
        }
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

// Tells the screens the change is settled: the shelf tab reads the server's shelves
// again for a shelf change, the reader shows a purchase.
void postKnown(std::string_view path, const json& form)
{
    ns::NotificationCenter::defaultCenter().post(std::string(kStateChangeKnownNotification), nullptr,
                                                 json{{"path", std::string(path)}, {"form", QMPendingChanges::notedForm(form)}});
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
    const auto path = QMNotedChange(userInfo).path;
    return path && isShelfPath(*path);
}

std::optional<std::string> QMPendingChanges::namesPurchaseOf(const json& userInfo, std::string_view bookId)
{
    kMainQueue.check();
    const QMNotedChange change(userInfo);
    const std::string path = change.path.value_or("");
    const QMNotedForm form(change.form);
    const std::string named = form.book_id.value_or("");
    if (path == serverPaths::kBookBuy) return named == bookId ? std::optional(std::string()) : std::nullopt;
    const std::string chapterId = form.chapter_id.value_or("");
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

ns::TimeInterval QMPendingChanges::note(std::string_view path, const json& form, json held)
{
    kMainQueue.check();
    const std::lock_guard lock(notesMutex());
    const std::string key = keyOf(path, form);
    inFlight().insert(key);
    answeredThisRun().erase(key);
    auto changes = stored();
    std::erase_if(changes, [&](const Change& change) { return keyOf(change.path, change.form) == key; });
    const ns::TimeInterval sentAt = ns::now();
    changes.push_back({std::string(path), notedForm(form), sentAt, false, std::move(held), QMRequestLogin::ofMaker()});
    store(changes);
    return sentAt;
}

void QMPendingChanges::known(std::string_view path, const json& form, std::optional<ns::TimeInterval> sentAt)
{
    kMainQueue.check();
    const std::lock_guard lock(notesMutex());
    const std::string key = keyOf(path, form);
    auto changes = stored();
    const auto isIt = [&](const Change& change) {
        return keyOf(change.path, change.form) == key && (!sentAt || sameSend(change.sentAt, *sentAt));
    };
    if (std::none_of(changes.begin(), changes.end(), isIt)) {
        if (!sentAt) inFlight().erase(key);
        return;
    }
    inFlight().erase(key);
    std::erase_if(changes, isIt);
    store(changes);
}

void QMPendingChanges::givenUp(std::string_view path, const json& form, bool mayStillArrive)
{
    kMainQueue.check();
    const std::lock_guard lock(notesMutex());
    inFlight().erase(keyOf(path, form));
    if (!mayStillArrive) answeredThisRun().insert(keyOf(path, form));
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

bool QMPendingChanges::sameSend(ns::TimeInterval a, ns::TimeInterval b)
{
    // Any thread: a comparison of two times.
    return std::abs(a - b) < 0.001;
}

bool QMPendingChanges::lateArrivalPassed(const Change& change)
{
    kMainQueue.check();
    const std::lock_guard lock(notesMutex());
    const std::string key = keyOf(change.path, change.form);
    // Sent by this run and answered by the server (only its answer was lost).
    if (inFlight().count(key) == 0 && answeredThisRun().count(key)) return true;
    // NOTE: a clock set back before the send must not hold the change back for as long.
    const ns::TimeInterval since = ns::now() - change.sentAt;
    return since >= kLateArrivalSeconds || since < 0;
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
        if (!change.givenUp) continue;
        // A shelf change past its late arrival is settled by the shelf tab's read of the
        // server's list at the start; one that may still arrive is read once it no longer
        // can, as any other.
        const bool late = lateArrivalPassed(change);
        if (isShelfPath(change.path) && late) continue;
        // Read back with the login it went with, told to its reader alone.
        std::optional<QMRequestLogin::MadeBy> madeBy;
        if (change.login) madeBy.emplace(*change.login);
        auto check = QMStateChange::listCheck(change.path, change.form, change.held);
        // No read finds it: read as telling nothing once it can no longer arrive, or the
        // note would stay for ever.
        if (!check) check = nothingTells();
        const bool readOnce = !QMStateChange::listHeldWhole(change.path, change.held);
        const auto read = [check, path = change.path, form = change.form, sentAt = change.sentAt, readOnce,
                           login = change.login] {
            // Sent again since: the note is that send's.
            const auto noted = find(path, form);
            if (!noted || !sameSend(noted->sentAt, sentAt)) return;
            // A shelf change the shelf list shows: the shelf tab's read of the list, which
            // stores it whole and settles the note, is its read.
            if (isShelfPath(path) && serverPaths::stateChange(path)->readBack == std::string_view(serverPaths::kShelfList))
                return postKnown(path, form);
            check([path, form, sentAt, readOnce, login](QMStateChange::Verdict verdict, const json& state) {
                // A note lacking what its read needs can show nothing made, now or later.
                readLate(path, form, sentAt, verdict, readOnce && state.is_null() ? json::object() : state,
                         QMStateChange::tells(path), login);
            });
        };
        // A request that may still arrive is read once it no longer can: "not made" read
        // before would not be final, and the note would go as if it were.
        const ns::TimeInterval wait = late ? 0 : change.sentAt + kLateArrivalSeconds - ns::now();
        if (wait <= 0)
            read();
        else
            ns::DispatchQueue::main()->after(wait, read);
    }
}

void QMPendingChanges::readLate(std::string_view path, const json& form, ns::TimeInterval sentAt,
                                QMStateChange::Verdict verdict, const json& state, bool tell,
                                const std::optional<QMRequestLogin>& madeBy)
{
    kMainQueue.check();
    // Another reader's change: the app holds nothing of his to store it in, nor anyone to tell.
    const bool holders = !madeBy || madeBy->holdsTheApp();
    if (verdict == QMStateChange::Verdict::Done)
        return holders ? applyDone(path, form, state, tell, sentAt) : known(path, form, sentAt);
    // A read that failed: the next start reads it again.
    if (state.is_null()) return;
    if (verdict == QMStateChange::Verdict::NotDone) QMSupportCasts::refused(path, form, sentAt);
    if (verdict == QMStateChange::Verdict::NotDone || !QMStateChange::movesHoldings(path) || !holders)
        return known(path, form, sentAt);
    // Made or not, it can no longer be made: the reader's record tells the holdings it left.
    QMStateChange::readerCheck([](const json&) { return QMStateChange::Verdict::Done; })(
        [path = std::string(path), form, sentAt](QMStateChange::Verdict read, const json& record) {
            const auto noted = find(path, form);
            if (read != QMStateChange::Verdict::Done || !noted || !sameSend(noted->sentAt, sentAt)) return;
            storeReader(record);
            known(path, form, sentAt);
            postKnown(path, form);
        });
}

QMStateChange::Check QMPendingChanges::nothingTells()
{
    kMainQueue.check();
    return [](const QMStateChange::Tell& tell) { tell(QMStateChange::Verdict::Unknown, json::object()); };
}

void QMPendingChanges::applyDone(std::string_view path, const json& form, const json& state, bool tell,
                                 std::optional<ns::TimeInterval> sentAt)
{
    kMainQueue.check();
    const auto* change = serverPaths::stateChange(path);
    if (!change) return;
    switch (change->stores) {
    case serverPaths::Stores::ChapterOpenAndReader: {
        const QMNotedForm asked(form);
        std::string bookId = asked.book_id.value_or("");
        if (bookId.empty()) bookId = QMChangeStateAnswer(state).chapter_book_id.value_or("");
        const std::string chapterId = asked.chapter_id.value_or("");
        if (!bookId.empty() && !chapterId.empty()) QMChapterDAL::setChapterPaidWith(bookId, chapterId);
        storeReader(state);
        break;
    }
    case serverPaths::Stores::BookBoughtAndReader:
        if (const std::string bookId = QMNotedForm(form).book_id.value_or(""); !bookId.empty())
            QMChapterDAL::setAllChapterPaidWithBookId(bookId);
        storeReader(state);
        break;
    case serverPaths::Stores::ReaderRecord:
        storeReader(state);
        break;
    case serverPaths::Stores::Nothing:
        break;
    }
    // A shelf change stays noted until the shelf tab has read the server's list.
    if (!isShelfPath(path)) known(path, form, sentAt);
    if (tell && change->doneText) QMAppServices::shared()->showAlertViewWithAtIndex(change->doneText, kToastLocationUpperQuarter);
    postKnown(path, form);
}
