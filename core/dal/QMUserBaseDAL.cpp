/*
 * Holds a single reader: a save queues the delete ahead of the new row's writes and runs them as
 * one transaction.
 */
#include "core/dal/QMUserBaseDAL.h"

void QMUserBaseDAL::updateUserBaseWithModel(QMUserBase& model)
{
    if (!tableName()) return;
    auto db = QMDataBase::shareInstance();
    // The emptied table starts its numbering again.
    model.modelId = 1;
    QMSQLStatementList statements{QMSQLStatement("delete from " + table())};
    // Built after modelId is set, so the statements come from the renumbered model.
    const QMSQLStatementList writes = db->sqlForUpdateCoreModel(model);
    statements.insert(statements.end(), writes.begin(), writes.end());
    updateInTransactionWithSqls(statements);
}

QMUserBaseDAL::ModelPtr QMUserBaseDAL::getUserInfomationFromDB()
{
    if (!tableName()) return nullptr;
    return queryWithSql("select * from " + table() + " limit 1");
}
