/*
 * Damages a server answer in one mode, and judges whether a changed answer still looks like one
 * the server sends. damageAnswer either swaps the envelope's code or walks the data with damageIn,
 * which asks isHit or compares key names and replaces what it finds through damagedValue.
 * AnswerKinds works the other way round: learn has to see undamaged answers first, noting the kind
 * of value at each place, and isSound then compares another answer with those notes. The mode
 * names and Damage's text form let a damage be written out and read back.
 */
#include "tests/damaged_tour/DamagedAnswers.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

namespace test {

using nlohmann::json;

namespace {

// The one table behind damageModes() and both name lookups: its order is the order of the modes
// there, and a mode without a row here would be left out of that list and be named "?".
constexpr std::pair<DamageMode, std::string_view> kNames[] = {
    {DamageMode::WrongTypes, "wrongTypes"}, {DamageMode::MissingKeys, "missingKeys"},
    {DamageMode::Nulls, "nulls"},           {DamageMode::MinusOne, "minusOne"},
    {DamageMode::Zero, "zero"},             {DamageMode::TwoTo31, "twoTo31"},
    {DamageMode::TwoTo63, "twoTo63"},
    {DamageMode::Huge, "huge"},             {DamageMode::NotANumber, "nan"},
    {DamageMode::LongText, "longText"},     {DamageMode::EmptyLists, "emptyLists"},
    {DamageMode::Code200100, "code200100"},
    {DamageMode::Code310001, "code310001"}, {DamageMode::Code330003, "code330003"},
    {DamageMode::FloatForm, "floatForm"},   {DamageMode::LeadingZero, "leadingZero"},
    {DamageMode::PlusSign, "plusSign"},     {DamageMode::HexForm, "hexForm"},
    {DamageMode::ExponentForm, "exponentForm"}, {DamageMode::FullWidth, "fullWidth"},
    {DamageMode::FlagWord, "flagWord"},     {DamageMode::OneItemNull, "oneItemNull"},
    {DamageMode::OneItemNested, "oneItemNested"}, {DamageMode::PathLike, "pathLike"},
};

constexpr size_t kLongTextLength = 100'000;

// A number in the value's own form: a text stays a text, anything else becomes the
// number (NaN has no JSON number, so it is always the text).
json numberLike(const json& value, const char* text, const json& number)
{
    // The text "5" becomes "-1" and the number 5 becomes -1; flags and nulls have no text form to
    // keep, so they become the number too.
    return value.is_string() || number.is_null() ? json(text) : number;
}

// The digits of a whole number given as a number or a text of digits; nothing else.
std::optional<std::string> wholeDigits(const json& value)
{
    if (value.is_number_integer() || value.is_number_unsigned()) {
        const std::string text = value.dump();
        if (text.front() != '-') return text;
        return std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    // The empty text needs its own test, since all_of holds for an empty range.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return text;
}

// A whole number in another form; anything else as it was.
json numberForm(const json& value, DamageMode mode)
{
    const std::optional<std::string> digits = wholeDigits(value);
    if (!digits) return value;
    // FloatForm and FlagWord keep a number out of quotes, while the other forms have no JSON
    // number and turn even a number into a text. HexForm puts "0x" before the decimal digits
    // without converting them: 10 becomes "0x10", which reads as 16.
    switch (mode) {
    case DamageMode::FloatForm:
        return value.is_string() ? json(*digits + ".0") : json(std::stod(*digits));
    case DamageMode::LeadingZero: return "0" + *digits;
    case DamageMode::PlusSign: return "+" + *digits;
    case DamageMode::HexForm: return "0x" + *digits;
    case DamageMode::ExponentForm: return *digits + "e0";
    case DamageMode::FullWidth: {
        std::string wide;
        // The full-width digits are U+FF10 to U+FF19, in UTF-8 the bytes EF BC 90 to EF BC 99, so
        // '5' gives EF BC 95.
        for (char c : *digits) wide += std::string("\xef\xbc") + char(0x90 + (c - '0'));
        return wide;
    }
    // A text "0" becomes "no" and any other digits "true"; a number becomes a JSON flag, false
    // just for 0.
    case DamageMode::FlagWord: return value.is_string() ? json(*digits == "0" ? "no" : "true") : json(*digits != "0");
    default: return value;
    }
}

json damagedValue(const json& value, DamageMode mode)
{
    switch (mode) {
    case DamageMode::WrongTypes:
        if (value.is_string()) return true;
        if (value.is_number() || value.is_boolean()) return "x";
        if (value.is_array()) return json{{"a", 1}};
        if (value.is_object()) return json::array({1, "b"});
        return json::array();
    case DamageMode::Nulls: return nullptr;
    case DamageMode::MinusOne: return numberLike(value, "-1", -1);
    case DamageMode::Zero: return numberLike(value, "0", 0);
    case DamageMode::TwoTo31: return numberLike(value, "2147483648", 2147483648LL);
    // 2^63 is one past the largest int64_t, so the literal is unsigned to stay a whole number in
    // the JSON.
    case DamageMode::TwoTo63: return numberLike(value, "9223372036854775808", 9223372036854775808ULL);
    case DamageMode::Huge: return numberLike(value, "1e308", 1e308);
    case DamageMode::NotANumber: return "NaN";
    // All nines, so the text still consists of digits but is far too large for a 64-bit number.
    case DamageMode::LongText: return std::string(kLongTextLength, '9');
    case DamageMode::EmptyLists: return value.is_array() ? json::array() : value;
    case DamageMode::OneItemNull:
    case DamageMode::OneItemNested: {
        if (!value.is_array() || value.empty()) return value;
        json list = value;
        // For [a, b] this gives [null, b] or [[a], b]; the other items stay, and an empty list was
        // returned above because it has no first item.
        list[0] = mode == DamageMode::OneItemNull ? json(nullptr) : json::array({value[0]});
        return list;
    }
    case DamageMode::PathLike: return value.is_string() ? json("../../x") : value;
    // MissingKeys also ends here when it hits a list's item, which has no key to drop; numberForm
    // then gives the value back unchanged.
    default: return numberForm(value, mode);
    }
}

// What a damage of every value reaches: the lists for emptyLists, else the leaves.
bool isHit(const json& value, DamageMode mode)
{
    const bool lists =
        mode == DamageMode::EmptyLists || mode == DamageMode::OneItemNull || mode == DamageMode::OneItemNested;
    return lists ? value.is_array() : !value.is_array() && !value.is_object();
}

// Every leaf, or every value of `key`, of `data` damaged in place.
void damageIn(json& data, const std::string& key, DamageMode mode)
{
    // The outermost value is walked but not replaced itself. List items have no name, so they can
    // be hit only when `key` is empty; with a key they are just searched for it.
    if (data.is_array()) {
        for (auto& item : data) {
            // A hit value is replaced and not walked into, so the damage is not applied again to
            // what it has just put there.
            if (key.empty() && isHit(item, mode))
                item = damagedValue(item, mode);
            else
                damageIn(item, key, mode);
        }
        return;
    }
    if (!data.is_object()) return;
    // The names are gathered first and erased after the loop, as erasing a member during the walk
    // would invalidate its iterator. With an empty key, {"a": 1, "b": {"c": 2}} ends as {"b": {}}.
    std::vector<std::string> dropped;
    for (auto& [name, value] : data.items()) {
        const bool hit = key.empty() ? isHit(value, mode) : name == key;
        if (!hit) {
            damageIn(value, key, mode);
        } else if (mode == DamageMode::MissingKeys) {
            dropped.push_back(name);
        } else {
            value = damagedValue(value, mode);
        }
    }
    for (const auto& name : dropped) data.erase(name);
}

void collectKeys(const json& data, std::set<std::string>& keys)
{
    if (data.is_array()) {
        for (const auto& item : data) collectKeys(item, keys);
    } else if (data.is_object()) {
        for (const auto& [name, value] : data.items()) {
            keys.insert(name);
            collectKeys(value, keys);
        }
    }
}

// The kind of a value at a place: a whole number in its form ("digits" a text of them,
// "whole" a number), any other text, a flag, a list, an object, null or another number.
std::string kindOf(const json& value, const std::string& place)
{
    const bool isId = place.ends_with("_id");
    if (value.is_number_unsigned() || value.is_number_integer()) {
        // An unsigned number past 2^63 - 1 turns negative in this conversion and so counts as
        // "other number", as 0 does for an id.
        const auto number = value.get<int64_t>();
        return number >= (isId ? 1 : 0) ? "whole" : "other number";
    }
    if (value.is_number()) return "other number";
    if (value.is_boolean()) return "flag";
    if (value.is_null()) return "null";
    if (value.is_array()) return "list";
    if (value.is_object()) return "object";
    const auto& text = value.get_ref<const std::string&>();
    // At most 19 digits keeps stoull below from overflowing: nineteen nines still fit in 64
    // unsigned bits. "0" passes, "05" does not.
    const bool digits = !text.empty() && text.size() <= 19 && (text == "0" || text[0] != '0') &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return isId ? "not an id" : "text";
    const auto number = std::stoull(text);
    if (isId) {
        return number >= 1 && number <= 9223372036854775807ULL ? "digits" : "not an id";
    }
    return number <= 9223372036854775807ULL ? "digits" : "text";
}

} // namespace

void AnswerKinds::learn(const json& data) { learnIn(data, ""); }

bool AnswerKinds::isSound(const json& data) const { return isSoundIn(data, ""); }

// A member's place is its bare name, not its path, so a key shares its kinds wherever it stands in
// the answer. {"chapter_list": [{"chapter_id": "5"}]} fills the places "", "chapter_list",
// "chapter_list[]" and "chapter_id".
void AnswerKinds::learnIn(const json& value, const std::string& place)
{
    m_kinds[place].insert(kindOf(value, place));
    if (value.is_array()) {
        for (const auto& item : value) learnIn(item, place + "[]");
    } else if (value.is_object()) {
        std::set<std::string> names;
        for (const auto& [name, member] : value.items()) {
            names.insert(name);
            learnIn(member, name);
        }
        // The keys that every object at the place had.
        auto [known, first] = m_members.try_emplace(place, names);
        // Each further object narrows the set: {a, b} followed by {b, c} leaves {b}, so a key that
        // was once absent is not demanded later.
        if (!first) {
            std::set<std::string> both;
            std::set_intersection(known->second.begin(), known->second.end(), names.begin(), names.end(),
                                  std::inserter(both, both.end()));
            known->second = std::move(both);
        }
    }
}

bool AnswerKinds::isSoundIn(const json& value, const std::string& place) const
{
    // Only kinds seen at the place pass: where ids were always texts of digits, the same id as a
    // number is unsound.
    const auto kinds = m_kinds.find(place);
    // A place the server's answers never had is nothing to judge by; its values are.
    if (kinds != m_kinds.end()) {
        const std::string kind = kindOf(value, place);
        // A text of digits is a text too where the place holds texts.
        if (!kinds->second.count(kind) && !(kind == "digits" && kinds->second.count("text"))) return false;
    }
    if (value.is_array()) {
        // "chapter_list" gives "chapter_id": the five characters of "_list" are cut off. Lists
        // under other names get an empty name and no check for duplicates.
        const std::string name = place.ends_with("_list") ? place.substr(0, place.size() - 5) + "_id" : "";
        std::set<std::string> ids;
        for (const auto& item : value) {
            if (!isSoundIn(item, place + "[]")) return false;
            // The ids are compared as dumped JSON, so "5" and 5 count as two different ids.
            if (!name.empty() && item.is_object() && item.contains(name) && !ids.insert(item[name].dump()).second)
                return false;
        }
        return true;
    }
    if (!value.is_object()) return true;
    // Only missing keys fail here; an additional key is judged by its value's kind in the loop
    // below.
    if (const auto members = m_members.find(place); members != m_members.end())
        for (const auto& name : members->second)
            if (!value.contains(name)) return false;
    for (const auto& [name, member] : value.items())
        if (!isSoundIn(member, name)) return false;
    // The highest chapter position agrees with the chapters listed beside it.
    if (value.contains("max_chapter_index") && value.contains("chapter_list") && value["chapter_list"].is_array()) {
        // stoll throws on a text that is no number, so this check has to stay after the loop that
        // judges the members' kinds. With a highest position of 3, a listed chapter at 5 makes the
        // answer unsound, one at 3 does not.
        const auto position = [](const json& number) {
            return number.is_string() ? std::stoll(number.get<std::string>()) : number.get<int64_t>();
        };
        const int64_t highest = position(value["max_chapter_index"]);
        for (const auto& chapter : value["chapter_list"])
            if (chapter.contains("chapter_index") && position(chapter["chapter_index"]) > highest) return false;
    }
    return true;
}

const std::vector<DamageMode>& damageModes()
{
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const std::vector<DamageMode> modes = [] {
        std::vector<DamageMode> all;
        for (const auto& [mode, name] : kNames) all.push_back(mode);
        return all;
    }();
    return modes;
}

std::string_view damageModeName(DamageMode mode)
{
    for (const auto& [known, name] : kNames)
        if (known == mode) return name;
    return "?";
}

std::optional<DamageMode> damageModeNamed(std::string_view name)
{
    for (const auto& [mode, known] : kNames)
        if (known == name) return mode;
    return std::nullopt;
}

std::string Damage::describe() const
{
    // parse reads these parts back by their spaces and their order, so a change here needs the
    // same change there.
    return path + " " + (key.empty() ? "*" : key) + " " + std::string(damageModeName(mode)) + (later ? " later" : "") +
           (bound ? " bound" : "");
}

std::optional<Damage> Damage::parse(std::string_view text)
{
    const size_t first = text.find(' ');
    // The first two spaces end the path and the key, so neither may hold a space itself. With no
    // first space, `second` is npos as well and the text is refused.
    const size_t second = first == std::string_view::npos ? first : text.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    std::string_view modeName = text.substr(second + 1);
    // The endings come off in the reverse of the order describe writes them, each six characters
    // with its space. "zero later bound" is read, while "zero bound later" leaves "zero bound",
    // which names no mode.
    const bool bound = modeName.ends_with(" bound");
    if (bound) modeName.remove_suffix(6);
    const bool later = modeName.ends_with(" later");
    if (later) modeName.remove_suffix(6);
    auto mode = damageModeNamed(modeName);
    if (!mode) return std::nullopt;
    const std::string key(text.substr(first + 1, second - first - 1));
    return Damage{std::string(text.substr(0, first)), key == "*" ? "" : key, *mode, later, bound};
}

void damageAnswer(server::Envelope& answer, const Damage& damage)
{
    // The code modes ignore the damage's key and leave the data as it is.
    switch (damage.mode) {
    case DamageMode::Code200100: answer.code = "200100"; return;
    case DamageMode::Code310001: answer.code = "310001"; return;
    case DamageMode::Code330003: answer.code = "330003"; return;
    default: damageIn(answer.data, damage.key, damage.mode);
    }
}

std::vector<std::string> damageableKeys(const json& data)
{
    // The set merges a key found at several depths into one entry and gives the sorted order. Keys
    // of lists and objects are included, since a damage by key replaces those whole too.
    std::set<std::string> keys;
    collectKeys(data, keys);
    return {keys.begin(), keys.end()};
}

} // namespace test
