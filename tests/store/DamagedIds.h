#pragma once
// Book ids a broken server may send in place of a plain id, for the store's tables: each
// is refused by the records (an item keyed by one makes no row), and none may reach a
// cache file or a request. Also a walk that collects what an answer or a cache file
// holds under a key, at any depth.
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace storetest {

struct DamagedId {
    const char* name;
    nlohmann::json value;
};
inline void PrintTo(const DamagedId& id, std::ostream* out) { *out << id.name << " " << id.value.dump(); }

inline const std::vector<DamagedId>& damagedIds()
{
    static const std::vector<DamagedId> ids = {
        {"Fraction", 5.5},
        {"Negative", -5},
        {"NegativeZero", -0.0},
        {"Exponent", 1e2},
        {"TwoTo64", 18446744073709551616.0},
        {"Bool", true},
        {"TextWithNul", std::string("100301\0", 7)},
        {"NegativeText", "-5"},
    };
    return ids;
}

// Every value held under `key` in `value`, at any depth.
inline void valuesUnder(const nlohmann::json& value, const std::string& key, std::vector<nlohmann::json>& found)
{
    if (value.is_object()) {
        for (const auto& [name, member] : value.items()) {
            if (name == key) found.push_back(member);
            valuesUnder(member, key, found);
        }
    } else if (value.is_array()) {
        for (const auto& item : value) valuesUnder(item, key, found);
    }
}

inline std::vector<nlohmann::json> valuesUnder(const nlohmann::json& value, const std::string& key)
{
    std::vector<nlohmann::json> found;
    valuesUnder(value, key, found);
    return found;
}

} // namespace storetest
