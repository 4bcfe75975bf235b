/*
 * Reads a carousel banner from a server dictionary by one field list. The constructor takes
 * whatever it is given, while listItem checks the item first and may give no banner.
 */
#include "core/model/QMCarousel.h"

#include "core/util/QMValueKinds.h"

const QMModelClass& QMCarousel::modelClass()
{
    static const QMModelClass& cls =
        QMModelClass::define<QMCarousel>("QMCarousel", CoreModel::modelClass(), [](QMFieldListBuilder<QMCarousel>& f) {
            // book_id and list_id have key kinds because a tap opens what they name; carousel_id
            // has an ordinary kind.
            f.text("carousel_id", &QMCarousel::carousel_id)
                .kind({QMValueKind::PlainId})
                // A small whole number (see the types above): one the app does not know
                // opens nothing.
                .text("carousel_type", &QMCarousel::carousel_type)
                .kind({QMValueKind::Count})
                .text("carousel_cover", &QMCarousel::carousel_cover)
                .kind({QMValueKind::Address})
                .text("book_id", &QMCarousel::book_id)
                .keyKind({QMValueKind::PlainId})
                .text("book_list", &QMCarousel::book_list)
                .kind({QMValueKind::FreeText})
                .text("list_id", &QMCarousel::list_id)
                .keyKind({QMValueKind::PlainId})
                .text("page_url", &QMCarousel::page_url)
                .kind({QMValueKind::Address});
        });
    return cls;
}

QMCarousel::QMCarousel(const nlohmann::json& dict)
{
    // A missing value, or one not of its kind, reads as "".
    setValuesWithJSON(dict, {QMJSONOptions::Missing::EmptyText, QMJSONOptions::Missing::EmptyText});
}

std::optional<QMCarousel> QMCarousel::listItem(const nlohmann::json& item)
{
    // The raw item has to be checked before the banner is built: the constructor turns a value not
    // of its kind into "", after which a damaged id looks like a missing one.
    if (!item.is_object() || !QMCarousel().valuesOfTheirKinds(item)) return std::nullopt;
    return QMCarousel(item);
}
