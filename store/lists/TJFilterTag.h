#pragma once
// One tag of a category's "tag_list", read through its field list: its name is a short
// name (one with a control character, or too long, reads as none). Not stored. A plain
// value; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class TJFilterTag : public CoreModel {
    QM_MODEL_CLASS
    TJFilterTag() = default;
    // Anything but an object gives a tag without a name.
    explicit TJFilterTag(const nlohmann::json& item);

    std::optional<std::string> tag_name;
};
