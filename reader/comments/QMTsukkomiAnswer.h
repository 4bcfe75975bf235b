#pragma once
// The data of the paragraph comment answers, read into one record before a screen or
// the bullet comments use it: a page of comments with its total, the counts per
// paragraph, one paragraph's comments with its chapter and text, and the comment a
// post or rating was answered with. Each value by its kind: a count that is no count
// ("1e308", -1, 5.5) or a list that is no list is none, so the screen keeps what it
// shows. Never stored. A plain value; one thread at a time.
#include "core/db/CoreModel.h"
#include "core/model/QMEveryChapter.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMTsukkomiAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMTsukkomiAnswer() = default;
    // Every field from the answer's `data`; anything but an object reads as none.
    explicit QMTsukkomiAnswer(const nlohmann::json& data);

    // The comments the list holds in all, a count.
    std::optional<std::string> total_num;
    // A page of comments (items of full or short comments), or null.
    nlohmann::json tsukkomi_list;
    // The counts per paragraph ("paragraph_index", "tsukkomi_num" items), or null.
    nlohmann::json tsukkomi_num_info;
    // One paragraph's list: its chapter (ids and title by their kinds), its text and
    // its comment count.
    std::shared_ptr<QMEveryChapter> chapter;
    std::optional<std::string> paragraph_content;
    std::optional<std::string> paragraph_tsukkomi_amount;
    // The comment a post or rating was answered with, or null.
    nlohmann::json tsukkomi_info;

    // The items of a list field (none for null).
    static const nlohmann::json& items(const nlohmann::json& list);
    // A count field's number, or nothing when the answer carried none of its kind.
    static std::optional<std::int64_t> count(const std::optional<std::string>& field);
};
