/*
 * Turns one task's JSON record into plain numbers by way of QMTaskItem, whose fields QMTextInteger
 * then converts one at a time.
 */
#include "account/QMTaskModel.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

QMTaskModel::QMTaskModel(const nlohmann::json& dict)
{
    if (!dict.is_object()) return;
    const QMTaskItem item(dict);
    reader_id = QMSafeString(item.reader_id);
    task_type = QMTextInteger(item.task_type);
    is_received_bonus = QMTextInteger(item.is_received_bonus);
    is_finished = QMTextInteger(item.is_finished);
    qmb = QMTextInteger(item.qmb);
    recommend = QMTextInteger(item.recommend);
    exp = QMTextInteger(item.exp);
}

bool QMTaskModel::soundItem(const nlohmann::json& item)
{
    // A non-object passes, since the constructor reads it as an all-zero record.
    return !item.is_object() || QMTaskItem().valuesOfTheirKinds(item);
}
