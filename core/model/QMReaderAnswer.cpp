/*
 * Reads the reader and the preferred categories out of one answer, both from under "reader_info".
 */
#include "core/model/QMReaderAnswer.h"

#include "core/model/QMUserBase.h"

const QMModelClass& QMReaderAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMReaderAnswer>(
        "QMReaderAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMReaderAnswer>& f) {
            // The rule is dereferenced unchecked, so QMUserBase must keep a "category_prefer"
            // field with a kind.
            f.nested("reader", &QMReaderAnswer::reader, "reader_info")
                .text("category_prefer", &QMReaderAnswer::category_prefer, "reader_info.category_prefer")
                .kind(*QMUserBase::valueRule("category_prefer"));
        });
    return cls;
}

QMReaderAnswer::QMReaderAnswer(const nlohmann::json& data)
{
    if (data.is_object()) setValuesWithJSON(data);
}
