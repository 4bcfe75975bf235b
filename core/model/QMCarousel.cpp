#include "core/model/QMCarousel.h"

#include "core/util/QMSafeString.h"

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
