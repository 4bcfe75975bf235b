/*
 * Maps a discussion comment from JSON through one field list, and adds its replies in a separate
 * step because they are not part of that list.
 */
#include "community/QMBBSComment.h"

#include "core/model/QMCommunityRecord.h"

const QMModelClass& QMBBSComment::modelClass()
{
    // The class is defined on the first call and the reference kept, so later calls return the
    // same definition.
    static const QMModelClass& cls = QMModelClass::define<QMBBSComment>(
        "QMBBSComment", CoreModel::modelClass(), [](QMFieldListBuilder<QMBBSComment>& f) {
            f.nested("reader", &QMBBSComment::reader, "reader_info")
                .readJSON(community::readerSummary(&QMBBSComment::reader))
                .text("comment_id", &QMBBSComment::comment_id)
                .keyKind({QMValueKind::PlainId})
                .text("comment_content", &QMBBSComment::comment_content)
                .kind({QMValueKind::FreeText})
                .text("bbs_id", &QMBBSComment::bbs_id)
                .keyKind({QMValueKind::PlainId})
                .text("rank", &QMBBSComment::rank)
                .kind({QMValueKind::FreeText})
                .text("ctime", &QMBBSComment::ctime)
                .kind({QMValueKind::FreeText});
        });
    return cls;
}

QMBBSComment::QMBBSComment(const nlohmann::json& dict)
{
    setPropertyWithDict(dict);
}

std::shared_ptr<QMBBSComment> QMBBSComment::initWithDict(const nlohmann::json& dict)
{
    return std::make_shared<QMBBSComment>(dict);
}

void QMBBSComment::setPropertyWithDict(const nlohmann::json& dict)
{
    community::fillRecord(*this, dict);
    // The field list does not name the replies, so filling leaves them alone; without this line a
    // record filled a second time would keep the replies of its former comment.
    replyArray.clear();
}

std::shared_ptr<QMBBSComment> QMBBSComment::modelWithJSON(const nlohmann::json& dict)
{
    return community::mapRecord<QMBBSComment>(dict);
}

std::shared_ptr<QMBBSComment> QMBBSComment::commentWithReplies(const nlohmann::json& dict)
{
    auto comment = modelWithJSON(dict);
    // Read only for a comment that was accepted; a refused one goes back to the caller as null.
    if (comment) comment->replyArray = QMReviewComment::repliesWithList(community::member(dict, kReplyListKey));
    return comment;
}
