#include "core/net/QMChangeEnds.h"

#include "core/app/QMNotificationNames.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMBook.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeRecords.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

using nlohmann::json;
using State = QMChangeJournal::State;
using Entry = QMChangeJournal::Entry;
using Verdict = QMStateChange::Verdict;
namespace serverPaths = QMServerPaths;

namespace {

bool isShelfPath(std::string_view path)
{
    const auto& paths = QMChangeEnds::shelfPaths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The book a shelf change found made moved to where the server put it: the shelf its
// read-back found it on, else the shelf the change asked for ("" for a removal).
void placeBook(const Entry& entry)
{
    const auto* change = serverPaths::stateChange(entry.path);
    const QMNotedForm form(entry.form);
    const std::string bookId = form.book_id.value_or("");
    if (bookId.empty() || !change) return;
    std::optional<std::string> place = QMReadBack::placeIn(entry.word);
    if (!place) {
        if (entry.path == serverPaths::kDeleteShelfBook) place = "";
        else if (entry.path == serverPaths::kMoveToShelf) place = form.shelf_id.value_or("");
    }
    if (!place) return;
    auto stored = std::dynamic_pointer_cast<QMBook>(QMBookDAL::getBookInfo(bookId));
    if (!stored) {
        // Gone from the device (its shelf read again since): the book's answer brings it back.
        const json info = QMChangeStateAnswer(entry.word).book_info;
        if (!info.is_object() || place->empty()) return;
        auto book = std::make_shared<QMBook>(info);
        if (QMSafeString(book->book_id) != bookId) return;
        book->is_inshelf = "1";
        book->is_inshelf_id = *place;
        QMBookDAL::updateCoreModelArray({book});
        return;
    }
    if (place->empty()) {
        QMBookDAL::deleteBookWith(bookId);
        return;
    }
    stored->is_inshelf = "1";
    stored->is_inshelf_id = *place;
    QMBookDAL::updateBookShelfIDWith(*stored);
}

// Does what a made change's answer would have done. `fresh`: its word is the server's
// state read just now with its maker's login (not an answer kept while another reader
// held the app, whose record the login since has replaced).
void applyMade(const Entry& entry, bool fresh)
{
    const auto* change = serverPaths::stateChange(entry.path);
    if (!change) return;
    switch (change->stores) {
    case serverPaths::Stores::ChapterOpenAndReader: {
        const QMNotedForm asked(entry.form);
        std::string bookId = asked.book_id.value_or("");
        if (bookId.empty()) bookId = QMChangeStateAnswer(entry.word).chapter_book_id.value_or("");
        const std::string chapterId = asked.chapter_id.value_or("");
        if (!bookId.empty() && !chapterId.empty()) QMChapterDAL::setChapterPaidWith(bookId, chapterId);
        break;
    }
    case serverPaths::Stores::BookBoughtAndReader:
        if (const std::string bookId = QMNotedForm(entry.form).book_id.value_or(""); !bookId.empty())
            QMChapterDAL::setAllChapterPaidWithBookId(bookId);
        break;
    case serverPaths::Stores::ReaderRecord:
    case serverPaths::Stores::Nothing:
        break;
    }
    // The reader's record read just now with his login is the server's: his holdings, a
    // phone or an address bound.
    const bool record = QMUserBase::profileNamesReader(entry.word);
    if (fresh && record) QMStateChange::storeReaderRead(QMRequestLogin::ofHolder(), entry.word);
    // An address bound by hand: its reader logs in again by hand, never silently.
    if (fresh && record && entry.path == serverPaths::kCheckBind) {
        QMUserBase::shareInstance()->setLoginOrigin(QMLoginOrigin::ByHand);
        QMUserBaseDAL::updateUserBaseWithModel(*QMUserBase::shareInstance());
    }
    if (change->finds == serverPaths::Finds::BookPlaced || change->finds == serverPaths::Finds::BookShelved)
        placeBook(entry);
}

void postKnown(const Entry& entry, bool made)
{
    ns::NotificationCenter::defaultCenter().post(
        std::string(kStateChangeKnownNotification), nullptr,
        json{{"path", entry.path}, {"form", QMChangeJournal::notedForm(entry.form)}, {"outcome", made ? "made" : "ended"}});
}

// Tells the reader who holds the app the final word of `entry`, once.
void tell(const Entry& entry, bool fresh)
{
    const auto* change = serverPaths::stateChange(entry.path);
    const bool tells = QMStateChange::tells(entry.path);
    switch (entry.state) {
    case State::Made:
        applyMade(entry, fresh);
        if (tells && change && change->doneText) QMStateChange::tellReader(change->doneText);
        break;
    case State::Refused: {
        const QMEnvelope envelope = QMEnvelope::fromObject(entry.word);
        if (tells) QMStateChange::tellReader(envelope.tip.empty() ? QMRequestFailure::kNetworkFailureText : std::string_view(envelope.tip));
        break;
    }
    case State::NotMade:
        if (tells) QMStateChange::tellReader(QMRequestFailure::kNetworkFailureText);
        break;
    // Not known for good: what he was told as it was given up on is its final word, told
    // now when he was away then.
    case State::Unknowable:
        if (tells && entry.owesNotKnown) QMStateChange::tellReader(QMStateChange::kUnknownOutcomeText);
        break;
    case State::Held:
    case State::Sent:
    case State::NotKnown: return;
    }
    QMChangeJournal::told(entry.id);
    postKnown(entry, entry.state == State::Made);
}

// The final word of the entry `id`, read by this run once its request could no longer
// arrive: `state` null when the read failed.
void readLate(QMChangeJournal::Id id, const QMRequestLogin& maker, Verdict verdict, const json& state)
{
    QMChangeJournal::endRead(id);
    const auto entry = QMChangeJournal::entry(id);
    if (!entry || entry->state != State::NotKnown) return;
    const bool holds = maker.holdsTheApp();
    const auto end = [id, holds](QMChangeOutcome final, const json& word) {
        QMChangeJournal::ended(id, final, word, false);
        if (!holds) return;
        if (const auto known = QMChangeJournal::entry(id)) tell(*known, true);
    };
    if (verdict == Verdict::Done) return end(QMChangeOutcome::Made, state);
    // A read that failed: the next start or login reads it again.
    if (state.is_null()) return;
    if (verdict == Verdict::NotDone) return end(QMChangeOutcome::NotMade, nullptr);
    // Nothing any read could show, its request arriving no more: its maker was told it is
    // not known, and that is its end. The holdings a spend may have moved are the server's
    // (the record just read, when that was the read).
    if (QMStateChange::movesHoldings(entry->path) && holds) QMStateChange::refreshHoldings(maker, state);
    end(QMChangeOutcome::NotKnown, nullptr);
}

// Reads `entry` back with `maker`'s login now, once in this run, by `check` (null: the
// list's).
void readBackNow(const Entry& entry, const QMRequestLogin& maker, QMStateChange::Check check)
{
    if (!check) check = QMStateChange::listCheck(entry.path, entry.form, entry.held, entry.id);
    // No read finds it: read as telling nothing, or it would stay for ever.
    if (!check) check = QMChangeEnds::nothingTells();
    // An entry lacking what its read needs (an earlier version's) can show nothing made,
    // now or later: whatever its read says, it ends.
    const bool readOnce = !entry.readable || !QMStateChange::listHeldWhole(entry.path, entry.held);
    check(maker, [id = entry.id, maker, readOnce](Verdict verdict, const json& state) {
        readLate(id, maker, verdict, readOnce && state.is_null() ? json::object() : state);
    });
}

} // namespace

const std::vector<std::string_view>& QMChangeEnds::shelfPaths()
{
    kMainQueue.check();
    static const std::vector<std::string_view> paths = {serverPaths::kAddShelf, serverPaths::kRenameShelf,
                                                        serverPaths::kFavor, serverPaths::kDeleteShelfBook,
                                                        serverPaths::kMoveToShelf};
    return paths;
}

bool QMChangeEnds::namesMade(const json& userInfo, std::string_view path)
{
    kMainQueue.check();
    const QMNotedChange change(userInfo);
    return change.path == path && change.outcome == "made";
}

bool QMChangeEnds::namesShelfChange(const json& userInfo)
{
    kMainQueue.check();
    const auto path = QMNotedChange(userInfo).path;
    return path && isShelfPath(*path);
}

std::optional<std::string> QMChangeEnds::namesPurchaseOf(const json& userInfo, std::string_view bookId)
{
    kMainQueue.check();
    const QMNotedChange change(userInfo);
    if (change.outcome != "made") return std::nullopt;
    const std::string path = change.path.value_or("");
    const QMNotedForm form(change.form);
    const std::string named = form.book_id.value_or("");
    if (path == serverPaths::kBookBuy) return named == bookId ? std::optional(std::string()) : std::nullopt;
    const std::string chapterId = form.chapter_id.value_or("");
    // A chapter's purchase may name no book: its chapter tells.
    if (path != serverPaths::kChapterBuy || chapterId.empty() || (!named.empty() && named != bookId)) return std::nullopt;
    return chapterId;
}

void QMChangeEnds::tellWaiting()
{
    kMainQueue.check();
    const QMRequestLogin holder = QMRequestLogin::ofHolder();
    for (const auto& entry : QMChangeJournal::waitingFor(holder.account, true)) tell(entry, false);
}

void QMChangeEnds::readBackAll()
{
    kMainQueue.check();
    tellWaiting();
    const QMRequestLogin holder = QMRequestLogin::ofHolder();
    for (const auto& entry : QMChangeJournal::waitingFor(holder.account, false)) readBackLater(entry.id, holder);
}

void QMChangeEnds::readBackLater(QMChangeJournal::Id id, const QMRequestLogin& maker, QMStateChange::Check check,
                                 double atLeast)
{
    kMainQueue.check();
    const auto entry = QMChangeJournal::entry(id);
    if (!entry || entry->state != State::NotKnown) return;
    // Read already, or to be read, by this run: one read tells it once.
    if (!QMChangeJournal::startRead(id)) return;
    // A request that may still arrive is read once it no longer can: "not made" read
    // before would not be final.
    const ns::TimeInterval wait =
        std::max(atLeast, QMChangeJournal::lateArrivalPassed(*entry)
                              ? 0
                              : entry->sentAt + QMChangeJournal::kLateArrivalSeconds - ns::now());
    const auto read = [id, maker, check = std::move(check)] {
        const auto noted = QMChangeJournal::entry(id);
        if (!noted || noted->state != State::NotKnown) return QMChangeJournal::endRead(id);
        readBackNow(*noted, maker, check);
    };
    if (wait <= 0)
        read();
    else
        ns::DispatchQueue::main()->after(wait, read);
}

QMStateChange::Check QMChangeEnds::nothingTells()
{
    kMainQueue.check();
    return [](const QMRequestLogin&, const QMStateChange::Tell& tell) { tell(Verdict::Unknown, json::object()); };
}
