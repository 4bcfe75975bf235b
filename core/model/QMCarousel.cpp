#include "core/model/QMCarousel.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

QMCarousel::QMCarousel(const nlohmann::json& dict)
    : carousel_id(QMSafeString(dict, "carousel_id"))
    , carousel_type(QMSafeString(dict, "carousel_type"))
    , carousel_cover(QMSafeString(dict, "carousel_cover"))
    , book_id(QMSafeString(dict, "book_id"))
    , book_list(QMSafeString(dict, "book_list"))
    , list_id(QMSafeString(dict, "list_id"))
    , page_url(QMSafeString(dict, "page_url"))
{
}

std::optional<QMCarousel> QMCarousel::listItem(const nlohmann::json& item)
{
    const QMValueRule plainId{QMValueKind::PlainId};
    if (!item.is_object() || !QMNoneOrOfKind(plainId, item, "book_id") || !QMNoneOrOfKind(plainId, item, "list_id"))
        return std::nullopt;
    return QMCarousel(item);
}

nlohmann::json QMCarousel::dictionary() const
{
    nlohmann::json dict = nlohmann::json::object();
    QMPutText(dict, "carousel_id", carousel_id);
    QMPutText(dict, "carousel_type", carousel_type);
    QMPutText(dict, "carousel_cover", carousel_cover);
    QMPutText(dict, "book_id", book_id);
    QMPutText(dict, "book_list", book_list);
    QMPutText(dict, "list_id", list_id);
    QMPutText(dict, "page_url", page_url);
    return dict;
}
