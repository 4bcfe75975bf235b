/*
 * Describes a bookmark's columns and the kind of value each may hold, in one list built on the
 * first call and shared afterwards.
 */
#include "core/model/QMBookMark.h"

const QMModelClass& QMBookMark::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMBookMark>(
        "QMBookMark", CoreModel::modelClass(), [](QMFieldListBuilder<QMBookMark>& f) {
            // Each kind or rowKey call applies to the field named just before it, so a new field
            // must not be put between a field and its calls. Book, chapter and text range together
            // carry the row key marks.
            f.text("book_id", &QMBookMark::book_id)
                .keyKind({QMValueKind::PlainId})
                .rowKey()
                .text("chapter_index", &QMBookMark::chapter_index)
                .kind({QMValueKind::Count})
                .rowKey()
                .text("chapter_title", &QMBookMark::chapter_title)
                .kind({QMValueKind::ShortName})
                .text("mark_content", &QMBookMark::mark_content)
                .kind({QMValueKind::FreeText})
                .text("mark_time", &QMBookMark::mark_time)
                .kind({QMValueKind::FreeText})
                .text("offset_range", &QMBookMark::offset_range)
                .kind({QMValueKind::FreeText})
                .rowKey()
                .text("barrage_open", &QMBookMark::barrage_open)
                .kind({QMValueKind::Flag, kQMYesNoValues});
        });
    return cls;
}
