#include "core/model/QMPersonalIndex.h"

#include "core/model/QMCommunityRecord.h"
#include "core/util/QMSafeString.h"

QMPersonalIndex QMPersonalIndex::initWithDict(const nlohmann::json& dict)
{
    const auto& info = community::member(dict, "reader_info");
    QMPersonalIndex index;
    index.reader = std::make_shared<QMBaseModel>(info.is_object() ? info : nlohmann::json::object());
    index.track_amount = QMSafeString(community::member(dict, "track_amount"));
    index.following_amount = QMSafeString(community::member(dict, "following_amount"));
    index.followed_amount = QMSafeString(community::member(dict, "followed_amount"));
    index.upload_amount = QMSafeString(community::member(dict, "upload_amount"));
    return index;
}
