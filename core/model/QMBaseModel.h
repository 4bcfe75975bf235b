#pragma once
// Another reader as the app shows one: the author of a review, comment or post,
// the sender of a message, a row of a follow or fans list, a book's uploader. A
// flat record of texts built from the reader dictionary of a server item. It is
// stored only nested in a message (its own table, joined by modelId). A plain
// value; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMBaseModel : public CoreModel {
    QM_MODEL_CLASS
    QMBaseModel() = default;
    // initWithDict: every field from `dict` (see setValueWithDict).
    explicit QMBaseModel(const nlohmann::json& dict);

    // Every field from the key of its own name through the null-safe text rules, a
    // missing key giving the empty text; "category_prefer" given as a list is its
    // items joined with ",". modelId becomes 0 unless the dictionary carries one.
    void setValueWithDict(const nlohmann::json& dict);

    std::optional<std::string> account;
    std::optional<std::string> avatar_thumb_url;
    std::optional<std::string> avatar_url;
    std::optional<std::string> base_status;
    std::optional<std::string> email;
    std::optional<std::string> exp_lv;
    std::optional<std::string> exp_value;
    // "1" boy, anything else girl.
    std::optional<std::string> gender;
    std::optional<std::string> is_author;
    std::optional<std::string> is_uploader;
    std::optional<std::string> phone_num;
    std::optional<std::string> reader_id;
    std::optional<std::string> reader_name;
    // "3" high, "2" low, anything else no badge.
    std::optional<std::string> vip_lv;
    std::optional<std::string> vip_value;
    // "1" when the logged-in reader follows this one.
    std::optional<std::string> is_following;
    std::optional<std::string> book_age;
    std::optional<std::string> is_bind;
    // Preferred category ids joined with ",".
    std::optional<std::string> category_prefer;
};
