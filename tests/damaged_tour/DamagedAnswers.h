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
#include <map>
#include <optional>
#include <set>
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
    // 2^31, a sound id or count of 64 bits but no flag or price; 2^63, past every kind.
    TwoTo31,
    TwoTo63,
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
    // The reader has a phone bound (every reader record the server answers names one):
    // an expired login is then no silent login but one by hand, which no damage may cost.
    bool bound = false;

    // "chapter/get_chapter_info auth_access minusOne", the key "*" when empty, " later"
    // after it when the first answer is spared, then " bound" for a bound reader.
    std::string describe() const;
    // The same text read back; nothing when it is not one.
    static std::optional<Damage> parse(std::string_view text);
};

// The phone a bound row's reader records name.
inline constexpr const char* kBoundPhone = "13800138001";

// The answer's data damaged. Every value: each text, number, flag and null of the data
// (lists and objects are walked into), or for emptyLists each list. One key: the value of that key wherever it
// stands, whatever it holds. The codes keep the data and change `code`.
void damageAnswer(server::Envelope& answer, const Damage& damage);

// The keys of `data` whose values a damage of one key reaches, at any depth, sorted.
std::vector<std::string> damageableKeys(const nlohmann::json& data);

// Whether a changed answer is one a sound server may send, judged by the kinds its keys
// had in the server's own answers: every value of its key's kind (an id a whole number
// from 1, up to 2^31 - 1 or, for a chapter, 2^63 - 1; a whole number in the same form
// and without a sign or leading zero; a text, flag, object or list as before), every
// object with the keys its place always had, every list item of its list's kind, each
// id once in its list (`X_id` in `X_list`), and a highest chapter position no lower
// than a listed chapter's.
class AnswerKinds {
public:
    // The kinds of a sound answer's values (the server's own answers).
    void learn(const nlohmann::json& data);
    bool isSound(const nlohmann::json& data) const;

private:
    void learnIn(const nlohmann::json& value, const std::string& place);
    bool isSoundIn(const nlohmann::json& value, const std::string& place) const;

    // By place: a key's name, "NAME[]" for the items of the list under NAME.
    std::map<std::string, std::set<std::string>> m_kinds;
    std::map<std::string, std::set<std::string>> m_members;
};

} // namespace test
