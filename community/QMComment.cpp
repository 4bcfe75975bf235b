/*
 * Turns review comment dictionaries into records through one field table. There are two ways in:
 * setPropertyWithDict, behind the constructor and initWithDict, fills whatever it can, while
 * modelWithJSON may refuse and return nothing. Replies are not in the table, so commentWithReplies
 * adds them in a second step.
 */
#include "community/QMComment.h"

#include "core/model/QMCommunityRecord.h"

const QMModelClass& QMComment::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMComment>(
        "QMComment", CoreModel::modelClass(), [](QMFieldListBuilder<QMComment>& f) {
            f.text("comment_id", &QMComment::comment_id)
                .keyKind({QMValueKind::PlainId})
                .text("comment_content", &QMComment::comment_content)
                .kind({QMValueKind::FreeText})
                .text("review_id", &QMComment::review_id)
                .keyKind({QMValueKind::PlainId})
                .text("rank", &QMComment::rank)
                .kind({QMValueKind::FreeText})
                .text("ctime", &QMComment::ctime)
                .kind({QMValueKind::FreeText})
                .nested("reader", &QMComment::reader, "reader_info")
                .readJSON(community::readerSummary(&QMComment::reader));
        });
    return cls;
}

QMComment::QMComment(const nlohmann::json& dict)
{
    setPropertyWithDict(dict);
}

std::shared_ptr<QMComment> QMComment::initWithDict(const nlohmann::json& dict)
{
    return std::make_shared<QMComment>(dict);
}

void QMComment::setPropertyWithDict(const nlohmann::json& dict)
{
    community::fillRecord(*this, dict);
    // The field table does not touch the replies, so a record filled a second time would otherwise
    // keep those of its previous comment.
    replyArray.clear();
}

std::shared_ptr<QMComment> QMComment::modelWithJSON(const nlohmann::json& dict)
{
    return community::mapRecord<QMComment>(dict);
}

std::shared_ptr<QMComment> QMComment::commentWithReplies(const nlohmann::json& dict)
{
    auto comment = modelWithJSON(dict);
    // Replies are parsed only for an accepted comment; a refused one stays null, so callers test
    // the result.
    if (comment) comment->replyArray = QMReviewComment::repliesWithList(community::member(dict, kReplyListKey));
    return comment;
}
