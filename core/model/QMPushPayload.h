#pragma once
// A push notification's payload, read through its field list by kinds: the message type
// ("1" and "2" a new message, "3" a book's new chapter; anything else none) and the
// book it names (a plain id, or none). Not stored. A plain value; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class QMPushPayload : public CoreModel {
    QM_MODEL_CLASS
    QMPushPayload() = default;
    // Anything but an object gives a payload with every field absent.
    explicit QMPushPayload(const nlohmann::json& payload);

    std::optional<std::string> msg_type;
    std::optional<std::string> book_id;

    // What the push tells, from its type read as a number: 1 or 2 a new message, 3 a
    // book's new chapter; anything else nothing the app acts on.
    enum class Kind { None, NewMessage, NewChapter };
    Kind kind() const
    {
        switch (QMTextInteger(msg_type)) {
        case 1:
        case 2: return Kind::NewMessage;
        case 3: return Kind::NewChapter;
        default: return Kind::None;
        }
    }
};
