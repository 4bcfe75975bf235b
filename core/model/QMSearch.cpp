#include "core/model/QMSearch.h"

const QMModelClass& QMSearch::modelClass()
{
    static const QMModelClass& cls =
        QMModelClass::define<QMSearch>("QMSearch", CoreModel::modelClass(), [](QMFieldListBuilder<QMSearch>& f) {
            f.integer("search_id", &QMSearch::search_id)
                .text("search_key", &QMSearch::search_key)
                .integer("search_type", &QMSearch::search_type);
        });
    return cls;
}
