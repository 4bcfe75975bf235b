#include "account/QMTaskModel.h"

#include "core/util/QMSafeString.h"
#include "platform/foundation/PropertyList.h"

std::int64_t QMTaskModel::integerValue(const nlohmann::json& value)
{
    return ns::integerValue(value);
}

QMTaskModel::QMTaskModel(const nlohmann::json& dict)
{
    if (!dict.is_object()) return;
    auto number = [](const nlohmann::json& object, const char* key) -> std::int64_t {
        if (!object.is_object()) return 0;
        const auto found = object.find(key);
        return found == object.end() ? 0 : integerValue(*found);
    };
    reader_id = QMSafeString(dict, "reader_id");
    task_type = number(dict, "task_type");
    is_received_bonus = number(dict, "is_received_bonus");
    is_finished = number(dict, "is_finished");
    const auto bonus = dict.find("bonus");
    if (bonus != dict.end()) {
        qmb = number(*bonus, "qmb");
        recommend = number(*bonus, "recommend");
        exp = number(*bonus, "exp");
    }
}
