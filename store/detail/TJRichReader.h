#pragma once
// One reader who spends on a book: a fan of the book's fans ranking (with the total spent
// on the book), one fan-support entry (monthly tickets or a reward, with amount and time),
// or a row of the big-spender ranking (spending per week, month and in all). Read from a
// server dictionary through its field list, each value by its kind: an amount that is no
// whole count, or a type that is neither "1" nor "2", reads as the empty text, and so does
// a missing one. Not stored. A plain value; one thread at a time.
#include "core/db/CoreModel.h"
#include "core/model/QMBaseModel.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

class TJRichReader : public CoreModel {
    QM_MODEL_CLASS
    TJRichReader() = default;
    // initWithDict: the reader from "reader_info" (a missing or non-object entry gives a
    // reader with empty fields), every other field from the key of its own name.
    explicit TJRichReader(const nlohmann::json& dict);

    std::shared_ptr<QMBaseModel> readerModel = std::make_shared<QMBaseModel>();
    std::optional<std::string> week_consume_qmb;
    std::optional<std::string> month_consume_qmb;
    std::optional<std::string> total_consume_qmb;
    // "1" monthly tickets, "2" a reward.
    std::optional<std::string> operate_type;
    std::optional<std::string> num;
    // "yyyy-MM-dd HH:mm:ss".
    std::optional<std::string> operate_time;
    std::optional<std::string> book_total_qmb;

    // What a fan-support entry was, from its type: "1" monthly tickets, "2" a reward;
    // anything else neither.
    enum class Operation { None, Tickets, Reward };
    Operation operation() const
    {
        switch (QMTextInteger(operate_type)) {
        case 1: return Operation::Tickets;
        case 2: return Operation::Reward;
        default: return Operation::None;
        }
    }
};
