/*
 * Reads one object of a book list into a single JSON field and judges whether that object can
 * serve as a chapter.
 */
#include "core/model/QMBookListItem.h"

#include "core/model/QMAnswerFields.h"
#include "core/model/QMEveryChapter.h"

const QMModelClass& QMBookListItem::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMBookListItem>(
        "QMBookListItem", CoreModel::modelClass(), [](QMFieldListBuilder<QMBookListItem>& f) {
            f.notStored("last_chapter_info", &QMBookListItem::last_chapter_info)
                .readJSON(QMObjectReader(&QMBookListItem::last_chapter_info));
        });
    return cls;
}

QMBookListItem::QMBookListItem(const nlohmann::json& item)
{
    if (item.is_object()) setValuesWithJSON(item);
}

bool QMBookListItem::namesChapter() const
{
    // The object test comes first because the chapter may be null; a throwaway chapter lends its
    // field list to check the ids.
    return last_chapter_info.is_object() && QMEveryChapter().valuesOfTheirKinds(last_chapter_info);
}
