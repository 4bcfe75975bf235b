/*
 * Describes the fields of a purchase answer to the model layer, once on first use, and fills them
 * from a JSON object in the constructor; the chapter and book parts stay raw JSON for the caller
 * to read further.
 */
#include "reader/screen/QMChapterBuyAnswer.h"

#include "core/model/QMAnswerFields.h"

const QMModelClass& QMChapterBuyAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMChapterBuyAnswer>(
        "QMChapterBuyAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMChapterBuyAnswer>& f) {
            f.notStored("chapter_info", &QMChapterBuyAnswer::chapter_info)
                .readJSON(QMObjectReader(&QMChapterBuyAnswer::chapter_info))
                .notStored("book_info", &QMChapterBuyAnswer::book_info)
                .readJSON(QMObjectReader(&QMChapterBuyAnswer::book_info))
                .text("shelf_id", &QMChapterBuyAnswer::shelf_id)
                .keyKind({QMValueKind::PlainId});
        });
    return cls;
}

QMChapterBuyAnswer::QMChapterBuyAnswer(const nlohmann::json& data)
{
    if (data.is_object()) setValuesWithJSON(data);
}
