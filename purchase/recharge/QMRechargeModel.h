#pragma once
// One currency package of the recharge centre, as the server lists it: price in yuan,
// currency bought, the bonus given with it and the store product identifier. Plain
// record of texts; any thread.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class QMRechargeModel {
public:
    std::optional<std::string> rmb;
    std::optional<std::string> qmb;
    std::optional<std::string> bonus_qmb;
    std::optional<std::string> bonus_yp;
    std::optional<std::string> bonus_recommend;
    std::optional<std::string> product_id;

    // The mapper's reading: each field from the key of its name, a number as its text;
    // a missing key, a null or a value of another kind leaves the field unset.
    static QMRechargeModel fromJSON(const nlohmann::json& dict);
    // A list of package dictionaries; items that are no dictionaries are skipped.
    static std::vector<QMRechargeModel> listFromJSON(const nlohmann::json& list);
    // The six keys through the null-safe text rules (a missing value reads "").
    static QMRechargeModel initWithDict(const nlohmann::json& dict);
};
