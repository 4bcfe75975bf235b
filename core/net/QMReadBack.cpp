#include "core/net/QMReadBack.h"

#include "core/model/BookShelf.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/model/QMTaskItem.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeRecords.h"
#include "core/net/QMServerPaths.h"
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

#include <algorithm>

using nlohmann::json;

namespace QMReadBack {

namespace {

const json& memberOf(const json& object, std::string_view key)
{
    static const json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// The flag `name` of `data` as `record` reads its field of that name: the text the field
// takes from the member under its key (by its kind, or by its own JSON reader), "1" set
// and "0" unset; nothing for a value it does not take or a field of no flag.
std::optional<bool> recordFlag(const QMModelClass& record, std::string_view name, const json& data)
{
    const QMField* field = record.field(name);
    if (!field || field->kind() != QMFieldKind::Text) return std::nullopt;
    // The member under the field's key ("a.b": b of the object under a); none when absent.
    const json* value = &data;
    for (std::string_view key = field->jsonKey(); value;) {
        const std::size_t dot = key.find('.');
        const auto found = value->is_object() ? value->find(key.substr(0, dot)) : value->end();
        value = value->is_object() && found != value->end() ? &*found : nullptr;
        if (dot == std::string_view::npos) break;
        key.remove_prefix(dot + 1);
    }
    std::optional<std::string> text;
    if (field->valueRule()) {
        if (value) text = QMValueText(*field->valueRule(), *value);
    } else if (field->jsonReader()) {
        const auto fresh = record.makeRecord();
        field->jsonReader()(*fresh, value);
        text = field->text(*fresh);
    }
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

} // namespace

std::optional<std::string> placeIn(const json& data)
{
    const auto shelved = recordFlag(QMBook::modelClass(), "is_inshelf", data);
    if (!shelved) return std::nullopt;
    if (!*shelved) return std::string();
    return QMPlainId(memberOf(data, "is_inshelf_id"));
}

Verdict flag(const QMModelClass& record, std::string_view field, const json& data, bool wanted)
{
    const auto state = recordFlag(record, field, data);
    if (!state) return Verdict::Unknown;
    return *state == wanted ? Verdict::Done : Verdict::NotDone;
}

Verdict chapterAccess(const json& data)
{
    return flag(QMEveryChapter::modelClass(), "auth_access", memberOf(data, "chapter_info"), true);
}

Verdict chaptersLeft(std::optional<std::int64_t> left)
{
    if (!left || *left < 0) return Verdict::Unknown;
    return *left == 0 ? Verdict::Done : Verdict::NotDone;
}

Verdict shelved(const json& data)
{
    return flag(QMBook::modelClass(), "is_inshelf", data, true);
}

Verdict bookPlace(const json& data, const std::string& before, const std::string& after)
{
    const auto place = placeIn(data);
    if (!place) return Verdict::Unknown;
    if (*place == after) return Verdict::Done;
    return *place == before ? Verdict::NotDone : Verdict::Unknown;
}

QMStateChange::Check bookPlaceCheck(const std::string& bookId, const std::string& before, const std::string& after)
{
    return QMStateChange::readCheck(QMServerPaths::kBookInfo, json({{"book_id", bookId}}),
                                    [before, after](const json& data) { return bookPlace(data, before, after); });
}

std::optional<std::int64_t> holdingHeld(std::string_view key)
{
    return QMUserBase::shareInstance()->holdingOfItsKind(key);
}

std::optional<std::int64_t> holdingIn(const json& data, std::string_view key)
{
    const auto reader = QMUserBase::modelWithJSON(data);
    return reader ? reader->holdingOfItsKind(key) : std::nullopt;
}

Verdict holdingSpent(const json& data, std::string_view key, std::optional<std::int64_t> before,
                     std::optional<std::int64_t> amount)
{
    const auto now = holdingIn(data, key);
    if (!now || !before || !amount) return Verdict::Unknown;
    if (*now == *before - *amount) return Verdict::Done;
    return *now == *before ? Verdict::NotDone : Verdict::Unknown;
}

QMStateChange::Judge holdingSpentJudge(std::string_view key, std::optional<std::int64_t> amount)
{
    return [key = std::string(key), before = holdingHeld(key), amount](const json& data) {
        return holdingSpent(data, key, before, amount);
    };
}

namespace {

// A page of support records as `wanted` reads it: the times listed that read (the
// server's "yyyy-MM-dd HH:mm:ss", which order as texts as they order as times), and
// those of the reader's records of the kind and amount among them.
struct SupportPage {
    bool list = false;
    size_t listed = 0;
    std::vector<std::string> times;
    std::vector<std::string> own;
    // Every record's values read, each of its kind: none of them may be the reader's own
    // record with a value damaged.
    bool everyOneRead = true;
};

SupportPage supportPage(const json& data, const Support& wanted)
{
    SupportPage page;
    const QMChangeStateAnswer state(data);
    page.list = state.consume_list.is_array();
    if (!page.list) return page;
    page.listed = state.consume_list.size();
    for (const auto& item : state.consume_list) {
        const QMSupportRecord record(item);
        if (!record.reader_id || !record.operate_type || !QMCountOf(record.num)) page.everyOneRead = false;
        if (!record.operate_time || !QMDateManager::convertStringToDate(*record.operate_time, true)) continue;
        page.times.push_back(*record.operate_time);
        if (record.reader_id == wanted.readerId && record.operate_type == wanted.operateType &&
            QMCountOf(record.num) == wanted.amount)
            page.own.push_back(*record.operate_time);
    }
    return page;
}

// The page holds every record of the second `at`: a page of the newest records that
// lists an older one too.
bool holdsWholeSecond(const SupportPage& page, const std::string& at)
{
    return std::any_of(page.times.begin(), page.times.end(), [&](const std::string& time) { return time < at; });
}

} // namespace

std::optional<SupportBefore> supportBefore(const json& data, const Support& wanted)
{
    const SupportPage page = supportPage(data, wanted);
    if (!page.list || !QMIsPlainId(wanted.readerId) || !wanted.amount) return std::nullopt;
    if (page.times.empty()) {
        // No record at all: any of the reader's listed after is new. A list of records
        // none of whose times reads tells nothing.
        if (page.listed > 0) return std::nullopt;
        return SupportBefore{"", 0};
    }
    SupportBefore before{*std::max_element(page.times.begin(), page.times.end()), std::nullopt};
    if (holdsWholeSecond(page, before.newest))
        before.atNewest = std::count(page.own.begin(), page.own.end(), before.newest);
    return before;
}

Verdict supportListed(const json& data, const Support& wanted)
{
    if (!wanted.before || !QMIsPlainId(wanted.readerId) || !wanted.amount) return Verdict::Unknown;
    const SupportPage page = supportPage(data, wanted);
    // The reader's records listed after what `since` listed: at a later time, and those
    // more at its newest second than then, counted whole both times.
    const auto listedAfter = [&page](const SupportBefore& since) {
        const auto later = std::count_if(page.own.begin(), page.own.end(),
                                         [&](const std::string& time) { return time > since.newest; });
        const auto atNewest = std::count(page.own.begin(), page.own.end(), since.newest);
        const bool moreAtNewest = since.atNewest && holdsWholeSecond(page, since.newest) && atNewest > *since.atNewest;
        return std::int64_t(later) + (moreAtNewest ? std::int64_t(atNewest) - *since.atNewest : 0);
    };
    const auto others = std::int64_t(wanted.others.size());
    if (listedAfter(*wanted.before) > others) return Verdict::Done;
    // After an older page of another cast's, the cast's own record stands later still.
    for (const auto& other : wanted.others)
        if (other && other->newest < wanted.before->newest && listedAfter(*other) > others) return Verdict::Done;
    // A page that holds every record since the send (all the book has, or one older than
    // any then listed), each time readable, and none of the reader's of the kind and
    // amount after what was listed before: the cast made no record, nor did any other.
    // The page must also still hold what was listed before: a list that lost a record is
    // no whole list.
    const SupportBefore& before = *wanted.before;
    const bool everyRecord = page.list && page.everyOneRead && page.times.size() == page.listed &&
                             (page.listed < kSupportPageSize ||
                              (!before.newest.empty() && holdsWholeSecond(page, before.newest)));
    const bool holdsTheNewest =
        before.newest.empty() || std::find(page.times.begin(), page.times.end(), before.newest) != page.times.end();
    const auto atNewest = std::count(page.own.begin(), page.own.end(), before.newest);
    const bool noneLater = std::none_of(page.own.begin(), page.own.end(),
                                        [&](const std::string& time) { return time > before.newest; });
    const bool asManyAtNewest = before.atNewest ? atNewest == *before.atNewest : atNewest == 0;
    if (everyRecord && holdsTheNewest && noneLater && asManyAtNewest) return Verdict::NotDone;
    return Verdict::Unknown;
}

namespace {

template <class Amount>
std::optional<Holdings> holdingsBy(Amount amount)
{
    Holdings holdings;
    for (size_t i = 0; i < std::size(kHoldingKeys); ++i) {
        const auto value = amount(kHoldingKeys[i]);
        if (!value) return std::nullopt;
        holdings.amounts[i] = *value;
    }
    return holdings;
}

} // namespace

std::optional<Holdings> Holdings::held()
{
    return holdingsBy(&holdingHeld);
}

std::optional<Holdings> Holdings::in(const json& data)
{
    return holdingsBy([&data](std::string_view key) { return holdingIn(data, key); });
}

Verdict giftTaken(const json& data, const std::optional<Holdings>& before)
{
    const auto now = Holdings::in(data);
    if (!before || !now) return Verdict::Unknown;
    bool rose = false;
    for (size_t i = 0; i < now->amounts.size(); ++i) {
        if (now->amounts[i] < before->amounts[i]) return Verdict::Unknown;
        rose = rose || now->amounts[i] > before->amounts[i];
    }
    return rose ? Verdict::Done : Verdict::Unknown;
}

Verdict holdingsUnmoved(const json& data, const std::optional<Holdings>& before)
{
    const auto now = Holdings::in(data);
    if (!before || !now) return Verdict::Unknown;
    return now->amounts == before->amounts ? Verdict::NotDone : Verdict::Unknown;
}

std::optional<Holdings> holdingsIn(const json& held)
{
    const json& list = QMHeldValues(held).holdings;
    if (!list.is_array() || list.size() != std::size(kHoldingKeys)) return std::nullopt;
    Holdings holdings;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_number_integer()) return std::nullopt;
        holdings.amounts[i] = list[i].get<std::int64_t>();
    }
    return holdings;
}

Verdict claimed(const json& data, std::string_view listKey, std::string_view taskType)
{
    const json& list = memberOf(data, listKey);
    if (!list.is_array() || !QMIsPlainId(taskType)) return Verdict::Unknown;
    for (const auto& item : list)
        if (QMPlainId(memberOf(item, "task_type")) == taskType)
            return flag(QMTaskItem::modelClass(), "is_received_bonus", item, true);
    return Verdict::Unknown;
}

std::vector<ListedShelf> listedShelves(const json& data, bool& whole)
{
    std::vector<ListedShelf> shelves;
    const json& list = memberOf(data, "shelf_list");
    whole = list.is_array();
    if (!whole) return shelves;
    for (const auto& entry : list) {
        // Each entry read into its shelf record: a name not of its kind leaves none, and no
        // shelf is named "" (an empty name is refused when typed), so such a shelf cannot
        // be told apart.
        auto shelf = BookShelf::listedShelfWithJSON(entry);
        if (!shelf || QMSafeString(shelf->shelf_id).empty() || !shelf->shelf_name || shelf->shelf_name->empty()) {
            whole = false;
            continue;
        }
        // The entry handed on is the one written back from the record.
        shelves.push_back({QMSafeString(shelf->shelf_id), *shelf->shelf_name, shelf->dictionaryObject()});
    }
    return shelves;
}

Verdict shelfRenamed(const json& data, const std::string& shelfId, const std::optional<std::string>& oldName,
                     const std::string& newName)
{
    bool whole = false;
    for (const auto& shelf : listedShelves(data, whole)) {
        if (shelf.id != shelfId) continue;
        if (shelf.name == newName) return Verdict::Done;
        return !oldName || shelf.name == *oldName ? Verdict::NotDone : Verdict::Unknown;
    }
    return Verdict::Unknown;
}

std::pair<Verdict, json> shelfAdded(const json& data, const std::vector<std::string>& heldIds,
                                    const std::string& shelfName)
{
    bool whole = false;
    std::vector<json> added;
    for (const auto& shelf : listedShelves(data, whole))
        if (shelf.name == shelfName && std::find(heldIds.begin(), heldIds.end(), shelf.id) == heldIds.end())
            added.push_back(shelf.entry);
    // One new shelf of the name is the one asked for; two cannot be told apart; none in
    // a list read whole means the server made none.
    if (added.size() == 1) return {Verdict::Done, added.front()};
    return {added.empty() && whole ? Verdict::NotDone : Verdict::Unknown, json()};
}

Verdict following(const json& data, bool follow)
{
    return flag(QMBaseModel::modelClass(), "is_following", memberOf(data, "reader_info"), follow);
}

Verdict boundAddress(const json& data, std::string_view key, const std::string& before, const std::string& asked)
{
    const json& held = QMUserBase::readerInfoMember(data, key);
    if (!held.is_string() && !held.is_null()) return Verdict::Unknown;
    const std::string now = held.is_string() ? held.get<std::string>() : std::string();
    if (!asked.empty() && now == asked) return Verdict::Done;
    return now == before ? Verdict::NotDone : Verdict::Unknown;
}

Verdict phoneBound(const json& data, const std::string& before, const std::string& asked)
{
    return boundAddress(data, "phone_num", before, asked);
}

} // namespace QMReadBack
