#pragma once
// The data of the purchase screens' list answers, read into a record before a screen
// uses it: the recharge centre's currency packages and the reader's recharge records,
// each list as the answer gave it, for the screen to read into its own records item by
// item. Never stored. A plain value; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>

class QMPurchaseListAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMPurchaseListAnswer() = default;
    // Every field from the answer's `data`; anything but an object reads as none.
    explicit QMPurchaseListAnswer(const nlohmann::json& data);

    // Null when the answer carried no list.
    nlohmann::json recharge_coupon_list;
    nlohmann::json recharge_record_list;
    // The answer is no object, or its records are given as something other than a list:
    // the records it stands for are not known (the screen keeps what it shows).
    bool recordListDamaged = false;
};
