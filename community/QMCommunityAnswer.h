#pragma once
// The data of the community's answers, read into one record before a screen uses it:
// the lists of a page (readers, feed items, posts, messages, uploaded books) and the
// record an action was answered with (a reader, review, reply or comment), each as the
// answer gave it, for the screen to read into its own records item by item and to
// tell a list that is there but damaged from one left out; and the success flag of a
// report, by its kind. Never stored. A plain value; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMCommunityAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMCommunityAnswer() = default;
    // Every field from the answer's `data`; anything but an object reads as none (each
    // field null).
    explicit QMCommunityAnswer(const nlohmann::json& data);

    nlohmann::json reader_info;
    nlohmann::json review_info;
    nlohmann::json reply_info;
    nlohmann::json comment_info;
    nlohmann::json reader_list;
    // The answer is no object, or gives "reader_list" as something other than a list:
    // which readers it lists is not known (a screen keeps what it shows).
    bool readerListDamaged = false;
    nlohmann::json dynamic_list;
    nlohmann::json bbs_list;
    nlohmann::json message_list;
    nlohmann::json book_list;
    // "1" or "0" ("1", 1 or true; "0", 0 or false), or nothing.
    std::optional<std::string> is_success;

    bool succeeded() const { return is_success == "1"; }
};
