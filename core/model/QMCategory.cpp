/*
 * Fills a book category from a metadata dictionary, one named text at a time, and lists its
 * columns for storage. The constructor only forwards to the update, so a new category and a
 * refreshed one follow the same rules.
 */
#include "core/model/QMCategory.h"

#include "core/util/QMSafeString.h"

const QMModelClass& QMCategory::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMCategory>(
        "QMCategory", CoreModel::modelClass(), [](QMFieldListBuilder<QMCategory>& f) {
            f.text("category_id", &QMCategory::category_id)
                .keyKind({QMValueKind::PlainId})
                .rowKey()
                .text("category_index", &QMCategory::category_index)
                .kind({QMValueKind::Count})
                .text("category_name", &QMCategory::category_name)
                .kind({QMValueKind::ShortName})
                .text("category_type", &QMCategory::category_type)
                .kind({QMValueKind::FreeText})
                .text("category_type_name", &QMCategory::category_type_name)
                .kind({QMValueKind::ShortName})
                .text("category_icon", &QMCategory::category_icon)
                .kind({QMValueKind::Address})
                .text("category_num", &QMCategory::category_num)
                .kind({QMValueKind::Count});
        });
    return cls;
}

QMCategory::QMCategory(const nlohmann::json& dict)
{
    updateWithDict(dict);
}

void QMCategory::updateWithDict(const nlohmann::json& dict)
{
    // Each name here must match one in the field list above, which is how the text is found.
    // Running this on a filled category overwrites all six, so a key the dictionary lacks empties
    // its text.
    for (const char* name :
         {"category_id", "category_index", "category_name", "category_type", "category_icon", "category_num"})
        setTextWithDict(name, dict);
}
