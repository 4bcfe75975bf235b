#pragma once
// One task of the task page as its row reads it: the numbers of its record (QMTaskItem),
// the reader it belongs to, whether it is finished and its bonus claimed, and the bonus
// (currency, recommendation tickets, experience). A plain value.
#include "core/model/QMTaskItem.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMTaskModel {
public:
    QMTaskModel() = default;
    // The numbers of the item read as a QMTaskItem; a missing value, or one not of its
    // kind, reads 0. Anything but an object gives an all-zero record.
    explicit QMTaskModel(const nlohmann::json& dict);

    // Whether `item` is a task whose number, when it has one, is of its kind: a list
    // holding another is no list of the server's tasks.
    static bool soundItem(const nlohmann::json& item);

    std::string reader_id;
    std::int64_t task_type = 0;
    std::int64_t is_received_bonus = 0;
    std::int64_t is_finished = 0;
    std::int64_t qmb = 0;
    std::int64_t recommend = 0;
    std::int64_t exp = 0;

    // The row's button state: 2 done (the bonus was received), 1 claim (finished),
    // 0 the task's own action.
    int btnType() const { return is_received_bonus != 0 ? 2 : is_finished != 0 ? 1 : 0; }

};
