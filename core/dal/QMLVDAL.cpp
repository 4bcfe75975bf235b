/*
 * Writes and looks up level rows through the shared database, casting the general record from a
 * lookup to QMLVModel; an empty record stays an empty pointer.
 */
#include "core/dal/QMLVDAL.h"

void QMLVDAL::updateTableWithModel(const QMLVModel& level)
{
    QMDataBase::shareInstance()->updateInDatabsaeWithItem(level, kTableName);
}

QMLVDAL::ModelPtr QMLVDAL::getModelWithLVIndex(std::string_view lvIndex)
{
    auto record = QMDataBase::shareInstance()->queryWithSQL(
        {"select * from " + QMQuoteIdentifier(kTableName) + " where lv_index = ?", {lvIndex}}, QMLVModel::modelClass());
    return std::dynamic_pointer_cast<QMLVModel>(record);
}
