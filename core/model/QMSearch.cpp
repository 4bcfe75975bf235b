/*
 * Gives the field list of a stored search key.
 */
#include "core/model/QMSearch.h"

const QMModelClass& QMSearch::modelClass()
{
    static const QMModelClass& cls =
        QMModelClass::define<QMSearch>("QMSearch", CoreModel::modelClass(), [](QMFieldListBuilder<QMSearch>& f) {
            // Text and type are both row keys, search_id is not: one word can be stored under type
            // 1 and again under type 2.
            f.integer("search_id", &QMSearch::search_id)
                .kind({QMValueKind::Count})
                .text("search_key", &QMSearch::search_key)
                .kind({QMValueKind::ShortName})
                .rowKey()
                .integer("search_type", &QMSearch::search_type)
                .kind({QMValueKind::Count})
                .rowKey();
        });
    return cls;
}
