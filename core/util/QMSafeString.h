#pragma once
// Null-safe text: every value read from a server dictionary, a stored record or a
// parameter list goes through these, so a missing value, a JSON null, "null" or
// "(null)" reads as the empty text and numbers read as their plain decimal text.
// Pure functions, safe on any thread.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// The empty text for a missing (discarded) value, null, "null" or "(null)"; a text
// unchanged; an integer in decimal; true "1", false "0"; a double as
// QMDoubleString prints it; an array or object as its JSON text.
std::string QMSafeString(const nlohmann::json& value);

// The member `key` of `object`, null-safe: "" when `object` is not an object or has
// no such member, else QMSafeString of the member.
std::string QMSafeString(const nlohmann::json& object, std::string_view key);

// Texts: "" for "null" and "(null)" (exact equality only), else unchanged.
std::string QMSafeString(std::string_view text);
std::string QMSafeString(const std::string& text);
std::string QMSafeString(const std::optional<std::string>& text);
// The same text as a view into `text`, nothing copied: for a long text (a chapter's,
// hundreds of kB) only looked at.
std::string_view QMSafeStringView(const std::optional<std::string>& text);

// A C text; nullptr reads as missing. A template so that a literal 0 is not taken
// for a null pointer and silently read as "".
template <class T>
    requires std::is_same_v<T, const char*> || std::is_same_v<T, char*>
std::string QMSafeString(T text)
{
    return text ? QMSafeString(std::string_view(text)) : std::string();
}

// The inverse for a record written back as a server dictionary: `text` under `key`
// when it holds something (an empty text reads back the same when left out).
void QMPutText(nlohmann::json& dict, const char* key, const std::string& text);

// Decimal text with a leading "-" for negative values.
std::string QMIntegerString(std::int64_t value);

// The shortest text that reads back as the same double; whole values without a
// decimal point (3.0 gives "3", 0.5 gives "0.5").
std::string QMDoubleString(double value);

// Without leading and trailing white space: tab and the Unicode space separators
// (U+0020, U+00A0, U+1680, U+2000-U+200A, U+202F, U+205F, U+3000). Line breaks stay.
std::string QMTrimWhitespace(std::string_view text);
// The same, as a view into `text`: nothing is copied, and only the white space at the
// ends is read.
std::string_view QMTrimWhitespaceView(std::string_view text);

// Without leading and trailing white space and line breaks (U+000A-U+000D, U+0085,
// U+2028, U+2029).
std::string QMTrimWhitespaceAndNewlines(std::string_view text);

// `format` with its "%@" placeholders replaced by `values` in order, as the platform
// formats a text with object arguments; placeholders beyond the values stay.
std::string QMFormat(std::string format, std::initializer_list<std::string_view> values);
// `format` with its one count placeholder ("%ld" or "%@") filled with `number` in
// decimal: the one format of a count in a message.
std::string withNumber(std::string_view format, std::int64_t number);

// A yes-or-no flag as the server and the notifications send it: a bool, or a number
// or number text that is not 0; anything else is no.
bool QMFlagValue(const nlohmann::json& value);
