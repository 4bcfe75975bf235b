#include "account/QMTaskModel.h"

#include "frame/util/QMSafeString.h"

#include <charconv>
#include <cmath>
#include <limits>

std::int64_t QMTaskModel::integerValue(const nlohmann::json& value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            return number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? 0
                                                                                                 : static_cast<std::int64_t>(number);
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Whole part, as a text's integer value reads it; nothing outside the range.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return 0;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (!value.is_string()) return 0;
    const std::string& text = value.get_ref<const std::string&>();
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    if (begin < end && *begin == '+') ++begin;
    std::int64_t parsed = 0;
    const auto result = std::from_chars(begin, end, parsed);
    return result.ec == std::errc() ? parsed : 0;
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
