#pragma once
// The data of the spend client's answers, read into records before the client uses
// them: the whole-book price (the chapters left, their price and the first and last of
// them), a purchase's shelf item, shelf and listed chapters, and a chapter's access read
// after a purchase whose answer was lost. Counts, ids and the access flag are read by
// their kinds; a value not of its kind reads as none. Never stored. Plain values; one
// thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class QMSpendAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMSpendAnswer() = default;
    // Every field from the answer's `data`; anything but an object reads as none.
    explicit QMSpendAnswer(const nlohmann::json& data);

    // The price answer's "buy_info": the chapters left and their price (whole numbers),
    // the first and last of them (objects, read into chapters by the caller).
    std::optional<std::string> chapter_num;
    std::optional<std::string> price;
    // The two as numbers, or nothing when the answer holds none.
    std::optional<std::int64_t> chapterCount() const { return chapter_num ? std::optional(QMTextInteger(*chapter_num)) : std::nullopt; }
    std::optional<std::int64_t> priceAmount() const { return price ? std::optional(QMTextInteger(*price)) : std::nullopt; }
    nlohmann::json first_chapter_info;
    nlohmann::json last_chapter_info;
    // A purchase answer's shelf item (an object, see QMShelfItemAnswer) and the shelf
    // the book is filed under (a plain id).
    nlohmann::json book_info;
    std::optional<std::string> shelf_id;
    // The chapters a listed purchase made the reader's, as given (see chapterIds).
    nlohmann::json chapter_id_list;
    // A chapter answer's "chapter_info" access: "1" or "0".
    std::optional<std::string> auth_access;

    // The chapter ids of chapter_id_list in order; an entry that is no chapter id names
    // no chapter and is left out.
    std::vector<std::string> chapterIds() const;
};

// The shelf item a purchase answer carries: the bought book (an object, read into the
// book record by the caller) and the book's newest chapter within it.
class QMShelfItemAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMShelfItemAnswer() = default;
    explicit QMShelfItemAnswer(const nlohmann::json& item);

    nlohmann::json book_info;
    nlohmann::json last_chapter_info;
};
