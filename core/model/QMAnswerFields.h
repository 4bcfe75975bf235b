#pragma once
// Field readers shared by the small records an answer's data is read into before a
// screen or manager uses it. Pure; any thread.
#include "core/db/CoreModel.h"
#include "core/util/QMValueKinds.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// A yes-or-no flag as the server sends it: "0" or "1", 0 or 1, false or true (its
// answers use all three); "1" or "0", or nothing for anything else ("yes", 2, 1.0).
inline std::optional<std::string> QMYesNoFlag(const nlohmann::json& value)
{
    if (value.is_boolean()) return std::string(value.get<bool>() ? "1" : "0");
    return QMFlag(value, kQMYesNoValues);
}

// The JSON reader of a yes-or-no flag field of record R: the flag's text; a value not
// of its kind (or none) keeps what the field holds.
template <class R>
QMField::JSONReader QMYesNoReader(std::optional<std::string> R::*member)
{
    return [member](CoreModel& record, const nlohmann::json* value) {
        if (!value) return;
        if (auto flag = QMYesNoFlag(*value)) static_cast<R&>(record).*member = std::move(*flag);
    };
}

// The JSON reader of a yes-or-no bool field of record R: the flag as a bool; a value
// not of its kind (or none) keeps what the field holds.
template <class R>
QMField::JSONReader QMYesNoBoolReader(bool R::*member)
{
    return [member](CoreModel& record, const nlohmann::json* value) {
        if (!value) return;
        if (auto flag = QMYesNoFlag(*value)) static_cast<R&>(record).*member = *flag == "1";
    };
}

// The JSON reader of a list field of record R: the list as given (its items are read
// into their own records by their caller); anything but a list keeps what is held.
template <class R>
QMField::JSONReader QMListReader(nlohmann::json R::*member)
{
    return [member](CoreModel& record, const nlohmann::json* value) {
        if (value && value->is_array()) static_cast<R&>(record).*member = *value;
    };
}

// A list as an answer gives it (`value` null when the answer has no such member): the
// list; an empty list when there is none (absent or null); nothing for anything else, a
// list given as something else being a damaged answer, not an empty one.
inline std::optional<nlohmann::json> QMAnswerList(const nlohmann::json* value)
{
    if (!value || value->is_null()) return nlohmann::json::array();
    if (value->is_array()) return *value;
    return std::nullopt;
}

// As QMListReader above, and a value that is neither a list nor null sets `damaged`
// (see QMAnswerList).
template <class R>
QMField::JSONReader QMListReader(nlohmann::json R::*member, bool R::*damaged)
{
    return [member, damaged](CoreModel& record, const nlohmann::json* value) {
        if (value && value->is_array())
            static_cast<R&>(record).*member = *value;
        else if (!QMAnswerList(value))
            static_cast<R&>(record).*damaged = true;
    };
}

// The JSON reader of an object field of record R: the object as given (read into its
// own record by its caller); anything but an object keeps what is held.
template <class R>
QMField::JSONReader QMObjectReader(nlohmann::json R::*member)
{
    return [member](CoreModel& record, const nlohmann::json* value) {
        if (value && value->is_object()) static_cast<R&>(record).*member = *value;
    };
}
