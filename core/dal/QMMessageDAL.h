#pragma once
// The message table "message_table" and its senders' table "QMBaseModel". The
// message centre gives each message its modelId itself (getLargestModelIdFromLocal
// before a page is stored, plus 1 plus the position). Class operations only; any
// thread.
#include "core/db/CoreModelDAL.h"
#include "core/model/QMMessageListModel.h"

#include <cstdint>
#include <string_view>

class QMMessageDAL : public CoreModelDAL<QMMessageDAL, QMMessageListModel> {
public:
    static constexpr std::string_view kClassName = "QMMessageDAL";
    static constexpr std::string_view kTableName = "message_table";
    static constexpr int kPageSize = 10;

    // Writes the sender (under the message's modelId), then the message.
    static void updateTableWith(const QMMessageListModel& message);
    // The largest stored modelId, 0 for an empty table (no 1 added).
    static std::int64_t getLargestModelIdFromLocal();
    static ModelList getAllMessageFromTable();
    // The message stored last with this id, or none.
    static ModelPtr getMessageWith(std::int64_t messageId);
    // Deletes the message by its message_id and, when that succeeded, its sender.
    static void deleteOneMark(const QMMessageListModel& message);
    // Up to ten messages with ids up to `messageId`, largest id first, with senders.
    static ModelList getTenDataFromSQLWithMessageId(std::int64_t messageId);
    // Empties the message table and then the whole senders' table.
    static void deleteAllMessages();
};
