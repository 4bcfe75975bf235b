#include "account/QMTaskModel.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

const QMModelClass& QMTaskItem::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMTaskItem>(
        "QMTaskItem", CoreModel::modelClass(), [](QMFieldListBuilder<QMTaskItem>& f) {
            f.text("reader_id", &QMTaskItem::reader_id)
                .kind({QMValueKind::PlainId})
                .text("task_type", &QMTaskItem::task_type)
                .keyKind({QMValueKind::PlainId})
                .text("is_received_bonus", &QMTaskItem::is_received_bonus)
                .kind({QMValueKind::IntegerFlag})
                .text("is_finished", &QMTaskItem::is_finished)
                .kind({QMValueKind::IntegerFlag})
                .text("qmb", &QMTaskItem::qmb, "bonus.qmb")
                .kind({QMValueKind::Count})
                .text("recommend", &QMTaskItem::recommend, "bonus.recommend")
                .kind({QMValueKind::Count})
                .text("exp", &QMTaskItem::exp, "bonus.exp")
                .kind({QMValueKind::Count});
        });
    return cls;
}

QMTaskItem::QMTaskItem(const nlohmann::json& dict)
{
    if (dict.is_object()) setValuesWithJSON(dict);
}

QMTaskModel::QMTaskModel(const nlohmann::json& dict)
{
    if (!dict.is_object()) return;
    const QMTaskItem item(dict);
    reader_id = QMSafeString(item.reader_id);
    task_type = QMTextInteger(item.task_type);
    is_received_bonus = QMTextInteger(item.is_received_bonus);
    is_finished = QMTextInteger(item.is_finished);
    qmb = QMTextInteger(item.qmb);
    recommend = QMTextInteger(item.recommend);
    exp = QMTextInteger(item.exp);
}

bool QMTaskModel::soundItem(const nlohmann::json& item)
{
    return !item.is_object() || QMTaskItem().valuesOfTheirKinds(item);
}
