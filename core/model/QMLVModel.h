#pragma once
// An experience level, stored in "lv_table"; filled from the public metadata.
// A plain value; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMLVModel : public CoreModel {
    QM_MODEL_CLASS
    QMLVModel() = default;
    // The three fields from "lv_index", "lv_name" and "reach_value", null-safe.
    explicit QMLVModel(const nlohmann::json& dict);

    // The level number.
    std::optional<std::string> lv_index;
    // The level's title.
    std::optional<std::string> lv_name;
    // The experience needed to reach it.
    std::optional<std::string> reach_value;
    // The experience needed as a number (0 when it holds none).
    std::int64_t reachValue() const { return QMTextInteger(reach_value); }
};
