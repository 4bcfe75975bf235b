#include "core/model/QMCommunityRecord.h"

namespace community {

void fillRecord(CoreModel& record, const nlohmann::json& dict)
{
    QMJSONOptions options;
    options.absentText = QMJSONOptions::Missing::EmptyText;
    options.nullText = QMJSONOptions::Missing::EmptyText;
    record.setValuesWithJSON(dict.is_object() ? dict : nlohmann::json::object(), options);
}

const nlohmann::json& member(const nlohmann::json& dict, const char* key)
{
    static const nlohmann::json missing;
    if (!dict.is_object()) return missing;
    auto it = dict.find(key);
    return it == dict.end() ? missing : *it;
}

} // namespace community
