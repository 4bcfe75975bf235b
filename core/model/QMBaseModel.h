#pragma once
// Another reader as the app shows one: the author of a review, comment or post,
// the sender of a message, a row of a follow or fans list, a book's uploader. A
// flat record of texts built from the reader dictionary of a server item: the
// reader fields (QMReaderFields) and four of its own. It is stored only nested in a
// message (its own table, joined by modelId). A plain value; one thread at a time.
#include "core/db/CoreModel.h"
#include "core/model/QMReaderFields.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMBaseModel : public CoreModel, public QMReaderFields {
    QM_MODEL_CLASS
    QMBaseModel() = default;
    // initWithDict: every field from `dict` (see setValueWithDict).
    explicit QMBaseModel(const nlohmann::json& dict);

    // Every field from the key of its own name by its kind, a missing key or null
    // giving the empty text and a value not of its kind keeping what the field holds;
    // "category_prefer" given as a list is its items joined with ",". modelId becomes
    // 0 unless the dictionary carries one.
    void setValueWithDict(const nlohmann::json& dict);

    // "1" when the logged-in reader follows this one.
    std::optional<std::string> is_following;
    std::optional<std::string> book_age;
    std::optional<std::string> is_bind;
    // Preferred category ids joined with ",".
    std::optional<std::string> category_prefer;

    bool isFollowing() const { return QMTextInteger(is_following) == 1; }
};
