// The read-back each listed change is told by when its sender gave no check of its own:
// the list's read, asked with the change's identifying members, and what its answer
// says of the change, judged against what the app held when the change was sent.
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/BookShelf.h"
#include "core/model/QMBook.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

#include <algorithm>
#include <initializer_list>
#include <set>

using nlohmann::json;
using Verdict = QMStateChange::Verdict;
namespace serverPaths = QMServerPaths;

namespace {

const json& readMember(const json& object, std::string_view key)
{
    static const json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// A flag of the state ("1" or "0", a text or a whole number): "1" set, "0" not, anything
// else tells nothing.
std::optional<bool> stateFlag(const json& value)
{
    if (!value.is_string() && !value.is_number_integer()) return std::nullopt;
    const std::string text = QMSafeString(value);
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

Verdict stateFlagVerdict(const json& value, bool wanted)
{
    const auto flag = stateFlag(value);
    if (!flag) return Verdict::Unknown;
    return *flag == wanted ? Verdict::Done : Verdict::NotDone;
}

// The shelf a book's answer places it on: "" when on none, nothing when it cannot tell.
std::optional<std::string> bookPlace(const json& data)
{
    const auto shelved = stateFlag(readMember(data, "is_inshelf"));
    if (!shelved) return std::nullopt;
    if (!*shelved) return std::string();
    return QMPlainId(readMember(data, "is_inshelf_id"));
}

Verdict bookPlaceVerdict(const json& data, const std::string& before, const std::string& after)
{
    const auto place = bookPlace(data);
    if (!place) return Verdict::Unknown;
    if (*place == after) return Verdict::Done;
    return *place == before ? Verdict::NotDone : Verdict::Unknown;
}

// A holding of the reader's record ("prop_info"), or nothing when it is no whole amount.
std::optional<std::int64_t> holdingRead(const json& data, std::string_view key)
{
    return QMWholeAmount(readMember(readMember(data, "prop_info"), key));
}

std::optional<std::int64_t> holdingBefore(std::string_view key)
{
    const auto reader = QMUserBase::shareInstance();
    const std::optional<std::string>& held =
        key == "rest_qmb" ? reader->rest_qmb : key == "rest_yp" ? reader->rest_yp : reader->rest_recommend;
    return QMWholeAmount(json(QMSafeString(held)));
}

constexpr std::string_view kListHoldings[] = {"rest_qmb", "rest_yp", "rest_recommend"};

// The read of `path` with the members `keys` of the change's form.
QMStateChange::Check listRead(const char* path, const json& form, std::initializer_list<const char*> keys,
                            QMStateChange::Judge judge)
{
    json asked = json::object();
    for (const char* key : keys)
        if (form.is_object() && form.contains(key)) asked[key] = form[key];
    return QMStateChange::readCheck(path, std::move(asked), std::move(judge));
}

// A spend of `amount` (the form's member `amountKey`) from the holding `key`: less by the
// amount, made; the same, not made.
QMStateChange::Check listHoldingCheck(const json& form, std::string_view key, const char* amountKey)
{
    const auto before = holdingBefore(key);
    const auto amount = QMWholeAmount(readMember(form, amountKey));
    return QMStateChange::readerCheck([key, before, amount](const json& data) {
        const auto now = holdingRead(data, key);
        if (!now || !before || !amount) return Verdict::Unknown;
        if (*now == *before - *amount) return Verdict::Done;
        return *now == *before ? Verdict::NotDone : Verdict::Unknown;
    });
}

// A gift: holdings that rose, none fell, are the gift taken; anything else tells nothing.
QMStateChange::Check listGiftCheck()
{
    std::vector<std::optional<std::int64_t>> before;
    for (const auto key : kListHoldings) before.push_back(holdingBefore(key));
    return QMStateChange::readerCheck([before](const json& data) {
        bool rose = false;
        for (size_t i = 0; i < std::size(kListHoldings); ++i) {
            const auto now = holdingRead(data, kListHoldings[i]);
            if (!now || !before[i] || *now < *before[i]) return Verdict::Unknown;
            rose = rose || *now > *before[i];
        }
        return rose ? Verdict::Done : Verdict::Unknown;
    });
}

// A claim: the task of the form's "task_type" in the list `listKey`, received or not.
QMStateChange::Check listClaimCheck(const json& form, const char* listKey)
{
    const std::string taskType = QMSafeString(readMember(form, "task_type"));
    return QMStateChange::thenReader(listRead(serverPaths::kTaskList, form, {}, [listKey, taskType](const json& data) {
        const json& list = readMember(data, listKey);
        if (!list.is_array() || taskType.empty()) return Verdict::Unknown;
        for (const auto& item : list)
            if (QMSafeString(readMember(item, "task_type")) == taskType)
                return stateFlagVerdict(readMember(item, "is_received_bonus"), true);
        return Verdict::Unknown;
    }));
}

// The shelves of a shelf list by id and name; `whole` false when an entry cannot be read.
std::vector<std::pair<std::string, std::string>> listedShelvesOf(const json& data, bool& whole)
{
    std::vector<std::pair<std::string, std::string>> shelves;
    const json& list = readMember(data, "shelf_list");
    whole = list.is_array();
    if (!whole) return shelves;
    for (const auto& entry : list) {
        const auto id = QMPlainId(readMember(entry, "shelf_id"));
        const json& name = readMember(entry, "shelf_name");
        if (!id || !name.is_string()) {
            whole = false;
            continue;
        }
        shelves.emplace_back(*id, name.get<std::string>());
    }
    return shelves;
}

QMStateChange::Check listAddShelfCheck(const json& form)
{
    const std::string name = QMSafeString(readMember(form, "shelf_name"));
    std::set<std::string> held;
    for (const auto& shelf : QMBookShelfDAL::getAllShelfFromTable(QMSafeString(QMUserBase::shareInstance()->reader_id)))
        if (shelf) held.insert(QMSafeString(std::static_pointer_cast<BookShelf>(shelf)->shelf_id));
    return QMStateChange::readCheck(serverPaths::kShelfList, json::object(), [name, held](const json& data) {
        bool whole = false;
        const auto shelves = listedShelvesOf(data, whole);
        const auto added = std::count_if(shelves.begin(), shelves.end(), [&](const auto& shelf) {
            return shelf.second == name && !held.count(shelf.first);
        });
        // One new shelf of the name is the one asked for; none in a list read whole, none made.
        if (added == 1) return Verdict::Done;
        return added == 0 && whole ? Verdict::NotDone : Verdict::Unknown;
    });
}

QMStateChange::Check listRenameCheck(const json& form)
{
    const std::string id = QMSafeString(readMember(form, "shelf_id"));
    const std::string name = QMSafeString(readMember(form, "shelf_name"));
    return QMStateChange::readCheck(serverPaths::kShelfList, json::object(), [id, name](const json& data) {
        bool whole = false;
        for (const auto& shelf : listedShelvesOf(data, whole))
            if (shelf.first == id) return shelf.second == name ? Verdict::Done : Verdict::NotDone;
        return Verdict::Unknown;
    });
}

// A book's place: on `after` ("" none) made; still on `before`, not made.
QMStateChange::Check listPlaceCheck(const json& form, std::string before, std::string after)
{
    return listRead(serverPaths::kBookInfo, form, {"book_id"},
                    [before = std::move(before), after = std::move(after)](const json& data) {
                        return bookPlaceVerdict(data, before, after);
                    });
}

std::string storedBookPlace(const json& form)
{
    const auto stored = QMBookDAL::getBookInfo(QMSafeString(readMember(form, "book_id")));
    const auto book = std::dynamic_pointer_cast<QMBook>(stored);
    return book ? QMSafeString(book->is_inshelf_id) : std::string();
}

// A bound address (the form's `key`): the reader's now, made; still the one held, not.
QMStateChange::Check listAddressCheck(const json& form, const char* key)
{
    const auto reader = QMUserBase::shareInstance();
    const std::string before = QMSafeString(std::string_view(key) == "email" ? reader->email : reader->phone_num);
    const std::string asked = QMSafeString(readMember(form, key));
    return QMStateChange::readerCheck([key, before, asked](const json& data) {
        const json& held = QMUserBase::readerInfoMember(data, key);
        if (!held.is_string() && !held.is_null()) return Verdict::Unknown;
        const std::string now = held.is_string() ? held.get<std::string>() : std::string();
        if (!asked.empty() && now == asked) return Verdict::Done;
        return now == before ? Verdict::NotDone : Verdict::Unknown;
    });
}

} // namespace

QMStateChange::Check QMStateChange::listCheck(std::string_view path, const json& form)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change || !change->readBack) return nullptr;
    const std::string_view p = change->path;
    if (p == serverPaths::kChapterBuy)
        return thenReader(listRead(serverPaths::kChapterInfo, form, {"book_id", "chapter_id"}, [](const json& data) {
            return stateFlagVerdict(readMember(readMember(data, "chapter_info"), "auth_access"), true);
        }));
    if (p == serverPaths::kBookBuy)
        return thenReader(listRead(serverPaths::kBookPrice, form, {"book_id"}, [](const json& data) {
            const auto left = QMWholeAmount(readMember(readMember(data, "buy_info"), "chapter_num"));
            if (!left || *left < 0) return Verdict::Unknown;
            return *left == 0 ? Verdict::Done : Verdict::NotDone;
        }));
    if (p == serverPaths::kReward) return listHoldingCheck(form, "rest_qmb", "qmb");
    if (p == serverPaths::kGiveMonthlyTicket) return listHoldingCheck(form, "rest_yp", "count");
    if (p == serverPaths::kGiveRecommendTicket) return listHoldingCheck(form, "rest_recommend", "count");
    if (p == serverPaths::kUseGiftCode) return listGiftCheck();
    if (p == serverPaths::kPersonalTaskBonus) return listClaimCheck(form, "personal_task_list");
    if (p == serverPaths::kDailyTaskBonus) return listClaimCheck(form, "daily_task_list");
    if (p == serverPaths::kAddShelf) return listAddShelfCheck(form);
    if (p == serverPaths::kRenameShelf) return listRenameCheck(form);
    if (p == serverPaths::kFavor)
        return listRead(serverPaths::kBookInfo, form, {"book_id"},
                      [](const json& data) { return stateFlagVerdict(readMember(data, "is_inshelf"), true); });
    if (p == serverPaths::kDeleteShelfBook) return listPlaceCheck(form, QMSafeString(readMember(form, "shelf_id")), "");
    if (p == serverPaths::kMoveToShelf)
        return listPlaceCheck(form, storedBookPlace(form), QMSafeString(readMember(form, "shelf_id")));
    if (p == serverPaths::kFollow || p == serverPaths::kUnfollow) {
        const bool follow = p == serverPaths::kFollow;
        return listRead(serverPaths::kHomepageInfo, form, {"reader_id"}, [follow](const json& data) {
            return stateFlagVerdict(readMember(readMember(data, "reader_info"), "is_following"), follow);
        });
    }
    if (p == serverPaths::kChangeBoundPhone) return listAddressCheck(form, "phone_num");
    // A listed read-back no verdict here speaks for: asked, it tells nothing.
    return listRead(change->readBack, json::object(), {}, [](const json&) { return Verdict::Unknown; });
}
