/*
 * Reads one item of the server's task list into texts, each checked by its kind. The reader, task
 * number and two states sit at the item's top level, while the three bonuses are reached by dotted
 * keys inside its "bonus" object.
 */
#include "core/model/QMTaskItem.h"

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
    // The guard leaves a non-object unread, so every member stays nullopt, which differs from a
    // field holding an empty text.
    if (dict.is_object()) setValuesWithJSON(dict);
}
