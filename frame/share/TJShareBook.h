#pragma once
// The book as "book/get_share_info" answers it, read through its field list: the names
// by the short-name kind (a name with a control character, or too long, reads as none),
// the description as free text, the cover and link as web addresses (anything else
// reads as none: a share names no page that is not one); a missing or null value is the
// empty text. Not stored. A plain value; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class TJShareBook : public CoreModel {
    QM_MODEL_CLASS
    TJShareBook() = default;
    // Anything but an object reads as a book with every field empty.
    explicit TJShareBook(const nlohmann::json& dict);

    // Whether the answer named something to share: a link or a title.
    bool namesABook() const;

    std::optional<std::string> book_name;
    std::optional<std::string> author_name;
    std::optional<std::string> book_description; // JSON "description"
    std::optional<std::string> cover;
    std::optional<std::string> share_url;
};
