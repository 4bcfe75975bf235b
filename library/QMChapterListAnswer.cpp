/*
 * Reads one page of a chapter list with its rebuild flag; CatalogueDataManager builds the record
 * on its serial queue, then checks the list's items.
 */
#include "library/QMChapterListAnswer.h"

#include "core/model/QMAnswerFields.h"

const QMModelClass& QMChapterListAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMChapterListAnswer>(
        "QMChapterListAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMChapterListAnswer>& f) {
            f.notStored("chapter_list", &QMChapterListAnswer::chapter_list)
                .readJSON(QMListReader(&QMChapterListAnswer::chapter_list))
                .text("need_restore", &QMChapterListAnswer::need_restore)
                .kind({QMValueKind::Flag, kQMYesNoValues})
                .readJSON(QMYesNoReader(&QMChapterListAnswer::need_restore));
        });
    return cls;
}

QMChapterListAnswer::QMChapterListAnswer(const nlohmann::json& data)
{
    // Other data is left unread, so the loader finds no chapters and replaces none.
    if (data.is_object()) setValuesWithJSON(data);
}
