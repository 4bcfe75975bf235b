#pragma once
// A book category, stored in "category_table"; filled from the public metadata.
// A plain value; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMCategory : public CoreModel {
    QM_MODEL_CLASS
    QMCategory() = default;
    // A category with updateWithDict(dict) applied.
    explicit QMCategory(const nlohmann::json& dict);

    // Sets the six keyed fields from their keys, null-safe (missing reads as "");
    // category_type_name is left as it is.
    void updateWithDict(const nlohmann::json& dict);

    std::optional<std::string> category_id;
    // The number books refer to their category by.
    std::optional<std::string> category_index;
    std::optional<std::string> category_name;
    // The group the category belongs to.
    std::optional<std::string> category_type;
    // The group's display name, set from the group, not from the category's dictionary.
    std::optional<std::string> category_type_name;
    std::optional<std::string> category_icon;
    std::optional<std::string> category_num;
};
