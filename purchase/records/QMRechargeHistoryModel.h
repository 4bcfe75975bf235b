#pragma once
// One recharge of the reader, as the records list shows it: nine texts read null-safe
// from the server's record (a missing value or a null is the empty text). Not stored.
// Plain record; any thread.
#include <nlohmann/json.hpp>

#include <string>

class QMRechargeHistoryModel {
public:
    std::string recharge_id;
    std::string reader_id;
    std::string recharge_type; // 1 App Store, 5 Alipay
    std::string rmb;
    std::string qmb;
    std::string bonus_qmb;
    std::string bonus_recommend;
    std::string bonus_yp;
    std::string ctime; // "yyyy-MM-dd HH:mm:ss"

    static QMRechargeHistoryModel initWithRechargeDic(const nlohmann::json& dict);
    void getMessageFromDic(const nlohmann::json& dict);
};
