// The read-back each listed change is told by when its sender gave no check of its own:
// the list's read, asked with the change's identifying members, and what its answer
// says of the change (QMReadBack), judged against what the app held when the change
// was sent.
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/BookShelf.h"
#include "core/model/QMBook.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using Verdict = QMStateChange::Verdict;
namespace serverPaths = QMServerPaths;

namespace {

// The member `key` of the change's form as text ("" when absent).
std::string formText(const json& form, const char* key)
{
    return form.is_object() && form.contains(key) ? QMSafeString(form[key]) : std::string();
}

// The read of `path` with the members `keys` of the change's form.
QMStateChange::Check listRead(const char* path, const json& form, std::initializer_list<const char*> keys,
                              QMStateChange::Judge judge)
{
    json asked = json::object();
    for (const char* key : keys)
        if (form.is_object() && form.contains(key)) asked[key] = form[key];
    return QMStateChange::readCheck(path, std::move(asked), std::move(judge));
}

// The amount of a spend sent with `form`, in its member `amountKey`.
std::optional<std::int64_t> spentAmount(const json& form, const char* amountKey)
{
    return QMWholeAmount(form.is_object() ? form.value(amountKey, json()) : json());
}

// The spends of a holding: the holding each takes from, and its form's amount.
struct Spend {
    const char* path;
    const char* holding;
    const char* amountKey;
};
constexpr Spend kSpends[] = {
    {serverPaths::kReward, "rest_qmb", "qmb"},
    {serverPaths::kGiveMonthlyTicket, "rest_yp", "count"},
    {serverPaths::kGiveRecommendTicket, "rest_recommend", "count"},
};

const Spend* spendOf(std::string_view path)
{
    for (const auto& spend : kSpends)
        if (path == spend.path) return &spend;
    return nullptr;
}

QMStateChange::Check listClaimCheck(const json& form, const char* listKey)
{
    return QMStateChange::thenReader(
        listRead(serverPaths::kTaskList, form, {}, [listKey, taskType = formText(form, "task_type")](const json& data) {
            return QMReadBack::claimed(data, listKey, taskType);
        }));
}

QMStateChange::Check listAddShelfCheck(const json& form, std::optional<std::vector<std::string>> held)
{
    return QMStateChange::readCheck(serverPaths::kShelfList, json::object(),
                                    [name = formText(form, "shelf_name"), held](const json& data) {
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
    const auto stored = QMBookDAL::getBookInfo(formText(form, "book_id"));
    const auto book = std::dynamic_pointer_cast<QMBook>(stored);
    return book ? QMSafeString(book->is_inshelf_id) : std::string();
}

// What the app held when a change was sent, as noted (listHeld): a member missing or
// not of its kind is not known.
const json& heldMember(const json& held, const char* key)
{
    static const json none;
    return held.is_object() && held.contains(key) ? held[key] : none;
}

std::optional<std::int64_t> heldAmount(const json& held, std::string_view key)
{
    const json& value = heldMember(held, std::string(key).c_str());
    return value.is_number_integer() ? std::optional(value.get<std::int64_t>()) : std::nullopt;
}

std::optional<std::string> heldText(const json& held, const char* key)
{
    const json& value = heldMember(held, key);
    return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
}

std::optional<QMReadBack::Holdings> heldHoldings(const json& held)
{
    QMReadBack::Holdings holdings;
    for (size_t i = 0; i < std::size(QMReadBack::kHoldingKeys); ++i) {
        const auto amount = heldAmount(held, QMReadBack::kHoldingKeys[i]);
        if (!amount) return std::nullopt;
        holdings.amounts[i] = *amount;
    }
    return holdings;
}

std::optional<std::vector<std::string>> heldIds(const json& held, const char* key)
{
    const json& list = heldMember(held, key);
    if (!list.is_array()) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& id : list) {
        if (!id.is_string()) return std::nullopt;
        ids.push_back(id.get<std::string>());
    }
    return ids;
}

// The holdings `keys` the app holds now, those that are whole amounts (the user
// defaults, where the notes are kept, hold no null).
template <class Keys>
json heldHoldingsNow(const Keys& keys)
{
    json held = json::object();
    for (const auto key : keys)
        if (const auto amount = QMReadBack::holdingHeld(key)) held[std::string(key)] = *amount;
    return held;
}

} // namespace

json QMStateChange::listHeld(std::string_view path, const json& form)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change || !change->readBack) return nullptr;
    const std::string_view p = change->path;
    if (const auto* spend = spendOf(p)) return heldHoldingsNow(std::initializer_list<std::string_view>{spend->holding});
    if (p == serverPaths::kUseGiftCode) return heldHoldingsNow(QMReadBack::kHoldingKeys);
    if (p == serverPaths::kChangeBoundPhone) return {{"phone_num", QMSafeString(QMUserBase::shareInstance()->phone_num)}};
    if (p == serverPaths::kAddShelf) return {{"shelf_ids", heldShelfIds()}};
    if (p == serverPaths::kMoveToShelf) return {{"is_inshelf_id", storedBookPlace(form)}};
    return nullptr;
}

bool QMStateChange::listHeldWhole(std::string_view path, const json& held)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change || !change->readBack) return true;
    const std::string_view p = change->path;
    if (const auto* spend = spendOf(p)) return heldAmount(held, spend->holding).has_value();
    if (p == serverPaths::kUseGiftCode) return heldHoldings(held).has_value();
    if (p == serverPaths::kChangeBoundPhone) return heldText(held, "phone_num").has_value();
    if (p == serverPaths::kAddShelf) return heldIds(held, "shelf_ids").has_value();
    if (p == serverPaths::kMoveToShelf) return heldText(held, "is_inshelf_id").has_value();
    return true;
}

QMStateChange::Check QMStateChange::listCheck(std::string_view path, const json& form)
{
    return listCheck(path, form, listHeld(path, form));
}

QMStateChange::Check QMStateChange::listCheck(std::string_view path, const json& form, const json& held)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change || !change->readBack) return nullptr;
    const std::string_view p = change->path;
    if (p == serverPaths::kChapterBuy)
        return thenReader(listRead(serverPaths::kChapterInfo, form, {"book_id", "chapter_id"}, &QMReadBack::chapterAccess));
    if (p == serverPaths::kBookBuy)
        return thenReader(listRead(serverPaths::kBookPrice, form, {"book_id"}, [](const json& data) {
            const json info = data.is_object() ? data.value("buy_info", json()) : json();
            return QMReadBack::chaptersLeft(QMWholeAmount(info.is_object() ? info.value("chapter_num", json()) : json()));
        }));
    if (const auto* spend = spendOf(p))
        return readerCheck([key = std::string(spend->holding), before = heldAmount(held, spend->holding),
                            amount = spentAmount(form, spend->amountKey)](const json& data) {
            return QMReadBack::holdingSpent(data, key, before, amount);
        });
    if (p == serverPaths::kUseGiftCode)
        return readerCheck([before = heldHoldings(held)](const json& data) { return QMReadBack::giftTaken(data, before); });
    if (p == serverPaths::kPersonalTaskBonus) return listClaimCheck(form, "personal_task_list");
    if (p == serverPaths::kDailyTaskBonus) return listClaimCheck(form, "daily_task_list");
    if (p == serverPaths::kAddShelf) return listAddShelfCheck(form, heldIds(held, "shelf_ids"));
    if (p == serverPaths::kRenameShelf)
        return readCheck(serverPaths::kShelfList, json::object(),
                         [id = formText(form, "shelf_id"), name = formText(form, "shelf_name")](const json& data) {
                             return QMReadBack::shelfRenamed(data, id, std::nullopt, name);
                         });
    if (p == serverPaths::kFavor) return listRead(serverPaths::kBookInfo, form, {"book_id"}, &QMReadBack::shelved);
    const std::string bookId = formText(form, "book_id");
    if (p == serverPaths::kDeleteShelfBook) return QMReadBack::bookPlaceCheck(bookId, formText(form, "shelf_id"), "");
    if (p == serverPaths::kMoveToShelf) {
        // Not knowing the shelf it was on, only the shelf asked for tells.
        const std::string after = formText(form, "shelf_id");
        return QMReadBack::bookPlaceCheck(bookId, heldText(held, "is_inshelf_id").value_or(after), after);
    }
    if (p == serverPaths::kFollow || p == serverPaths::kUnfollow)
        return listRead(serverPaths::kHomepageInfo, form, {"reader_id"},
                        [follow = p == serverPaths::kFollow](const json& data) {
                            return QMReadBack::following(data, follow);
                        });
    if (p == serverPaths::kChangeBoundPhone) {
        // Not knowing the phone bound before, only the phone asked for tells.
        const std::string asked = formText(form, "phone_num");
        return readerCheck([before = heldText(held, "phone_num").value_or(asked), asked](const json& data) {
            return QMReadBack::boundAddress(data, "phone_num", before, asked);
        });
    }
    // A listed read-back no verdict here speaks for: asked, it tells nothing.
    return listRead(change->readBack, json::object(), {}, [](const json&) { return Verdict::Unknown; });
}

QMStateChange::Own QMStateChange::ownAnswer(std::string_view path, const json& form)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change) return nullptr;
    // What the answer itself shows of the change, judged as its read-back would be: a
    // spend's holding just as the app held it, or the chapter still closed, is no
    // answer of a spend or purchase made.
    Judge shows;
    const std::string_view p = change->path;
    if (p == serverPaths::kChapterBuy) shows = &QMReadBack::chapterAccess;
    if (const auto* spend = spendOf(p)) shows = QMReadBack::holdingSpentJudge(spend->holding, spentAmount(form, spend->amountKey));
    return [change, shows = std::move(shows)](const json& data) {
        return carriesOwnAnswer(*change, data) && (!shows || shows(data) != Verdict::NotDone);
    };
}
