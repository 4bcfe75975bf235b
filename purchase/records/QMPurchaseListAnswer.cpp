/*
 * Reads both lists through one field table, built once on first use, and notes an answer of the
 * wrong shape in recordListDamaged.
 */
#include "purchase/records/QMPurchaseListAnswer.h"

#include "core/model/QMAnswerFields.h"

const QMModelClass& QMPurchaseListAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMPurchaseListAnswer>(
        "QMPurchaseListAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMPurchaseListAnswer>& f) {
            // Only the records' reader is given the flag, so a malformed recharge_coupon_list does
            // not set recordListDamaged.
            f.notStored("recharge_coupon_list", &QMPurchaseListAnswer::recharge_coupon_list)
                .readJSON(QMListReader(&QMPurchaseListAnswer::recharge_coupon_list))
                .notStored("recharge_record_list", &QMPurchaseListAnswer::recharge_record_list)
                .readJSON(QMListReader(&QMPurchaseListAnswer::recharge_record_list, &QMPurchaseListAnswer::recordListDamaged));
        });
    return cls;
}

QMPurchaseListAnswer::QMPurchaseListAnswer(const nlohmann::json& data)
{
    // An array or null as `data` sets the flag and leaves both lists null.
    if (data.is_object())
        setValuesWithJSON(data);
    else
        recordListDamaged = true;
}
