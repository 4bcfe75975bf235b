/*
 * Turns the server's recharge records into plain values through a field table that modelClass
 * builds once. A single record goes through getMessageFromDic, a whole list through listFromJSON,
 * and both rely on the kinds given in that table to turn away values of the wrong form.
 */
#include "purchase/records/QMRechargeHistoryModel.h"

#include "core/model/QMCommunityRecord.h"

const QMModelClass& QMRechargeHistoryModel::modelClass()
{
    // Each kind applies to the text named just before it, so a new field goes in as a pair. A qmb
    // of "600" is kept as a count while "abc" reads as empty; rmb is the one amount taken as free
    // text.
    static const QMModelClass& cls = QMModelClass::define<QMRechargeHistoryModel>(
        "QMRechargeHistoryModel", CoreModel::modelClass(), [](QMFieldListBuilder<QMRechargeHistoryModel>& f) {
            // The recharge's identifier is the store's transaction text; nothing here is
            // keyed by it, so one not of its kind only reads as none.
            f.text("recharge_id", &QMRechargeHistoryModel::recharge_id)
                .kind({QMValueKind::Account})
                .text("reader_id", &QMRechargeHistoryModel::reader_id)
                .kind({QMValueKind::PlainId})
                .text("recharge_type", &QMRechargeHistoryModel::recharge_type)
                .kind({QMValueKind::Count})
                .text("rmb", &QMRechargeHistoryModel::rmb)
                .kind({QMValueKind::FreeText})
                .text("qmb", &QMRechargeHistoryModel::qmb)
                .kind({QMValueKind::Count})
                .text("bonus_qmb", &QMRechargeHistoryModel::bonus_qmb)
                .kind({QMValueKind::Count})
                .text("bonus_recommend", &QMRechargeHistoryModel::bonus_recommend)
                .kind({QMValueKind::Count})
                .text("bonus_yp", &QMRechargeHistoryModel::bonus_yp)
                .kind({QMValueKind::Count})
                .text("ctime", &QMRechargeHistoryModel::ctime)
                .kind({QMValueKind::ShortName});
        });
    return cls;
}

QMRechargeHistoryModel QMRechargeHistoryModel::initWithRechargeDic(const nlohmann::json& dict)
{
    QMRechargeHistoryModel model;
    model.getMessageFromDic(dict);
    return model;
}

void QMRechargeHistoryModel::getMessageFromDic(const nlohmann::json& dict)
{
    community::fillRecord(*this, dict);
}

std::vector<QMRechargeHistoryModel> QMRechargeHistoryModel::listFromJSON(const nlohmann::json& list)
{
    std::vector<QMRechargeHistoryModel> models;
    // mapRecords hands back pointers, so each record is copied out and the result owns its values
    // alone.
    for (const auto& record : community::mapRecords<QMRechargeHistoryModel>(list)) models.push_back(*record);
    return models;
}
