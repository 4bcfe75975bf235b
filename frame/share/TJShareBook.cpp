/*
 * Declares the fields of a shared book to the model layer and fills them from JSON through the
 * community record filler.
 */
#include "frame/share/TJShareBook.h"

#include "core/model/QMCommunityRecord.h"
#include "core/util/QMSafeString.h"

const QMModelClass& TJShareBook::modelClass()
{
    // Defined once, on the first call; later calls return the same description.
    static const QMModelClass& cls = QMModelClass::define<TJShareBook>(
        "TJShareBook", CoreModel::modelClass(), [](QMFieldListBuilder<TJShareBook>& f) {
            f.text("book_name", &TJShareBook::book_name)
                .kind({QMValueKind::ShortName})
                .text("author_name", &TJShareBook::author_name)
                .kind({QMValueKind::ShortName})
                .text("book_description", &TJShareBook::book_description, "description")
                .kind({QMValueKind::FreeText})
                .text("cover", &TJShareBook::cover)
                .kind({QMValueKind::Address})
                .text("share_url", &TJShareBook::share_url)
                .kind({QMValueKind::Address});
        });
    return cls;
}

TJShareBook::TJShareBook(const nlohmann::json& dict)
{
    community::fillRecord(*this, dict);
}

bool TJShareBook::namesABook() const
{
    // Either a link or a name is enough. A record with just an author and a cover gives false.
    return !QMSafeString(share_url).empty() || !QMSafeString(book_name).empty();
}
