#pragma once
// One task of the task page as the server lists it: the reader it belongs to, the
// server's task number (sent back when claiming), whether it is finished and its bonus
// claimed, and the bonus (currency, recommendation tickets, experience). It lives with
// the records below the screens because a claim's read-back reads the task list too,
// and reads its flags through this record's own fields. A plain value.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// One task item as the server sends it, read through its field list by kinds: the task
// number, which a claim sends back, is a plain id (and keys the item), the two states
// are flags read as integers, the bonuses whole counts; a value not of its kind reads as
// none.
class QMTaskItem : public CoreModel {
    QM_MODEL_CLASS
    QMTaskItem() = default;
    // Anything but an object gives a record with every field absent.
    explicit QMTaskItem(const nlohmann::json& dict);

    std::optional<std::string> reader_id;
    std::optional<std::string> task_type;
    std::optional<std::string> is_received_bonus;
    std::optional<std::string> is_finished;
    std::optional<std::string> qmb;
    std::optional<std::string> recommend;
    std::optional<std::string> exp;
};
