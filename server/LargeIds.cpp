/*
 * Shifts ids between the server's own small numbers and the large ones clients see. raise walks a
 * JSON answer and lower a flat map of fields; both let idKey decide from the key's name what a
 * value holds, and change it in place.
 */
#include "server/LargeIds.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace server {

namespace {

// Keys that end like ids but name what the server never numbers: store products, the
// payment kit's and the login kits' own values.
constexpr std::string_view kNotIssued[] = {"product_id", "transaction_id", "seller_id", "app_id",
                                           "oauth_open_id", "device_id"};

enum class IdKey { None, One, Several };

IdKey idKey(std::string_view key)
{
    // Must come first, since these keys also end in "_id".
    if (std::find(std::begin(kNotIssued), std::end(kNotIssued), key) != std::end(kNotIssued)) return IdKey::None;
    if (key.ends_with("_id")) return IdKey::One;
    if (key.ends_with("_ids") || key.ends_with("_id_list")) return IdKey::Several;
    return IdKey::None;
}

// Accepts only plain digits that fit 64 bits. A leading zero, sign, space or trailing character
// yields nothing, so such text is passed on unchanged.
std::optional<std::int64_t> wholeNumber(std::string_view text)
{
    std::int64_t number = 0;
    if (text.empty() || text.front() == '0') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 1) return std::nullopt;
    return number;
}

// `text` with each of its comma-joined ids moved by `move`.
template <typename Move> std::string eachId(std::string_view text, Move move)
{
    std::string moved;
    // Running while start equals the size keeps an empty last piece, so "3," keeps its comma.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (start > 0) moved += ',';
        moved += move(text.substr(start, comma - start));
        start = comma + 1;
    }
    return moved;
}

std::string raisedText(std::string_view text)
{
    const auto id = wholeNumber(text);
    // "7" becomes "4611686018427387911". An id already at or above the offset stays, so raising
    // twice adds it once.
    return id && *id < LargeIds::kOffset ? LargeIds::issued(*id) : std::string(text);
}

std::string loweredText(std::string_view text)
{
    const auto id = wholeNumber(text);
    return id && *id >= LargeIds::kOffset ? std::to_string(*id - LargeIds::kOffset) : std::string(text);
}

// Keeps the value's JSON type. Signed and unsigned integers are stored apart by the library, hence
// two branches; anything else is left alone.
void raiseValue(nlohmann::json& value)
{
    if (value.is_string()) {
        value = raisedText(value.get_ref<const std::string&>());
    } else if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto id = value.get<std::int64_t>();
        if (id >= 1 && id < LargeIds::kOffset) value = id + LargeIds::kOffset;
    } else if (value.is_number_unsigned()) {
        const auto id = value.get<std::uint64_t>();
        if (id >= 1 && id < static_cast<std::uint64_t>(LargeIds::kOffset)) value = id + LargeIds::kOffset;
    }
}

} // namespace

std::string LargeIds::issued(std::int64_t id)
{
    // `id` must be below kOffset, or the sum overflows.
    return std::to_string(kOffset + id);
}

void LargeIds::raise(nlohmann::json& answer)
{
    if (answer.is_array()) {
        for (auto& item : answer) raise(item);
        return;
    }
    if (!answer.is_object()) return;
    for (auto it = answer.begin(); it != answer.end(); ++it) {
        nlohmann::json& value = it.value();
        switch (idKey(it.key())) {
        case IdKey::One: raiseValue(value); break;
        case IdKey::Several:
            if (value.is_array())
                for (auto& item : value) raiseValue(item);
            else if (value.is_string())
                value = eachId(value.get_ref<const std::string&>(), raisedText);
            break;
        // Only values under other keys are searched deeper, which is how {"book_info": {"book_id":
        // 5}} is reached.
        case IdKey::None: raise(value); break;
        }
    }
}

// Names stay as they are; only values change.
void LargeIds::lower(std::map<std::string, std::string>& fields)
{
    for (auto& [name, value] : fields) {
        switch (idKey(name)) {
        case IdKey::One: value = loweredText(value); break;
        case IdKey::Several: value = eachId(value, loweredText); break;
        case IdKey::None: break;
        }
    }
}

} // namespace server
