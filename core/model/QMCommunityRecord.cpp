#include "core/model/QMCommunityRecord.h"

#include "core/model/QMAnswerFields.h"

namespace community {

void fillRecord(CoreModel& record, const nlohmann::json& dict)
{
    QMJSONOptions options;
    options.absentText = QMJSONOptions::Missing::EmptyText;
    options.nullText = QMJSONOptions::Missing::EmptyText;
    // An empty object stands in for anything else, so the field readers still run and the reader
    // summaries get made.
    record.setValuesWithJSON(dict.is_object() ? dict : nlohmann::json::object(), options);
}

const nlohmann::json& member(const nlohmann::json& dict, const char* key)
{
    // Static, so the returned reference outlives the call; otherwise the reference points into
    // dict and lasts only as long as it does.
    static const nlohmann::json missing;
    if (!dict.is_object()) return missing;
    auto it = dict.find(key);
    return it == dict.end() ? missing : *it;
}

std::optional<nlohmann::json> listMember(const nlohmann::json& data, const char* key)
{
    if (!data.is_object()) return std::nullopt;
    const auto it = data.find(key);
    return QMAnswerList(it == data.end() ? nullptr : &*it);
}

} // namespace community
