#pragma once
// One currency package of the recharge centre, as the server lists it: price in yuan,
// currency bought, the bonus given with it and the store product identifier, each read
// by its kind (the amounts as whole numbers, the identifier as the store's printable
// text). A plain record of texts; any thread.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class QMRechargeModel : public CoreModel {
    QM_MODEL_CLASS
    std::optional<std::string> rmb;
    std::optional<std::string> qmb;
    std::optional<std::string> bonus_qmb;
    // The bonus as a number (0 when it holds none).
    std::int64_t bonusQmb() const { return QMTextInteger(bonus_qmb); }
    std::optional<std::string> bonus_yp;
    std::optional<std::string> bonus_recommend;
    std::optional<std::string> product_id;

    // The mapper's reading: each field from the key of its name; a missing key, a null
    // or a value not of the field's kind leaves the field unset.
    static QMRechargeModel fromJSON(const nlohmann::json& dict);
    // A list of package dictionaries; items that are no dictionaries, or whose product
    // identifier is not of its kind (it would buy no package), are skipped.
    static std::vector<QMRechargeModel> listFromJSON(const nlohmann::json& list);
    // The six keys by the same kinds, a missing or null value read as "".
    static QMRechargeModel initWithDict(const nlohmann::json& dict);
};
