#include "core/util/QMValueKinds.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/util/QMSafeString.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <nlohmann/json.hpp>

// Named, not anonymous: the sources of one batch share their file-local names.
namespace valuekinds {

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number from 0 to `largest`: a JSON integer, or a text of decimal digits
// only (no sign, no point, no exponent) of at most as many digits as `largest` has.
std::optional<std::int64_t> wholeNumber(const nlohmann::json& value, std::int64_t largest)
{
    std::int64_t number = -1;
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(largest)) return std::nullopt;
        number = static_cast<std::int64_t>(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        number = value.get<std::int64_t>();
    } else if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // More digits than the largest value has never fit, and are not read on.
        if (text.empty() || text.size() > std::to_string(largest).size() || !allDigits(text)) return std::nullopt;
        // Nineteen digits may still pass 2^63 - 1: that is refused, not wrapped.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    }
    if (number < 0 || number > largest) return std::nullopt;
    return number;
}

// The bytes of the UTF-8 character that starts with `lead`; 0 for no lead byte.
std::size_t characterLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    return byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
}

// The number of UTF-8 characters of `text`, or nothing when it is no valid UTF-8.
std::optional<std::size_t> characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t length = characterLength(text[i]);
        if (length == 0 || i + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return std::nullopt;
        i += length;
    }
    return count;
}

bool isNullText(std::string_view text)
{
    return text == "null" || text == "(null)";
}

// Whether valid UTF-8 `text` holds a control character other than a tab or a line end:
// C0 (U+0000 .. U+001F), DEL (U+007F) or C1 (U+0080 .. U+009F, in UTF-8 0xC2 0x80 ..
// 0xC2 0x9F).
bool hasControl(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return false;
}

// Whether valid UTF-8 `text` holds a space: ASCII's, a tab or line end, or one of Unicode's spaces
// (U+00A0, U+1680, U+2000 .. U+200B, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF).
bool hasSpace(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return true;
        const auto next = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
        if (c == 0xC2 && next(1) == 0xA0) return true;
        if (c == 0xE1 && next(1) == 0x9A && next(2) == 0x80) return true;
        if (c == 0xE2 && next(1) == 0x80 && (next(2) <= 0x8B || next(2) == 0xA8 || next(2) == 0xA9 || next(2) == 0xAF))
            return true;
        if (c == 0xE2 && next(1) == 0x81 && next(2) == 0x9F) return true;
        if (c == 0xE3 && next(1) == 0x80 && next(2) == 0x80) return true;
        if (c == 0xEF && next(1) == 0xBB && next(2) == 0xBF) return true;
    }
    return false;
}

// A whole number of 64 bits and either sign as the platform's integer reading takes it
// from an answer's value (see QMIntegerFlag).
std::optional<std::int64_t> integerOfFlag(const nlohmann::json& value)
{
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number_unsigned()) return wholeNumber(value, kQMLargestAmount);
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // A real that is a whole number of 64 bits: 1.0 is 1; 1.5, 1e19, NaN are none.
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
        if (number < -9223372036854775808.0 || number >= 9223372036854775808.0) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (!value.is_string()) return std::nullopt;
    // As the platform reads a number out of a text: leading blanks and one sign, then
    // the digits; and a fraction of zeros alone, with which the number is still whole.
    // Blanks after it are no part of it either, as they are none before it.
    std::string_view text = value.get_ref<const std::string&>();
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (text.starts_with('+')) text.remove_prefix(1);
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t digits = std::find_if_not(text.begin(), text.end(), isDigit) - text.begin();
    const std::string_view fraction = text.substr(digits);
    if (digits == 0) return std::nullopt;
    if (!fraction.empty() && (fraction.size() < 2 || fraction.front() != '.' ||
                              fraction.find_first_not_of('0', 1) != std::string_view::npos))
        return std::nullopt;
    // The magnitude as a whole number of 64 bits (past it: none, never a clamped end).
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + digits, magnitude);
    if (error != std::errc() || end != text.data() + digits) return std::nullopt;
    return negative ? -magnitude : magnitude;
}

} // namespace valuekinds

bool QMIsPlainId(std::string_view text)
{
    // The first digit is never 0; the number fits 64 bits.
    if (text.empty() || text.front() == '0' || !valuekinds::allDigits(text)) return false;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<std::string> QMPlainId(const nlohmann::json& value)
{
    if (value.is_number_integer() || value.is_number_unsigned()) {
        const std::optional<std::int64_t> number = valuekinds::wholeNumber(value, kQMLargestAmount);
        if (!number || *number == 0) return std::nullopt;
        return std::to_string(*number);
    }
    if (!value.is_string() || !QMIsPlainId(value.get_ref<const std::string&>())) return std::nullopt;
    return value.get<std::string>();
}

std::optional<std::int64_t> QMWholeAmount(const nlohmann::json& value)
{
    return valuekinds::wholeNumber(value, kQMLargestAmount);
}

std::optional<std::int64_t> QMMoney(const nlohmann::json& value)
{
    return valuekinds::wholeNumber(value, kQMLargestAmount);
}

std::optional<std::string> QMFlag(const nlohmann::json& value, std::span<const std::string_view> values)
{
    std::string text;
    if (value.is_string())
        text = value.get<std::string>();
    else if (value.is_number_integer() || value.is_number_unsigned())
        text = value.dump();
    else
        return std::nullopt;
    if (std::find(values.begin(), values.end(), text) == values.end()) return std::nullopt;
    return text;
}

std::optional<std::string> QMIntegerFlag(const nlohmann::json& value)
{
    const std::optional<std::int64_t> number = valuekinds::integerOfFlag(value);
    if (!number) return std::nullopt;
    return std::string(*number == 0 ? "0" : "1");
}

std::optional<std::string> QMBoolFlag(const nlohmann::json& value)
{
    if (!value.is_boolean() && !value.is_number() && !value.is_string()) return std::nullopt;
    // No text at all says nothing of the flag: the held one stays.
    if (value.is_string() && (value.get_ref<const std::string&>().empty() ||
                              valuekinds::isNullText(value.get_ref<const std::string&>())))
        return std::nullopt;
    return std::string(ns::boolValue(value) ? "1" : "0");
}

std::optional<std::string> QMToken(const nlohmann::json& value)
{
    if (value.is_number()) return QMSafeString(value);
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > kQMLongestToken || valuekinds::isNullText(text)) return std::nullopt;
    if (!valuekinds::characterCount(text) || valuekinds::hasControl(text) || valuekinds::hasSpace(text))
        return std::nullopt;
    return text;
}

std::optional<std::string> QMAccount(const nlohmann::json& value)
{
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > kQMLongestAccount || valuekinds::isNullText(text)) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c <= 0x7E; })) return std::nullopt;
    return text;
}

std::optional<std::string> QMShortName(const nlohmann::json& value)
{
    if (value.is_null()) return std::string();
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (valuekinds::isNullText(text)) return std::string();
    // Four bytes at most per character: a longer text is not counted through.
    if (text.size() > 4 * kQMLongestName) return std::nullopt;
    const std::optional<std::size_t> count = valuekinds::characterCount(text);
    if (!count || *count > kQMLongestName || valuekinds::hasControl(text)) return std::nullopt;
    return text;
}

std::optional<std::string> QMEmail(const nlohmann::json& value)
{
    if (value.is_null()) return std::string();
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || valuekinds::isNullText(text)) return std::string();
    if (text.size() > 4 * kQMLongestEmail || text.find('@') == std::string::npos) return std::nullopt;
    const std::optional<std::size_t> count = valuekinds::characterCount(text);
    if (!count || *count > kQMLongestEmail || valuekinds::hasControl(text) || valuekinds::hasSpace(text))
        return std::nullopt;
    return text;
}

std::optional<std::string> QMAddress(const nlohmann::json& value)
{
    if (value.is_null()) return std::string();
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || valuekinds::isNullText(text)) return std::string();
    if (text.size() > kQMLongestAddress) return std::nullopt;
    std::string scheme = text.substr(0, 8);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme.rfind("http://", 0) != 0 && scheme.rfind("https://", 0) != 0) return std::nullopt;
    if (!valuekinds::characterCount(text) || valuekinds::hasControl(text) || valuekinds::hasSpace(text))
        return std::nullopt;
    // Nothing after the scheme is no address.
    if (text.size() <= (scheme.rfind("https://", 0) == 0 ? 8u : 7u)) return std::nullopt;
    return text;
}

std::optional<std::string> QMText(const nlohmann::json& value)
{
    if (value.is_null()) return std::string();
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (valuekinds::isNullText(text)) return std::string();
    if (!valuekinds::characterCount(text) || valuekinds::hasControl(text)) return std::nullopt;
    return text;
}

std::optional<std::string> QMFreeText(const nlohmann::json& value)
{
    if (value.is_array() || value.is_object()) return std::nullopt;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (!valuekinds::characterCount(text) || valuekinds::hasControl(text)) return std::nullopt;
    }
    return QMSafeString(value);
}

std::string QMShownTip(std::string_view tip)
{
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < tip.size();) {
        const std::size_t length = valuekinds::characterLength(tip[i]);
        const std::string_view character = tip.substr(i, length == 0 ? 1 : length);
        i += character.size();
        // A broken byte, a cut character or a control is not shown; a tab or line end is a space.
        if (length == 0 || character.size() < length || !valuekinds::characterCount(character)) continue;
        if (character == "\t" || character == "\n" || character == "\r") {
            if (!shown.empty() && shown.back() != ' ') {
                shown += ' ';
                ++characters;
            }
        } else if (valuekinds::hasControl(character)) {
            continue;
        } else {
            shown += character;
            ++characters;
        }
        if (characters > kQMLongestTip) break;
    }
    if (characters <= kQMLongestTip) return shown;
    // Cut after the last whole character that fits, and say that more was said.
    std::size_t kept = 0, bytes = 0;
    for (; kept < kQMLongestTip - 1; ++kept) bytes += valuekinds::characterLength(shown[bytes]);
    return shown.substr(0, bytes) + "…";
}

std::optional<std::string> QMPlainIdList(const nlohmann::json& value)
{
    std::string joined;
    const auto add = [&joined](const std::optional<std::string>& id) {
        if (!id) return false;
        if (!joined.empty()) joined += ',';
        joined += *id;
        return true;
    };
    if (value.is_array()) {
        for (const auto& item : value)
            if (!add(QMPlainId(item))) return std::nullopt;
        return joined;
    }
    if (!value.is_string()) return std::nullopt;
    const std::string_view text = value.get_ref<const std::string&>();
    if (text.empty()) return joined;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        if (!add(QMIsPlainId(item) ? std::optional<std::string>(item) : std::nullopt)) return std::nullopt;
        start = comma + 1;
    }
    return joined;
}

std::optional<std::string> QMValueText(const QMValueRule& rule, const nlohmann::json& value)
{
    const auto asText = [](std::optional<std::int64_t> number) {
        return number ? std::optional<std::string>(std::to_string(*number)) : std::nullopt;
    };
    switch (rule.kind) {
    case QMValueKind::PlainId: return QMPlainId(value);
    case QMValueKind::Count: return asText(QMWholeAmount(value));
    case QMValueKind::Flag: return QMFlag(value, rule.flagValues);
    case QMValueKind::IntegerFlag: return QMIntegerFlag(value);
    case QMValueKind::BoolFlag: return QMBoolFlag(value);
    case QMValueKind::Money: return asText(QMMoney(value));
    case QMValueKind::Token: return QMToken(value);
    case QMValueKind::Account: return QMAccount(value);
    case QMValueKind::ShortName: return QMShortName(value);
    case QMValueKind::Email: return QMEmail(value);
    case QMValueKind::Address: return QMAddress(value);
    case QMValueKind::Text: return QMText(value);
    case QMValueKind::FreeText: return QMFreeText(value);
    case QMValueKind::PlainIdList: return QMPlainIdList(value);
    case QMValueKind::List: return value.is_array() ? std::optional<std::string>(value.dump()) : std::nullopt;
    case QMValueKind::Object: return value.is_object() ? std::optional<std::string>(value.dump()) : std::nullopt;
    }
    return std::nullopt;
}

bool QMNoneOrOfKind(const QMValueRule& rule, const nlohmann::json* value)
{
    if (!value || value->is_null() || (value->is_string() && QMSafeString(*value).empty())) return true;
    return QMValueText(rule, *value).has_value();
}

bool QMNoneOrOfKind(const QMValueRule& rule, const nlohmann::json& dict, const char* key)
{
    if (!dict.is_object()) return true;
    const auto found = dict.find(key);
    return QMNoneOrOfKind(rule, found == dict.end() ? nullptr : &*found);
}

std::int64_t QMTextInteger(std::string_view text)
{
    return ns::integerValueOfText(text);
}

std::int64_t QMTextInteger(const std::string& text)
{
    return ns::integerValueOfText(text);
}

std::int64_t QMTextInteger(const char* text)
{
    return text ? ns::integerValueOfText(text) : 0;
}

std::int64_t QMTextInteger(const std::optional<std::string>& text)
{
    return text ? ns::integerValueOfText(*text) : 0;
}

bool QMTextFlag(std::string_view text)
{
    return ns::boolValue(nlohmann::json(std::string(text)));
}

bool QMTextFlag(const std::string& text)
{
    return QMTextFlag(std::string_view(text));
}

bool QMTextFlag(const std::optional<std::string>& text)
{
    return text && QMTextFlag(std::string_view(*text));
}

double QMTextDouble(std::string_view text)
{
    return ns::doubleValue(nlohmann::json(std::string(text)));
}
