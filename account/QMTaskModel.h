#pragma once
// One task of the task page as the server lists it: the reader it belongs to, the
// server's task number (sent back when claiming), whether it is finished and its bonus
// claimed, and the bonus (currency, recommendation tickets, experience). A plain value.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

class QMTaskModel {
public:
    QMTaskModel() = default;
    // Numbers are read from their texts or numbers as integers; a missing key reads 0.
    // Anything but an object gives an all-zero record.
    explicit QMTaskModel(const nlohmann::json& dict);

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

    // A whole number from a text or a number as the platform reads one, 0 for anything
    // else.
    static std::int64_t integerValue(const nlohmann::json& value);
};
