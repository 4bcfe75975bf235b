#pragma once
// One recharge of the reader, as the records list shows it: nine texts read from the
// server's record by their kinds (a missing value, a null or a value not of its kind is
// the empty text): the money credited and the bonuses as counts, the channel as a code,
// the time as a short text. Not stored. Plain record; any thread.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class QMRechargeHistoryModel : public CoreModel {
    QM_MODEL_CLASS
    std::optional<std::string> recharge_id;
    std::optional<std::string> reader_id;
    std::optional<std::string> recharge_type; // 1 App Store, 5 Alipay
    std::int64_t rechargeType() const { return QMTextInteger(recharge_type); }
    std::optional<std::string> rmb;
    std::optional<std::string> qmb;
    std::optional<std::string> bonus_qmb;
    std::optional<std::string> bonus_recommend;
    std::optional<std::string> bonus_yp;
    std::optional<std::string> ctime; // "yyyy-MM-dd HH:mm:ss"

    static QMRechargeHistoryModel initWithRechargeDic(const nlohmann::json& dict);
    void getMessageFromDic(const nlohmann::json& dict);
    // One record per item of `list` that is a dictionary, in order; anything but a list
    // gives none.
    static std::vector<QMRechargeHistoryModel> listFromJSON(const nlohmann::json& list);
};
