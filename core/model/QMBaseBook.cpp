/*
 * Declares the fields shared by the store's books, with the JSON key and kind of value of each,
 * and fills them from a flat book dictionary. The field list drives the reading:
 * setBaseValuesWithDict walks it instead of naming members, so a text field added to the list is
 * read without further code. QMBook builds its own list on this one and calls the same method
 * before reading its additional fields.
 */
#include "core/model/QMBaseBook.h"

#include "core/util/QMSafeString.h"

const QMModelClass& QMBaseBook::modelClass()
{
    static const QMModelClass& cls =
        QMModelClass::define<QMBaseBook>("QMBaseBook", CoreModel::modelClass(), [](QMFieldListBuilder<QMBaseBook>& f) {
            // Each kind, keyKind or rowKey call qualifies the field declared just before it, so a
            // new field must not be put between a field and its qualifiers. A third argument to
            // text is the JSON key where it differs from the field name: book_introduce is read
            // from "introduce".
            f.text("book_id", &QMBaseBook::book_id)
                .keyKind({QMValueKind::PlainId})
                .rowKey()
                .text("book_name", &QMBaseBook::book_name)
                .kind({QMValueKind::ShortName})
                .text("book_introduce", &QMBaseBook::book_introduce, "introduce")
                .kind({QMValueKind::FreeText})
                .text("book_description", &QMBaseBook::book_description, "description")
                .kind({QMValueKind::FreeText})
                .text("cover", &QMBaseBook::cover)
                .kind({QMValueKind::Address})
                .text("author_name", &QMBaseBook::author_name)
                .kind({QMValueKind::ShortName})
                .text("category_index", &QMBaseBook::category_index)
                .kind({QMValueKind::Count})
                .text("total_click", &QMBaseBook::total_click)
                .kind({QMValueKind::Count})
                .text("week_click", &QMBaseBook::week_click)
                .kind({QMValueKind::Count})
                .text("month_click", &QMBaseBook::month_click)
                .kind({QMValueKind::Count})
                .text("total_recommend", &QMBaseBook::total_recommend)
                .kind({QMValueKind::Count})
                .text("week_recommend", &QMBaseBook::week_recommend)
                .kind({QMValueKind::Count})
                .text("month_recommend", &QMBaseBook::month_recommend)
                .kind({QMValueKind::Count})
                .text("total_favor", &QMBaseBook::total_favor)
                .kind({QMValueKind::Count})
                .text("week_favor", &QMBaseBook::week_favor)
                .kind({QMValueKind::Count})
                .text("month_favor", &QMBaseBook::month_favor)
                .kind({QMValueKind::Count})
                .text("current_yp", &QMBaseBook::current_yp)
                .kind({QMValueKind::Count})
                .text("total_yp", &QMBaseBook::total_yp)
                .kind({QMValueKind::Count})
                .text("originate", &QMBaseBook::originate, "is_original")
                .kind({QMValueKind::FreeText});
        });
    return cls;
}

QMBaseBook::QMBaseBook(const nlohmann::json& dict)
{
    // Only the fields of this class are filled here; a subclass has to read its own after its base
    // is constructed.
    setBaseValuesWithDict(dict);
}

void QMBaseBook::setBaseValuesWithDict(const nlohmann::json& dict)
{
    // The base class's own fields come first in its list; modelId (the last) is not
    // read from a book dictionary.
    for (const QMField& field : QMBaseBook::modelClass().fields())
        if (field.kind() == QMFieldKind::Text) setTextWithDict(field.name(), dict);
}
