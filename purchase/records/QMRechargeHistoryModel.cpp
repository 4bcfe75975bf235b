#include "purchase/records/QMRechargeHistoryModel.h"

#include "core/util/QMSafeString.h"

QMRechargeHistoryModel QMRechargeHistoryModel::initWithRechargeDic(const nlohmann::json& dict)
{
    QMRechargeHistoryModel model;
    model.getMessageFromDic(dict);
    return model;
}

void QMRechargeHistoryModel::getMessageFromDic(const nlohmann::json& dict)
{
    recharge_id = QMSafeString(dict, "recharge_id");
    reader_id = QMSafeString(dict, "reader_id");
    recharge_type = QMSafeString(dict, "recharge_type");
    rmb = QMSafeString(dict, "rmb");
    qmb = QMSafeString(dict, "qmb");
    bonus_qmb = QMSafeString(dict, "bonus_qmb");
    bonus_recommend = QMSafeString(dict, "bonus_recommend");
    bonus_yp = QMSafeString(dict, "bonus_yp");
    ctime = QMSafeString(dict, "ctime");
}
