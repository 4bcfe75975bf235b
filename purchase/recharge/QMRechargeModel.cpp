/*
 * Describes a recharge package's fields to the model layer and builds package records from server
 * JSON. The field table ties each key to a member and a value kind, and the mapped readers rely on
 * it. The list reader filters items first and then hands each kept one to the single-record
 * reader.
 */
#include "purchase/recharge/QMRechargeModel.h"

#include "core/model/QMCommunityRecord.h"

const QMModelClass& QMRechargeModel::modelClass()
{
    // The static local is built on the first call and shared by every later one. Each kind call
    // qualifies the field named just before it, so keep the pairs together.
    static const QMModelClass& cls = QMModelClass::define<QMRechargeModel>(
        "QMRechargeModel", CoreModel::modelClass(), [](QMFieldListBuilder<QMRechargeModel>& f) {
            f.text("rmb", &QMRechargeModel::rmb)
                .kind({QMValueKind::Count})
                .text("qmb", &QMRechargeModel::qmb)
                .kind({QMValueKind::Count})
                .text("bonus_qmb", &QMRechargeModel::bonus_qmb)
                .kind({QMValueKind::Count})
                .text("bonus_yp", &QMRechargeModel::bonus_yp)
                .kind({QMValueKind::Count})
                .text("bonus_recommend", &QMRechargeModel::bonus_recommend)
                .kind({QMValueKind::Count})
                // What the payment screen buys and sends.
                .text("product_id", &QMRechargeModel::product_id)
                .keyKind({QMValueKind::Account});
        });
    return cls;
}

QMRechargeModel QMRechargeModel::fromJSON(const nlohmann::json& dict)
{
    QMRechargeModel model;
    // Anything but an object yields a record with no field set, not an error.
    if (dict.is_object()) model.setValuesWithJSON(dict);
    return model;
}

std::vector<QMRechargeModel> QMRechargeModel::listFromJSON(const nlohmann::json& list)
{
    std::vector<QMRechargeModel> models;
    // An answer without an array gives an empty list, so callers need no check of their own.
    if (!list.is_array()) return models;
    // The check runs on a throwaway model before the real read, because fromJSON alone would keep
    // an item with its bad identifier merely unset. For [5, {valid package}] the 5 is dropped and
    // the package becomes index 0.
    for (const auto& item : list)
        if (item.is_object() && QMRechargeModel().valuesOfTheirKinds(item)) models.push_back(fromJSON(item));
    return models;
}

QMRechargeModel QMRechargeModel::initWithDict(const nlohmann::json& dict)
{
    QMRechargeModel model;
    community::fillRecord(model, dict);
    return model;
}
