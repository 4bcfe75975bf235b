/*
 * Converts between property lists and JSON values, and reads loosely typed JSON values as bool,
 * integer or double. Reading goes from bytes through a check of binary texts to libplist, whose
 * node tree toJson() copies into JSON; writing goes through toPlist() to XML and an atomic file
 * write. Both directions are all or nothing: one element that can't be converted refuses the whole
 * value. leaveOutKeysWithNoPlistForm() lets a caller drop such entries beforehand. The value
 * readers at the end don't fail but fall back to false or zero. No state is shared between calls.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Sandbox.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>

using nlohmann::json;

namespace ns {

namespace {

// Deeper values are refused rather than risk the stack on a crafted file.
constexpr int kMaxPlistDepth = 256;

// Seconds from 1970-01-01 to 2001-01-01, the epoch of plist dates.
constexpr double kPlistDateEpoch = 978307200.0;

// plist_free releases a node together with its children, so a PlistPtr must own a root or a node
// not yet put in a container, never a child still attached to its parent.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Copies a node and its children into JSON; the node stays the caller's. The root has depth 0, so
// a value at depth 256 is still read and one at 257 refuses the whole tree. Dates and UIDs become
// plain numbers, so writing the result back gives a number and not the original type.
std::optional<json> toJson(plist_t node, int depth)
{
    if (!node || depth > kMaxPlistDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return json(value != 0);
    }
    case PLIST_UINT: {
        // Plist integers are signed 64-bit values; libplist hands them over as their bit pattern.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return json(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return json(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        std::string value(text ? text : "", text ? length : 0);
        // A text holding U+0000 has no XML form: it could only be written back cut.
        if (value.find('\0') != std::string::npos)
            return std::nullopt;
        return json(std::move(value));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        json::binary_t::container_type data;
        if (bytes)
            data.assign(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + length);
        return json::binary(std::move(data));
    }
    case PLIST_DATE: {
        int32_t seconds = 0, micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // Gives seconds since 1970: a stored 86400, one day into 2001, becomes 978393600.
        return json(kPlistDateEpoch + seconds + micros / 1e6);
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return json(value);
    }
    case PLIST_ARRAY: {
        json array = json::array();
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i) {
            auto item = toJson(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            array.push_back(std::move(*item));
        }
        return array;
    }
    case PLIST_DICT: {
        json object = json::object();
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        // Without an iterator the dictionary reads as empty, not as a failure.
        if (!iterator)
            return object;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            // The key is a copy this loop must free, while the value still belongs to the
            // dictionary. A null value marks the end.
            plist_dict_next_item(node, iterator, &key, &value);
            if (!value) {
                free(key);
                break;
            }
            auto item = toJson(value, depth + 1);
            if (item && key)
                object[key] = std::move(*item);
            free(key);
            if (!item) {
                // The iterator is a plain allocation too, so this early return has to free it just
                // as the normal end does.
                free(iterator);
                return std::nullopt;
            }
        }
        free(iterator);
        return object;
    }
    default:
        return std::nullopt;
    }
}

// True when an XML document can hold `text` as it stands: valid UTF-8 of characters
// XML 1.0 allows (no control character but tab, line feed and carriage return, no
// U+FFFE or U+FFFF). A text that is not would make a file no standard reader accepts.
bool xmlCanHold(std::string_view text)
{
    // Decodes one character per turn. ASCII is settled by the byte alone; longer sequences are
    // decoded to a code point so that its range can be checked.
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
                return false;
            ++i;
            continue;
        }
        // The lead byte gives the length. 0x80 to 0xBF are continuation bytes and 0xC0 and 0xC1
        // could only start overlong forms, so they get 0 and are refused. The size check keeps the
        // loop below inside the text.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        if (length == 0 || byte > 0xF4 || i + length > text.size())
            return false;
        // Keeps the payload bits of the lead byte: 5, 4 or 3 for lengths 2, 3 and 4. For C3 A9,
        // 0xC3 & 0x1F is 3, and adding the six bits 0x29 gives U+00E9.
        std::uint32_t code = byte & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // E0 80 AF decodes to 0x2F, which fits in one byte, so it is overlong. Two-byte forms need
        // no test here because leads below 0xC2 are already refused.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
            return false;
        i += length;
    }
    return true;
}

// Builds a node tree the caller owns, or null when some part has no plist form. JSON null is such
// a part, at whatever level it stands. The acceptance rules must stay in step with
// isPropertyListAt(), which answers the same question without building nodes.
PlistPtr toPlist(const json& value, int depth)
{
    if (depth > kMaxPlistDepth)
        return nullptr;
    switch (value.type()) {
    case json::value_t::boolean:
        return PlistPtr(plist_new_bool(value.get<bool>() ? 1 : 0));
    case json::value_t::number_integer:
        return PlistPtr(plist_new_uint(static_cast<uint64_t>(value.get<std::int64_t>())));
    case json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        // Above the signed range a plist integer would read back negative; a real keeps the size.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return PlistPtr(plist_new_real(static_cast<double>(number)));
        return PlistPtr(plist_new_uint(number));
    }
    case json::value_t::number_float:
        return PlistPtr(plist_new_real(value.get<double>()));
    case json::value_t::string: {
        // libplist would cut a text at U+0000 and write other control characters raw;
        // refused rather than written damaged.
        const auto& text = value.get_ref<const std::string&>();
        if (!xmlCanHold(text))
            return nullptr;
        return PlistPtr(plist_new_string(text.c_str()));
    }
    case json::value_t::binary: {
        const auto& bytes = value.get_binary();
        return PlistPtr(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case json::value_t::array: {
        PlistPtr array(plist_new_array());
        for (const auto& element : value) {
            PlistPtr item = toPlist(element, depth + 1);
            if (!item)
                return nullptr;
            // The array takes ownership of the item, hence release(); keeping it in the PlistPtr
            // as well would free it twice. Dictionaries below work the same way.
            plist_array_append_item(array.get(), item.release());
        }
        return array;
    }
    case json::value_t::object: {
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, element] : value.items()) {
            if (!xmlCanHold(key))
                return nullptr;
            PlistPtr item = toPlist(element, depth + 1);
            // Returning here frees the partly built dictionary with the items already in it.
            if (!item)
                return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), item.release());
        }
        return dict;
    }
    case json::value_t::null:
    case json::value_t::discarded:
        break;
    }
    return nullptr;
}

// Applies the limits of toPlist() without allocating nodes: same depth, same text check for
// strings and keys, no null. Numbers, bools and binary data pass as they are.
bool isPropertyListAt(const json& value, int depth)
{
    if (depth > kMaxPlistDepth)
        return false;
    switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
        return false;
    case json::value_t::string:
        return xmlCanHold(value.get_ref<const std::string&>());
    case json::value_t::array:
        for (const auto& element : value)
            if (!isPropertyListAt(element, depth + 1))
                return false;
        return true;
    case json::value_t::object:
        for (const auto& [key, element] : value.items())
            if (!xmlCanHold(key) || !isPropertyListAt(element, depth + 1))
                return false;
        return true;
    default:
        return true;
    }
}

// Prepares a text for std::from_chars, which accepts a leading minus but neither blanks nor a plus
// sign: " +42" becomes "42".
std::string_view trimLeft(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return text;
}

// Reads the number a text starts with and ignores what follows, so " 2.5kg" gives 2.5. No number,
// or one out of range such as "1e999", gives 0. from_chars doesn't depend on the locale, so the
// decimal separator is the point everywhere.
double textDouble(std::string_view text)
{
    text = trimLeft(text);
    double number = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    // "nan" and "inf" are no numbers a stored value means.
    if (result.ec != std::errc() || !std::isfinite(number))
        return 0.0;
    return number;
}

std::int64_t clampToInteger(double number)
{
    if (std::isnan(number))
        return 0;
    // As a double this literal rounds up to 2^63, the first value the cast can't hold, so the
    // comparison must include equality. Casting a double out of range is undefined behaviour.
    if (number >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}

// "12abc" gives 12, "3.9" gives 3 and "abc" gives 0. A number too large for 64 bits gives the
// nearest limit, with the sign taken from the text.
std::int64_t leadingInteger(std::string_view text)
{
    text = trimLeft(text);
    std::int64_t number = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (result.ec == std::errc::result_out_of_range)
        return !text.empty() && text.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                                                    : std::numeric_limits<std::int64_t>::max();
    if (result.ec != std::errc())
        return 0;
    return number;
}

// Big-endian unsigned integer of `size` bytes at `offset`; nothing when out of bounds.
std::optional<std::uint64_t> readBigEndian(std::string_view bytes, std::uint64_t offset, std::uint64_t size)
{
    // The offset is tested before the subtraction, which would otherwise wrap around; adding
    // offset and size instead could overflow for values taken from a file.
    if (size == 0 || size > 8 || offset > bytes.size() || size > bytes.size() - offset)
        return std::nullopt;
    std::uint64_t value = 0;
    // Bytes 01 02 give 1, then 1 * 256 + 2 = 258.
    for (std::uint64_t i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// libplist stops the process on a binary dictionary key that holds U+0000, and cuts
// a one-byte text there, so the texts are checked before it sees the bytes. True
// when every text (key or value) is free of U+0000; false also for an offset table
// that points outside the file, which libplist would refuse in any case.
bool binaryPlistTextsAreSafe(std::string_view bytes)
{
    constexpr std::uint64_t kHeader = 8, kTrailer = 32;
    const std::uint64_t size = bytes.size();
    if (size < kHeader + kTrailer)
        return true; // too short for libplist to read as binary: it refuses them
    const std::uint64_t trailer = size - kTrailer;
    // Within the 32-byte trailer, byte 6 holds the width of an offset table entry, byte 7 the
    // width of an object reference, bytes 8 to 15 the object count and bytes 24 to 31 the table's
    // position.
    const std::uint64_t offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    const std::uint64_t refSize = static_cast<unsigned char>(bytes[trailer + 7]);
    const auto objectCount = readBigEndian(bytes, trailer + 8, 8);
    const auto tableOffset = readBigEndian(bytes, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || !objectCount || !tableOffset)
        return false;
    // The count is held to the file size first, so the product with an entry width of at most 8
    // can't wrap for the sizes parsePropertyList() lets through.
    if (*objectCount > size || *tableOffset > trailer || *objectCount * offsetSize > trailer - *tableOffset)
        return false;

    // Looks up where an object starts. The result must lie between the header and the trailer, so
    // reading the marker byte there stays in bounds.
    auto objectOffset = [&](std::uint64_t index) -> std::optional<std::uint64_t> {
        auto offset = readBigEndian(bytes, *tableOffset + index * offsetSize, offsetSize);
        if (!offset || *offset < kHeader || *offset >= trailer)
            return std::nullopt;
        return offset;
    };
    // The element count of the object at `offset` and where its contents start.
    auto countAt = [&](std::uint64_t offset) -> std::optional<std::pair<std::uint64_t, std::uint64_t>> {
        // The low half of the marker is the count itself up to 14; 15 means an integer object with
        // the count follows. For 5F 10 14 the second byte says one byte wide, so the count is 20
        // and the contents start at offset + 3.
        const std::uint64_t low = static_cast<unsigned char>(bytes[offset]) & 0x0F;
        if (low != 0x0F)
            return std::pair{low, offset + 1};
        if (offset + 1 >= trailer)
            return std::nullopt;
        const auto marker = static_cast<unsigned char>(bytes[offset + 1]);
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3)
            return std::nullopt;
        const std::uint64_t width = std::uint64_t(1) << (marker & 0x0F);
        auto count = readBigEndian(bytes, offset + 2, width);
        if (!count)
            return std::nullopt;
        return std::pair{*count, offset + 2 + width};
    };

    // Every text object, keys and values: libplist cuts a one-byte text at U+0000.
    for (std::uint64_t index = 0; index < *objectCount; ++index) {
        auto offset = objectOffset(index);
        if (!offset)
            return false;
        // The high half of the marker is the object type: 5 is a text of one-byte units, 6 one of
        // two-byte units. Other types hold no text of their own and are skipped.
        const unsigned type = static_cast<unsigned char>(bytes[*offset]) >> 4;
        if (type != 0x5 && type != 0x6)
            continue;
        auto text = countAt(*offset);
        if (!text)
            return false;
        const std::uint64_t unit = type == 0x6 ? 2 : 1;
        // Both values are bounded by the trailer before the multiplication and the subtraction, so
        // neither can wrap.
        if (text->second > trailer || text->first > trailer || text->first * unit > trailer - text->second)
            return false;
        const std::string_view contents = bytes.substr(text->second, text->first * unit);
        // In two-byte texts a single zero byte is normal, as in 00 41 for "A"; U+0000 needs both
        // bytes of a unit to be zero.
        for (std::uint64_t i = 0; i < contents.size(); i += unit)
            if (contents[i] == '\0' && (unit == 1 || contents[i + 1] == '\0'))
                return false;
    }
    return true;
}

} // namespace

std::int64_t integerValueOfText(std::string_view text)
{
    return leadingInteger(text);
}

bool isPropertyList(const json& value)
{
    return isPropertyListAt(value, 0);
}

// Works on the top level alone: a bad value deep inside an entry removes that whole entry. {"a":
// 1, "b": [null]} becomes {"a": 1} and the result is true. Anything but an object is left as it is
// and gives false.
bool leaveOutKeysWithNoPlistForm(json& dictionary)
{
    if (!dictionary.is_object()) return false;
    bool leftOut = false;
    for (auto it = dictionary.begin(); it != dictionary.end();) {
        // Wrapped in an object of one entry so the key is checked as well, and the value sits at
        // the depth it has in the real dictionary.
        if (isPropertyList(json::object({{it.key(), it.value()}}))) {
            ++it;
        } else {
            it = dictionary.erase(it);
            leftOut = true;
        }
    }
    return leftOut;
}

std::optional<json> parsePropertyList(std::string_view bytes)
{
    // libplist takes a 32-bit length, so a larger input would be cut by the cast below.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    // Has to come before plist_from_memory sees the bytes. Texts of other formats are checked
    // afterwards, in toJson().
    if (bytes.starts_with("bplist") && !binaryPlistTextsAreSafe(bytes))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    PlistPtr owner(root);
    if (!root)
        return std::nullopt;
    return toJson(root, 0);
}

std::optional<std::string> serializePropertyList(const json& value)
{
    PlistPtr root = toPlist(value, 0);
    if (!root)
        return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml)
        return std::nullopt;
    // Copied because the buffer belongs to libplist and goes back through its own free function.
    std::string text(xml, length);
    plist_to_xml_free(xml);
    return text;
}

std::optional<json> readPropertyList(const std::filesystem::path& path)
{
    auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return parsePropertyList(*bytes);
}

bool writePropertyList(const std::filesystem::path& path, const json& value)
{
    auto text = serializePropertyList(value);
    // A value with no plist form stops before the write, so an existing file keeps its contents.
    return text && writeFileAtomically(path, *text);
}

// Numbers are true when not zero. A text is true when it starts with Y, y, T or t after blanks, or
// with an integer other than zero: "yes" and "7" are true, "no", "0" and "0.5" are false. Null,
// arrays, objects and binary data are false.
bool boolValue(const json& value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return value.get<std::int64_t>() != 0;
    case json::value_t::number_unsigned:
        return value.get<std::uint64_t>() != 0;
    case json::value_t::number_float:
        return value.get<double>() != 0.0;
    case json::value_t::string: {
        std::string_view text = trimLeft(value.get_ref<const std::string&>());
        if (!text.empty() && (text.front() == 'Y' || text.front() == 'y' || text.front() == 'T' || text.front() == 't'))
            return true;
        return leadingInteger(text) != 0;
    }
    default:
        return false;
    }
}

// Out of range values stop at the nearest 64-bit limit instead of wrapping. Fractions are cut
// toward zero, so -2.9 gives -2, and types with no number in them give 0.
std::int64_t integerValue(const json& value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case json::value_t::number_integer:
        return value.get<std::int64_t>();
    case json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return number > max ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(number);
    }
    case json::value_t::number_float:
        return clampToInteger(value.get<double>());
    case json::value_t::string:
        return leadingInteger(value.get_ref<const std::string&>());
    default:
        return 0;
    }
}

double doubleValue(const json& value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>() ? 1.0 : 0.0;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        // Integers beyond 2^53 may lose their lowest digits here, as a double can't hold them all.
        return value.get<double>();
    case json::value_t::number_float: {
        const double number = value.get<double>();
        // Callers get a finite number in any case: NaN and infinities read as 0, the same as in
        // textDouble().
        return std::isfinite(number) ? number : 0.0;
    }
    case json::value_t::string:
        return textDouble(value.get_ref<const std::string&>());
    default:
        return 0.0;
    }
}

} // namespace ns
