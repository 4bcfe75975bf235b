/*
 * Maps the JSON of catalogue answers and of single chapter or volume items onto record members.
 * Each constructor passes an object to setValuesWithJSON, and the modelClass tables tie a JSON key
 * to its member and kind. Both tables extend CoreModel's own.
 */
#include "library/QMCatalogueAnswer.h"

#include "core/model/QMAnswerFields.h"

const QMModelClass& QMCatalogueAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMCatalogueAnswer>(
        "QMCatalogueAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMCatalogueAnswer>& f) {
            // The is_success reader turns a JSON true or 1 into the text "1", which succeeded()
            // then compares as the number 1.
            f.notStored("division_list", &QMCatalogueAnswer::division_list)
                .kind({QMValueKind::List})
                .notStored("chapter_list", &QMCatalogueAnswer::chapter_list)
                .kind({QMValueKind::List})
                .notStored("max_chapter_index", &QMCatalogueAnswer::max_chapter_index)
                .kind({QMValueKind::Count})
                .text("max_update_time", &QMCatalogueAnswer::max_update_time)
                .kind({QMValueKind::FreeText})
                .notStored("chapter_info", &QMCatalogueAnswer::chapter_info)
                .kind({QMValueKind::Object})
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
    // An array, string or null skips the read, so members keep their defaults: null JSON and empty
    // optionals.
    if (data.is_object()) setValuesWithJSON(data);
}

const QMModelClass& QMChapterItemValues::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMChapterItemValues>(
        "QMChapterItemValues", CoreModel::modelClass(), [](QMFieldListBuilder<QMChapterItemValues>& f) {
            // Positions stay JSON instead of becoming integers, so an absent one remains null and
            // cannot be mistaken for position 0.
            f.notStored("chapter_index", &QMChapterItemValues::chapter_index)
                .kind({QMValueKind::Count})
                .notStored("txt_content", &QMChapterItemValues::txt_content)
                .kind({QMValueKind::Text})
                .notStored("division_index", &QMChapterItemValues::division_index)
                .kind({QMValueKind::Count});
        });
    return cls;
}

QMChapterItemValues::QMChapterItemValues(const nlohmann::json& item)
{
    // An item that is no object gives the same nulls as an object without these keys.
    if (item.is_object()) setValuesWithJSON(item);
}
