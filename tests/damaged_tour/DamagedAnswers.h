#pragma once
// The damaged-answer tour's damage: one path's answer changed inside a sound envelope
// (code "100000" and its data) in one mode, either in every value of the answer or in
// the values of one key wherever it stands. The modes are the kinds of damage a broken
// or hostile server sends: values of the wrong type, keys left out, nulls, the numbers
// -1, 0, 2^31 and 1e308, NaN, texts of 100,000 characters, lists emptied, and codes
// the app treats apart ("200100" logged out, "310001" device refused, "330003" failure),
// numbers in other forms, flags as words, one list item damaged, and path-like texts.
#include "server/Envelope.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

enum class DamageMode {
    WrongTypes,
    MissingKeys,
    Nulls,
    MinusOne,
    Zero,
    TwoTo31,
    Huge,
    NotANumber,
    LongText,
    EmptyLists,
    Code200100,
    Code310001,
    Code330003,
    // Numbers in forms no sound server sends: 5.0, "05", "+5", "0x5", "5e0", "５".
    FloatForm,
    LeadingZero,
    PlusSign,
    HexForm,
    ExponentForm,
    FullWidth,
    // A flag, or any number, as a word.
    FlagWord,
    // One item of each list (its first) made null, or nested in a list of its own.
    OneItemNull,
    OneItemNested,
    // Texts that look like a path.
    PathLike,
};

// Every mode, in the order above.
const std::vector<DamageMode>& damageModes();
// "wrongTypes", "missingKeys", "nulls", "minusOne", "zero", "twoTo31", "huge", "nan",
// "longText", "emptyLists", "code200100", "code310001", "code330003", "floatForm",
// "leadingZero", "plusSign", "hexForm", "exponentForm", "fullWidth", "flagWord",
// "oneItemNull", "oneItemNested", "pathLike".
std::string_view damageModeName(DamageMode mode);
std::optional<DamageMode> damageModeNamed(std::string_view name);

struct Damage {
    std::string path; // "chapter/get_chapter_info"
    std::string key;  // empty: every value of the answer
    DamageMode mode;
    // The path's first answer goes through sound: what it stores is there to lose.
    bool later = false;

    // "chapter/get_chapter_info auth_access minusOne", the key "*" when empty, " later"
    // after it when the first answer is spared.
    std::string describe() const;
    // The same text read back; nothing when it is not one.
    static std::optional<Damage> parse(std::string_view text);
};

// The answer's data damaged. Every value: each text, number, flag and null of the data
// (lists and objects are walked into), or for emptyLists each list. One key: the value of that key wherever it
// stands, whatever it holds. The codes keep the data and change `code`.
void damageAnswer(server::Envelope& answer, const Damage& damage);

// The keys of `data` whose values a damage of one key reaches, at any depth, sorted.
std::vector<std::string> damageableKeys(const nlohmann::json& data);

} // namespace test
