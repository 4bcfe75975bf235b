#pragma once
// How the catalogue and download screens read the server's texts as numbers and flags:
// an integer is the leading decimal digits after optional blanks and a sign (anything
// else reads 0); a flag reads true for a nonzero integer or a text starting with
// "Y", "y", "T" or "t". Pure functions, any thread.
#include "core/util/QMSafeString.h"
#include "platform/foundation/PropertyList.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace catalogue {

inline std::int64_t integerValue(std::string_view text) { return ns::integerValueOfText(text); }

inline std::int64_t integerValue(const std::string& text) { return integerValue(std::string_view(text)); }
inline std::int64_t integerValue(const char* text) { return integerValue(std::string_view(text ? text : "")); }
inline std::int64_t integerValue(const std::optional<std::string>& text) { return integerValue(QMSafeString(text)); }

inline bool readsTrue(const std::optional<std::string>& text)
{
    const std::string value = QMSafeString(text);
    size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    if (i < value.size() && (value[i] == 'Y' || value[i] == 'y' || value[i] == 'T' || value[i] == 't')) return true;
    return integerValue(value) != 0;
}

} // namespace catalogue
