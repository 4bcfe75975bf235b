#include "core/net/QMPendingChanges.h"

#include "core/app/QMAppServices.h"
#include "core/app/QMNotificationNames.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeRecords.h"
#include "core/net/QMPendingChangesStore.h"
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

// One send of a change: the change (keyOf) and its note's time.
struct Send {
    std::string key;
    ns::TimeInterval sentAt = 0;
};
using Sends = std::vector<Send>;

bool holds(const Sends& sends, const std::string& key, ns::TimeInterval sentAt)
{
    return std::any_of(sends.begin(), sends.end(), [&](const Send& send) {
        return send.key == key && QMPendingChanges::sameSend(send.sentAt, sentAt);
    });
}

void drop(Sends& sends, const std::string& key, std::optional<ns::TimeInterval> sentAt)
{
    std::erase_if(sends, [&](const Send& send) {
        return send.key == key && (!sentAt || QMPendingChanges::sameSend(send.sentAt, *sentAt));
    });
}

// The sends this run made and has not given up on: a "not done" read of one is its own
// request's, not yet final.
Sends& inFlight()
{
    static auto* sends = new Sends();
    return *sends;
}

// The sends this run made that the server answered, only its answer lost: past any late
// arrival.
Sends& answeredThisRun()
{
    static auto* sends = new Sends();
    return *sends;
}

// The sends whose read-back this run has under way or waiting for its time (given up on
// and read again later, or read by readBackAll): a second read of one would tell it twice.
Sends& readsUnderWay()
{
    static auto* sends = new Sends();
    return *sends;
}

std::string keyOf(std::string_view path, const json& form)
{
    return std::string(path) + "?" + QMPendingChanges::notedForm(form).dump();
}

// A spend the server makes each time it is sent: each send is an intent of its own, kept
// in a note of its own until its own outcome is known. A change the server makes at most
// once has one outcome however often it is sent: a later send's note stands for the
// earlier ones.
bool eachSendItsOwn(std::string_view path)
{
    const auto* change = serverPaths::stateChange(path);
    return change && change->again == serverPaths::Again::HeldUntilKnown;
}

// The notes as stored: {"path", "form" (as JSON text), "sent", "held", "account",
// "login_token"}; an entry not of that shape is no note and is dropped. "held" is absent
// from a note of an earlier version and from one whose read-back judges by the server's
// state alone; the login from a note of an earlier version.
std::vector<QMPendingChanges::Change> stored()
{
    const std::lock_guard lock(notesMutex());
    std::vector<QMPendingChanges::Change> changes;
    const auto value = QMPendingChangesStore::valueForKey(QMPendingChanges::kStoreKey);
    if (!value || !value->is_array() || value->empty()) {
        // No note: nothing this run sent is under way, given up on or read back.
        QMPendingChanges::forgetThisRun();
        return changes;
    }
    for (const auto& entry : *value) {
        const QMNotedChange noted(entry);
        if (!noted.path || !noted.form_text) continue;
        json form = json::parse(*noted.form_text, nullptr, false);
        if (!form.is_object()) continue;
        const std::string& path = *noted.path;
        const bool givenUp = !holds(inFlight(), keyOf(path, form), noted.sent);
        QMPendingChanges::Change change{path, std::move(form), noted.sent, givenUp, noted.held, std::nullopt};
        if (noted.account) change.login = QMRequestLogin{*noted.account, noted.login_token.value_or("")};
        changes.push_back(std::move(change));
    }
    return changes;
}

void store(const std::vector<QMPendingChanges::Change>& changes)
{
    if (changes.empty()) return QMPendingChangesStore::setValue(std::nullopt, QMPendingChanges::kStoreKey);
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
    QMPendingChangesStore::setValue(entries, QMPendingChanges::kStoreKey);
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
    auto changes = stored();
    const auto sameChange = [&](const Change& change) { return keyOf(change.path, change.form) == key; };
    if (!eachSendItsOwn(path)) {
        std::erase_if(changes, sameChange);
        drop(inFlight(), key, std::nullopt);
        drop(answeredThisRun(), key, std::nullopt);
    }
    // Each send keeps a time of its own among the notes of its change, which name it (two
    // sends in one instant of the clock stay two).
    ns::TimeInterval sentAt = ns::now();
    while (std::any_of(changes.begin(), changes.end(),
                       [&](const Change& change) { return sameChange(change) && sameSend(change.sentAt, sentAt); }))
        sentAt += 0.002;
    inFlight().push_back({key, sentAt});
    drop(answeredThisRun(), key, sentAt);
    drop(readsUnderWay(), key, sentAt);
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
    drop(inFlight(), key, sentAt);
    if (std::none_of(changes.begin(), changes.end(), isIt)) return;
    std::erase_if(changes, isIt);
    store(changes);
}

void QMPendingChanges::givenUp(std::string_view path, const json& form, bool mayStillArrive, ns::TimeInterval sentAt)
{
    kMainQueue.check();
    const std::lock_guard lock(notesMutex());
    const std::string key = keyOf(path, form);
    drop(inFlight(), key, sentAt);
    if (!mayStillArrive) answeredThisRun().push_back({key, sentAt});
    // Its sender reads it again once a late request would have arrived.
    readsUnderWay().push_back({key, sentAt});
}

std::optional<QMPendingChanges::Change> QMPendingChanges::find(std::string_view path, const json& form,
                                                               std::optional<ns::TimeInterval> sentAt)
{
    kMainQueue.check();
    const std::string key = keyOf(path, form);
    std::optional<Change> found;
    for (auto& change : stored()) {
        if (keyOf(change.path, change.form) != key) continue;
        if (sentAt) {
            if (sameSend(change.sentAt, *sentAt)) return change;
        } else if (!found || change.sentAt >= found->sentAt) {
            found = change;
        }
    }
    return found;
}

void QMPendingChanges::forgetThisRun()
{
    kMainQueue.check();
    const std::lock_guard lock(notesMutex());
    inFlight().clear();
    answeredThisRun().clear();
    readsUnderWay().clear();
}

bool QMPendingChanges::heldBack(std::string_view path, const json& form)
{
    kMainQueue.check();
    const std::string key = keyOf(path, form);
    const auto changes = stored();
    // Another reader's spend is no spend of his: the server makes his tap for his account.
    return std::any_of(changes.begin(), changes.end(), [&](const Change& change) {
        return keyOf(change.path, change.form) == key && change.givenUp && !lateArrivalPassed(change) &&
               (!change.login || change.login->holdsTheApp());
    });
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
    if (!holds(inFlight(), key, change.sentAt) && holds(answeredThisRun(), key, change.sentAt)) return true;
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
        // Read with its own login and told to its maker alone: while another reader holds
        // the app it waits for its maker's next login or start.
        if (change.login && !change.login->holdsTheApp()) continue;
        // Read already, or to be read, by this run: one read tells it once.
        const std::string key = keyOf(change.path, change.form);
        if (holds(readsUnderWay(), key, change.sentAt)) continue;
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
        readsUnderWay().push_back({key, change.sentAt});
        const auto read = [check, path = change.path, form = change.form, sentAt = change.sentAt, readOnce,
                           login = change.login, key] {
            // Known since, or taken by a later send of a change made at most once.
            const auto noted = find(path, form, sentAt);
            // A shelf change the shelf list shows: the shelf tab's read of the list, which
            // stores it whole and settles the note, is its read.
            const bool byShelfList = isShelfPath(path) && serverPaths::stateChange(path)->readBack ==
                                                              std::string_view(serverPaths::kShelfList);
            if (!noted || byShelfList) {
                drop(readsUnderWay(), key, sentAt);
                if (noted) postKnown(path, form);
                return;
            }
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
    // This read of it is over; a later one (its maker's next login or start) may follow.
    drop(readsUnderWay(), keyOf(path, form), sentAt);
    // Another reader's change: the app holds nothing of his to store it in, nor anyone to
    // tell. Made, it stays noted until its maker holds the app again (readBackAll then,
    // at that login or his next start): he alone is told, once.
    const bool holders = !madeBy || madeBy->holdsTheApp();
    if (verdict == QMStateChange::Verdict::Done) {
        if (holders) applyDone(path, form, state, tell, sentAt);
        return;
    }
    // A read that failed: the next start reads it again.
    if (state.is_null()) return;
    if (verdict == QMStateChange::Verdict::NotDone) QMSupportCasts::refused(path, form, sentAt);
    if (verdict == QMStateChange::Verdict::NotDone || !QMStateChange::movesHoldings(path) || !holders)
        return known(path, form, sentAt);
    // Made or not, it can no longer be made: the reader's record tells the holdings it left.
    QMStateChange::readerCheck([](const json&) { return QMStateChange::Verdict::Done; })(
        [path = std::string(path), form, sentAt](QMStateChange::Verdict read, const json& record) {
            const auto noted = find(path, form, sentAt);
            if (read != QMStateChange::Verdict::Done || !noted) return;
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
