// The read-back each listed change is told by when its sender gave no check of its own:
// the list's read, asked with the change's identifying members, and where its answer
// finds the change itself (QMReadBack), as the list's entry says. Never a count that
// anything else may move.
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/BookShelf.h"
#include "core/model/QMBook.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeRecords.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using Verdict = QMStateChange::Verdict;
namespace serverPaths = QMServerPaths;

namespace {

// The read of `path` with the members `keys` of the change's form, each of its kind.
QMStateChange::Check listRead(const char* path, const QMNotedForm& form, std::initializer_list<const char*> keys,
                              QMStateChange::Judge judge)
{
    const json values = form.dictionaryObject();
    json asked = json::object();
    for (const char* key : keys)
        if (values.contains(key)) asked[key] = values[key];
    return QMStateChange::readCheck(path, std::move(asked), std::move(judge));
}

QMStateChange::Check listClaimCheck(const QMNotedForm& form, const char* listKey)
{
    return QMStateChange::thenReader(
        listRead(serverPaths::kTaskList, form, {}, [listKey, taskType = form.task_type.value_or("")](const json& data) {
            return QMReadBack::claimed(data, listKey, taskType);
        }));
}

QMStateChange::Check listAddShelfCheck(const QMNotedForm& form, std::optional<std::vector<std::string>> held)
{
    return QMStateChange::readCheck(serverPaths::kShelfList, json::object(),
                                    [name = form.shelf_name.value_or(""), held](const json& data) {
                                        if (held) return QMReadBack::shelfAdded(data, *held, name).first;
                                        // Not knowing the shelves held before, a shelf of
                                        // the name may be an older one: only none tells.
                                        const auto verdict = QMReadBack::shelfAdded(data, {}, name).first;
                                        return verdict == Verdict::NotDone ? verdict : Verdict::Unknown;
                                    });
}

std::vector<std::string> heldShelfIds()
{
    std::vector<std::string> held;
    for (const auto& shelf : QMBookShelfDAL::getAllShelfFromTable(QMSafeString(QMUserBase::shareInstance()->reader_id)))
        if (shelf) held.push_back(QMSafeString(std::static_pointer_cast<BookShelf>(shelf)->shelf_id));
    return held;
}

std::string storedBookPlace(const json& form)
{
    const auto stored = QMBookDAL::getBookInfo(QMNotedForm(form).book_id.value_or(""));
    const auto book = std::dynamic_pointer_cast<QMBook>(stored);
    return book ? QMSafeString(book->is_inshelf_id) : std::string();
}

// The changes the book's support records list: the record's kind and the form's amount.
struct Support {
    const char* path;
    const char* operateType;
    std::optional<std::string> QMNotedForm::*amount;
};
constexpr Support kSupports[] = {
    {serverPaths::kGiveMonthlyTicket, "1", &QMNotedForm::count},
    {serverPaths::kReward, "2", &QMNotedForm::qmb},
};

const Support* supportOf(std::string_view path)
{
    for (const auto& support : kSupports)
        if (path == support.path) return &support;
    return nullptr;
}

// What a support change sent with `form` by the reader `readerId` looks for, with what was
// listed before its send.
QMReadBack::Support wantedSupport(const Support& support, const QMNotedForm& form, std::string readerId,
                                  std::optional<QMReadBack::SupportBefore> before)
{
    return {std::move(readerId), support.operateType, QMCountOf(form.*(support.amount)), std::move(before), {}};
}

json supportPageAsked(const QMNotedForm& form)
{
    return {{"book_id", form.book_id.value_or("")}, {"page", "0"}, {"count", QMReadBack::kSupportPageCount}};
}

} // namespace

void QMStateChange::listHeldBefore(std::string_view path, const json& form, const QMRequestLogin& maker,
                                   std::function<void(json held)> send, QMRequestFailure::Block refused)
{
    kMainQueue.check();
    json held = listHeld(path, form);
    const auto* change = serverPaths::stateChange(path);
    const auto* support = change ? supportOf(change->path) : nullptr;
    if (!support || !change->readBack || change->finds != serverPaths::Finds::SupportRecord) return send(std::move(held));
    // The records a new one of the reader's is told apart from: those listed just before
    // the send, read as the read-back reads them.
    const auto wanted = wantedSupport(*support, QMNotedForm(form), QMHeldValues(held).reader_id.value_or(""), std::nullopt);
    auto sendWith = std::make_shared<std::function<void(const json&)>>(
        [wanted, held = std::move(held), send = std::move(send)](const json& data) mutable {
            // Not read, nothing tells the new record apart: its send goes all the same,
            // and a lost answer of it stays not known.
            if (const auto before = QMReadBack::supportBefore(data, wanted)) {
                held["listed_newest"] = before->newest;
                if (before->atNewest) held["listed_at_newest"] = std::to_string(*before->atNewest);
            }
            send(std::move(held));
        });
    // The read is part of the spend: the reader's tap holds it, and the server's refusal of
    // it (an expired login among them) is the spend's refusal, told as the spend's own and
    // never followed by the spend. A read the network lost refuses nothing: the spend goes.
    QMWebInstance::shareInstance()->asynReadForChangeWithDict(
        supportPageAsked(QMNotedForm(form)), change->readBack, maker, [sendWith](const json& data) { (*sendWith)(data); },
        [sendWith, refused = std::move(refused)](const QMRequestFailure& failure) {
            if (failure.envelope && QMWebInstance::readableEnvelope(*failure.envelope)) {
                if (refused) refused(failure);
                return;
            }
            (*sendWith)(json());
        });
}

namespace {

// What the list's own read of `change` needs of the app's state at its send.
json heldForItsRead(const serverPaths::StateChange& change, const json& form)
{
    if (!change.readBack) return nullptr;
    switch (change.finds) {
    case serverPaths::Finds::SupportRecord:
        // Whose record it is; what the records listed before the send is read before it
        // (listHeldBefore).
        return {{"reader_id", QMSafeString(QMUserBase::shareInstance()->reader_id)}};
    case serverPaths::Finds::PhoneBound:
        return {{"phone_num", QMSafeString(QMUserBase::shareInstance()->phone_num)}};
    case serverPaths::Finds::ShelfAdded:
        return {{"shelf_ids", heldShelfIds()}};
    case serverPaths::Finds::BookPlaced:
        return change.path == std::string_view(serverPaths::kMoveToShelf) ? json{{"is_inshelf_id", storedBookPlace(form)}}
                                                                           : json();

    default:
        return nullptr;
    }
}

} // namespace

json QMStateChange::listHeld(std::string_view path, const json& form)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change) return nullptr;
    json held = heldForItsRead(*change, form);
    // A change that moves the reader's holdings: they as they were, which show it not made
    // when none of them has moved since (unmovedCheck).
    if (const auto holdings = movesHoldings(path) ? QMReadBack::Holdings::held() : std::nullopt) {
        if (!held.is_object()) held = json::object();
        held["holdings"] = holdings->amounts;
    }
    return held;
}

bool QMStateChange::listHeldWhole(std::string_view path, const json& held)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change || !change->readBack) return true;
    const QMHeldValues values(held);
    switch (change->finds) {
    case serverPaths::Finds::SupportRecord:
        return values.reader_id.has_value() && values.listed_newest.has_value();
    case serverPaths::Finds::PhoneBound:
        return values.phone_num.has_value();
    case serverPaths::Finds::ShelfAdded:
        return values.shelfIds().has_value();
    case serverPaths::Finds::BookPlaced:
        return change->path != std::string_view(serverPaths::kMoveToShelf) || values.is_inshelf_id.has_value();

    default:
        return true;
    }
}

namespace {

// The read of the reader's record that shows a change not made when none of the holdings
// it would have moved has moved since its send (`held`); null when they were not held.
QMStateChange::Check unmovedCheck(const json& held)
{
    const auto before = QMReadBack::holdingsIn(held);
    if (!before) return nullptr;
    return QMStateChange::readerCheck([before](const json& data) { return QMReadBack::holdingsUnmoved(data, before); });
}

} // namespace

QMStateChange::Check QMStateChange::listCheck(std::string_view path, const json& noted, const json& held,
                                              std::optional<std::int64_t> entry)
{
    auto found = findingCheck(path, noted, held, entry);
    auto unmoved = unmovedCheck(held);
    if (!found || !unmoved) return found ? found : unmoved;
    // What finds the change first; when it cannot tell, the holdings may show it not made.
    return [found = std::move(found), unmoved = std::move(unmoved)](const QMRequestLogin& maker, Tell tell) {
        found(maker, [maker, tell, unmoved](Verdict verdict, const json& state) {
            if (verdict != Verdict::Unknown || state.is_null()) return tell(verdict, state);
            // The record read tells the holdings the server holds, whatever it shows.
            unmoved(maker, [tell, state](Verdict moved, const json& record) {
                tell(moved == Verdict::NotDone ? moved : Verdict::Unknown, record.is_null() ? state : record);
            });
        });
    };
}

QMStateChange::Check QMStateChange::findingCheck(std::string_view path, const json& noted, const json& held,
                                                 std::optional<std::int64_t> entry)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change || !change->readBack) return nullptr;
    const std::string_view p = change->path;
    const QMNotedForm form(noted);
    const QMHeldValues values(held);
    const std::string bookId = form.book_id.value_or("");
    switch (change->finds) {
    case serverPaths::Finds::Nothing:
        return nullptr;
    case serverPaths::Finds::ChapterOpen:
        return thenReader(listRead(change->readBack, form, {"book_id", "chapter_id"}, &QMReadBack::chapterAccess));
    case serverPaths::Finds::NothingToBuy:
        return thenReader(listRead(change->readBack, form, {"book_id"}, [](const json& data) {
            return QMReadBack::chaptersLeft(QMCountOf(QMChangeStateAnswer(data).chapter_num));
        }));
    case serverPaths::Finds::SupportRecord: {
        const auto* support = supportOf(p);
        if (!support) return nullptr;
        std::optional<QMReadBack::SupportBefore> before;
        if (values.listed_newest)
            before = QMReadBack::SupportBefore{*values.listed_newest, QMCountOf(values.listed_at_newest)};
        const auto wanted = wantedSupport(*support, form, values.reader_id.value_or(""), std::move(before));
        // The maker's other casts of this device are counted as the page is judged: one
        // sent or refused since this cast was sent counts as it stands then. Entries that
        // cannot tell them leave any record unaccounted for.
        return thenReader(readCheck(change->readBack, supportPageAsked(form), [wanted, entry](const json& data) {
            auto others = entry ? QMChangeJournal::castsBearingOn(*entry) : std::nullopt;
            if (!others) return Verdict::Unknown;
            auto judged = wanted;
            judged.others = std::move(*others);
            return QMReadBack::supportListed(data, judged);
        }));
    }
    case serverPaths::Finds::TaskClaimed:
        return listClaimCheck(form, p == serverPaths::kDailyTaskBonus ? "daily_task_list" : "personal_task_list");
    case serverPaths::Finds::ShelfAdded:
        return listAddShelfCheck(form, values.shelfIds());
    case serverPaths::Finds::ShelfRenamed:
        return readCheck(change->readBack, json::object(),
                         [id = form.shelf_id.value_or(""), name = form.shelf_name.value_or("")](const json& data) {
                             return QMReadBack::shelfRenamed(data, id, std::nullopt, name);
                         });
    case serverPaths::Finds::BookShelved:
        return listRead(change->readBack, form, {"book_id"}, &QMReadBack::shelved);
    case serverPaths::Finds::BookPlaced: {
        if (p == serverPaths::kDeleteShelfBook) return QMReadBack::bookPlaceCheck(bookId, form.shelf_id.value_or(""), "");
        // Not knowing the shelf it was on, only the shelf asked for tells.
        const std::string after = form.shelf_id.value_or("");
        return QMReadBack::bookPlaceCheck(bookId, values.is_inshelf_id.value_or(after), after);
    }
    case serverPaths::Finds::Followed:
        return listRead(change->readBack, form, {"reader_id"}, [follow = p == serverPaths::kFollow](const json& data) {
            return QMReadBack::following(data, follow);
        });
    case serverPaths::Finds::PhoneBound: {
        // Not knowing the phone bound before, only the phone asked for tells.
        const std::string asked = form.phone_num.value_or("");
        return readerCheck([before = values.phone_num.value_or(asked), asked](const json& data) {
            return QMReadBack::phoneBound(data, before, asked);
        });
    }
    }
    return nullptr;
}

QMStateChange::Own QMStateChange::ownAnswer(std::string_view path, const json&)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change) return nullptr;
    // The answer's values are the server's word: never compared with what the app held
    // (a grant or another device may have moved a holding to just what it was).
    return [change](const json& data) { return carriesOwnAnswer(*change, data); };
}
