#pragma once
// The data of a chapter purchase answer as the readers take it, read into a
// record before it is used: the bought chapter, the shelf item of the book it was
// bought in, and the shelf the book is filed under (a plain id, or none). Never stored.
// A plain value; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMChapterBuyAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMChapterBuyAnswer() = default;
    // Every field from the answer's `data`; anything but an object reads as none.
    explicit QMChapterBuyAnswer(const nlohmann::json& data);

    // The bought chapter, read into its record by the caller; null when none.
    nlohmann::json chapter_info;
    // The book's shelf item (its "book_info" within), read by the consume manager.
    nlohmann::json book_info;
    std::optional<std::string> shelf_id;
};
