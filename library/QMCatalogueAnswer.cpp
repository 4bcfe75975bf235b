#include "library/QMCatalogueAnswer.h"

#include "core/model/QMAnswerFields.h"

const QMModelClass& QMCatalogueAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMCatalogueAnswer>(
        "QMCatalogueAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMCatalogueAnswer>& f) {
            f.notStored("division_list", &QMCatalogueAnswer::division_list)
                .notStored("chapter_list", &QMCatalogueAnswer::chapter_list)
                .notStored("max_chapter_index", &QMCatalogueAnswer::max_chapter_index)
                .text("max_update_time", &QMCatalogueAnswer::max_update_time)
                .kind({QMValueKind::FreeText})
                .notStored("chapter_info", &QMCatalogueAnswer::chapter_info)
                .text("is_success", &QMCatalogueAnswer::is_success)
                .kind({QMValueKind::Flag, kQMYesNoValues})
                .readJSON(QMYesNoReader(&QMCatalogueAnswer::is_success))
                .text("last_read_chapter_update_time", &QMCatalogueAnswer::last_read_chapter_update_time)
                .kind({QMValueKind::Count});
        });
    return cls;
}

QMCatalogueAnswer::QMCatalogueAnswer(const nlohmann::json& data)
{
    if (data.is_object()) setValuesWithJSON(data);
}

const QMModelClass& QMChapterItemValues::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMChapterItemValues>(
        "QMChapterItemValues", CoreModel::modelClass(), [](QMFieldListBuilder<QMChapterItemValues>& f) {
            f.notStored("chapter_index", &QMChapterItemValues::chapter_index)
                .notStored("txt_content", &QMChapterItemValues::txt_content)
                .notStored("division_index", &QMChapterItemValues::division_index);
        });
    return cls;
}

QMChapterItemValues::QMChapterItemValues(const nlohmann::json& item)
{
    if (item.is_object()) setValuesWithJSON(item);
}
