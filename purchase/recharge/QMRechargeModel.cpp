#include "purchase/recharge/QMRechargeModel.h"

#include "core/util/QMSafeString.h"

namespace {

constexpr const char* kKeys[] = {"rmb", "qmb", "bonus_qmb", "bonus_yp", "bonus_recommend", "product_id"};

std::optional<std::string>* field(QMRechargeModel& model, std::string_view key)
{
    if (key == "rmb") return &model.rmb;
    if (key == "qmb") return &model.qmb;
    if (key == "bonus_qmb") return &model.bonus_qmb;
    if (key == "bonus_yp") return &model.bonus_yp;
    if (key == "bonus_recommend") return &model.bonus_recommend;
    return &model.product_id;
}

} // namespace

QMRechargeModel QMRechargeModel::fromJSON(const nlohmann::json& dict)
{
    QMRechargeModel model;
    if (!dict.is_object()) return model;
    for (const char* key : kKeys) {
        const auto found = dict.find(key);
        if (found == dict.end()) continue;
        if (found->is_string() || found->is_number()) *field(model, key) = QMSafeString(*found);
    }
    return model;
}

std::vector<QMRechargeModel> QMRechargeModel::listFromJSON(const nlohmann::json& list)
{
    std::vector<QMRechargeModel> models;
    if (!list.is_array()) return models;
    for (const auto& item : list)
        if (item.is_object()) models.push_back(fromJSON(item));
    return models;
}

QMRechargeModel QMRechargeModel::initWithDict(const nlohmann::json& dict)
{
    QMRechargeModel model;
    for (const char* key : kKeys) *field(model, key) = QMSafeString(dict, key);
    return model;
}
