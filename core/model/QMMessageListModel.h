#pragma once
// A message of the message centre, stored in "message_table"; its sender is a
// nested reader summary stored in the "QMBaseModel" table under the message's
// modelId. A plain value (the sender is shared by copies); one thread at a time.
#include "core/db/CoreModel.h"
#include "core/model/QMBaseModel.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMMessageListModel : public CoreModel {
    QM_MODEL_CLASS
    // A message with a fresh, empty sender.
    QMMessageListModel();
    // initWithDic: one item of the server's message list; the sender from
    // "from_reader_info" (an empty sender when that is missing or no object).
    explicit QMMessageListModel(const nlohmann::json& dict);

    std::shared_ptr<QMBaseModel> readerModel;
    std::optional<std::string> message_content;
    std::int64_t message_id = 0;
    std::optional<std::string> message_type;
    std::optional<std::string> sendtime;

    // What the message is, from its type: "1" the system's, "2" a reader's letter;
    // anything else a kind this app does not know.
    enum class Kind { Unknown, System, Letter };
    Kind kind() const
    {
        switch (QMTextInteger(message_type)) {
        case 1: return Kind::System;
        case 2: return Kind::Letter;
        default: return Kind::Unknown;
        }
    }
};
