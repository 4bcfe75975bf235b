#pragma once
// One reader who spends on a book: a fan of the book's fans ranking (with the total spent
// on the book), one fan-support entry (monthly tickets or a reward, with amount and time),
// or a row of the big-spender ranking (spending per week, month and in all). Built from
// a server dictionary; every field but the reader is a null-safe text. A plain value;
// one thread at a time.
#include "core/model/QMBaseModel.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

class TJRichReader {
public:
    TJRichReader() = default;
    // initWithDict: the reader from "reader_info" (a missing or non-object entry gives a
    // reader with empty fields), every other field from the key of its own name.
    explicit TJRichReader(const nlohmann::json& dict);

    std::shared_ptr<QMBaseModel> readerModel = std::make_shared<QMBaseModel>();
    std::string week_consume_qmb;
    std::string month_consume_qmb;
    std::string total_consume_qmb;
    // "1" monthly tickets, "2" a reward.
    std::string operate_type;
    std::string num;
    // "yyyy-MM-dd HH:mm:ss".
    std::string operate_time;
    std::string book_total_qmb;
};
