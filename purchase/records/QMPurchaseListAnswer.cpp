#include "purchase/records/QMPurchaseListAnswer.h"

#include "core/model/QMAnswerFields.h"

const QMModelClass& QMPurchaseListAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMPurchaseListAnswer>(
        "QMPurchaseListAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMPurchaseListAnswer>& f) {
            f.notStored("recharge_coupon_list", &QMPurchaseListAnswer::recharge_coupon_list)
                .readJSON(QMListReader(&QMPurchaseListAnswer::recharge_coupon_list))
                .notStored("recharge_record_list", &QMPurchaseListAnswer::recharge_record_list)
                .readJSON([](CoreModel& record, const nlohmann::json* value) {
                    // A list that is no list is a damaged answer, not an empty one.
                    auto& answer = static_cast<QMPurchaseListAnswer&>(record);
                    if (value && value->is_array())
                        answer.recharge_record_list = *value;
                    else if (value && !value->is_null())
                        answer.recordListDamaged = true;
                });
        });
    return cls;
}

QMPurchaseListAnswer::QMPurchaseListAnswer(const nlohmann::json& data)
{
    if (data.is_object())
        setValuesWithJSON(data);
    else
        recordListDamaged = true;
}
