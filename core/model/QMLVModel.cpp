#include "core/model/QMLVModel.h"

const QMModelClass& QMLVModel::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMLVModel>(
        "QMLVModel", CoreModel::modelClass(), [](QMFieldListBuilder<QMLVModel>& f) {
            f.text("lv_index", &QMLVModel::lv_index)
                .keyKind({QMValueKind::PlainId})
                .rowKey()
                .text("lv_name", &QMLVModel::lv_name)
                .kind({QMValueKind::ShortName})
                .text("reach_value", &QMLVModel::reach_value)
                .kind({QMValueKind::Count});
        });
    return cls;
}

QMLVModel::QMLVModel(const nlohmann::json& dict)
{
    // Every field by its kind; a missing one, or one not of its kind, reads as "".
    for (const char* name : {"lv_index", "lv_name", "reach_value"}) setTextWithDict(name, dict);
}
