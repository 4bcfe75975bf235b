/*
 * Stores, pages and deletes messages under a fixed table name, which the SQL built here takes in
 * quoted form. A message is found by its message_id, while modelId links it to its sender's row.
 */
#include "core/dal/QMMessageDAL.h"

namespace {

std::string messageTable()
{
    return QMQuoteIdentifier(QMMessageDAL::kTableName);
}

} // namespace

void QMMessageDAL::updateTableWith(const QMMessageListModel& message)
{
    QMDataBase::shareInstance()->updateInDatabsaeWithItem(message, kTableName);
}

std::int64_t QMMessageDAL::getLargestModelIdFromLocal()
{
    std::int64_t largest = 0;
    queryWithSql("select modelId from " + messageTable() + " order by modelId DESC limit 1", [&](QMResultSet& rs) {
        if (rs.next()) largest = rs.longLongIntForColumn("modelId");
    });
    return largest;
}

QMMessageDAL::ModelList QMMessageDAL::getAllMessageFromTable()
{
    return queryListWithSql("select * from " + messageTable());
}

QMMessageDAL::ModelPtr QMMessageDAL::getMessageWith(std::int64_t messageId)
{
    return queryWithSql({"select * from " + messageTable() + " where message_id = ?", {messageId}});
}

// The message goes by message_id and the sender by modelId, so the record passed in must carry the
// stored modelId. A failed first delete returns early, which keeps the sender for the message that
// is still there.
void QMMessageDAL::deleteOneMark(const QMMessageListModel& message)
{
    auto db = QMDataBase::shareInstance();
    if (!db->updateInDatabsaeWithSQL({"delete from " + messageTable() + " where message_id = ?", {message.message_id}}))
        return;
    db->deleteModelWithModelId(message.modelId,
                               TJTableClass::shareInstance()->tableNameFromClass(QMBaseModel::modelClass()));
}

// The bound is inclusive: asking with 50 returns message 50 too, so the next page must start below
// the smallest id received.
QMMessageDAL::ModelList QMMessageDAL::getTenDataFromSQLWithMessageId(std::int64_t messageId)
{
    return queryListWithSql({"select * from " + messageTable() + " where message_id <= ? order by message_id DESC limit ?",
                             {messageId, kPageSize}});
}

void QMMessageDAL::deleteAllMessages()
{
    QMDataBase::shareInstance()->deleteTableWith(kTableName, QMMessageListModel::modelClass());
}
