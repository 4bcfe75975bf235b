#include "core/model/QMLVModel.h"

#include "core/util/QMSafeString.h"

const QMModelClass& QMLVModel::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMLVModel>(
        "QMLVModel", CoreModel::modelClass(), [](QMFieldListBuilder<QMLVModel>& f) {
            f.text("lv_index", &QMLVModel::lv_index)
                .text("lv_name", &QMLVModel::lv_name)
                .text("reach_value", &QMLVModel::reach_value);
        });
    return cls;
}

QMLVModel::QMLVModel(const nlohmann::json& dict)
    : lv_index(QMSafeString(dict, "lv_index"))
    , lv_name(QMSafeString(dict, "lv_name"))
    , reach_value(QMSafeString(dict, "reach_value"))
{
}
