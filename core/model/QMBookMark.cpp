#include "core/model/QMBookMark.h"

const QMModelClass& QMBookMark::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMBookMark>(
        "QMBookMark", CoreModel::modelClass(), [](QMFieldListBuilder<QMBookMark>& f) {
            f.text("book_id", &QMBookMark::book_id)
                .text("chapter_index", &QMBookMark::chapter_index)
                .text("chapter_title", &QMBookMark::chapter_title)
                .text("mark_content", &QMBookMark::mark_content)
                .text("mark_time", &QMBookMark::mark_time)
                .text("offset_range", &QMBookMark::offset_range)
                .text("barrage_open", &QMBookMark::barrage_open);
        });
    return cls;
}
