/*
 * Turns JSON values of any type into plain text, and trims, fills and stores such text. The JSON
 * overload switches on the value's type and passes texts to the string_view overload, signed
 * integers to QMIntegerString and doubles to QMDoubleString; the keyed overload finds the member
 * first and then takes the same path. The trimming functions share one loop over a view and differ
 * in their set of characters and in whether they copy the result. Nothing is kept between calls.
 */
#include "core/util/QMSafeString.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>
#include <span>

namespace {

bool isNullText(std::string_view text)
{
    return text == "null" || text == "(null)";
}

// Each white-space character as its UTF-8 bytes, the line breaks last. Matching
// whole sequences at either end keeps a cut on a character boundary of valid UTF-8.
constexpr std::array<std::string_view, 25> kWhitespaceAndNewlines = {
    "\t", " ", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000",
    "\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029",
};
// The first 18 entries, up to and including U+3000, so the split depends on the order of the
// array. A space added before "\n" must raise this 18 as well as the array size.
constexpr std::span<const std::string_view> kWhitespace(kWhitespaceAndNewlines.data(), 18);

bool cutPrefix(std::string_view& text, std::span<const std::string_view> set)
{
    for (std::string_view ws : set)
        if (text.starts_with(ws)) {
            text.remove_prefix(ws.size());
            return true;
        }
    return false;
}

bool cutSuffix(std::string_view& text, std::span<const std::string_view> set)
{
    for (std::string_view ws : set)
        if (text.ends_with(ws)) {
            text.remove_suffix(ws.size());
            return true;
        }
    return false;
}

std::string_view trimView(std::string_view text, std::span<const std::string_view> set)
{
    // Each pass cuts one character, so mixed runs go in any order. A text of white space alone is
    // used up here, and the empty rest matches no entry, which ends both loops.
    while (cutPrefix(text, set)) {}
    while (cutSuffix(text, set)) {}
    return text;
}

std::string trim(std::string_view text, std::span<const std::string_view> set)
{
    return std::string(trimView(text, set));
}

} // namespace

std::string QMSafeString(const nlohmann::json& value)
{
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
    case Type::discarded:
    case Type::null:
        return {};
    case Type::string:
        return QMSafeString(std::string_view(value.get_ref<const std::string&>()));
    case Type::boolean:
        return value.get<bool>() ? "1" : "0";
    case Type::number_integer:
        return QMIntegerString(value.get<std::int64_t>());
    // Kept apart from the signed case because a value above 2^63 - 1 does not fit std::int64_t.
    case Type::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case Type::number_float:
        return QMDoubleString(value.get<double>());
    case Type::array:
    case Type::object:
    case Type::binary:
        // Replace rather than throw on text that is not UTF-8.
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return {};
}

std::string QMSafeString(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it == object.end() ? std::string() : QMSafeString(*it);
}

std::string QMSafeString(std::string_view text)
{
    return isNullText(text) ? std::string() : std::string(text);
}

std::string QMSafeString(const std::string& text)
{
    return QMSafeString(std::string_view(text));
}

std::string QMSafeString(const std::optional<std::string>& text)
{
    return std::string(QMSafeStringView(text));
}

std::string_view QMSafeStringView(const std::optional<std::string>& text)
{
    // The view points into the caller's string, so it must not outlive that optional or be used
    // after the string changes.
    return !text || isNullText(*text) ? std::string_view() : std::string_view(*text);
}

std::string QMIntegerString(std::int64_t value)
{
    return std::to_string(value);
}

std::string QMDoubleString(double value)
{
    // As "%g" places the exponent (plain digits from 1e-4 up to 1e17), but with the
    // fewest digits that read back as the same number, so whole values get no ".0".
    std::array<char, 400> buffer{};
    char* const first = buffer.data();
    char* const last = first + buffer.size();
    const auto asScientific = std::to_chars(first, last, value, std::chars_format::scientific);
    if (asScientific.ec != std::errc()) return {};
    const std::string_view scientific(first, size_t(asScientific.ptr - first));
    const size_t e = scientific.find('e');
    if (e == std::string_view::npos) return std::string(scientific); // inf, nan
    int exponent = 0;
    // from_chars accepts no leading "+", so it is stepped over: "1.5e+20" has its 'e' at 3 and is
    // read from "20", while "1e-05" is read from the minus sign.
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), scientific.data() + scientific.size(),
                    exponent);
    // 123456 has exponent 5 and goes on to plain digits; 1e17 stays "1e+17" and 0.00001 stays
    // "1e-05".
    if (exponent < -4 || exponent >= 17) return std::string(scientific);
    // Writes over the buffer that `scientific` views, so that view must not be read from here on.
    const auto asFixed = std::to_chars(first, last, value, std::chars_format::fixed);
    if (asFixed.ec != std::errc()) return {};
    return std::string(first, asFixed.ptr);
}

std::string QMTrimWhitespace(std::string_view text)
{
    return trim(text, kWhitespace);
}

std::string_view QMTrimWhitespaceView(std::string_view text)
{
    return trimView(text, kWhitespace);
}

std::string QMTrimWhitespaceAndNewlines(std::string_view text)
{
    return trim(text, kWhitespaceAndNewlines);
}

std::string QMFormat(std::string format, std::initializer_list<std::string_view> values)
{
    std::size_t from = 0;
    for (std::string_view value : values) {
        const std::size_t at = format.find("%@", from);
        // Values left over once the placeholders run out are ignored.
        if (at == std::string::npos) break;
        format.replace(at, 2, value);
        // The search resumes behind the inserted value, so a "%@" inside a value is not filled in
        // turn: "%@-%@" with "%@" and "b" gives "%@-b".
        from = at + value.size();
    }
    return format;
}

std::string withNumber(std::string_view format, std::int64_t number)
{
    std::string text(format);
    // "%ld" is looked for first wherever it stands, and the return after one replacement leaves
    // other placeholders as they are. A format with neither comes back unchanged.
    for (std::string_view placeholder : {"%ld", "%@"}) {
        if (const auto at = text.find(placeholder); at != std::string::npos)
            return text.replace(at, placeholder.size(), QMIntegerString(number));
    }
    return text;
}

bool QMFlagValue(const nlohmann::json& value)
{
    if (value.is_boolean()) return value.get<bool>();
    return ns::integerValue(value) != 0;
}

void QMPutText(nlohmann::json& dict, const char* key, const std::string& text)
{
    // An empty text does not erase a member already stored under `key`; the old value stays.
    if (!text.empty()) dict[key] = text;
}
