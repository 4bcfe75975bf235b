#include "community/QMPersonalIndexViewController.h"

#include "core/model/QMBaseModel.h"
#include "frame/util/QMSafeString.h"

std::shared_ptr<QMPersonalIndexViewController> QMPersonalIndexViewController::create()
{
    return std::make_shared<QMPersonalIndexViewController>();
}

std::uint64_t personalTypeForReader(const QMBaseModel& reader)
{
    if (QMSafeString(reader.is_author) != "1") return QMPersonalIndexViewController::kPersonal;
    return QMSafeString(reader.is_uploader) == "1" ? QMPersonalIndexViewController::kUploader
                                                    : QMPersonalIndexViewController::kOriginalAuthor;
}
