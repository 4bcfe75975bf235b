#pragma once
// What the community's records (reviews, posts, comments, replies, follow-list rows)
// share: they are built from server dictionaries through their one field list, every
// text through the null-safe text rules (a missing key, JSON null, "null" or "(null)"
// reads as the empty text), and each reader summary is always made, from the nested
// dictionary under its key or, when that is missing or not a dictionary, from an
// empty one. Nothing of them is stored. Plain values; one thread at a time.
#include "core/db/CoreModel.h"
#include "core/model/QMBaseModel.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace community {

// Fills `record` from `dict` by its field list; anything but an object fills it as
// an empty dictionary (every text empty, every summary empty).
void fillRecord(CoreModel& record, const nlohmann::json& dict);

// The JSON reader of a reader-summary field: always a summary, empty unless the
// value is an object.
template <class R>
QMField::JSONReader readerSummary(std::shared_ptr<QMBaseModel> R::*member)
{
    return [member](CoreModel& record, const nlohmann::json* value) {
        static_cast<R&>(record).*member =
            std::make_shared<QMBaseModel>(value && value->is_object() ? *value : nlohmann::json::object());
    };
}

// The mapper's record of class R from one dictionary: the same field list; nothing
// for a value that is not an object, or one whose ids (its own, its readers') are not
// of their kinds: such a record could key nothing.
template <class R>
std::shared_ptr<R> mapRecord(const nlohmann::json& dict)
{
    if (!dict.is_object()) return nullptr;
    auto record = std::make_shared<R>();
    fillRecord(*record, dict);
    return record->valuesOfTheirKinds(dict) ? record : nullptr;
}

// One record per object of `list` that mapRecord takes, in order; other elements are
// skipped, and anything but a list gives none.
template <class R>
std::vector<std::shared_ptr<R>> mapRecords(const nlohmann::json& list)
{
    std::vector<std::shared_ptr<R>> records;
    if (!list.is_array()) return records;
    for (const auto& item : list)
        if (auto record = mapRecord<R>(item)) records.push_back(std::move(record));
    return records;
}

// The value under `key` of `dict`, or JSON null when `dict` is no object or lacks it.
const nlohmann::json& member(const nlohmann::json& dict, const char* key);

// The list under `key` of an answer's data, told from a damaged one: the list, an empty
// list when the answer has none, or nothing when `data` is no object or gives the list
// as something else (QMAnswerList): a screen keeps what it shows rather than empty it.
std::optional<nlohmann::json> listMember(const nlohmann::json& data, const char* key);

} // namespace community
